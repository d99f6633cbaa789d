#include "src/import/ImportFileBytes.h"

#include <QFile>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// One slot per mapping in use; the import threads of a run need a handful.
struct GuardSlot {
    std::atomic<bool> used{false};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> length{0};
    std::atomic<bool> truncated{false};
};
constexpr int kGuardSlotCount = 64;
// Smaller files are read: their few fresh pages cost less than mapping, and unmapping stops
// every thread of the process (a TLB flush), which undid parallel reading of many small files.
constexpr qint64 kSmallestMappedFile = 256 * 1024;
GuardSlot guardSlots[kGuardSlotCount];
struct sigaction previousBusAction = {};
std::uintptr_t pageSize = 4096;

// A read past the end of a guarded file that shrank maps zeros from that page to the end of the
// mapping, so the read goes on; any other bus error goes where it went before.
void onBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (GuardSlot& slot : guardSlots) {
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        const std::size_t length = slot.length.load(std::memory_order_acquire);
        if (start == 0 || address < start || address >= start + length)
            continue;
        const std::uintptr_t page = address & ~(pageSize - 1);
        if (::mmap(reinterpret_cast<void*>(page), start + length - page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            slot.truncated.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        if (previousBusAction.sa_sigaction) {
            previousBusAction.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
        return;
    }
    // The default action: the read runs again and ends the program, as without the guard.
    ::signal(SIGBUS, SIG_DFL);
}

int claimGuardSlot()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
    for (int index = 0; index < kGuardSlotCount; ++index) {
        bool expected = false;
        if (guardSlots[index].used.compare_exchange_strong(expected, true))
            return index;
    }
    return -1;
}

} // namespace

ImportFileBytes::ImportFileBytes(const QString& path, qint64 maximumSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    m_fileSize = size;
    if (size > maximumSize) {
        m_tooLarge = true;
        return;
    }
    if (size >= kSmallestMappedFile && (m_slot = claimGuardSlot()) >= 0) {
        void* mapping = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, file.handle(), 0);
        if (mapping != MAP_FAILED) {
            GuardSlot& slot = guardSlots[m_slot];
            slot.truncated.store(false);
            slot.length.store(size_t(size), std::memory_order_release);
            slot.start.store(reinterpret_cast<std::uintptr_t>(mapping), std::memory_order_release);
            m_mapping = mapping;
            m_mappedSize = qsizetype(size);
            m_bytes = QByteArray::fromRawData(static_cast<const char*>(mapping), m_mappedSize);
            m_readable = true;
            return;
        }
        guardSlots[m_slot].used.store(false);
        m_slot = -1;
    }
    // A file too large to hold is an open error, not a crash.
    try {
        m_bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        return;
    }
    m_readable = file.error() == QFileDevice::NoError;
}

ImportFileBytes::~ImportFileBytes()
{
    m_bytes = QByteArray();
    if (!m_mapping)
        return;
    GuardSlot& slot = guardSlots[m_slot];
    slot.start.store(0, std::memory_order_release);
    slot.length.store(0, std::memory_order_release);
    ::munmap(m_mapping, size_t(m_mappedSize));
    slot.used.store(false, std::memory_order_release);
}

bool ImportFileBytes::wasTruncated() const
{
    return m_mapping && guardSlots[m_slot].truncated.load(std::memory_order_acquire);
}
