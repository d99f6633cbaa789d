#include "src/core/calc/CrunchedPoints.h"

#include <algorithm>

namespace {

constexpr size_t kLargestBlock = 4096;

} // namespace

void PointCollector<QZChartPoints>::reserve(qsizetype count)
{
    points.reserve(size_t(count));
    m_nextBlockSize = std::max(m_nextBlockSize, size_t(count));
}

void PointCollector<QZChartPoints>::addPoint(const CrunchedValue& point, const QString& annotation, int annotationStyle)
{
    // A block never grows: its points must stay where they are.
    if (!m_block || m_block->size() == m_block->capacity()) {
        m_block = std::make_shared<std::vector<QZChartPoint>>();
        m_block->reserve(m_nextBlockSize);
        m_nextBlockSize = std::min(m_nextBlockSize * 2, std::max(kLargestBlock, m_nextBlockSize));
    }
    QZChartPoint& made = m_block->emplace_back(QString(), std::vector<std::optional<double>>{point.value}, point.units,
                                               point.startIndex, point.endIndex);
    if (!annotation.isEmpty()) {
        made.annotation = annotation;
        made.annotationStyle = annotationStyle;
    }
    points.push_back(std::shared_ptr<QZChartPoint>(m_block, &made));
}
