#pragma once

#include <QString>
#include <memory>

namespace platform {

// Plays a sound of the desktop's sound theme by its freedesktop name ("bell", "complete",
// "message-new-instant"), the same names the reminders carry as their sound-name hint. A
// sound is started once and not waited for. Main thread only.
class ThemeSoundPlayer {
public:
    virtual ~ThemeSoundPlayer() = default;

    // The application's player: libcanberra when the system has it, else one that plays nothing.
    static ThemeSoundPlayer& shared();
    // A theme name: not empty and without path separators (a file path is no sound name).
    static bool isSoundName(const QString& name);

    virtual bool canPlaySounds() const = 0;
    // True when the sound was started; false without a player, for no sound name or when the
    // desktop refused it (no sound device, a name the theme lacks).
    virtual bool playSoundNamed(const QString& name) = 0;
};

// Plays through libcanberra, loaded at run time so that the application starts and works
// without it (then there is simply no sound).
class CanberraThemeSoundPlayer final : public ThemeSoundPlayer {
public:
    // The library by file name and major version; the default is the system's libcanberra.
    explicit CanberraThemeSoundPlayer(const QString& libraryName = QStringLiteral("canberra"), int version = 0);
    ~CanberraThemeSoundPlayer() override;
    CanberraThemeSoundPlayer(const CanberraThemeSoundPlayer&) = delete;
    CanberraThemeSoundPlayer& operator=(const CanberraThemeSoundPlayer&) = delete;

    bool canPlaySounds() const override;
    bool playSoundNamed(const QString& name) override;

private:
    struct Library;
    std::unique_ptr<Library> m_library;
};

} // namespace platform
