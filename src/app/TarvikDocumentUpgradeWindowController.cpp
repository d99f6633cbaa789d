/*
 * Builds and drives the window shown for a document that needs upgrading: an icon, a description,
 * option check boxes bound to app preferences, a hidden progress view, and Close and Start
 * buttons. After loading, the option labels are fitted to their text, and the region option is
 * hidden unless the file type is kTarvik4DocumentType. Start disables both buttons, slides the
 * options away, fades in the progress view and only then asks the document to start. Progress
 * notes from the data are forwarded to the main queue. A fixed list of document commands is routed
 * to swallowDocumentCommand and disabled in menus.
 */
#include "src/app/TarvikDocumentUpgradeWindowController.h"

#include "src/app/TarvikDocument.h"
#include "src/core/data/TarvikData.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZApplicationIcon.h"
#include "framework/controls/QZSimpleImageView.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TextField.h"

#include <cmath>

using namespace platform;

namespace {

// The starting size only. layoutOptions later takes height away at the bottom.
constexpr double kUpgradeWindowWidth = 460.0;
constexpr double kUpgradeWindowHeight = 330.0;
constexpr double kUpgradeMargin = 24.0;

// The document commands that must not reach a document before it is upgraded.
const QStringList& swallowedDocumentCommands()
{
    // Built once. The list serves both the action table and validateMenuItem, so the two cannot
    // disagree.
    static const QStringList actions = {
        QStringLiteral("importDataFromFile:"), QStringLiteral("syncWithDevice:"), QStringLiteral("syncAll:"),
        QStringLiteral("syncUsingManager:"), QStringLiteral("selectAthletePictureFile:"),
        QStringLiteral("setAthletePictureToUserPicture:"), QStringLiteral("showTarvikAthleteLog:"),
        QStringLiteral("toggleTarvikSummary:"), QStringLiteral("toggleTarvikEquipment:"),
        QStringLiteral("integrateDataFromDocument:")};
    return actions;
}

TextField* makeWrappingLabel(View& parent, const QRectF& frame, const QString& text, const Font& font)
{
    // The label wraps at word boundaries. Its height stays as framed until
    // fitLabelHeightKeepingTop adjusts it.
    auto* label = TextField::labelWithString(text);
    label->setFrame(frame);
    label->setFont(font);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    parent.addSubview(label);
    return label;
}

Button* makeOptionCheckBox(View& parent, const QRectF& frame, const char* titleKey, const char* preferenceKey)
{
    auto* box = new Button(Button::Type::CheckBox, frame);
    box->setTitle(localized(QString::fromLatin1(titleKey)));
    // The box's state lives in AppPreferences under this key.
    // TarvikDocument::upgradeOptionsFromPreferences reads "recalculateActivitiesDuringUpgrade" as
    // bit 1 and "recalculateRegionDuringUpgrade" as bit 4.
    box->bind(BindingName::Value, unownedObjectRef(AppPreferences::sharedPreferences()), QString::fromLatin1(preferenceKey));
    parent.addSubview(box);
    return box;
}

// A label keeps its top edge and takes the height its text needs; answers what it gave back.
double fitLabelHeightKeepingTop(TextField& label)
{
    const QRectF frame = label.frame();
    // The text wraps at the label's width.
    const QSizeF fitted(frame.width(), std::ceil(label.cell()->cellSizeForBounds(QRectF(0, 0, frame.width(), 1e4)).height()));
    // With y up, keeping the top means moving the origin up by the height removed. For example, y
    // 76 and height 48 with text needing 30 give given 18, a new y of 94 and height 30, and the
    // top stays at 124. Text needing more than 48 makes given negative, and the label grows
    // downward.
    const double given = frame.height() - fitted.height();
    label.setFrame(QRectF(QPointF(frame.x(), frame.y() + given), fitted));
    return given;
}

} // namespace

TarvikDocumentUpgradeWindow::TarvikDocumentUpgradeWindow(const QRectF& contentRect) : Window(contentRect)
{
    // The window itself is clear. The content view's layer draws the rounded, nearly opaque
    // background.
    setOpaque(false);
    setBackgroundColor(Color::calibratedWhite(0.0, 0.0));
    setMovableByWindowBackground(true);
    setHasShadow(true);
}

const ActionTable& TarvikDocumentUpgradeWindowController::staticActionTable()
{
    using Self = TarvikDocumentUpgradeWindowController;
    // Chains to the WindowController table. Every swallowed command maps to the same handler, so
    // it stops at this controller.
    ActionTableBuilder<Self> builder(&WindowController::staticActionTable());
    builder.action(QStringLiteral("startUpgrade:"), &Self::startUpgrade)
        .action(QStringLiteral("closeDocument:"), &Self::closeDocument);
    for (const QString& action : swallowedDocumentCommands())
        builder.action(action, &Self::swallowDocumentCommand);
    static const ActionTable table = builder.build();
    return table;
}

TarvikDocumentUpgradeWindowController::TarvikDocumentUpgradeWindowController(std::shared_ptr<TarvikData> data, QString fileType)
    : m_data(std::move(data)), m_fileType(std::move(fileType))
{
}

TarvikDocumentUpgradeWindowController::~TarvikDocumentUpgradeWindowController()
{
    // The observation is dropped first, so no more progress notes are forwarded. The window is
    // ordered out only if it was ever loaded.
    m_stepObservation = {};
    if (Window* window = windowIfLoaded())
        window->orderOut();
}

bool TarvikDocumentUpgradeWindowController::hidesUpdateRegionControls() const
{
    return m_fileType != kTarvik4DocumentType;
}

TarvikDocument* TarvikDocumentUpgradeWindowController::upgradingDocument() const
{
    // Null when there is no document or it is another class; every caller checks.
    return dynamic_cast<TarvikDocument*>(document());
}

// The interface "DocumentUpgrade", laid out in code (y up): the icon and the explanation on
// top, the options in a clipping area, the bar where the options were, Close and Start.
void TarvikDocumentUpgradeWindowController::loadWindow()
{
    // y is up. The icon's top is 88 - 64 = 24 below the window's top, which equals kUpgradeMargin.
    auto window = std::make_unique<TarvikDocumentUpgradeWindow>(QRectF(200, 200, kUpgradeWindowWidth, kUpgradeWindowHeight));
    auto* content = new View(QRectF(0, 0, kUpgradeWindowWidth, kUpgradeWindowHeight));
    content->setWantsLayer(true);
    content->layer()->setBackgroundColor(Color::calibratedWhite(0.16, 0.96));
    content->layer()->setCornerRadius(10.0);
    // The text column starts 80 past the margin, clearing the 64-wide icon. Its width is 460 - 104
    // - 24 = 332.
    const double textLeft = kUpgradeMargin + 80;
    const double textWidth = kUpgradeWindowWidth - textLeft - kUpgradeMargin;
    m_iconView = new QZSimpleImageView(QRectF(kUpgradeMargin, kUpgradeWindowHeight - 88, 64, 64));
    m_iconView->setAutoresizingMask(ViewMinYMargin);
    content->addSubview(m_iconView);
    m_mainDescriptionLabel = makeWrappingLabel(*content, QRectF(textLeft, kUpgradeWindowHeight - 110, textWidth, 86),
                                               localized(QStringLiteral("UI:Upgrade:Description")), Font::systemFont(13));
    m_mainDescriptionLabel->setAutoresizingMask(ViewMinYMargin);

    // The clip area spans y 64 to 214. It grows and shrinks with the window, while the container
    // inside, pinned by ViewMinYMargin, stays at its top.
    m_containerClipView = new View(QRectF(textLeft, 64, textWidth, 150));
    m_containerClipView->setAutoresizingMask(ViewHeightSizable);
    content->addSubview(m_containerClipView);
    m_containerView = new View(m_containerClipView->bounds());
    m_containerView->setAutoresizingMask(ViewMinYMargin);
    m_containerClipView->addSubview(m_containerView);
    View& options = *m_containerView;
    // The option frames are in container coordinates: box 1 at 126 with its description at 76–124,
    // and box 2 at 52 with its description at 2–50.
    m_upgradeCheckBox1 = makeOptionCheckBox(options, QRectF(0, 126, textWidth, 20), "UI:Upgrade:Option:Recalculate",
                                            "recalculateActivitiesDuringUpgrade");
    m_upgradeOptionDescriptionLabel1 = makeWrappingLabel(options, QRectF(20, 76, textWidth - 20, 48),
                                                         localized(QStringLiteral("UI:Upgrade:Option:Recalculate:Description")),
                                                         Font::systemFont(11));
    m_upgradeCheckBox2 = makeOptionCheckBox(options, QRectF(0, 52, textWidth, 20), "UI:Upgrade:Option:Regions",
                                            "recalculateRegionDuringUpgrade");
    m_upgradeOptionDescriptionLabel2 = makeWrappingLabel(options, QRectF(20, 2, textWidth - 20, 48),
                                                         localized(QStringLiteral("UI:Upgrade:Option:Regions:Description")),
                                                         Font::systemFont(11));

    // The progress view sits in the space the options occupy, hidden until Start is pressed.
    m_progressView = new QZUIProgressView(QRectF(textLeft, 96, 48, 48));
    m_progressView->setHidden(true);
    content->addSubview(m_progressView);

    m_closeButton = new Button(Button::Type::Push, QRectF(kUpgradeWindowWidth - kUpgradeMargin - 196, 16, 96, 28));
    m_closeButton->setTitle(localized(QStringLiteral("UI:Upgrade:Button:Close")));
    m_closeButton->setTarget(this);
    m_closeButton->setAction(QStringLiteral("closeDocument:"));
    content->addSubview(m_closeButton);
    m_startButton = new Button(Button::Type::Push, QRectF(kUpgradeWindowWidth - kUpgradeMargin - 96, 16, 96, 28));
    m_startButton->setTitle(localized(QStringLiteral("UI:Upgrade:Button:Start")));
    m_startButton->setTarget(this);
    m_startButton->setAction(QStringLiteral("startUpgrade:"));
    m_startButton->setKeyEquivalent(QStringLiteral("\r"));
    content->addSubview(m_startButton);
    window->setContentView(content);
    setWindow(std::move(window));

    m_progressView->setDarkBackground(true);
    // The conversion posts its steps on the shared queue's thread.
    const WeakPtr<ActionTarget> alive(this);
    m_stepObservation = NotificationCenter::defaultCenter().observe(
        kTarvikDataUpgradeStepNotificationName, m_data.get(), [this, alive](const Notification& note) {
            const QVariantMap info = note.userInfo;
            MainQueue::async([this, alive, info] {
                if (alive)
                    updateProgress(info);
            });
        });
}

void TarvikDocumentUpgradeWindowController::windowDidLoad()
{
    // Runs after loading, because layoutOptions uses windowIfLoaded() and the labels' frames.
    m_iconView->setImage(QZApplicationIcon());
    layoutOptions();
}

void TarvikDocumentUpgradeWindowController::layoutOptions()
{
    // The first description's give-back also moves the second option, which sits below it.
    const double given = fitLabelHeightKeepingTop(*m_upgradeOptionDescriptionLabel1);
    double total = given;
    if (hidesUpdateRegionControls()) {
        // The hidden region option gives back its space.
        m_upgradeCheckBox2->setHidden(true);
        m_upgradeOptionDescriptionLabel2->setHidden(true);
        // When hidden, the freed space also includes box 2 and its description, 20 + 48 = 68 as
        // laid out.
        total += m_upgradeCheckBox2->frame().height() + m_upgradeOptionDescriptionLabel2->frame().height();
    } else {
        // The second label is fitted at its original top, and then both it and its box move up by
        // the first label's give-back.
        const double given2 = given + fitLabelHeightKeepingTop(*m_upgradeOptionDescriptionLabel2);
        m_upgradeCheckBox2->setFrameOrigin(m_upgradeCheckBox2->frame().topLeft() + QPointF(0, given));
        m_upgradeOptionDescriptionLabel2->setFrameOrigin(m_upgradeOptionDescriptionLabel2->frame().topLeft() + QPointF(0, given));
        total = given2;
    }
    // The window keeps its top edge and loses `total` at the bottom: the clipping area shrinks
    // with it (its options stay at its top), the buttons stay at the bottom.
    Window& window = *windowIfLoaded();
    const QRectF frame = window.frame();
    // For example, a total of 30 raises y by 30 and cuts the height from 330 to 300, so the top
    // edge stays put.
    window.setFrame(QRectF(frame.x(), frame.y() + total, frame.width(), frame.height() - total), false);
}

void TarvikDocumentUpgradeWindowController::updateProgress(const QVariantMap& info)
{
    const double total = info.value(kTarvikDataUpgradeProgressTotalStepsKey).toDouble();
    const double step = info.value(kTarvikDataUpgradeProgressStepKey).toDouble();
    // A missing or zero total gives 0. Step 3 of 12 gives 0.25.
    m_progress = total > 0.0 ? step / total : 0.0;
    if (m_progressView)
        m_progressView->setProgress(m_progress, true);
}

void TarvikDocumentUpgradeWindowController::startUpgrade(const ActionArgument&)
{
    // Both buttons are disabled first, so neither can be pressed again during the animations or
    // the upgrade.
    m_startButton->setEnabled(false);
    m_closeButton->setEnabled(false);
    m_progressView->setAlphaValue(0.0);
    m_progressView->setHidden(false);
    const WeakPtr<ActionTarget> alive(this);
    AnimationContext::runAnimationGroup(
        [this](AnimationContext& context) {
            context.setDuration(0.25);
            context.setTimingFunction(TimingFunction::easeIn());
            // Slides the container down by the clip area's height, so the options leave through
            // its bottom edge.
            animator(*m_containerView)
                .setFrameOrigin(m_containerView->frame().topLeft() - QPointF(0, m_containerClipView->bounds().height()));
        },
        [this, alive] {
            // Each completion checks alive, because the controller may be destroyed while an
            // animation runs.
            if (!alive)
                return;
            m_containerClipView->setHidden(true);
            AnimationContext::runAnimationGroup(
                [this](AnimationContext& context) {
                    context.setDuration(0.4);
                    context.setTimingFunction(TimingFunction::easeOut());
                    animator(*m_progressView).setAlphaValue(1.0);
                },
                [this, alive] {
                    if (!alive)
                        return;
                    // The upgrade starts only after both animations have finished.
                    if (TarvikDocument* document = upgradingDocument())
                        document->startUpgrade();
                });
        });
}

void TarvikDocumentUpgradeWindowController::closeDocument(const ActionArgument&)
{
    // cancelUpgrade does nothing while an upgrade runs. Otherwise it drops the upgrade controller
    // and closes the document.
    if (TarvikDocument* document = upgradingDocument())
        document->cancelUpgrade();
}

bool TarvikDocumentUpgradeWindowController::validateMenuItem(MenuItem& item)
{
    const QString& action = item.action();
    // Save, Save As and the swallowed commands are disabled. Everything else stays enabled.
    return action != QStringLiteral("saveDocument:") && action != QStringLiteral("saveDocumentAs:") &&
           !swallowedDocumentCommands().contains(action);
}
