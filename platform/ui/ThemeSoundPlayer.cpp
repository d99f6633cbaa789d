/*
 * Loads libcanberra at run time with QLibrary and plays theme sounds by event name through it. The
 * constructor resolves the needed entry points, creates a context and tags it with the application
 * name. Only full success stores the Library in m_library, so its presence alone decides whether
 * sounds can play. The Library owns the loaded module and destroys the context on teardown.
 * shared() hands out one player built on first use.
 */
#include "platform/ui/ThemeSoundPlayer.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QLibrary>
#include <cstdint>

namespace platform {

namespace {

// The few entry points of libcanberra's C interface that a preview needs; property lists
// are name/value pairs of C strings ended by a null pointer.
struct CanberraContext;
using CanberraCreate = int (*)(CanberraContext**);
using CanberraDestroy = int (*)(CanberraContext*);
using CanberraChangeProps = int (*)(CanberraContext*, ...);
using CanberraPlay = int (*)(CanberraContext*, std::uint32_t, ...);
// Return code meaning success for libcanberra calls.
constexpr int kCanberraSuccess = 0;
constexpr char kCanberraEventId[] = "event.id";
constexpr char kCanberraApplicationName[] = "application.name";

} // namespace

struct CanberraThemeSoundPlayer::Library {
    QLibrary library;
    CanberraDestroy destroy = nullptr;
    CanberraPlay play = nullptr;
    CanberraContext* context = nullptr;

    // The context is destroyed only once it was created; destroy is resolved whenever the context
    // is set.
    ~Library()
    {
        if (context)
            destroy(context);
    }
};

CanberraThemeSoundPlayer::CanberraThemeSoundPlayer(const QString& libraryName, int version)
{
    auto loaded = std::make_unique<Library>();
    loaded->library.setFileNameAndVersion(libraryName, version);
    if (!loaded->library.load()) {
        logLine(QStringLiteral("No theme sounds: %1").arg(loaded->library.errorString()));
        return;
    }
    const auto create = reinterpret_cast<CanberraCreate>(loaded->library.resolve("ca_context_create"));
    const auto changeProps = reinterpret_cast<CanberraChangeProps>(loaded->library.resolve("ca_context_change_props"));
    loaded->destroy = reinterpret_cast<CanberraDestroy>(loaded->library.resolve("ca_context_destroy"));
    loaded->play = reinterpret_cast<CanberraPlay>(loaded->library.resolve("ca_context_play"));
    if (!create || !changeProps || !loaded->destroy || !loaded->play || create(&loaded->context) != kCanberraSuccess ||
        !loaded->context) {
        logLine(QStringLiteral("No theme sounds: %1 is not a usable libcanberra").arg(libraryName));
        // Clearing the context keeps ~Library from calling destroy, which may be unresolved, when
        // `loaded` is dropped on return.
        loaded->context = nullptr;
        return;
    }
    const QByteArray application = QCoreApplication::applicationName().toUtf8();
    // The property list ends with a null pointer. An empty application name sets no property.
    if (!application.isEmpty())
        changeProps(loaded->context, kCanberraApplicationName, application.constData(), nullptr);
    m_library = std::move(loaded);
}

CanberraThemeSoundPlayer::~CanberraThemeSoundPlayer() = default;

bool CanberraThemeSoundPlayer::canPlaySounds() const
{
    return m_library != nullptr;
}

bool CanberraThemeSoundPlayer::playSoundNamed(const QString& name)
{
    if (!m_library || !isSoundName(name))
        return false;
    const QByteArray event = name.toUtf8();
    // Id 0 groups the sound with no others; the single event.id property names the theme sound,
    // and the null pointer ends the list.
    return m_library->play(m_library->context, 0, kCanberraEventId, event.constData(), nullptr) == kCanberraSuccess;
}

ThemeSoundPlayer& ThemeSoundPlayer::shared()
{
    // A function-local static, so the library is loaded once, on the first call.
    static CanberraThemeSoundPlayer player;
    return player;
}

bool ThemeSoundPlayer::isSoundName(const QString& name)
{
    // "bell" passes; "", "sounds/bell" and "C:\\bell" do not.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace platform
