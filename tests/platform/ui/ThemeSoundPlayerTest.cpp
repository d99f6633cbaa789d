/*
 * Checks the theme sound player. A player given a library name that cannot be loaded reports that
 * it cannot play, refuses every sound and logs exactly one line about it. The name check accepts
 * theme-style names and rejects empty strings and paths with either kind of separator.
 */
#include "platform/ui/ThemeSoundPlayer.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ThemeSoundPlayerTest, WithoutTheLibraryNothingPlaysAndOneLineSaysWhy)
{
    tarvik::test::LogCapture log;
    CanberraThemeSoundPlayer player(QStringLiteral("tarvik-missing-sound-library"), 0);
    EXPECT_FALSE(player.canPlaySounds());
    EXPECT_FALSE(player.playSoundNamed(QStringLiteral("bell")));
    EXPECT_FALSE(player.playSoundNamed(QString()));
    // Three calls give only one log line, so the missing library is reported once rather than on
    // each call.
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines.first().startsWith(QStringLiteral("No theme sounds"))) << log.lines.first().toStdString();
}

TEST(ThemeSoundPlayerTest, OnlyThemeNamesAreSoundNames)
{
    EXPECT_TRUE(ThemeSoundPlayer::isSoundName(QStringLiteral("message-new-instant")));
    for (const char* notAName : {"", "/usr/share/sounds/bell.oga", "..\\bell", "sounds/bell"})
        EXPECT_FALSE(ThemeSoundPlayer::isSoundName(QString::fromLatin1(notAName))) << notAName;
    // A path never reaches the library, whether it is there or not.
    EXPECT_FALSE(ThemeSoundPlayer::shared().playSoundNamed(QStringLiteral("/usr/share/sounds/freedesktop/stereo/bell.oga")));
}
