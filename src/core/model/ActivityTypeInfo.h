#pragma once

#include <QString>
#include <memory>

// What an activity reads of its activity type; the library model's type class
// implements it (and, being a platform::Object, is what the "activityType" key gives).
class ActivityTypeInfo {
public:
    virtual ~ActivityTypeInfo() = default;
    virtual QString localizedName() const = 0;
    // Paces of swimming types are per 100 m or 100 yd.
    virtual bool isSwimmingActivity() const = 0;
};

// The document's activity types.
class ActivityTypeDirectory {
public:
    virtual ~ActivityTypeDirectory() = default;
    // Null for an unknown id.
    virtual std::shared_ptr<ActivityTypeInfo> activityTypeForId(const QString& typeId) const = 0;
};
