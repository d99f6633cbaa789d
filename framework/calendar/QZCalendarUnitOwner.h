#pragma once

#include "framework/calendar/QZCalendarDateRange.h"
#include "framework/calendar/QZCalendarItems.h"
#include "platform/graphics/Image.h"

#include <QSizeF>
#include <optional>

class QZCalendarView;

// Key of the owner's observable item date range, and the context units observe it with.
inline const QString kQZCalendarItemDateRangeKey = QStringLiteral("itemDateRange");
inline constexpr char kQZCalendarUnitControllerItemDateRangeChangeContext[] = "kQZCalendarUnitControllerItemDateRangeChangeContext";

// What a unit needs of the calendar controller that owns it. The controller keeps the only
// index of items by day; units ask it each time.
class QZCalendarUnitOwner {
public:
    virtual ~QZCalendarUnitOwner() = default;
    // The items of the day that starts at `day`, by date when sorted; empty for none.
    virtual QZCalendarItems itemsForDay(platform::Date day, bool sorted) const = 0;
    // The first argument of every delegate message.
    virtual QZCalendarView* containerView() const = 0;
    virtual const QZCalendarItemSet& currentSelectedObjects() const = 0;
    // From the earliest to the latest item (closed); none before any item was indexed.
    virtual std::optional<QZCalendarDateRange> itemDateRange() const = 0;
    // The object whose kQZCalendarItemDateRangeKey tells observers of range changes.
    virtual platform::Object& itemDateRangeSubject() = 0;
    // Background images shared by all units of one size.
    virtual platform::Image unitBackgroundImageForSize(QSizeF size) const = 0;
    virtual void setUnitBackgroundImage(const platform::Image& image, QSizeF size) = 0;
};
