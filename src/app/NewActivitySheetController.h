#pragma once

#include "src/app/ActivitySheetDelegates.h"
#include "src/core/data/TarvikData.h"
#include "src/core/library/PlainKeyedDecoding.h"
#include "src/windows/base/NewObjectSheetController.h"

#include "platform/graphics/Gradient.h"

#include <memory>
#include <optional>

class Activity;
class ActivityDetailsViewController;
class TarvikDocument;

// The new-activity window's backdrop: a vertical gradient of the application's background
// colours, made on the first drawing and kept.
class NewActivityWindowBackgroundView : public platform::View {
public:
    using View::View;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    const platform::Gradient* backgroundFill() const { return m_backgroundFill.get(); }

private:
    std::unique_ptr<platform::Gradient> m_backgroundFill;
};

// The sheet that adds one activity without a track, edited in the activity inspector. It
// starts with the type and the place of the last new activity; Add remembers them for the
// next one, puts start and end at the remembered city and adds the activity as one undo step;
// Cancel adds and remembers nothing.
class NewActivitySheetController : public NewObjectSheetController {
public:
    explicit NewActivitySheetController(TarvikDocument* document);
    ~NewActivitySheetController() override;

    const std::shared_ptr<Activity>& activity() const { return m_activity; }
    ActivityDetailsViewController* detailsController() const { return m_detailsController.get(); }
    bool didAddActivity() const { return m_didAddActivity; }

    QString headingText() const override;
    platform::View* detailsTopContainerView() const override;
    platform::ObjectController* objectController() const override;
    void didEndSheetWithReturnCode(long returnCode) override;

    // The activity's type and place become the remembered values of the next new activity.
    void storeLastObjectInfo();
    // Sets the value, or removes the key when there is none.
    static void storeLastObjectInfo(const std::optional<QString>& value, const QString& key, CodedDictionary& info);

protected:
    void loadWindow() override;
    void awakeFromNib() override;

private:
    void applyLastObjectInfo();
    void placeAtRememberedCity();
    void addActivityAsOneUndoStep();
    TarvikData::Ref m_tarvikData;
    std::shared_ptr<Activity> m_activity;
    std::shared_ptr<ActivityDetailsViewController> m_detailsController;
    bool m_didAddActivity = false;
};
