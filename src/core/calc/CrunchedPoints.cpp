#include "src/core/calc/CrunchedPoints.h"

#include "src/core/calc/ChartPointBlockRecycler.h"

#include <algorithm>

namespace {

constexpr size_t kLargestBlock = ChartPointBlockRecycler::kPointsPerBlock;

// Points start with one value, without a list of their own to make it from.
const std::vector<std::optional<double>> kNoNumbers;

} // namespace

void PointCollector<QZChartPoints>::reserve(qsizetype count)
{
    points.reserve(size_t(count));
    m_nextBlockSize = std::clamp(size_t(count), m_nextBlockSize, kLargestBlock);
}

void PointCollector<QZChartPoints>::addPoint(const CrunchedValue& point, const QString& annotation, int annotationStyle)
{
    // A block never grows: its points must stay where they are.
    if (!m_block || m_block->size() == m_block->capacity()) {
        if (m_nextBlockSize == kLargestBlock) {
            m_block = ChartPointBlockRecycler::shared().take();
        } else {
            m_block = std::make_shared<std::vector<QZChartPoint>>();
            m_block->reserve(m_nextBlockSize);
        }
        m_nextBlockSize = std::min(m_nextBlockSize * 2, kLargestBlock);
    }
    QZChartPoint& made = m_block->emplace_back(QString(), kNoNumbers, point.units, point.startIndex, point.endIndex);
    made.addSecondaryValue(point.value);
    if (!annotation.isEmpty()) {
        made.annotation = annotation;
        made.annotationStyle = annotationStyle;
    }
    points.push_back(std::shared_ptr<QZChartPoint>(m_block, &made));
}
