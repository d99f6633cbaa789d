#pragma once

// Stand-ins for the grouping-tree tests: a document that knows the latest import, an
// equipment store of names and retired flags, a test clock on a fixed local day with
// weeks starting on Monday, and small helpers to build activities and read the tree.

#include "src/core/library/ActivityGroups.h"
#include "src/core/library/LibraryRegistration.h"
#include "src/core/model/Activity.h"

#include "framework/common/DateAdditions.h"
#include "platform/core/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

class FakeGroupsDocument : public ActivityDocument {
public:
    QSet<QString> latestImportIds;

    ActivityTrackLoader* trackCoordinator() override { return nullptr; }
    const ActivityEquipmentStore* equipment() const override { return nullptr; }
    TarvikAthlete* athlete() const override { return nullptr; }
    TarvikDocumentPreferences* preferences() const override { return nullptr; }
    bool isLatestImportActivityId(const QString& uniqueId) const override { return latestImportIds.contains(uniqueId); }
};

class FakeEquipmentLookup : public EquipmentItemLookup {
public:
    QHash<QString, EquipmentItemSummary> items;

    std::optional<EquipmentItemSummary> findEquipmentWithId(const QString& equipmentId) const override
    {
        const auto found = items.constFind(equipmentId);
        return found == items.constEnd() ? std::nullopt : std::optional(*found);
    }
};

// A local time of the system's time zone.
inline platform::Date localDate(int year, int month, int day, int hour = 12, int minute = 0)
{
    return platform::Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

inline platform::Ref<Activity> makeActivity(std::optional<platform::Date> date, std::optional<double> distance = 5500.0,
                                            std::optional<double> duration = 1800.0)
{
    auto activity = std::make_shared<Activity>();
    activity->setDate(date);
    activity->setDistance(distance);
    activity->setDuration(duration);
    return activity;
}

inline QStringList titlesOf(const ActivityGroupNode::NodeList& nodes)
{
    QStringList titles;
    for (const auto& node : nodes)
        titles << node->title();
    return titles;
}

inline QStringList valuesOf(const ActivityGroupNode::NodeList& nodes)
{
    QStringList values;
    for (const auto& node : nodes)
        values << node->value();
    return values;
}

// Wednesday 17 June 2026, 10:00, weeks from Monday; the clock stands still until advanced.
class GroupsTest : public ::testing::Test {
protected:
    GroupsTest() : clock(localDate(2026, 6, 17, 10, 0)) { registerLibraryClasses(); }
    void SetUp() override { setCustomFirstWeekDay(2); }
    void TearDown() override { setCustomFirstWeekDay(0); }

    // A tree with the given kinds hidden, filed with `activities`, as the document makes it.
    platform::Ref<ActivityGroups> makeTree(const ActivityGroupNode::ActivityList& activities, qint32 hidden = 0,
                                           bool metric = true)
    {
        auto tree = std::make_shared<ActivityGroups>(metric, hidden);
        tree->setTarvikData(&document);
        tree->makeGroupsForActivities(activities, true);
        return tree;
    }

    static ActivityGroupNode::Ref root(const ActivityGroups& tree, ActivityGroupType type)
    {
        return tree.groups()->findNodeOfType(type);
    }
    static ActivityGroupNode::Ref node(const ActivityGroups& tree, ActivityGroupType type, const QString& suffix)
    {
        return tree.groups()->findNodeOfType(type, suffix);
    }

    platform::ScopedManualClock clock;
    FakeGroupsDocument document;
};
