// The interface "EmptyDocumentOverlay", laid out in code (y up): the application icon on the
// left with the privacy text under it, the steps' container on the right, and a row of
// buttons at the bottom (cloud and demo on the left, the step button on the right; the
// upgrade button stands where cloud and demo are while the welcome step offers it).
#include "src/app/TarvikEmptyDocumentOverlayController.h"

#include "src/app/TarvikEmptyDocumentMessageViewController.h"
#include "src/app/TarvikEmptyDocumentOverlayViews.h"

#include "framework/controls/QZApplicationIcon.h"
#include "framework/controls/QZSimpleImageView.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// The panel is 720 by 380 points; the root and background views take this size, and the steps'
// container and the right edge of the button row are derived from it.
constexpr double kOverlayPanelWidth = 720.0;
constexpr double kOverlayPanelHeight = 380.0;
constexpr double kOverlayButtonY = 28.0;
constexpr double kOverlayButtonHeight = 28.0;
constexpr double kOverlayImageSize = 200.0;

// Every overlay button is a push button that sends its action to the controller and is added to
// the given parent before it is returned.
Button* makeOverlayButton(View& parent, TarvikEmptyDocumentOverlayController& target, const QRectF& frame, const char* action,
                        const Font& font)
{
    auto* button = new Button(Button::Type::Push, frame);
    button->setTarget(&target);
    button->setAction(QString::fromLatin1(action));
    button->setFont(font);
    parent.addSubview(button);
    return button;
}

} // namespace

void TarvikEmptyDocumentOverlayController::loadView()
{
    // The interface is built into the root before setView, so all controls exist by the time
    // viewDidLoad runs.
    auto* root = new TarvikEmptyDocumentOverlayHostView(QRectF(0, 0, kOverlayPanelWidth, kOverlayPanelHeight));
    buildInterface(*root);
    setView(root);
}

void TarvikEmptyDocumentOverlayController::buildInterface(View& root)
{
    // The background fills the root and grows with it, and every control goes into it, so clicks
    // that miss a control end in its empty mouse handlers.
    m_backgroundView = new TarvikEmptyDocumentOverlayContainerView(root.bounds());
    m_backgroundView->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    root.addSubview(m_backgroundView);
    View& panel = *m_backgroundView;

    // The 200-point icon spans y 130 to 330, leaving 50 points above it; the privacy label spans
    // 24 to 120, just under it.
    m_imageView = new QZSimpleImageView(QRectF(40, 130, kOverlayImageSize, kOverlayImageSize));
    panel.addSubview(m_imageView);
    m_privacyLabel = TextField::labelWithString(QString());
    m_privacyLabel->setFrame(QRectF(30, 24, 220, 96));
    m_privacyLabel->setFont(Font::systemFont(11));
    m_privacyLabel->setLineBreakMode(LineBreakMode::WordWrap);
    panel.addSubview(m_privacyLabel);

    // The container spans x 260 to 710 and y 70 to 360, above the button row, which ends at y 56.
    m_containerView = new View(QRectF(260, 70, kOverlayPanelWidth - 270, kOverlayPanelHeight - 90));
    panel.addSubview(m_containerView);

    // With right at 680, the step button spans 540 to 680; "\r" makes Return press it.
    const double right = kOverlayPanelWidth - 40;
    m_stepButton = makeOverlayButton(panel, *this, QRectF(right - 140, kOverlayButtonY, 140, kOverlayButtonHeight), "nextStep:",
                                   Font::boldSystemFont(13));
    m_stepButton->setKeyEquivalent(QStringLiteral("\r"));
    // Cloud spans 270 to 400 and demo 406 to 530, 10 points short of the step button.
    m_cloudButton = makeOverlayButton(panel, *this, QRectF(270, kOverlayButtonY, 130, kOverlayButtonHeight), "nextStepUsingCloudSync:",
                                    Font::systemFont(13));
    m_demoButton = makeOverlayButton(panel, *this, QRectF(406, kOverlayButtonY, 124, kOverlayButtonHeight), "nextStepUsingDemoActivities:",
                                   Font::systemFont(13));
    // The upgrade button starts on the demo button's frame; setupUpgradeButton resizes it when it
    // is offered.
    m_upgradeButton = makeOverlayButton(panel, *this, m_demoButton->frame(), "openUpgradeableFile:", Font::systemFont(13));
}

void TarvikEmptyDocumentOverlayController::viewDidLoad()
{
    QZViewController::viewDidLoad();
    // The host view calls back only once the owner is set, so frame changes made before this line
    // do not move the blur view.
    static_cast<TarvikEmptyDocumentOverlayHostView*>(view())->setOwner(this);
    m_imageView->setImage(QZApplicationIcon());

    m_privacyLabel->setStringValue(localized(QStringLiteral("UI:OSX:Welcome:Text:Privacy")));
    m_privacyLabel->setTextColor(TarvikEmptyDocumentMessageViewController::messageTextColor().toQColor());
    // The privacy text is transparent but not hidden, so showing it needs only an alpha change.
    m_privacyLabel->setAlphaValue(0.0);
    m_privacyLabel->setHidden(false);
    m_cloudButton->setTitle(localized(QStringLiteral("UI:OSX:Welcome:Button:Cloud")));
    m_demoButton->setTitle(localized(QStringLiteral("UI:OSX:Welcome:Button:Demo")));
    for (Button* button : {m_cloudButton.data(), m_demoButton.data()}) {
        button->setHidden(true);
        button->setAlphaValue(0.0);
    }

    // setupUpgradeableDocument decides whether a document is offered; without one the upgrade
    // button stays hidden and the step button keeps Return and its bold font.
    if (setupUpgradeableDocument())
        setupUpgradeButton();
    else
        m_upgradeButton->setHidden(true);
    makeStepControllers();
}

// The upgrade button takes Return and the step button's font while the welcome step offers it.
void TarvikEmptyDocumentOverlayController::setupUpgradeButton()
{
    m_upgradeButton->setHidden(false);
    // Key equivalent and fonts are swapped, so the upgrade button becomes the bold default and the
    // step button gets the regular font.
    m_upgradeButton->setKeyEquivalent(m_stepButton->keyEquivalent());
    m_stepButton->setKeyEquivalent(QString());
    const Font stepFont = m_stepButton->font();
    m_stepButton->setFont(m_upgradeButton->font());
    m_upgradeButton->setFont(stepFont);
    m_upgradeButton->sizeToFit();
    const QRectF step = m_stepButton->frame();
    const QRectF demo = m_demoButton->frame();
    // The width is the fitted width plus 20, at most 260 (530 − 270), and it is right-aligned at x
    // 530; a fitted 180 gives 330 to 530.
    const double width = std::min(m_upgradeButton->frame().width() + 20, demo.right() - m_cloudButton->frame().left());
    m_upgradeButton->setFrame(QRectF(demo.right() - width, step.y(), width, step.height()));
}
