#pragma once

#include "src/windows/base/BaseSheetController.h"
#include "framework/controls/QZLabelTextField.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <QPointer>

namespace platform {
class ObjectController;
}

// The heading strip of a new-object sheet, in the colour of the label background it stands for.
class NewObjectTitleBackgroundView : public platform::View {
public:
    using View::View;
    QZLabelTextFieldBackgroundView* labelBackgroundView() const { return m_labelBackgroundView.data(); }
    void setLabelBackgroundView(QZLabelTextFieldBackgroundView* view) { m_labelBackgroundView = view; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QPointer<QZLabelTextFieldBackgroundView> m_labelBackgroundView;
};

// The base of the sheets that add an activity, an equipment item or an athlete log item:
// a heading, the subclass's editor in the details container, Add (commit, code 1) and Cancel
// (discard, code 0).
class NewObjectSheetController : public BaseSheetController, public QZLabelTextFieldBackgroundViewChangeReceiver {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kFormName = QStringLiteral("NewObject");
    static constexpr long kReturnCodeDone = 1;
    static constexpr long kReturnCodeCancel = 0;

    explicit NewObjectSheetController(platform::Document* document);
    ~NewObjectSheetController() override;

    // Hooks of the subclasses.
    virtual platform::View* detailsTopContainerView() const { return nullptr; }
    virtual platform::ObjectController* objectController() const { return nullptr; }
    virtual QString headingText() const { return {}; }

    void updateHeadingTextColor();
    void labelBackgroundDidChange(QZLabelTextFieldBackgroundView& view) override;
    void cancelAddingActivity(const platform::ActionArgument& sender);
    void doneAddingActivity(const platform::ActionArgument& sender);

    NewObjectTitleBackgroundView* backgroundView() const { return m_backgroundView; }
    platform::TextField* headingLabel() const { return m_headingLabel; }
    platform::Button* addButton() const { return m_addButton; }
    platform::Button* cancelButton() const { return m_cancelButton; }
    platform::View* detailsContainer() const { return m_detailsContainer; }

protected:
    void loadWindow() override;
    void windowDidLoad() override;

private:
    QPointer<NewObjectTitleBackgroundView> m_backgroundView;
    QPointer<platform::TextField> m_headingLabel;
    QPointer<platform::Button> m_addButton;
    QPointer<platform::Button> m_cancelButton;
    QPointer<platform::View> m_detailsContainer;
};
