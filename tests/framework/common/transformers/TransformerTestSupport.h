#pragma once

#include "framework/common/AppPreferences.h"

#include <QLocale>
#include <QVariant>
#include <gtest/gtest.h>

// Runs each test under chosen unit options on the shared preferences and a known
// locale, and puts both back afterwards.
class TransformerTest : public ::testing::Test {
protected:
    static constexpr qint64 kMetric = kMetricUnitOptions;
    static constexpr qint64 kImperial = 0;
    inline static const QString kHairSpace = QStringLiteral("\u200A");

    void SetUp() override
    {
        m_savedUnitOptions = AppPreferences::sharedPreferences().unitOptions();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        AppPreferences::sharedPreferences().setUnitOptions(m_savedUnitOptions);
        QLocale::setDefault(QLocale::c());
    }

    static void useUnits(qint64 options) { AppPreferences::sharedPreferences().setUnitOptions(options); }
    static QString text(const QVariant& value) { return value.toString(); }

private:
    qint64 m_savedUnitOptions = 0;
};
