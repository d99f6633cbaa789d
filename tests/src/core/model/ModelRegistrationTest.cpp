/*
 * Checks that, after registerModelClasses, the coordinate transformer turns a GeoCoordinate held
 * in a QVariant into the same non-empty text as stringForCoordinate gives for its latitude and
 * longitude.
 */
#include "framework/common/transformers/CoordinateValueTransformer.h"
#include "src/core/model/GeoCoordinate.h"
#include "src/core/model/ModelRegistration.h"

#include <gtest/gtest.h>

TEST(ModelRegistration, ModelCoordinatesFormatThroughTheCoordinateTransformer)
{
    registerModelClasses();
    CoordinateValueTransformer transformer;
    const QString text = transformer.transformedValue(QVariant::fromValue(GeoCoordinate(48.17, 11.55, 0, 0))).toString();
    EXPECT_EQ(text, transformer.stringForCoordinate(48.17, 11.55));
    EXPECT_FALSE(text.isEmpty());
}
