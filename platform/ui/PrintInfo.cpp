/*
 * Holds page-layout settings, with one shared instance, and derives the sheet size and printable
 * area from the paper size, orientation and margins.
 */
#include "platform/ui/PrintInfo.h"

#include <algorithm>

namespace platform {

PrintInfo& PrintInfo::shared()
{
    static PrintInfo info;
    return info;
}

QSizeF PrintInfo::paperSize() const
{
    const double shortSide = std::min(m_paperSize.width(), m_paperSize.height());
    const double longSide = std::max(m_paperSize.width(), m_paperSize.height());
    // A stored 595×842 in landscape gives 842×595; a stored 842×595 in portrait gives 595×842.
    if (m_paperSize.width() > m_paperSize.height()) // given as it lies
        return m_orientation == PaperOrientation::Landscape ? m_paperSize : QSizeF(shortSide, longSide);
    return m_orientation == PaperOrientation::Landscape ? QSizeF(longSide, shortSide) : m_paperSize;
}

QRectF PrintInfo::printableRect() const
{
    const QSizeF paper = paperSize();
    // Width and height stop at zero when the margins exceed the sheet.
    return QRectF(m_left, m_bottom, std::max(0.0, paper.width() - m_left - m_right),
                  std::max(0.0, paper.height() - m_top - m_bottom));
}

} // namespace platform
