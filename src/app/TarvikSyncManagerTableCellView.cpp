/*
 * Builds and refreshes one row of the sync sheet's table for a single sync item. The constructor
 * lays out a fixed set of subviews once and wires each button to an action of the cell through the
 * action table. setItem then fills the subviews from the item and calls arrangeButtons,
 * updateSyncButtonImage and setupAuthStatusField, which recompute visibility, frames and texts.
 * Two key-value observations keep the row current: one on the item's info reruns the arrangement
 * and the status field, and one on the app's sync-everything preference swaps the sync image.
 * Button clicks go to the weakly held cell delegate, while the check box writes straight to the
 * item.
 */
#include "src/app/TarvikSyncManagerTableCellView.h"
#include "src/app/TarvikSyncItemServiceConfiguration.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TextField.h"

using namespace platform;
using RowCell = TarvikSyncManagerTableCellView;

namespace {

// Each selector string is used twice, as a key in staticActionTable and as the action set on a
// button, so both uses must stay identical for a click to reach its handler.
const QString kActiveChanged = QStringLiteral("activeButtonChanged:");
const QString kSetupClicked = QStringLiteral("setupButtonClicked:");
const QString kSyncClicked = QStringLiteral("syncButtonClicked:");
const QString kRevokeClicked = QStringLiteral("revokeButtonClicked:");

// Gap between the set-up button and the sync button of a user folder, and between the
// purpose and the folder path.
constexpr double kSetupGap = 8.0;
// Used in arrangeButtons: with a description shown, the purpose field starts 4 points above the
// description's top edge (6 + 16 + 4 = 26).
constexpr double kDescriptionGap = 4.0;

// Creates a label with empty text, so each field shows nothing until setItem or one of the arrange
// methods fills it.
TextField* makeLabel(const QRectF& frame, const Font& font)
{
    TextField* label = TextField::labelWithString(QString());
    label->setFrame(frame);
    label->setFont(font);
    return label;
}

} // namespace

// Defined outside the anonymous namespace so it links to the declaration in the header. It hands
// back a new button that is not yet in any view; every caller in this file passes it to addSubview
// straight away.
Button* makeSyncSheetButton(Button::Type type, const QRectF& frame, ActionTarget* target, const QString& action)
{
    auto* button = new Button(type, frame);
    button->setTarget(target);
    button->setAction(action);
    return button;
}

// The table is built once, on the first call, with View's table as its parent. It maps each
// selector above to its handler.
const ActionTable& RowCell::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<RowCell>(&View::staticActionTable())
                                         .action(kActiveChanged, &RowCell::activeButtonChanged)
                                         .action(kSetupClicked, &RowCell::setupButtonClicked)
                                         .action(kSyncClicked, &RowCell::syncButtonClicked)
                                         .action(kRevokeClicked, &RowCell::revokeButtonClicked)
                                         .build();
    return table;
}

// The row's form: logo on the left, name over purpose (and the folder path under it), and on
// the right the check box at the top, the authorisation status in the middle and the buttons
// at the bottom.
RowCell::TarvikSyncManagerTableCellView(const QRectF& frame) : View(frame)
{
    // The frames below use an origin at the bottom: the name at y 58 sits above the purpose at y
    // 6, and the buttons at y 4 sit at the bottom of the 84-point row.
    setAutoresizingMask(ViewWidthSizable);
    m_logoView = new ImageView(QRectF(14, 18, 48, 48));
    addSubview(m_logoView);
    m_nameField = makeLabel(QRectF(74, 58, 290, 18), Font::boldSystemFont(13.0));
    m_nameField->setLineBreakMode(LineBreakMode::TruncateTail);
    addSubview(m_nameField);
    // Kept as the fixed reference from which arrangeButtons lays out the purpose field each time,
    // so repeated calls never compound a shift.
    m_purposeFrame = QRectF(74, 6, 290, 50);
    m_purposeField = makeLabel(m_purposeFrame, Font::systemFont(Font::smallSystemFontSize()));
    m_purposeField->setTextColor(SystemColors::secondaryLabel().toQColor());
    m_purposeField->setLineBreakMode(LineBreakMode::WordWrap);
    addSubview(m_purposeField);
    // The reference rectangle for the folder-path line; arrangeButtons takes only its y, height
    // and right edge (80 + 284 = 364), not its x.
    m_descriptionFrame = QRectF(80, 6, 284, 16);
    m_infoDescriptionField = makeLabel(m_descriptionFrame, Font::systemFont(Font::smallSystemFontSize()));
    m_infoDescriptionField->setLineBreakMode(LineBreakMode::TruncateMiddle);
    addSubview(m_infoDescriptionField);

    // With the default 560-point width this is 546, and every right-hand control is measured back
    // from it.
    const double rightEdge = frame.width() - 14.0;
    m_activeButton = makeSyncSheetButton(Button::Type::CheckBox, QRectF(rightEdge - 140, 58, 140, 18), this, kActiveChanged);
    addSubview(m_activeButton);
    m_authStatusField = makeLabel(QRectF(rightEdge - 120, 36, 120, 17), Font::systemFont(Font::smallSystemFontSize()));
    addSubview(m_authStatusField);
    m_authRevokeButton = makeSyncSheetButton(Button::Type::Push, QRectF(rightEdge - 70, 33, 70, 22), this, kRevokeClicked);
    m_authRevokeButton->setControlSize(ControlSize::Small);
    m_authRevokeButton->setTitle(localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:Revoke")));
    // Sized to its localized title first and then moved, so its right edge stays on rightEdge
    // whatever width the title needs.
    m_authRevokeButton->sizeToFit();
    placeRightAligned(m_authRevokeButton, rightEdge);
    addSubview(m_authRevokeButton);
    m_syncButton = makeSyncSheetButton(Button::Type::Push, QRectF(rightEdge - 44, 4, 44, 28), this, kSyncClicked);
    addSubview(m_syncButton);
    m_setupButton = makeSyncSheetButton(Button::Type::Push, QRectF(rightEdge - 120, 4, 120, 28), this, kSetupClicked);
    addSubview(m_setupButton);
    // Subviews starting right of the middle (280 for the default width), such as the check box at
    // x 406, keep their distance from the right edge. Those on the left widen with the row.
    for (View* view : subviews())
        view->setAutoresizingMask(view->frame().x() > frame.width() / 2 ? ViewMinXMargin : ViewWidthSizable);
    // Runs after the loop because the logo, at x 14, would otherwise have been made to widen with
    // the row.
    m_logoView->setAutoresizingMask(ViewMaxXMargin);

    // The closure holds only a weak pointer, so a change that arrives after the cell is gone does
    // nothing.
    const WeakPtr<RowCell> self(this);
    m_syncEverythingObservation =
        AppPreferences::sharedPreferences().observe(QStringLiteral("sessionSyncEverythingFlag"), 0, [self](const KeyValueChange&) {
            if (RowCell* cell = self.get())
                cell->updateSyncButtonImage();
        });
}

RowCell::~TarvikSyncManagerTableCellView() = default;

// Right edge of a view in its superview; for the sync button at x 502, width 44, this is 546.
double RowCell::right(const View* view) const
{
    return view->frame().x() + view->frame().width();
}

// Keeps y and the current width and moves x so the right edge lands on rightEdge; callers resize
// first, because the width is read here.
void RowCell::placeRightAligned(View* view, double rightEdge)
{
    view->setFrameOrigin(QPointF(rightEdge - view->frame().width(), view->frame().y()));
}

void RowCell::setItem(const TarvikSyncItem::Ref& item)
{
    // Setting the same item again changes nothing and keeps the existing observation.
    if (item == m_item)
        return;
    // The old item's observation is dropped before the switch, so changes to that item no longer
    // rearrange this row.
    m_infoObservation = {};
    m_item = item;
    // A null item leaves the subviews showing whatever they showed before.
    if (!m_item)
        return;
    const WeakPtr<RowCell> self(this);
    // A change of the item's info can change requiresSetup and the description, which both the
    // button arrangement and the status field depend on.
    m_infoObservation = m_item->observe(QStringLiteral("info"), 0, [self](const KeyValueChange&) {
        if (RowCell* cell = self.get()) {
            cell->arrangeButtons();
            cell->setupAuthStatusField();
        }
    });

    m_logoView->setImage(m_item->logo());
    m_nameField->setStringValue(m_item->name().value_or(QString()));
    m_purposeField->setStringValue(m_item->purpose().value_or(QString()));

    m_activeButton->setTitle(localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:Active")));
    m_activeButton->setState(m_item->active() ? ControlStateValueOn : ControlStateValueOff);
    m_activeButton->setToolTip(localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:Active:Description")));

    m_setupButton->setTitle(m_item->setupTitle().value_or(QString()));
    m_setupButton->sizeToFit();
    const double syncRight = right(m_syncButton);
    // With setup always shown, it sits left of the sync button with an 8-point gap: for sync at x
    // 502 its right edge is 494, so a 100-point button starts at 394. Otherwise it takes the sync
    // button's place, and arrangeButtons shows only one of the two.
    const double setupRight = m_item->alwaysShowsSetup() ? m_syncButton->frame().x() - kSetupGap : syncRight;
    m_setupButton->setFrameOrigin(QPointF(setupRight - m_setupButton->frame().width(), m_syncButton->frame().y()));

    // These three run last because they read the frames and titles set above.
    arrangeButtons();
    updateSyncButtonImage();
    setupAuthStatusField();
}

void RowCell::arrangeButtons()
{
    if (!m_item)
        return;
    // Decides the whole arrangement: an item that needs setup cannot be synced or activated until
    // set up.
    const bool requiresSetup = m_item->requiresSetup();
    // With setup always shown, the setup button stays visible and the sync button is hidden and
    // disabled while setup is needed. Otherwise exactly one of the two is visible.
    if (m_item->alwaysShowsSetup()) {
        m_syncButton->setHidden(requiresSetup);
        m_syncButton->setEnabled(!requiresSetup);
        m_setupButton->setHidden(false);
    } else {
        m_syncButton->setHidden(requiresSetup);
        m_syncButton->setEnabled(true);
        m_setupButton->setHidden(!requiresSetup);
    }
    m_activeButton->setEnabled(!requiresSetup);

    // The purpose field's top edge, 6 + 50 = 56, which stays fixed while its bottom moves.
    const double purposeTop = m_purposeFrame.y() + m_purposeFrame.height();
    const double descriptionRight = m_descriptionFrame.x() + m_descriptionFrame.width();
    const std::optional<QString> description = m_item->infoDescription();
    // With a description, the path line spans x 74 to 364 at y 6, and the purpose field shrinks to
    // y 26 with height 30. Without one, the purpose field takes the whole 6-to-56 span.
    if (description && !description->isEmpty()) {
        m_infoDescriptionField->setStringValue(*description);
        m_infoDescriptionField->setHidden(false);
        m_infoDescriptionField->setFrame(QRectF(m_purposeFrame.x(), m_descriptionFrame.y(),
                                                descriptionRight - m_purposeFrame.x(), m_descriptionFrame.height()));
        const double bottom = m_descriptionFrame.y() + m_descriptionFrame.height() + kDescriptionGap;
        m_purposeField->setFrame(QRectF(m_purposeFrame.x(), bottom, m_purposeFrame.width(), purposeTop - bottom));
    } else {
        m_infoDescriptionField->setStringValue(QString());
        m_infoDescriptionField->setHidden(true);
        m_purposeField->setFrame(QRectF(m_purposeFrame.x(), m_descriptionFrame.y(), m_purposeFrame.width(),
                                        purposeTop - m_descriptionFrame.y()));
    }

    // The right edge is read before sizeToFit, so the resized check box stays flush with where it
    // was.
    const double checkBoxRight = right(m_activeButton);
    m_activeButton->sizeToFit();
    placeRightAligned(m_activeButton, checkBoxRight);
}

void RowCell::updateSyncButtonImage()
{
    // Shows the sync-everything image only when there is an item, it supports resyncing everything
    // and the session flag is set; a null item gets the plain image.
    const bool everything = m_item && m_item->supportsResyncEverything()
                            && AppPreferences::sharedPreferences().sessionSyncEverythingFlag();
    // Stored so that syncImageName() reports which image was chosen.
    m_syncImageName = everything ? QStringLiteral("tb_SyncEverythingTemplate") : QStringLiteral("tb_SyncTemplate");
    // The templates are drawn large for the toolbar.
    const QZImageCache::ImageRef image =
        QZImageCache::sharedCache().tintedScaledImageNamed(m_syncImageName, QZColors::labelColor(), QSizeF(18, 18));
    // If the cache has no image for the name, the button gets an empty Image.
    m_syncButton->setImage(image ? *image : platform::Image());
}

void RowCell::setupAuthStatusField()
{
    // Items that need no authentication show neither the status nor the revoke button.
    if (!m_item || !m_item->requiresAuthentication()) {
        m_authStatusField->setHidden(true);
        m_authRevokeButton->setHidden(true);
        return;
    }
    // An authenticated service is one whose setup is complete, so the revoke button is offered
    // only then, in every branch below.
    const bool authorised = !m_item->requiresSetup();
    m_authStatusField->setHidden(false);
    m_authRevokeButton->setHidden(!authorised);
    // Cleared on each call, so a tooltip from an earlier not-configured state does not linger.
    m_authStatusField->setToolTip(QString());
    // Not being configured outranks the stored authorisation: the grey text is shown even when the
    // item counts as authorised.
    if (!syncItemServiceIsConfigured(m_item->type())) {
        // This build cannot reach the service: set-up refuses, whatever is stored.
        m_authStatusField->setStringValue(localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:NotConfigured")));
        m_authStatusField->setToolTip(
            localizedFormat(QStringLiteral("CLOUD:NotConfigured:%@"), m_item->name().value_or(QString())));
        m_authStatusField->setTextColor(SystemColors::secondaryLabel().toQColor());
        m_authStatusField->setDrawsBackground(false);
    } else if (authorised) {
        m_authStatusField->setStringValue(localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:Authorized")));
        m_authStatusField->setTextColor(QZColors::greenColor().toQColor());
        m_authStatusField->setDrawsBackground(false);
    } else {
        m_authStatusField->setStringValue(localized(QStringLiteral("UI:OSX:SyncManager:SyncItem:NotAuthorized")));
        // The only branch that draws a background: white text on red marks a service that still
        // needs authorising.
        m_authStatusField->setTextColor(Color::white().toQColor());
        m_authStatusField->setBackgroundColor(QZColors::redColor().toQColor());
        m_authStatusField->setDrawsBackground(true);
    }
    // Sized to the new text before placing, because placeRightAligned reads the width.
    m_authStatusField->sizeToFit();
    const double syncRight = right(m_syncButton);
    // When authorised, the status ends where the revoke button begins: with sync ending at 546 and
    // a 60-point revoke button, the status ends at 486. Otherwise it ends at 546.
    placeRightAligned(m_authStatusField, authorised ? syncRight - m_authRevokeButton->frame().width() : syncRight);
    placeRightAligned(m_authRevokeButton, syncRight);
}

void RowCell::activeButtonChanged(const ActionArgument&)
{
    // Without an item the click is ignored; otherwise the item's active flag follows the check
    // box.
    if (m_item)
        m_item->setActive(m_activeButton->state() == ControlStateValueOn);
}

void RowCell::setupButtonClicked(const ActionArgument&)
{
    // The delegate is held weakly; once it is gone the click does nothing.
    if (auto* delegate = cellDelegate())
        delegate->tarvikSyncManagerTableCellViewDidRequestSetup(*this);
}

void RowCell::syncButtonClicked(const ActionArgument&)
{
    // Same weak-delegate rule as setupButtonClicked.
    if (auto* delegate = cellDelegate())
        delegate->tarvikSyncManagerTableCellViewDidRequestSync(*this);
}

void RowCell::revokeButtonClicked(const ActionArgument&)
{
    // Same weak-delegate rule as setupButtonClicked.
    if (auto* delegate = cellDelegate())
        delegate->tarvikSyncManagerTableCellViewDidRequestAuthenticationRevokation(*this);
}
