/*
 * Builds the status line: a background view that drags the window, holding a status text view and,
 * on request, a hidden progress indicator to its left. A click on the text reaches
 * statusTextClicked: through the action table. It is then passed on to the delegate if that
 * delegate also derives from QZStatusViewControllerDelegate.
 */
#include "framework/controls/QZStatusViewController.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include <QWidget>

using namespace platform;

namespace {

const QString kStatusTextClicked = QStringLiteral("statusTextClicked:");

} // namespace

void QZStatusViewControllerBackgroundView::mouseDown(const Event& event)
{
    // hitTest expects superview coordinates, so the window location is converted first. Only a
    // press that lands on the background itself, inside a window, starts a drag.
    const QPointF inSuperview =
        superview() ? superview()->convertPointFromView(event.locationInWindow(), nullptr) : event.locationInWindow();
    Window* window = this->window();
    if (hitTest(inSuperview) != this || !window) {
        View::mouseDown(event);
        return;
    }
    window->performWindowDragWithEvent(event);
}

// ---------------------------------------------------------------------------------------------

const ActionTable& QZStatusViewController::staticActionTable()
{
    // Chains to the Responder table so inherited actions still resolve.
    static const ActionTable table = ActionTableBuilder<QZStatusViewController>(&Responder::staticActionTable())
                                         .action(kStatusTextClicked, &QZStatusViewController::statusTextClicked)
                                         .build();
    return table;
}

QZStatusViewController::QZStatusViewController(bool addProgressView) : m_addProgressView(addProgressView) {}

void QZStatusViewController::loadView()
{
    auto* background = new QZStatusViewControllerBackgroundView(QRectF(0, 0, 480, 20));
    background->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // With an indicator the text starts at 24, clearing the 18-wide indicator at x 4; without one
    // it starts at 20. Both end at 460 in the 480-wide background.
    m_statusText = new QZStatusTextView(m_addProgressView ? QRectF(24, 4, 436, 16) : QRectF(20, 4, 440, 16));
    m_statusText->setAutoresizingMask(ViewWidthSizable | ViewMaxYMargin);
    m_statusText->setTarget(this);
    m_statusText->setAction(kStatusTextClicked);
    background->addSubview(m_statusText);
    if (m_addProgressView) {
        m_progressView = new QZUIProgressView(QRectF(4, 1, 18, 18));
        m_progressView->setAutoresizingMask(ViewMaxXMargin | ViewMinYMargin | ViewMaxYMargin);
        m_progressView->setHidden(true);
        // The indicator stays hidden until showProgress.
        m_progressView->setIndeterminate(true, false);
        background->addSubview(m_progressView);
    }
    setView(background);
    // The base loadView runs after setView, so the background is already in place.
    QZVisualEffectViewController::loadView();
}

void QZStatusViewController::setStatus(const QString& status, bool animated)
{
    // Calling view() loads the view first, so m_statusText exists before the first status is set.
    view();
    if (m_statusText)
        m_statusText->setText(status, animated);
}

void QZStatusViewController::showProgress()
{
    view();
    if (!m_progressView)
        return;
    m_progressView->setHidden(false);
    m_progressView->startAnimation();
}

void QZStatusViewController::hideProgress()
{
    // There is no view() call here: before loading there is no indicator to hide.
    if (!m_progressView)
        return;
    m_progressView->setHidden(true);
    m_progressView->stopAnimation();
}

void QZStatusViewController::statusTextClicked(const ActionArgument&)
{
    // A delegate that does not derive from QZStatusViewControllerDelegate is not told.
    if (auto* listener = dynamic_cast<QZStatusViewControllerDelegate*>(delegate()))
        listener->statusViewControllerWasClicked(*this);
}
