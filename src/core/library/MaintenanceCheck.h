#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Object.h"

#include <QString>
#include <QVariant>
#include <optional>

class Equipment;

namespace platform {
class KeyedUnarchiver;
} // namespace platform

// What a maintenance check watches.
enum MaintenanceCheckType : qint32 {
    MaintenanceCheckTypeDistance = 0,
    MaintenanceCheckTypeDuration = 1,
    MaintenanceCheckTypeUsages = 2,
    MaintenanceCheckTypeExpiration = 3,
};

// The translated name of a check type; nothing for an unknown type.
std::optional<QString> TarvikLocalizedMaintenanceCheckTypeName(qint32 type);

// A reminder rule of one equipment item: it is due when the item's distance (m), duration
// (s) or number of uses reaches the threshold `value`, or when the date `value` has passed.
// The item decides when it is due (its counters), the store fires it and records its
// changes for undo. A fired check stays fired until re-armed. Main thread only; lives in
// a std::shared_ptr.
class MaintenanceCheck : public platform::Object, public platform::Coding {
    PLATFORM_KEY_TABLE
public:
    using Ref = platform::Ref<MaintenanceCheck>;

    // Type 0 without value, not fired.
    MaintenanceCheck() = default;
    // A new check given the type through setType (so with the type's default value).
    static Ref maintenanceCheckWithType(qint32 type);

    // The item holding the check; not owned.
    Equipment* owner() const { return m_owner; }
    void setOwner(Equipment* owner) { m_owner = owner; }

    qint32 type() const { return m_type; }
    // Clears the value, stores the type, sets the type's default value (0.0 m, 18000 s,
    // 10 uses, now) and re-arms the check, each step an observed change.
    void setType(qint32 type);
    bool fired() const { return m_fired; }
    void setFired(bool fired) { setAndNotify(m_fired, fired, QStringLiteral("fired")); }
    // A number (metres, seconds, uses) or a date; invalid for none.
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value) { setAndNotify(m_value, value, QStringLiteral("value")); }
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(std::optional<QString> message)
    {
        setAndNotify(m_message, std::move(message), QStringLiteral("message"));
    }
    // A sound by name; none for a silent reminder.
    const std::optional<QString>& sound() const { return m_sound; }
    void setSound(std::optional<QString> sound) { setAndNotify(m_sound, std::move(sound), QStringLiteral("sound")); }

    // The value as the user edits it: distance and duration in the display units, uses as
    // a whole number, a date in the locale's short style. Setting it re-arms the check; a
    // text that does not parse as a date leaves an expiration check without value.
    std::optional<QString> valueStr() const;
    void setValueStr(const std::optional<QString>& text);
    // The unit shown beside the value; nothing for expiration and unknown types.
    std::optional<QString> valueUnit() const;

    // ---- archive "MaintenanceCheck" (the owner is set by the item) ----
    static void registerCoding();
    static Ref decode(platform::KeyedUnarchiver& coder);
    QString codingClassName() const override { return QStringLiteral("MaintenanceCheck"); }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;

private:
    void setStoredType(qint32 type) { setAndNotify(m_type, type, QStringLiteral("type")); }

    Equipment* m_owner = nullptr;
    qint32 m_type = MaintenanceCheckTypeDistance;
    bool m_fired = false;
    QVariant m_value;
    std::optional<QString> m_message;
    std::optional<QString> m_sound;
};
