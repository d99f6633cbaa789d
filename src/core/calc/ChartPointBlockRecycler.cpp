/*
 * Hands out empty point blocks, preferring stored ones, and gets each back through its shared_ptr
 * deleter. Returned blocks are cleared and stacked under a mutex until the byte budget is full.
 */
#include "src/core/calc/ChartPointBlockRecycler.h"

ChartPointBlockRecycler& ChartPointBlockRecycler::shared()
{
    static ChartPointBlockRecycler* recycler = new ChartPointBlockRecycler; // points may go during static destruction
    return *recycler;
}

std::shared_ptr<ChartPointBlockRecycler::Block> ChartPointBlockRecycler::take()
{
    std::unique_ptr<Block> block;
    {
        std::lock_guard lock(m_mutex);
        if (!m_kept.empty()) {
            // The newest: its memory is the likeliest to be in the cache still.
            block = std::move(m_kept.back());
            m_kept.pop_back();
        }
    }
    if (!block) {
        block = std::make_unique<Block>();
        block->reserve(kPointsPerBlock);
    }
    // The deleter captures this; the singleton is allocated once and never deleted, so the pointer
    // stays valid.
    return std::shared_ptr<Block>(block.release(), [this](Block* gone) { give(gone); });
}

void ChartPointBlockRecycler::give(Block* block)
{
    std::unique_ptr<Block> owned(block);
    owned->clear(); // keeps the capacity
    // A block whose capacity moved off kPointsPerBlock is freed, so each stored block matches
    // kBlockBytes.
    if (owned->capacity() != kPointsPerBlock)
        return;
    std::lock_guard lock(m_mutex);
    if ((m_kept.size() + 1) * kBlockBytes <= kCapacityBytes)
        m_kept.push_back(std::move(owned));
}

size_t ChartPointBlockRecycler::keptBlocks() const
{
    std::lock_guard lock(m_mutex);
    return m_kept.size();
}

void ChartPointBlockRecycler::clear()
{
    // The blocks are freed when dropped leaves scope, after the lock is released.
    std::vector<std::unique_ptr<Block>> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_kept);
    }
}
