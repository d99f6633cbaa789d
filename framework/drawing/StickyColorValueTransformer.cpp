/*
 * Turns a flag, given as a number or as text, into red or black for a text colour, and registers
 * the transformer under its class name.
 */
#include "framework/drawing/StickyColorValueTransformer.h"

#include "framework/drawing/QZColors.h"
#include "platform/core/NumberParsing.h"

namespace tf = platform::transformer;

QVariant StickyColorValueTransformer::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return {};
    if (!tf::isNumber(value) && !tf::isString(value))
        tf::raiseForValue(QStringLiteral("Value (%@) does not respond to -doubleValue."), value);
    // Text goes through the platform's bool parsing; a number counts as set whenever it is not
    // zero, so 0.5 gives red.
    const bool flag = tf::isString(value) ? platform::NumberParsing::boolValue(value.toString()) : value.toDouble() != 0.0;
    return QVariant::fromValue(flag ? QZColors::redColor() : platform::Color::black());
}

void registerDrawingValueTransformers()
{
    platform::ValueTransformer::registerClass<StickyColorValueTransformer>(QStringLiteral("StickyColorValueTransformer"));
}
