#pragma once

#include <QString>

// Whether a change of this activity key refiles the activity in its groups or corrects their sums.
bool ActivityGroupsIsGroupedActivityKey(const QString& key);
