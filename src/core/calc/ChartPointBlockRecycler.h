#pragma once

#include "framework/common/ChartDataValues.h"

#include <memory>
#include <mutex>
#include <vector>

// Keeps the storage of chart-point blocks whose points all went away, for the next track
// generation. A chart of a long activity holds hundreds of megabytes of points, and every
// rebuild (each selection change) would otherwise touch as much fresh memory, at a page fault
// per 4 KiB that costs far more than making the points. Bounded in bytes; safe from any thread.
class ChartPointBlockRecycler {
public:
    using Block = std::vector<QZChartPoint>;
    static constexpr size_t kPointsPerBlock = 4096;
    // About the points of a chart of six curves over a 100,000-point track.
    static constexpr size_t kCapacityBytes = size_t(256) << 20;
    static constexpr size_t kBlockBytes = kPointsPerBlock * sizeof(QZChartPoint);

    static ChartPointBlockRecycler& shared();

    // An empty block with room for kPointsPerBlock points, kept storage when there is some;
    // it comes back here when its last holder lets it go.
    std::shared_ptr<Block> take();
    size_t keptBlocks() const;
    void clear();

private:
    ChartPointBlockRecycler() = default;
    void give(Block* block);

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Block>> m_kept; // the most recently given last
};
