#pragma once

#include "platform/core/ValueTransformer.h"

// A left/right balance (positive: left side dominates) as the dominant side's share
// with a side prefix: 0.02 is "L 52", -0.02 "R 52", 0 "50".
class TarvikLeftRightBalanceValueTransformer : public platform::ValueTransformer {
public:
    platform::TransformedValueClass transformedValueClass() const override { return platform::TransformedValueClass::String; }
    bool allowsReverseTransformation() const override { return true; }
    QVariant transformedValue(const QVariant& value) const override;
    // Text without a side prefix counts as the right side.
    QVariant reverseTransformedValue(const QVariant& value) const override;

    static QString stringForBalance(double balance);
    static double balanceForString(const QString& text);
};

// The left share in percent (0 to 100) instead of the signed fraction.
class TarvikLeftRightBalanceDisplayValueTransformer : public TarvikLeftRightBalanceValueTransformer {
public:
    QVariant transformedValue(const QVariant& value) const override;
    QVariant reverseTransformedValue(const QVariant& value) const override;
};
