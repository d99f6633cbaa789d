#pragma once

#include "framework/common/GeometryFunctions.h"
#include "platform/graphics/AttributedString.h"

#include <QHash>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

// The sizes, spacings, flags and font sizes of one display mode of the calendar (week, month
// or mini), all in points unless a fraction. Filled by name, in declaration order.
struct QZCalendarVisualConfigurationValues {
    QString name{}; // an identifier only: two configurations may share it
    bool usesUppercaseDayNames = false;
    bool usesBoldDayNames = false;
    bool fillsDay = false; // items may cover the band of the day number
    double border = 0;
    double unitSpacing = 0;
    double unitMargin = 0; // also the blur of the deep purple unit's shadow
    double unitBorder = 0;
    QSizeF unitMinimumSize{0, 0};
    QSizeF unitMaximumSize{0, 0};
    double unitBorderRadius = 0;
    bool autoAdjustUnitsToFillClientHeight = false;
    bool mustDisplayMultipleUnits = false;
    bool canDisplayMultipleColumns = false;
    double unitHeadingSpacingLeftRight = 0;
    double unitHeadingSpacingTop = 0;
    double unitHeadingSpacingBottom = 0;
    double unitDayLabelSpacing = 0;
    bool unitDayNumbersOnTop = false;
    double unitHeaderContentSpacing = 0;
    double unitDayCellSpacing = 0;
    double unitDayCellBorder = 0;
    double unitDayItemSpacing = 0;
    QSizeF unitDayItemMaxSize{0, 0}; // zero: items are strips; else tiles of this size at most
    double unitDayItemMinShrink = 0;
    double unitDayItemOverlap = 0;
    QZEdgeInsets unitDayNumberSpacing{};
    double unitDayNumberRadius = 0;
    double unitScratchArea = 0; // in day-column widths
    bool supportsScratchLayer = false;
    double scopebarContentSpacing = 0;
    double fontSizeHeading = 0;
    double fontSizeDayNames = 0;
    double fontSizeDayNumbers = 0;
};

// Text attributes of a configuration by key (see QZCalendarPreferences' keys).
using QZCalendarTextAttributes = QHash<QString, platform::TextAttributes>;

// One display mode's look. The preferences compute its text attributes from its font sizes;
// until they do it has none. Tell configurations apart by object, never by name.
class QZCalendarVisualConfiguration : public QZCalendarVisualConfigurationValues {
public:
    explicit QZCalendarVisualConfiguration(const QZCalendarVisualConfigurationValues& values)
        : QZCalendarVisualConfigurationValues(values)
    {
    }
    static std::shared_ptr<QZCalendarVisualConfiguration> make(const QZCalendarVisualConfigurationValues& values)
    {
        return std::make_shared<QZCalendarVisualConfiguration>(values);
    }
    // Every value but the text attributes, which the copy must be given anew.
    std::shared_ptr<QZCalendarVisualConfiguration> copy() const
    {
        return make(static_cast<const QZCalendarVisualConfigurationValues&>(*this));
    }

    const std::optional<QZCalendarTextAttributes>& textAttributes() const { return m_textAttributes; }
    void setTextAttributes(std::optional<QZCalendarTextAttributes> attributes) { m_textAttributes = std::move(attributes); }

private:
    std::optional<QZCalendarTextAttributes> m_textAttributes;
};

using QZCalendarVisualConfigurationRef = std::shared_ptr<QZCalendarVisualConfiguration>;
