/*
 * Checks that beep runs the installed handler and that beepCount counts every call, with or
 * without a handler.
 */
#include "platform/core/Beep.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Beep, RunsTheInstalledHandlerAndCountsEveryBeep)
{
    int heard = 0;
    setBeepHandler([&] { ++heard; });
    const int before = beepCount();
    beep();
    beep();
    setBeepHandler({});
    beep(); // silent without a handler, still counted
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(beepCount() - before, 3);
}
