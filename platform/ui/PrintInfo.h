#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace platform {

enum class PaperOrientation { Portrait = 0, Landscape = 1 };
enum class PrintingPagination { Automatic = 0, Fit = 1, Clip = 2 };
enum class PrintJobDisposition { Spool, Preview, Save };

// How a print job lays out its pages, in points: the paper, its margins, the pagination of
// each direction, centring, scaling, and where the job goes (printer, preview, PDF file).
class PrintInfo {
public:
    PrintInfo() = default;
    static PrintInfo& shared();

    // The paper as it lies (portrait size turned for landscape).
    QSizeF paperSize() const;
    void setPaperSize(QSizeF size) { m_paperSize = size; }
    PaperOrientation orientation() const { return m_orientation; }
    void setOrientation(PaperOrientation orientation) { m_orientation = orientation; }
    double leftMargin() const { return m_left; }
    double rightMargin() const { return m_right; }
    double topMargin() const { return m_top; }
    double bottomMargin() const { return m_bottom; }
    void setLeftMargin(double margin) { m_left = margin; }
    void setRightMargin(double margin) { m_right = margin; }
    void setTopMargin(double margin) { m_top = margin; }
    void setBottomMargin(double margin) { m_bottom = margin; }
    PrintingPagination horizontalPagination() const { return m_horizontal; }
    void setHorizontalPagination(PrintingPagination mode) { m_horizontal = mode; }
    PrintingPagination verticalPagination() const { return m_vertical; }
    void setVerticalPagination(PrintingPagination mode) { m_vertical = mode; }
    bool isHorizontallyCentered() const { return m_centredH; }
    void setHorizontallyCentered(bool centred) { m_centredH = centred; }
    bool isVerticallyCentered() const { return m_centredV; }
    void setVerticallyCentered(bool centred) { m_centredV = centred; }
    double scalingFactor() const { return m_scaling; }
    void setScalingFactor(double factor) { m_scaling = factor > 0 ? factor : 1.0; }
    // What the printer can mark: the whole sheet for PDF files.
    QRectF imageablePageBounds() const { return QRectF(QPointF(0, 0), paperSize()); }
    // The sheet less the margins, y up from the sheet's bottom-left corner.
    QRectF printableRect() const;

    PrintJobDisposition jobDisposition() const { return m_disposition; }
    void setJobDisposition(PrintJobDisposition disposition) { m_disposition = disposition; }
    // The PDF file of a job saved to a file.
    const QString& savePath() const { return m_savePath; }
    void setSavePath(const QString& path) { m_savePath = path; }

private:
    QSizeF m_paperSize{595.0, 842.0}; // A4
    PaperOrientation m_orientation = PaperOrientation::Portrait;
    double m_left = 72.0;
    double m_right = 72.0;
    double m_top = 90.0;
    double m_bottom = 90.0;
    PrintingPagination m_horizontal = PrintingPagination::Clip;
    PrintingPagination m_vertical = PrintingPagination::Automatic;
    bool m_centredH = true;
    bool m_centredV = true;
    double m_scaling = 1.0;
    PrintJobDisposition m_disposition = PrintJobDisposition::Spool;
    QString m_savePath;
};

} // namespace platform
