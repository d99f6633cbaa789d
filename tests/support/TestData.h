#pragma once

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace tarvik::test {

// Small fixtures committed under tests/data.
QString fixturePath(const QString& relative);

// Third-party sample files beside the checkout (shared/testdata).
QString samplePath(const QString& relative);

// A sample file's bytes, or nothing when it cannot be read.
QByteArray readSample(const QString& relative);

// Why the sample folder cannot be used, or empty when it can.
QString samplesMissingReason();

// Whether scripts/screenshot can run: Xvfb, xdotool, xwd and ImageMagick are installed.
bool screenshotHarnessToolsPresent();

} // namespace tarvik::test

// Skips a test when the sample folder is absent, but fails under CI so that a
// misplaced folder can never pass silently.
#define TARVIK_REQUIRE_SAMPLES()                                                   \
    do {                                                                           \
        const QString why_ = ::tarvik::test::samplesMissingReason();               \
        if (!why_.isEmpty()) {                                                     \
            if (qEnvironmentVariableIsSet("CI"))                                   \
                FAIL() << why_.toStdString();                                      \
            GTEST_SKIP() << why_.toStdString();                                    \
        }                                                                          \
    } while (false)
