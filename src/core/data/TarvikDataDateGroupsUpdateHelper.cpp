/*
 * Starts the repeating date-group timer at most once and invalidates it on stop; each firing calls
 * the stored callback, and an empty callback makes the firings do nothing.
 */
#include "src/core/data/TarvikDataDateGroupsUpdateHelper.h"

#include "platform/core/DataHold.h"

void TarvikDataDateGroupsUpdateHelper::startUpdate()
{
    if (m_timer)
        return;
    m_timer = platform::DataHold::scheduledTimer(kInterval, true, m_dataHoldOwner, [this](platform::Timer&) {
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
