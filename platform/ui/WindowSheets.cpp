#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

#include <QWidget>
#include <QWindow>

// Sheets: window-modal dialogs at the top centre of their parent, one at a time.
namespace platform {

Window* Window::attachedSheet() const
{
    return m_sheets.empty() ? nullptr : dynamic_cast<Window*>(m_sheets.front().sheet.get());
}

Window* Window::sheetParent() const
{
    return dynamic_cast<Window*>(m_sheetParent.get());
}

void Window::beginSheet(Window* sheet, SheetCompletion completion)
{
    if (!sheet || sheet == this || sheet->sheetParent())
        return;
    sheet->m_sheetParent = this;
    m_sheets.push_back({sheet, std::move(completion)});
    if (m_sheets.size() == 1)
        showNextSheet();
}

void Window::placeSheet(Window* sheet) const
{
    const QRectF parent = contentRect();
    const QSizeF size = sheet->frame().size();
    sheet->setFrame(QRectF(parent.x() + std::floor((parent.width() - size.width()) / 2),
                           parent.y() + parent.height() - size.height(), size.width(), size.height()));
}

void Window::showNextSheet()
{
    Window* sheet = attachedSheet();
    if (!sheet)
        return;
    sheet->updateMenuBar(); // a sheet shows no menu bar
    placeSheet(sheet);
    QWidget* widget = sheet->widget();
    widget->setWindowModality(Qt::WindowModal);
    widget->winId(); // the native window exists, so it can name its parent
    if (QWindow* handle = widget->windowHandle())
        handle->setTransientParent(m_widget->windowHandle());
    sheet->makeKeyAndOrderFront();
}

void Window::endSheet(Window* sheet)
{
    endSheet(sheet, 0);
}

void Window::endSheet(Window* sheet, long returnCode)
{
    const auto found = std::find_if(m_sheets.begin(), m_sheets.end(),
                                    [sheet](const PendingSheet& pending) { return pending.sheet.get() == sheet; });
    if (!sheet || found == m_sheets.end())
        return;
    const bool wasShown = found == m_sheets.begin();
    SheetCompletion completion = std::move(found->completion);
    m_sheets.erase(found);
    sheet->m_sheetParent = nullptr;
    if (wasShown) {
        sheet->orderOut();
        sheet->widget()->setWindowModality(Qt::NonModal);
        if (isVisible() && canBecomeKeyWindow())
            makeKeyWindow();
    }
    // On the main thread, after the sheet is gone: the next one waits for the completion.
    const WeakPtr<Responder> alive(this);
    MainQueue::async([alive, completion = std::move(completion), returnCode, wasShown] {
        if (completion)
            completion(returnCode);
        if (auto* window = dynamic_cast<Window*>(alive.get()); window && wasShown)
            window->showNextSheet();
    });
}

} // namespace platform
