#include "src/core/data/TarvikDataDateGroupsUpdateHelper.h"

void TarvikDataDateGroupsUpdateHelper::startUpdate()
{
    if (m_timer)
        return;
    m_timer = platform::Timer::scheduled(kInterval, true, [this](platform::Timer&) {
        if (m_fired)
            m_fired();
    });
}

void TarvikDataDateGroupsUpdateHelper::stopUpdate()
{
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer.reset();
}
