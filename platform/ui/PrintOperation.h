#pragma once

#include "platform/core/Error.h"
#include "platform/ui/PrintInfo.h"

#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace platform {

class View;
class Window;

// What the print panel offers besides the printer (flags).
enum PrintPanelOption : unsigned {
    PrintPanelShowsCopies = 0x1,
    PrintPanelShowsPreview = 0x20000,
};

// Prints a view: the pages it names (knowsPageRange and rectForPage), else its bounds cut
// into pages as the print info's pagination says. A job that fails reports an error.
class PrintOperation {
public:
    PrintOperation(View& view, const PrintInfo& info);
    static std::unique_ptr<PrintOperation> printOperationWithView(View& view, const PrintInfo& info = PrintInfo::shared());

    PrintInfo& printInfo() { return m_info; }
    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool shows) { m_showsPrintPanel = shows; }
    bool showsProgressPanel() const { return m_showsProgressPanel; }
    void setShowsProgressPanel(bool shows) { m_showsProgressPanel = shows; }
    // With the preview, the panel is the preview window, from which the job is printed.
    unsigned printPanelOptions() const { return m_printPanelOptions; }
    void setPrintPanelOptions(unsigned options) { m_printPanelOptions = options; }

    // The pages as rectangles of the view, and the scale they print at.
    std::vector<QRectF> pageRects() const;
    double pageScale() const;

    bool runOperation();
    // Modal for the window; the completion gets whether the job ran.
    void runOperationModalForWindow(Window& window, std::function<void(bool success)> completion);
    const Error& error() const { return m_error; }

private:
    bool render(QPagedPaintDevice& device, QPainter& painter);
    bool fail(const QString& description);
    QPointer<View> m_view;
    PrintInfo m_info;
    bool m_showsPrintPanel = true;
    bool m_showsProgressPanel = true;
    unsigned m_printPanelOptions = PrintPanelShowsCopies;
    Error m_error;
};

} // namespace platform
