#pragma once

#include "platform/core/Date.h"
#include "platform/core/Object.h"

#include <optional>
#include <unordered_set>
#include <vector>

// Calendar items are any objects that answer an observable "date".
using QZCalendarItem = platform::ObjectRef;
using QZCalendarItems = std::vector<QZCalendarItem>;
using QZCalendarItemSet = std::unordered_set<QZCalendarItem>;

inline const QString kQZCalendarItemDateKey = QStringLiteral("date");

// The item's date; none when it has no date (or answers something else).
std::optional<platform::Date> QZCalendarItemDate(const platform::Object& item);
