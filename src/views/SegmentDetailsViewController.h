#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/calc/TarvikSegment.h"
#include "src/core/data/TarvikData.h"

#include "platform/core/Object.h"

#include <memory>
#include <vector>

class Activity;
class AppPreferences;
class QZUIProgressView;
class SegmentDetailsViewController;

namespace platform {
class Button;
class ObjectController;
class TextField;
class Timer;
class View;
} // namespace platform

// Told once the popover began to close, never on Escape.
class SegmentDetailsViewControllerDelegate {
public:
    virtual ~SegmentDetailsViewControllerDelegate() = default;
    // Add or Done: a new segment still has to be added to the document; an existing one has
    // been changed in place already.
    virtual void segmentDetailsViewControllerDidFinishEditingSegment(SegmentDetailsViewController& controller,
                                                                     const TarvikSegment::Ref& segment) = 0;
    // Cancel of a new segment: it is dropped.
    virtual void segmentDetailsViewControllerDidCancelEditingSegment(SegmentDetailsViewController& controller,
                                                                     const TarvikSegment::Ref& segment) = 0;
};

// The popover's content ("SegmentDetails"): a heading, the segment's name and figures and its
// climb category as a bar. Edits go to the segment at once, so an existing segment offers only
// Done; a new one offers Add and Cancel.
class SegmentDetailsViewController : public TarvikAutoHeightAdjustingShapeWindowViewController,
                                     public platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    // The bar fills once the popover is on screen, so that its animation is seen.
    static constexpr double kCategoryFillDelay = 0.5;

    SegmentDetailsViewController(TarvikData::Ref data, platform::Ref<Activity> activity, TarvikSegment::Ref segment,
                                 const QString& heading, bool newSegment, SegmentDetailsViewControllerDelegate* delegate);
    ~SegmentDetailsViewController() override;

    const TarvikData::Ref& data() const { return m_data; }
    const platform::Ref<Activity>& activity() const { return m_activity; }
    const TarvikSegment::Ref& segment() const { return m_segment; }
    const QString& heading() const { return m_heading; }
    AppPreferences& preferences() const { return *m_preferences; }
    bool isNewSegment() const { return m_isNewSegment; }
    SegmentDetailsViewControllerDelegate* segmentDelegate() const { return m_segmentDelegate; }

    // The bar's share for a climb category: full for the highest (0), empty for none (5).
    static double categoryProgress(qint64 category);
    void updateCategory();
    void updateCategoryLabel();

    void doneEdit(const platform::ActionArgument& sender = nullptr);
    void cancelEdit(const platform::ActionArgument& sender = nullptr);
    // Changes are live: nothing to commit or to discard on closing or on Escape.
    void disconnectObject() override {}
    void cancelEdits() override {}

    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    platform::TextField* headingField() const { return m_headingField; }
    platform::View* containerView() const { return m_containerView; }
    platform::TextField* nameField() const { return m_nameField; }
    // Distance, ascent, average and maximum gradient, top to bottom.
    const std::vector<platform::TextField*>& figureFields() const { return m_figureFields; }
    QZUIProgressView* categoryView() const { return m_categoryView; }
    platform::TextField* categoryLabel() const { return m_categoryLabel; }
    platform::Button* doneButton() const { return m_doneButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void bindControls();
    void unbindControls();

    TarvikData::Ref m_data;
    platform::Ref<Activity> m_activity;
    TarvikSegment::Ref m_segment;
    QString m_heading;
    AppPreferences* m_preferences;
    bool m_isNewSegment;
    SegmentDetailsViewControllerDelegate* m_segmentDelegate;
    std::shared_ptr<platform::ObjectController> m_segmentController;
    std::unique_ptr<platform::Timer> m_categoryFillTimer;

    platform::TextField* m_headingField = nullptr;
    platform::View* m_containerView = nullptr;
    platform::TextField* m_nameField = nullptr;
    std::vector<platform::TextField*> m_figureFields;
    QZUIProgressView* m_categoryView = nullptr;
    platform::TextField* m_categoryLabel = nullptr;
    platform::Button* m_doneButton = nullptr;
    platform::Button* m_cancelButton = nullptr;
};
