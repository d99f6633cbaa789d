// DNS-SD over mDNS through the Avahi daemon. Avahi calls back on its own thread; every
// event is moved to the main thread before anyone hears of it.
#include "platform/ui/NearbyService.h"

#include "platform/core/MainQueue.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <QUuid>

namespace platform {
namespace {
// TXT keys under which advertise publishes the identifier and the fingerprint, and resolved reads
// them back.
const QByteArray kIdentifierTxtKey = "id";
const QByteArray kFingerprintTxtKey = "fp";

QByteArray dnsServiceType(const QString& serviceType)
{
    // For a service type of chat this gives _chat._tcp.
    return "_" + serviceType.toUtf8() + "._tcp";
}

QByteArray txtValue(AvahiStringList* list, const QByteArray& key)
{
    AvahiStringList* entry = avahi_string_list_find(list, key.constData());
    char* name = nullptr;
    char* value = nullptr;
    // A missing key or a failed split yields an empty array, as does a key present without a
    // value; the strings Avahi allocated for the pair are freed before returning.
    if (!entry || avahi_string_list_get_pair(entry, &name, &value, nullptr) != 0)
        return {};
    QByteArray result(value ? value : "");
    avahi_free(name);
    avahi_free(value);
    return result;
}

class AvahiDirectory : public NearbyServiceDirectory {
public:
    explicit AvahiDirectory(const QString& serviceType) : m_type(dnsServiceType(serviceType)) {}

    // The flag is cleared first so deliveries still pending on the main queue drop their event,
    // the poll thread is stopped before the client is freed so no callback runs against a freed
    // client, and the poll is freed last because the client was built on it.
    ~AvahiDirectory() override
    {
        *m_alive = false;
        if (m_poll)
            avahi_threaded_poll_stop(m_poll);
        if (m_client)
            avahi_client_free(m_client); // frees the group, browser and resolvers too
        if (m_poll)
            avahi_threaded_poll_free(m_poll);
    }

    bool advertise(const NearbyServiceRecord& record, QString* error) override
    {
        if (!startClient(error))
            return false;
        m_group = avahi_entry_group_new(m_client, nullptr, nullptr);
        const QByteArray name = record.peer->displayName().toUtf8();
        // TXT entries take the form id=<uuid without braces> and fp=<hex>; a 32-byte fingerprint
        // becomes 64 hex characters.
        const QByteArray identifier = kIdentifierTxtKey + "=" + record.peer->identifier().toByteArray(QUuid::WithoutBraces);
        const QByteArray fingerprint = kFingerprintTxtKey + "=" + record.fingerprint.toHex();
        // Without a group, result takes the client's error code, which is negative and so fails
        // the check below.
        const int result = m_group ? avahi_entry_group_add_service(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                                   name.constData(), m_type.constData(), nullptr, nullptr,
                                                                   record.port, identifier.constData(),
                                                                   fingerprint.constData(), nullptr)
                                   : avahi_client_errno(m_client);
        // The group is committed only after the service was added; when a group exists, either
        // failure reports the client's current error.
        if (result < 0 || avahi_entry_group_commit(m_group) < 0)
            return fail(error, m_group ? avahi_client_errno(m_client) : result);
        // The poll thread starts last, once the group or browser exists, and from then on Avahi's
        // callbacks arrive on that thread.
        return startPolling(error);
    }

    bool browse(Listener listener, QString* error) override
    {
        if (!startClient(error))
            return false;
        // Stored before the browser exists, since browsed reaches it through deliver.
        m_listener = std::move(listener);
        m_browser = avahi_service_browser_new(m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, m_type.constData(), nullptr,
                                              AvahiLookupFlags(0), &AvahiDirectory::browsed, this);
        if (!m_browser)
            return fail(error, avahi_client_errno(m_client));
        return startPolling(error);
    }

private:
    bool startClient(QString* error)
    {
        // Each call makes a new threaded poll and client; code starts as out-of-memory so a failed
        // poll allocation still has an error to report.
        m_poll = avahi_threaded_poll_new();
        int code = AVAHI_ERR_NO_MEMORY;
        if (m_poll)
            m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AvahiClientFlags(0), nullptr, nullptr, &code);
        return m_client ? true : fail(error, code);
    }

    bool startPolling(QString* error)
    {
        return avahi_threaded_poll_start(m_poll) >= 0 ? true : fail(error, AVAHI_ERR_FAILURE);
    }

    static bool fail(QString* error, int code)
    {
        if (error)
            *error = QString::fromUtf8(avahi_strerror(code));
        return false;
    }

    // Avahi's thread.
    static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* context)
    {
        auto* self = static_cast<AvahiDirectory*>(context);
        // A new service is resolved to learn its address, port and TXT record; the resolver is
        // freed in resolved.
        if (event == AVAHI_BROWSER_NEW) {
            avahi_service_resolver_new(self->m_client, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
                                       AvahiLookupFlags(0), &AvahiDirectory::resolved, self);
        } else if (event == AVAHI_BROWSER_REMOVE) {
            // The name is copied now, because the lambda runs later on the main thread, after this
            // callback has returned.
            self->deliver([name = QString::fromUtf8(name)](const Listener& l) { l.lost(name); });
        }
    }

    // Avahi's thread. Values are checked by the browser on the main thread.
    static void resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char* name, const char*, const char*, const char*, const AvahiAddress* address,
                         uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* context)
    {
        auto* self = static_cast<AvahiDirectory*>(context);
        // Failed resolutions deliver nothing, but the resolver is freed either way.
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX] = {};
            avahi_address_snprint(text, sizeof text, address);
            // A missing or unparsable id gives a null QUuid and a missing fingerprint an empty
            // array; isWellFormed in the browser turns both away.
            const QUuid identifier(QString::fromLatin1(txtValue(txt, kIdentifierTxtKey)));
            NearbyServiceRecord record{std::make_shared<PeerID>(QString::fromUtf8(name), identifier),
                                       QByteArray::fromHex(txtValue(txt, kFingerprintTxtKey)), QString::fromLatin1(text),
                                       quint16(port)};
            self->deliver([record](const Listener& l) { l.found(record); });
        }
        avahi_service_resolver_free(resolver);
    }

    void deliver(std::function<void(const Listener&)> event)
    {
        // Hops to the main thread; the weak flag drops the event once this directory is destroyed,
        // and a directory that never browsed has no found handler and drops it too.
        MainQueue::async([this, alive = std::weak_ptr<bool>(m_alive), event = std::move(event)] {
            if (auto a = alive.lock(); a && *a && m_listener.found)
                event(m_listener);
        });
    }

    QByteArray m_type;
    AvahiThreadedPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    AvahiServiceBrowser* m_browser = nullptr;
    Listener m_listener;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<NearbyServiceDirectory> makeAvahiServiceDirectory(const QString& serviceType)
{
    return std::make_unique<AvahiDirectory>(serviceType);
}

} // namespace platform
