/*
 * Runs the step-by-step panel that slides over an empty document: welcome, athlete form, sync
 * offer, progress and done, one view controller per step in that order. showInContainer slides the
 * panel in from the right with a blur backdrop beneath it. A step change runs in two animation
 * phases: first the buttons fade out, then the outgoing and incoming step views move. A step asked
 * for during a change waits in m_pendingStep. Sync notifications, show/hideProgressAnimation and
 * the buttons' responder-chain actions drive the steps, and a document left open by an earlier app
 * can be offered for upgrade on the welcome step.
 */
#include "src/app/TarvikEmptyDocumentOverlayController.h"

#include "src/app/TarvikEmptyDocumentMessageViewController.h"
#include "src/app/TarvikEmptyDocumentOverlayViews.h"
#include "src/app/TarvikSyncManager.h"
#include "src/core/data/TarvikData.h"
#include "src/windows/AthleteDetailsViewController.h"

#include "framework/controls/QZSimpleImageView.h"
#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <utility>

using namespace platform;

namespace {

using Overlay = TarvikEmptyDocumentOverlayController;

// Bezier control points for the panel's slide, and below them for the step views' move.
const TimingFunction kOverlaySlideTiming(0.1, 0.95, 0.5, 0.95);
const TimingFunction kOverlayStepMoveTiming(0.2, 0.8, 0.5, 0.95);
constexpr double kOverlayStepFadeDuration = 0.15;
constexpr double kOverlayStepMoveDuration = 0.35;
// Gap left between a step view's right edge and the container's right edge.
constexpr double kOverlayStepRightMargin = 30.0;

// Moves a copy of the frame horizontally; its size and y stay the same.
QRectF overlayFrameShifted(QRectF frame, double dx)
{
    frame.moveLeft(frame.x() + dx);
    return frame;
}

} // namespace

const ActionTable& Overlay::staticActionTable()
{
    static const ActionTable table = ActionTableBuilder<Overlay>(&Responder::staticActionTable())
                                         .action(QStringLiteral("nextStep:"), &Overlay::nextStep)
                                         .action(QStringLiteral("nextStepUsingCloudSync:"), &Overlay::nextStepUsingCloudSync)
                                         .action(QStringLiteral("nextStepUsingDemoActivities:"), &Overlay::nextStepUsingDemoActivities)
                                         .action(QStringLiteral("openUpgradeableFile:"), &Overlay::openUpgradeableFile)
                                         .build();
    return table;
}

// Searched in this order by setupUpgradeableDocument, and the first identifier that yields any
// existing file wins.
const QStringList& Overlay::earlierApplicationIdentifiers()
{
    static const QStringList identifiers = {QStringLiteral("com.hollin.tarvik4"), QStringLiteral("com.hollin.tarvik")};
    return identifiers;
}

Overlay::TarvikEmptyDocumentOverlayController(std::shared_ptr<TarvikData> data, Document* document)
    : m_data(std::move(data)), m_document(document)
{
    const WeakPtr<ActionTarget> alive(this);
    // Both notifications come from this data object only and go to the same handler, which brings
    // the panel back to the sync step.
    for (const QString& name : {kTarvikSyncManagerCompletedEmptySyncNotificationName, kTarvikSyncManagerCompletedNoActivitiesNotificationName})
        m_observations.push_back(NotificationCenter::defaultCenter().observe(name, m_data.get(), [this, alive](const Notification& note) {
            // The weak pointer keeps a late delivery from reaching this controller once it is
            // gone.
            if (alive)
                syncCompletedEmptyNotification(note);
        }));
}

Overlay::~TarvikEmptyDocumentOverlayController()
{
    // Observations go first so no notification arrives mid-teardown; cancelAll then drops every
    // delayed block queued with this controller as owner, including the privacy fade and the
    // return to sync.
    m_observations.clear();
    MainQueue::cancelAll(this);
    if (m_athleteDetailsViewController)
        m_athleteDetailsViewController->tearDown();
    if (isViewLoaded()) {
        // The host view holds a back reference to this controller, which is cleared before the
        // view leaves the tree.
        static_cast<TarvikEmptyDocumentOverlayHostView*>(view())->setOwner(nullptr);
        if (ViewController* current = currentViewController(); current && current->isViewLoaded())
            current->view()->removeFromSuperview();
        view()->removeFromSuperview();
    }
    // The blur view sits beside the panel rather than inside it, so it is removed and deleted on
    // its own.
    if (m_blurView) {
        m_blurView->removeFromSuperview();
        delete m_blurView.data();
    }
}

ViewController* Overlay::currentViewController() const
{
    // An index out of range, including one before any step is shown, yields null.
    if (m_currentViewControllerIndex < 0 || m_currentViewControllerIndex >= int(m_viewControllers.size()))
        return nullptr;
    return m_viewControllers[size_t(m_currentViewControllerIndex)].get();
}

void Overlay::makeStepControllers()
{
    auto welcome = std::make_shared<TarvikEmptyDocumentMessageViewController>(TarvikEmptyDocumentMessageViewController::Welcome);
    welcome->setAuxiliaryButtonText(m_upgradeButtonText);
    m_athleteDetailsViewController = std::make_shared<AthleteDetailsViewController>(AthleteDetailsViewController::kMiniFormName, m_data);
    m_syncMessageController = std::make_shared<TarvikEmptyDocumentMessageViewController>(TarvikEmptyDocumentMessageViewController::Sync);
    // The order here is the step order: the index used by showNextViewController and setButtonText
    // picks from this list, so welcome is 0 and done is last.
    m_viewControllers = {welcome, m_athleteDetailsViewController, m_syncMessageController,
                         std::make_shared<TarvikEmptyDocumentMessageViewController>(TarvikEmptyDocumentMessageViewController::Progress),
                         std::make_shared<TarvikEmptyDocumentMessageViewController>(TarvikEmptyDocumentMessageViewController::Done)};
}

// ---- earlier versions' documents ----------------------------------------------------------------

void Overlay::addOpenDocumentsInApp(const QString& applicationIdentifier, QList<QUrl>& urls)
{
    // Reads the other app's saved "OpenDocuments" list; any other type of value yields nothing,
    // and non-string entries are skipped.
    const QVariant list = UserDefaults::persistentDomainForName(applicationIdentifier).value(QStringLiteral("OpenDocuments"));
    if (list.typeId() != QMetaType::QVariantList && list.typeId() != QMetaType::QStringList)
        return;
    for (const QVariant& entry : list.toList()) {
        if (entry.typeId() != QMetaType::QString)
            continue;
        const QString path = entry.toString();
        // Only whole paths mean a file; a relative one would name whatever lies in our folder.
        if (QDir::isAbsolutePath(path) && QFileInfo::exists(path))
            urls.append(QUrl::fromLocalFile(path));
    }
}

// Returns true and remembers only the first file found. For "/data/Runs.tarvik" the upgrade button
// title is formatted with "Runs.tarvik"; with no file the URL stays unset and the welcome step
// offers a new file.
bool Overlay::setupUpgradeableDocument()
{
    // No earlier version ran on Linux, so in use this finds nothing; the lists are read all the same.
    QList<QUrl> urls;
    for (const QString& identifier : earlierApplicationIdentifiers()) {
        addOpenDocumentsInApp(identifier, urls);
        if (!urls.isEmpty())
            break;
    }
    if (urls.isEmpty())
        return false;
    m_upgradeableURL = urls.first();
    m_upgradeButtonText = localizedFormat(QStringLiteral("UI:OSX:Welcome:Button:UpgradeFile"), QFileInfo(urls.first().toLocalFile()).fileName());
    if (m_upgradeButton)
        m_upgradeButton->setTitle(m_upgradeButtonText);
    return true;
}

void Overlay::openUpgradeableFile(const ActionArgument&)
{
    if (!m_upgradeableURL)
        return;
    // Falls back to the window's document when no document was given or it has gone.
    WeakPtr<Document> emptyDocument = m_document.get();
    if (!emptyDocument && isViewLoaded() && view()->window() && view()->window()->windowController())
        emptyDocument = view()->window()->windowController()->document();
    DocumentController::shared().openDocumentWithContentsOfURL(
        *m_upgradeableURL, true, [emptyDocument](Document* opened, bool, const DocumentResult& error) {
            if (!opened || error)
                return;
            // Closed on the next turn: closing takes this panel and the button that asked with it.
            MainQueue::async([emptyDocument, opened = WeakPtr<Document>(opened)] {
                // Skips the close when the opened document is the empty one itself, or when the
                // empty one is already gone.
                if (emptyDocument && emptyDocument.get() != opened.get())
                    emptyDocument->close();
            });
        });
}

// ---- placing and sliding -------------------------------------------------------------------------

QRectF Overlay::frameInOverlay(View* overlayView)
{
    // Captured once, so later frame changes of the panel do not change where it is centred.
    if (m_originalViewSize.isEmpty())
        m_originalViewSize = view()->frame().size();
    const QRectF overlay = overlayView->frame();
    const QSizeF size = m_originalViewSize;
    // For an overlay at x 0 with width 800, a panel 500 wide and a container at x 40: x = 0 +
    // trunc(150) - trunc(10) = 140. y gets two thirds of the spare height, so for heights 600 and
    // 300 it is 200.
    const double x = overlay.x() + std::trunc((overlay.width() - size.width()) * 0.5) - std::trunc(0.25 * m_containerView->frame().x());
    const double y = overlay.y() + std::trunc((overlay.height() - size.height()) * 2.0 / 3.0);
    return QRectF(QPointF(x, y), size);
}

QRectF Overlay::blurViewFrame() const
{
    // The cast is needed because view() is not const; an unloaded view, or a panel without a
    // superview or background, gives an empty frame.
    View* panel = isViewLoaded() ? const_cast<Overlay*>(this)->view() : nullptr;
    if (!panel || !panel->superview() || !m_backgroundView)
        return {};
    // The background's bounds are converted into the panel's superview, where the blur view lives,
    // and then shrunk by kBlurInset on every side.
    const QRectF frame = m_backgroundView->convertRectToView(m_backgroundView->bounds(), panel->superview());
    return frame.adjusted(kBlurInset, kBlurInset, -kBlurInset, -kBlurInset);
}

void Overlay::updateBlurViewFrame()
{
    if (m_blurView)
        m_blurView->setFrame(blurViewFrame());
}

QRectF Overlay::setupControllerView(View* stepView, double xOffset, View* container)
{
    const QRectF bounds = container->bounds();
    const QSizeF size = stepView->frame().size();
    // The view is right-aligned with the margin and then shifted by xOffset. For a container 600
    // wide and a step 400 wide, x = 600 - 400 - 30 = 170, and with xOffset 600 it is 770, out of
    // sight.
    const QRectF frame(bounds.x() + bounds.width() - size.width() - kOverlayStepRightMargin + xOffset, bounds.y(), size.width(), size.height());
    stepView->setFrame(frame);
    stepView->setAutoresizingMask(ViewMinYMargin);
    container->addSubview(stepView);
    return frame;
}

void Overlay::animateWithOverlay(View* overlayView, double offsetFactor, double delay, std::function<void()> completion)
{
    const WeakPtr<ActionTarget> alive(this);
    QPointer<View> overlay(overlayView);
    // The target is computed when the delay runs out, so overlay resizes during the delay still
    // count; offsetFactor 0 centres the panel and -1 puts it one overlay width to the left.
    MainQueue::after(
        delay,
        [this, alive, overlay, offsetFactor, completion = std::move(completion)] {
            if (!alive || !overlay)
                return;
            const QRectF target = overlayFrameShifted(frameInOverlay(overlay), offsetFactor * overlay->frame().width());
            AnimationContext::runAnimationGroup(
                [this, target](AnimationContext& context) {
                    context.setDuration(kSlideDuration);
                    context.setTimingFunction(kOverlaySlideTiming);
                    // The backdrop follows the panel's frame.
                    animator(*view()).setFrame(target);
                },
                completion);
        },
        this);
}

void Overlay::showInContainer(View* container, View* overlayView)
{
    View* panel = view();
    // Starts one overlay width to the right; the animation with factor 0 then slides it to the
    // centre.
    panel->setFrame(overlayFrameShifted(frameInOverlay(overlayView), overlayView->frame().width()));
    panel->setAutoresizingMask(ViewMinXMargin | ViewMaxXMargin | ViewMinYMargin | ViewMaxYMargin);
    setupControllerView(m_viewControllers.front()->view(), 0, m_containerView);
    container->addSubviewAbove(panel, overlayView);
    // The blur view shares the panel's resizing mask and sits just below it, so the two stay
    // together.
    m_blurView = new TarvikEmptyDocumentOverlayBackgroundBlurView(blurViewFrame());
    m_blurView->setAutoresizingMask(panel->autoresizingMask());
    container->addSubviewBelow(m_blurView, panel);
    setButtonText();
    const WeakPtr<ActionTarget> alive(this);
    animateWithOverlay(overlayView, 0.0, kSlideDelay, [this, alive] {
        if (alive && m_imageView)
            m_imageView->wobbleAnimate(false);
    });
}

void Overlay::removeFromContainerWithOverlay(View* overlayView, std::function<void()> completion)
{
    const WeakPtr<ActionTarget> alive(this);
    // Slides out to the left and removes the step view, the panel and the blur view; the caller's
    // completion runs even when this controller is already gone.
    animateWithOverlay(overlayView, -1.0, kSlideDelay, [this, alive, completion = std::move(completion)] {
        if (alive) {
            if (ViewController* current = currentViewController())
                current->view()->removeFromSuperview();
            view()->removeFromSuperview();
            if (m_blurView)
                m_blurView->removeFromSuperview();
        }
        if (completion)
            completion();
    });
}

// ---- steps ---------------------------------------------------------------------------------------

void Overlay::setButtonText()
{
    QString title;
    // Steps after sync get an empty title; their step button stays faded out anyway.
    switch (m_currentViewControllerIndex) {
    case WelcomeStep:
        title = localized(m_upgradeableURL ? QStringLiteral("UI:OSX:Welcome:Button:NewFile") : QStringLiteral("UI:OSX:Welcome:Button:Continue"));
        break;
    case AthleteStep:
        title = localized(QStringLiteral("UI:OSX:Welcome:Button:Continue"));
        break;
    case SyncStep:
        title = localized(QStringLiteral("UI:OSX:Welcome:Button:Sync"));
        break;
    default:
        break;
    }
    m_stepButton->setTitle(title);
}

void Overlay::prepareViewController(ViewController* controller, bool showing)
{
    // Only hiding the athlete form needs work here; every other case returns at once.
    if (showing || controller != m_athleteDetailsViewController.get())
        return;
    // Ends any edit in the form before the athlete is let go.
    if (Window* window = controller->isViewLoaded() ? controller->view()->window() : nullptr)
        window->makeFirstResponder(window);
    m_athleteDetailsViewController->disconnectObject();
}

void Overlay::finalizeViewControllerTransition(ViewController* controller, bool showing)
{
    if (!showing) {
        // Hiding just takes the view out of the container; only the athlete form takes focus when
        // shown.
        controller->view()->removeFromSuperview();
        return;
    }
    if (controller == m_athleteDetailsViewController.get())
        m_athleteDetailsViewController->makeFirstResponder();
}

void Overlay::showNextViewController(int index)
{
    // Out-of-range requests, such as nextStep past the last step, are dropped before any state
    // changes.
    if (index < 0 || index >= int(m_viewControllers.size()))
        return;
    // Two changes at once would move the same view to two places.
    if (m_changingStep) {
        // Only the latest request is kept, since it overwrites any earlier one.
        m_pendingStep = index;
        return;
    }
    if (index == m_currentViewControllerIndex)
        return;
    m_changingStep = true;
    ViewController* outgoing = currentViewController();
    ViewController* incoming = m_viewControllers[size_t(index)].get();
    prepareViewController(outgoing, false);
    prepareViewController(incoming, true);
    View* outgoingView = outgoing->view();
    View* incomingView = incoming->view();
    // The outgoing view moves to -1.2 times its width, so a view 400 wide ends at x -480, fully
    // off to the left.
    const QRectF outgoingTarget(std::trunc(-1.2 * outgoingView->frame().width()), outgoingView->frame().y(),
                                outgoingView->frame().width(), outgoingView->frame().height());
    const double containerWidth = m_containerView->bounds().width();
    // The incoming view is placed one container width to the right and targeted one width back;
    // with the earlier numbers it goes from 770 to 170.
    const QRectF incomingTarget = overlayFrameShifted(setupControllerView(incomingView, containerWidth, m_containerView), -containerWidth);
    // Set before the animations so anything asking for the current step during the change sees the
    // new one.
    m_currentViewControllerIndex = index;

    const WeakPtr<ActionTarget> alive(this);
    QPointer<View> outgoingPointer(outgoingView);
    QPointer<View> incomingPointer(incomingView);
    AnimationContext::runAnimationGroup(
        [this, index](AnimationContext& context) {
            context.setDuration(kOverlayStepFadeDuration);
            context.setTimingFunction(TimingFunction::easeIn());
            // Also when a sync notice moves on from the welcome: Return goes back to the step button.
            withdrawUpgradeOffer();
            // Cloud and demo buttons are unhidden while fading to alpha 0, so at the sync step
            // they only need to fade back in.
            for (Button* button : {m_cloudButton.data(), m_demoButton.data()})
                button->setHidden(false);
            for (Button* button : {m_stepButton.data(), m_cloudButton.data(), m_demoButton.data()})
                animator(*button).setAlphaValue(0.0);
            // The privacy text stays visible only when moving to the athlete step.
            if (index != AthleteStep && m_privacyLabel->alphaValue() > 0.0)
                animator(*m_privacyLabel).setAlphaValue(0.0);
        },
        [this, alive, outgoingPointer, incomingPointer, outgoingTarget, incomingTarget, index] {
            if (alive)
                moveStepViews(outgoingPointer, incomingPointer, outgoingTarget, incomingTarget, index);
        });
}

void Overlay::moveStepViews(View* outgoing, View* incoming, const QRectF& outgoingTarget, const QRectF& incomingTarget, int index)
{
    const WeakPtr<ActionTarget> alive(this);
    // Second phase: both views move at once; a view deleted in the meantime is skipped.
    AnimationContext::runAnimationGroup(
        [outgoing, incoming, outgoingTarget, incomingTarget](AnimationContext& context) {
            context.setDuration(kOverlayStepMoveDuration);
            context.setTimingFunction(kOverlayStepMoveTiming);
            if (outgoing)
                animator(*outgoing).setFrame(outgoingTarget);
            if (incoming)
                animator(*incoming).setFrame(incomingTarget);
        },
        [this, alive, index] {
            if (alive)
                endStepChange(index);
        });
}

void Overlay::endStepChange(int index)
{
    setButtonText();
    // The outgoing controller is whichever view still stands in the container beside the new one.
    ViewController* incoming = m_viewControllers[size_t(index)].get();
    // Removes every other step view still in the container, which includes the outgoing one.
    for (const auto& controller : m_viewControllers)
        if (controller.get() != incoming && controller->isViewLoaded() && controller->view()->superview() == m_containerView)
            finalizeViewControllerTransition(controller.get(), false);
    finalizeViewControllerTransition(incoming, true);
    // The step button fades back only on the steps before the last two; progress and done keep
    // every button hidden.
    if (index < kNumberOfSteps - 2) {
        AnimationContext::runAnimationGroup([this, index](AnimationContext& context) {
            context.setDuration(kOverlayStepFadeDuration);
            context.setTimingFunction(TimingFunction::easeOut());
            animator(*m_stepButton).setAlphaValue(1.0);
            if (index == AthleteStep)
                m_athleteDetailsViewController->enablePictureEditing(true);
            if (index == SyncStep)
                for (Button* button : {m_cloudButton.data(), m_demoButton.data()})
                    animator(*button).setAlphaValue(1.0);
        });
    }
    // The delayed block checks the step again when it runs, so leaving the athlete step before
    // then cancels the fade in effect.
    fadeInPrivacyTextLater();
    m_changingStep = false;
    // The pending step is taken and cleared before the flag is reset, so that change starts at
    // once and fresh requests queue behind it.
    if (const std::optional<int> pending = std::exchange(m_pendingStep, std::nullopt))
        showNextViewController(*pending);
}

void Overlay::fadeInPrivacyTextLater()
{
    MainQueue::after(
        kPrivacyDelay,
        [this] {
            if (m_currentViewControllerIndex != AthleteStep || m_privacyLabel->alphaValue() != 0.0)
                return;
            AnimationContext::runAnimationGroup([this](AnimationContext& context) {
                context.setDuration(kPrivacyFadeDuration);
                animator(*m_privacyLabel).setAlphaValue(1.0);
            });
        },
        this);
}

void Overlay::showProgressAnimation()
{
    // Only moves forward: a repeated call, or one after done, is ignored.
    if (m_currentViewControllerIndex < ProgressStep)
        showNextViewController(ProgressStep);
}

void Overlay::hideProgressAnimation()
{
    if (m_currentViewControllerIndex < DoneStep)
        showNextViewController(DoneStep);
}

void Overlay::syncCompletedEmptyNotification(const Notification&)
{
    // Scheduled with this controller as owner, so the destructor's cancelAll drops it if the panel
    // goes first.
    MainQueue::after(kReturnToSyncDelay, [this] { showNextViewController(SyncStep); }, this);
}

// ---- buttons -------------------------------------------------------------------------------------

void Overlay::nextStep(const ActionArgument&)
{
    withdrawUpgradeOffer();
    // With no step shown yet this asks for index 0; past the last step showNextViewController
    // ignores it.
    nextStepWithIndex(m_currentViewControllerIndex + 1);
}

void Overlay::withdrawUpgradeOffer()
{
    if (m_upgradeButton->isHidden())
        return;
    // Swaps fonts and passes the upgrade button's key equivalent to the step button, so the key
    // that picked the upgrade now picks the step; a hidden upgrade button means this has already
    // run.
    const Font upgradeFont = m_upgradeButton->font();
    m_upgradeButton->setFont(m_stepButton->font());
    m_stepButton->setFont(upgradeFont);
    m_stepButton->setKeyEquivalent(m_upgradeButton->keyEquivalent());
    m_upgradeButton->setKeyEquivalent(QString());
    m_upgradeButton->setHidden(true);
}

void Overlay::nextStepWithIndex(int index)
{
    // The progress step follows the sync manager's notice that the import started.
    if (index == ProgressStep)
        sendAlongResponderChain(QStringLiteral("syncAll:"));
    else
        showNextViewController(index);
}

void Overlay::nextStepUsingCloudSync(const ActionArgument&)
{
    // The cloud and demo buttons move nothing themselves; the steps follow whatever the receivers
    // of these actions call back.
    sendAlongResponderChain(QStringLiteral("syncUsingManager:"));
}

void Overlay::nextStepUsingDemoActivities(const ActionArgument&)
{
    sendAlongResponderChain(QStringLiteral("makeAndImportDemoActivities:"));
}

void Overlay::sendAlongResponderChain(const QString& action)
{
    // A null target lets the application pick the receiver along the responder chain, with this
    // controller passed as the sender.
    Application::shared().sendAction(action, nullptr, ActionArgument(this));
}
