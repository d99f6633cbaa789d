/*
 * Declares a marker that points at one track point by index and carries an optional title and
 * thirteen on/off display switches. The switches are packed into a 16-bit mask addressed by the
 * Switch enum, and each named accessor pair forwards to switchValue and setSwitchValue. Index and
 * title change through setAndNotify under the same key names the key table uses, and the class
 * writes itself to keyed archives and is rebuilt from them by decode.
 */
#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Comparison.h"
#include "platform/core/Object.h"

#include <QString>
#include <optional>

// A user's named mark on one point of an activity's track, with switches that
// choose the values shown beside it.
class TrackPointMarker : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    explicit TrackPointMarker(qint64 index = 0);
    // Returns a new shared marker, with the constructor's default switches turned on.
    static platform::Ref<TrackPointMarker> markerWithIndex(qint64 index)
    {
        return std::make_shared<TrackPointMarker>(index);
    }

    // Archive class "TrackPointMarker"; register before reading archives that hold markers.
    static void registerCoding();
    // Builds a marker from a keyed archive; registerCoding hands this function to the archive
    // class registry.
    static platform::Ref<TrackPointMarker> decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("TrackPointMarker"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

    // By index, -1 / 0 / 1.
    platform::ComparisonResult compareIndex(const TrackPointMarker& other) const;

    qint64 index() const { return m_index; }
    // Reports the change under the key "index", the same name the key table and the archive use.
    void setIndex(qint64 value) { setAndNotify(m_index, value, QStringLiteral("index")); }
    const std::optional<QString>& title() const { return m_title; }
    void setTitle(std::optional<QString> value) { setAndNotify(m_title, std::move(value), QStringLiteral("title")); }

    // Each value is both a bit position in m_switches and the index of its key in switchKey, so
    // reordering the enum requires reordering that array too.
    enum Switch : quint8 {
        ShowDuration,
        ShowPace,
        ShowSpeed,
        ShowDistance,
        RelativeToPreviousMarker,
        ShowCoordinate,
        ShowTimeOfDay,
        ShowAltitude,
        ShowGradient,
        ShowHeartrate,
        ShowCadence,
        ShowPower,
        ShowCalories,
    };
    // Must equal the number of enumerators, because the loops over switches run from 0 to this
    // count. Every position must stay below 16 to fit the mask.
    static constexpr int kSwitchCount = 13;
    // The keys of the switches, in archive order.
    static const QString& switchKey(Switch which);
    // Any nonzero bit reads as true. The shift uses an unsigned 1, so positions up to 15 are well
    // defined.
    bool switchValue(Switch which) const { return m_switches & (1u << which); }
    void setSwitchValue(Switch which, bool value);

    bool showDuration() const { return switchValue(ShowDuration); }
    void setShowDuration(bool value) { setSwitchValue(ShowDuration, value); }
    bool showPace() const { return switchValue(ShowPace); }
    void setShowPace(bool value) { setSwitchValue(ShowPace, value); }
    bool showSpeed() const { return switchValue(ShowSpeed); }
    void setShowSpeed(bool value) { setSwitchValue(ShowSpeed, value); }
    bool showDistance() const { return switchValue(ShowDistance); }
    void setShowDistance(bool value) { setSwitchValue(ShowDistance, value); }
    bool relativeToPreviousMarker() const { return switchValue(RelativeToPreviousMarker); }
    void setRelativeToPreviousMarker(bool value) { setSwitchValue(RelativeToPreviousMarker, value); }
    bool showCoordinate() const { return switchValue(ShowCoordinate); }
    void setShowCoordinate(bool value) { setSwitchValue(ShowCoordinate, value); }
    bool showTimeOfDay() const { return switchValue(ShowTimeOfDay); }
    void setShowTimeOfDay(bool value) { setSwitchValue(ShowTimeOfDay, value); }
    bool showAltitude() const { return switchValue(ShowAltitude); }
    void setShowAltitude(bool value) { setSwitchValue(ShowAltitude, value); }
    bool showGradient() const { return switchValue(ShowGradient); }
    void setShowGradient(bool value) { setSwitchValue(ShowGradient, value); }
    bool showHeartrate() const { return switchValue(ShowHeartrate); }
    void setShowHeartrate(bool value) { setSwitchValue(ShowHeartrate, value); }
    bool showCadence() const { return switchValue(ShowCadence); }
    void setShowCadence(bool value) { setSwitchValue(ShowCadence, value); }
    bool showPower() const { return switchValue(ShowPower); }
    void setShowPower(bool value) { setSwitchValue(ShowPower, value); }
    bool showCalories() const { return switchValue(ShowCalories); }
    void setShowCalories(bool value) { setSwitchValue(ShowCalories, value); }

private:
    qint64 m_index = 0;
    // No title is kept apart from an empty title.
    std::optional<QString> m_title;
    // Bit n holds Switch n; the zero here is replaced by the constructor's defaults.
    quint16 m_switches = 0;
};
