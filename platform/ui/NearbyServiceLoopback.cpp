// Discovery inside one process: engines of a test announce themselves in a shared table
// and hear each other's found and lost events, as DNS-SD would tell them, without multicast.
#include "platform/ui/NearbyService.h"

#include "platform/core/MainQueue.h"

#include <map>

namespace platform {
namespace {

struct LoopbackTable {
    std::map<quint64, NearbyServiceRecord> records;
    std::map<quint64, NearbyServiceDirectory::Listener> listeners;
};

// Keyed by service type; main thread only.
std::map<QString, LoopbackTable>& loopbackTables()
{
    static std::map<QString, LoopbackTable> tables;
    return tables;
}

// Events go out on a later turn, as the network would deliver them; a listener that went
// away in between hears nothing.
void post(const QString& serviceType, quint64 to, std::function<void(const NearbyServiceDirectory::Listener&)> event)
{
    MainQueue::async([serviceType, to, event = std::move(event)] {
        const auto& listeners = loopbackTables()[serviceType].listeners;
        if (const auto it = listeners.find(to); it != listeners.end())
            event(it->second);
    });
}

class LoopbackDirectory : public NearbyServiceDirectory {
public:
    explicit LoopbackDirectory(QString serviceType) : m_serviceType(std::move(serviceType))
    {
        static quint64 lastId = 0;
        m_id = ++lastId;
    }

    ~LoopbackDirectory() override
    {
        LoopbackTable& table = loopbackTables()[m_serviceType];
        table.listeners.erase(m_id);
        const auto it = table.records.find(m_id);
        if (it == table.records.end())
            return;
        const QString name = it->second.peer ? it->second.peer->displayName() : QString();
        table.records.erase(it);
        for (const auto& [listener, _] : table.listeners)
            post(m_serviceType, listener, [name](const Listener& l) { l.lost(name); });
    }

    bool advertise(const NearbyServiceRecord& record, QString*) override
    {
        LoopbackTable& table = loopbackTables()[m_serviceType];
        table.records[m_id] = record;
        for (const auto& [listener, _] : table.listeners)
            post(m_serviceType, listener, [record](const Listener& l) { l.found(record); });
        return true;
    }

    bool browse(Listener listener, QString*) override
    {
        LoopbackTable& table = loopbackTables()[m_serviceType];
        table.listeners[m_id] = std::move(listener);
        for (const auto& entry : table.records)
            post(m_serviceType, m_id, [record = entry.second](const Listener& l) { l.found(record); });
        return true;
    }

private:
    QString m_serviceType;
    // Not the address: a later directory may reuse it while events to this one are on their way.
    quint64 m_id = 0;
};

} // namespace

std::unique_ptr<NearbyServiceDirectory> makeLoopbackServiceDirectory(const QString& serviceType)
{
    return std::make_unique<LoopbackDirectory>(serviceType);
}

} // namespace platform
