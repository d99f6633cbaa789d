/*
 * A sheet, built in code, for typing the name of a summary configuration item; its Add or Done
 * button depends on whether the item is new. The constructor takes the starting name as both the
 * original and the current name, and windowDidLoad fills in the texts and makes the current name
 * the baseline again. Done reads the field and ends with code 1, Cancel ends with 0, and
 * didEndSheetWithReturnCode tells the delegate whether a real change was made.
 */
#include "src/windows/TarvikSummaryConfigurationSheetController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

constexpr double kConfigurationSheetWidth = 380.0;
constexpr double kConfigurationSheetHeight = 110.0;
constexpr double kConfigurationSheetMargin = 20.0;

// A 90 by 28 push button at y 12, with flexible left and top margins, so in y-up coordinates it
// stays at the bottom right when the sheet resizes.
Button* makeConfigurationSheetButton(View& content, double x, const QString& action,
                                     TarvikSummaryConfigurationSheetController* target)
{
    auto* button = new Button(Button::Type::Push, QRectF(x, 12, 90, 28));
    button->setTarget(target);
    button->setAction(action);
    button->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    content.addSubview(button);
    return button;
}

} // namespace

const ActionTable& TarvikSummaryConfigurationSheetController::staticActionTable()
{
    using Self = TarvikSummaryConfigurationSheetController;
    // Built once on first use; it adds done: and cancelOperation: on top of the base sheet's
    // actions.
    static const ActionTable table = ActionTableBuilder<Self>(&BaseSheetController::staticActionTable())
                                         .action(QStringLiteral("done:"), &Self::done)
                                         .action(QStringLiteral("cancelOperation:"), &Self::cancelOperation)
                                         .build();
    return table;
}

TarvikSummaryConfigurationSheetController::TarvikSummaryConfigurationSheetController(const QString& itemKey,
                                                                                     const std::optional<QString>& name,
                                                                                     bool newItem, Document* document)
    : BaseSheetController(QStringLiteral("TarvikSummaryConfiguration"), document),
      m_itemKey(itemKey),
      m_originalName(name),
      m_configurationName(name),
      m_isNewItem(newItem)
{
}

void TarvikSummaryConfigurationSheetController::setConfigurationName(const std::optional<QString>& name)
{
    m_configurationName = name;
    // Before the window loads only the member changes, and windowDidLoad copies it into the field.
    if (m_nameField)
        m_nameField->setStringValue(name.value_or(QString()));
}

// The interface "TarvikSummaryConfiguration", laid out in code (y up): the label and the name
// field above Cancel and the action button.
void TarvikSummaryConfigurationSheetController::loadWindow()
{
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(kConfigurationSheetWidth, kConfigurationSheetHeight));
    auto* content = new View(QRectF(0, 0, kConfigurationSheetWidth, kConfigurationSheetHeight));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    auto* label = TextField::labelWithString(QString());
    label->setFrame(QRectF(kConfigurationSheetMargin, 70, 110, 20));
    content->addSubview(label);
    m_fieldLabel = label;
    // The field starts at 20 + 116 = 136 and is 380 - 40 - 116 = 224 wide, so it ends 20 points
    // from the right edge.
    auto* field = new TextField(QRectF(kConfigurationSheetMargin + 116, 68, kConfigurationSheetWidth - 2 * kConfigurationSheetMargin - 116, 24));
    field->setEditable(true);
    field->setBezeled(true);
    field->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    content->addSubview(field);
    m_nameField = field;
    // Cancel sits at 380 - 20 - 186 = 174 and runs to 264; the action button at 380 - 20 - 90 =
    // 270 runs to 360, leaving a 6-point gap between them.
    m_cancelButton = makeConfigurationSheetButton(*content, kConfigurationSheetWidth - kConfigurationSheetMargin - 186,
                                                  QStringLiteral("cancelOperation:"), this);
    // Escape triggers Cancel and Return triggers the action button.
    m_cancelButton->setKeyEquivalent(QStringLiteral("\x1b"));
    m_actionButton = makeConfigurationSheetButton(*content, kConfigurationSheetWidth - kConfigurationSheetMargin - 90,
                                                  QStringLiteral("done:"), this);
    m_actionButton->setKeyEquivalent(QStringLiteral("\r"));
    window->setContentView(content);
    setWindow(std::move(window));
}

void TarvikSummaryConfigurationSheetController::windowDidLoad()
{
    BaseSheetController::windowDidLoad();
    m_fieldLabel->setStringValue(localized(QStringLiteral("UI:OSX:Summary:Configuration:Name Label")));
    m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
    m_actionButton->setTitle(localized(m_isNewItem ? QStringLiteral("UI:Button:Add") : QStringLiteral("UI:Button:Done")));
    m_nameField->setStringValue(m_configurationName.value_or(QString()));
    // A name set through setConfigurationName before loading becomes the baseline, so it alone
    // does not count as a change.
    m_originalName = m_configurationName;
}

void TarvikSummaryConfigurationSheetController::done(const ActionArgument&)
{
    // Ends the edit in the name field, so the typed name counts.
    if (Window* sheet = windowIfLoaded())
        sheet->makeFirstResponder(sheet);
    if (m_nameField)
        m_configurationName = m_nameField->stringValue();
    endSheetWithReturnCode(1);
}

void TarvikSummaryConfigurationSheetController::cancelOperation(const ActionArgument&)
{
    endSheetWithReturnCode(0);
}

void TarvikSummaryConfigurationSheetController::didEndSheetWithReturnCode(long returnCode)
{
    // A change needs code 1, a non-empty name and a difference from the baseline: original "A" and
    // typed "B" counts, an empty field does not, and any name counts when there was no original.
    const bool changed = returnCode == 1 && m_configurationName && !m_configurationName->isEmpty() &&
                         (!m_originalName || *m_configurationName != *m_originalName);
    if (auto* delegate = dynamic_cast<TarvikSummaryConfigurationSheetControllerDelegate*>(this->delegate()))
        delegate->tarvikSummaryConfigurationSheetControllerDidEnd(*this, returnCode, changed, m_configurationName);
}
