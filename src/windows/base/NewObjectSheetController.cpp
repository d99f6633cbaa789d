/*
 * Builds in code a form for adding an object: a coloured heading strip, a details container and
 * Cancel and Add buttons. The buttons reach cancelAddingActivity and doneAddingActivity through
 * the action table. windowDidLoad runs once the window exists. It grows the sheet to fit the
 * container's first subview and stretches the heading strip down over the editor's label
 * background view. It also becomes that view's delegate, so colour changes redraw the strip and
 * recolour the heading. Cancel discards and Add commits the object controller's edits before the
 * sheet ends with the matching return code. The destructor drops the delegate link again.
 */
#include "src/windows/base/NewObjectSheetController.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QPainter>

using namespace platform;

namespace {

// The button actions and the action table use these same strings, so a button press resolves to
// its handler.
const QString kDoneAction = QStringLiteral("doneAddingActivity:");
const QString kCancelAction = QStringLiteral("cancelAddingActivity:");

} // namespace

// Takes its colour from the label background view's colour delegate and falls back to clear.
void NewObjectTitleBackgroundView::drawRect(QPainter& painter, const QRectF&)
{
    Color colour = Color::clear();
    QZLabelTextFieldBackgroundView* label = m_labelBackgroundView.data();
    if (label && label->colorDelegate())
        if (const Color supplied = label->colorDelegate()->labelTextFieldBackgroundViewNeedsBackgroundColor(*label))
            colour = supplied;
    painter.save();
    // Source mode replaces the pixels instead of blending, so a clear or translucent colour really
    // shows through rather than keeping what was drawn before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds(), colour.toQColor());
    painter.restore();
}

// Chained to WindowController's table so inherited actions still resolve; the static is built on
// the first call only.
const ActionTable& NewObjectSheetController::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<NewObjectSheetController>(&WindowController::staticActionTable())
                                         .action(kDoneAction, &NewObjectSheetController::doneAddingActivity)
                                         .action(kCancelAction, &NewObjectSheetController::cancelAddingActivity)
                                         .build();
    return table;
}

NewObjectSheetController::NewObjectSheetController(Document* document) : BaseSheetController(kFormName, document) {}

NewObjectSheetController::~NewObjectSheetController()
{
    // Unhooks only if this sheet is still the delegate, so the label view never calls back into a
    // destroyed controller and a newer delegate is left alone.
    if (QZLabelTextFieldBackgroundView* label = m_backgroundView ? m_backgroundView->labelBackgroundView() : nullptr)
        if (label->backgroundChangedDelegate() == this)
            label->setBackgroundChangedDelegate(nullptr);
}

// The form: the heading strip on top, the details container in the middle, Cancel and Add at
// the bottom right.
void NewObjectSheetController::loadWindow()
{
    // Y grows upward. The strip sits at 152 to 200 at the top, the container at 52 to 152 and the
    // buttons at 12 to 40. The button right edges at 370 and 466 keep a 14 point margin, and the
    // autoresizing masks pin them to the bottom right as the sheet resizes.
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(480, 200));
    auto* content = new View(QRectF(0, 0, 480, 200));
    m_backgroundView = new NewObjectTitleBackgroundView(QRectF(0, 152, 480, 48));
    m_backgroundView->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    content->addSubview(m_backgroundView);
    m_headingLabel = TextField::labelWithString(QString());
    m_headingLabel->setFrame(QRectF(20, 14, 440, 22));
    m_headingLabel->setFont(Font::boldSystemFont(15.0));
    m_headingLabel->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    m_backgroundView->addSubview(m_headingLabel);
    m_detailsContainer = new View(QRectF(0, 52, 480, 100));
    m_detailsContainer->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    content->addSubview(m_detailsContainer);
    m_cancelButton = new Button(Button::Type::Push, QRectF(280, 12, 90, 28));
    m_cancelButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    m_cancelButton->setTarget(this);
    m_cancelButton->setAction(kCancelAction);
    // Escape triggers Cancel and Return triggers Add.
    m_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    content->addSubview(m_cancelButton);
    m_addButton = new Button(Button::Type::Push, QRectF(376, 12, 90, 28));
    m_addButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    m_addButton->setTarget(this);
    m_addButton->setAction(kDoneAction);
    m_addButton->setKeyEquivalent(QStringLiteral("\r"));
    content->addSubview(m_addButton);
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    window->setContentView(content);
    setWindow(std::move(window));
}

void NewObjectSheetController::windowDidLoad()
{
    m_addButton->setTitle(localized(QStringLiteral("UI:Button:Add")));
    m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
    Window* sheet = windowIfLoaded();
    const std::vector<View*>& details = m_detailsContainer->subviews();
    if (!details.empty()) {
        View* first = details.front();
        // The sheet only grows, never shrinks. Example: a 160 high first view in the 100 high
        // container gives grow 60, so the sheet and container gain 60 and the view moves to y 0.
        const double grow = first->frame().height() - m_detailsContainer->frame().height();
        if (grow > 0.0) {
            QRectF frame = sheet->frame();
            frame.setHeight(frame.height() + grow);
            sheet->setFrame(frame, false);
            QRectF container = m_detailsContainer->frame();
            container.setHeight(first->frame().height());
            m_detailsContainer->setFrame(container);
            first->setFrameOrigin(QPointF(first->frame().x(), 0));
        }
    }
    // The strip is hooked up only when the editor's top part is a label background view; otherwise
    // it keeps its drawn default of clear.
    if (auto* label = dynamic_cast<QZLabelTextFieldBackgroundView*>(detailsTopContainerView())) {
        m_backgroundView->setLabelBackgroundView(label);
        m_backgroundView->setNeedsDisplay();
        updateHeadingTextColor();
        label->setBackgroundChangedDelegate(this);
        // The strip reaches down to the lower edge of the editor's top part.
        View* parent = m_backgroundView->superview();
        // The label frame is converted into the strip's parent coordinates so the two frames can
        // be compared.
        const QRectF labelFrame = label->superview() ? label->superview()->convertRectToView(label->frame(), parent) : label->frame();
        QRectF strip = m_backgroundView->frame();
        // The strip's top edge stays put while its bottom moves to the label's y. Example: a strip
        // from 152 to 200 and a label at 120 give y 120 and height 80.
        const double top = strip.y() + strip.height();
        strip.setY(labelFrame.y());
        strip.setHeight(top - labelFrame.y());
        m_backgroundView->setFrame(strip);
    }
    m_headingLabel->setStringValue(headingText());
}

void NewObjectSheetController::updateHeadingTextColor()
{
    QZLabelTextFieldBackgroundView* label = m_backgroundView ? m_backgroundView->labelBackgroundView() : nullptr;
    if (!label)
        return;
    // A null contrast colour leaves the heading's current text colour.
    if (const Color colour = label->backgroundContrastColorForView(m_headingLabel))
        m_headingLabel->setTextColor(colour.toQColor());
}

void NewObjectSheetController::labelBackgroundDidChange(QZLabelTextFieldBackgroundView&)
{
    if (m_backgroundView)
        m_backgroundView->setNeedsDisplay();
    updateHeadingTextColor();
}

void NewObjectSheetController::cancelAddingActivity(const ActionArgument&)
{
    if (ObjectController* controller = objectController())
        controller->discardEditing();
    // Edits are discarded before the sheet ends, so the delegate's handler sees the object
    // unchanged.
    endSheetWithReturnCode(kReturnCodeCancel);
}

void NewObjectSheetController::doneAddingActivity(const ActionArgument&)
{
    if (Window* sheet = windowIfLoaded())
        sheet->makeFirstResponder(nullptr); // ends field editing
    // Runs after the field editor resigns, so a value still being typed is part of the commit.
    if (ObjectController* controller = objectController())
        controller->commitEditing();
    endSheetWithReturnCode(kReturnCodeDone);
}
