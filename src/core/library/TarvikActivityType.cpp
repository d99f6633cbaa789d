/*
 * Implements the activity type. The key table exposes each field by name to the key-value layer,
 * and its dependencies re-announce derived keys. Construction, copying and the fallbacks for
 * colour and image are also here. Setting a name or category goes through the owning store: it
 * turns typed text into a key and is then told the old and new key. Each part name is a
 * localisation key unless its bit in the flags word switches it to the user's override text.
 */
#include "src/core/library/TarvikActivityType.h"

#include "src/core/library/TarvikActivityTypes.h"

#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/core/Localization.h"

#include <QUuid>

using platform::Color;
using Type = TarvikActivityType;

namespace {

// Image names come from documents: only a plain resource name may reach the resources.
bool isPlainResourceName(const QString& name)
{
    // Rejects empty names, either kind of path separator and any "..". For example, "icons/bike"
    // or "..x" gives false, and imageWithColor then returns a null image instead of asking the
    // resources.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QStringLiteral(".."));
}

QVariant colorValue(const Color& color)
{
    // A null colour becomes an invalid QVariant, so the "color" key reads as nil when the user set
    // none. An undo record of a change can then restore "none" rather than a concrete colour.
    return color.isNull() ? QVariant() : QVariant::fromValue(color);
}

QVariant imageValue(const platform::Image& image)
{
    // Same rule for the user image: a null image reads as nil, not as an empty image value.
    return image.isNull() ? QVariant() : QVariant::fromValue(image);
}

} // namespace

const platform::KeyTable& Type::staticKeyTable()
{
    // Built once on first use, extending Object's table. Keys added with readOnly have no setter.
    // The computed "color" getter reads storedColor, not color(), so the category default never
    // shows through this key. Each dependsOn line makes a change of the listed keys also announce
    // the derived key. For example, raising activityUsageCounter also announces usageCounterTotal.
    static const platform::KeyTable table =
        platform::KeyTableBuilder<Type>(&Object::staticKeyTable())
            .readOnly(QStringLiteral("uniqueId"), &Type::uniqueId)
            .property(QStringLiteral("name"), &Type::name, &Type::setName)
            .property(QStringLiteral("localizedName"), &Type::localizedName, &Type::setLocalizedName)
            .property(QStringLiteral("category"), &Type::category, &Type::setCategory)
            .property(QStringLiteral("localizedCategory"), &Type::localizedCategory, &Type::setLocalizedCategory)
            .property(QStringLiteral("imageName"), &Type::imageName, &Type::setImageName)
            .computed(QStringLiteral("color"), [](const Type& t) { return colorValue(t.storedColor()); },
                      [](Type& t, const QVariant& value) { t.setColor(value.value<Color>()); })
            .computed(QStringLiteral("image"), [](const Type& t) { return imageValue(t.image()); },
                      [](Type& t, const QVariant& value) { t.setImage(value.value<platform::Image>()); })
            .property(QStringLiteral("active"), &Type::isActive, &Type::setActive)
            .property(QStringLiteral("isDefault"), &Type::isDefault, &Type::setIsDefault)
            .property(QStringLiteral("intensityAssignment"), &Type::intensityAssignment, &Type::setIntensityAssignment)
            .property(QStringLiteral("usesNauticalUnits"), &Type::usesNauticalUnits, &Type::setUsesNauticalUnits)
            .property(QStringLiteral("alwaysUsesLocalTimezone"), &Type::alwaysUsesLocalTimezone,
                      &Type::setAlwaysUsesLocalTimezone)
            .readOnly(QStringLiteral("activityUsageCounter"), &Type::activityUsageCounter)
            .readOnly(QStringLiteral("equipmentUsageCounter"), &Type::equipmentUsageCounter)
            .readOnly(QStringLiteral("usageCounterTotal"), &Type::usageCounterTotal)
            .readOnly(QStringLiteral("isSwimmingActivity"), &Type::isSwimmingActivity)
            .readOnly(QStringLiteral("isRunningActivity"), &Type::isRunningActivity)
            .property(QStringLiteral("localizedActivityPartName"), &Type::localizedActivityPartName,
                      &Type::setLocalizedActivityPartName)
            .property(QStringLiteral("localizedExerciseName"), &Type::localizedExerciseName,
                      &Type::setLocalizedExerciseName)
            .property(QStringLiteral("localizedExerciseGroupName"), &Type::localizedExerciseGroupName,
                      &Type::setLocalizedExerciseGroupName)
            .property(QStringLiteral("localizedExerciseCountedUnitsName"), &Type::localizedExerciseCountedUnitsName,
                      &Type::setLocalizedExerciseCountedUnitsName)
            .property(QStringLiteral("localizedExerciseIsActiveName"), &Type::localizedExerciseIsActiveName,
                      &Type::setLocalizedExerciseIsActiveName)
            .readOnly(QStringLiteral("hasParts"), &Type::hasParts)
            .readOnly(QStringLiteral("hasPartDetails"), &Type::hasPartDetails)
            .property(QStringLiteral("importCounter"), &Type::importCounter, &Type::setImportCounter)
            .property(QStringLiteral("totalsCounter"), &Type::totalsCounter, &Type::setTotalsCounter)
            .property(QStringLiteral("numberOfAchievements"), &Type::numberOfAchievements,
                      &Type::setNumberOfAchievements)
            .property(QStringLiteral("pendingAchievements"), &Type::pendingAchievements, &Type::setPendingAchievements)
            .dependsOn(QStringLiteral("localizedName"), {QStringLiteral("name")})
            .dependsOn(QStringLiteral("localizedCategory"), {QStringLiteral("category")})
            .dependsOn(QStringLiteral("usageCounterTotal"),
                       {QStringLiteral("activityUsageCounter"), QStringLiteral("equipmentUsageCounter")})
            .build();
    return table;
}

// Leaves every member at its declared initialiser: no owner, empty id, inactive, counters 0, no
// achievement counters.
Type::TarvikActivityType() = default;

// Only this constructor sets m_active to true. An empty uniqueId is replaced here, so a type built
// this way never has an empty id.
Type::TarvikActivityType(TarvikActivityTypes* owner, const QString& uniqueId, const QString& name,
                         const QString& imageName, const Color& color, const QString& category,
                         qint32 intensityAssignment, bool usesNauticalUnits, bool alwaysUsesLocalTimezone)
    : m_owner(owner),
      m_uniqueId(uniqueId.isEmpty() ? newUniqueId() : uniqueId),
      m_name(name),
      m_imageName(imageName),
      m_color(color),
      m_category(category),
      m_active(true),
      m_intensityAssignment(intensityAssignment),
      m_usesNauticalUnits(usesNauticalUnits),
      m_alwaysUsesLocalTimezone(alwaysUsesLocalTimezone)
{
}

Type::Ref Type::activityTypeWithOwner(TarvikActivityTypes* owner, const QString& uniqueId, const QString& name,
                                      const QString& imageName, const Color& color, const QString& category,
                                      qint32 intensityAssignment, bool usesNauticalUnits, bool alwaysUsesLocalTimezone)
{
    // setIsDefault calls shared_from_this, which needs the object to be held by a shared pointer;
    // creating it with make_shared meets that.
    return std::make_shared<Type>(owner, uniqueId, name, imageName, color, category, intensityAssignment,
                                  usesNauticalUnits, alwaysUsesLocalTimezone);
}

Type::Ref Type::activityTypeWithOwner(TarvikActivityTypes* owner, const QString& uniqueId, const QString& name,
                                      const QString& imageName, const QString& category, const Color& color,
                                      qint32 intensityAssignment, bool usesNauticalUnits, bool alwaysUsesLocalTimezone)
{
    // Only the order of category and colour differs; it forwards unchanged.
    return activityTypeWithOwner(owner, uniqueId, name, imageName, color, category, intensityAssignment,
                                 usesNauticalUnits, alwaysUsesLocalTimezone);
}

QString Type::newUniqueId()
{
    // WithoutBraces gives the 36-character hyphenated form, and toUpper makes its hex digits
    // upper-case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

Type::Ref Type::copy() const
{
    // Starts from the default constructor, so the copy has no owner and no user image, since
    // neither m_owner nor m_image is assigned below. It keeps the same uniqueId but is a different
    // object, so isDefault is false for it even when the original is the default.
    auto type = std::make_shared<Type>();
    type->m_uniqueId = m_uniqueId;
    type->m_name = m_name;
    type->m_imageName = m_imageName;
    type->m_color = m_color;
    type->m_category = m_category;
    type->m_active = m_active;
    type->m_intensityAssignment = m_intensityAssignment;
    type->m_usesNauticalUnits = m_usesNauticalUnits;
    type->m_alwaysUsesLocalTimezone = m_alwaysUsesLocalTimezone;
    type->m_activityUsageCounter = m_activityUsageCounter;
    type->m_equipmentUsageCounter = m_equipmentUsageCounter;
    type->m_activityPartName = m_activityPartName;
    type->m_exerciseName = m_exerciseName;
    type->m_exerciseGroupName = m_exerciseGroupName;
    type->m_exerciseCountedUnitsName = m_exerciseCountedUnitsName;
    type->m_exerciseIsActiveName = m_exerciseIsActiveName;
    type->m_localizedNamesFlags = m_localizedNamesFlags;
    type->m_localizedActivityPartName = m_localizedActivityPartName;
    type->m_localizedExerciseName = m_localizedExerciseName;
    type->m_localizedExerciseGroupName = m_localizedExerciseGroupName;
    type->m_localizedExerciseCountedUnitsName = m_localizedExerciseCountedUnitsName;
    type->m_localizedExerciseIsActiveName = m_localizedExerciseIsActiveName;
    // The achievement counters are copied through their own copy(), so changing the copy's totals
    // leaves the original's untouched. A null counter stays null.
    type->m_importCounter = m_importCounter ? m_importCounter->copy() : nullptr;
    type->m_totalsCounter = m_totalsCounter ? m_totalsCounter->copy() : nullptr;
    type->m_numberOfAchievements = m_numberOfAchievements;
    type->m_pendingAchievements = m_pendingAchievements;
    return type;
}

void Type::copyUserfacingPropertiesFrom(const TarvikActivityType& other)
{
    // Goes through the localised setters so that this type's owner normalises the text and
    // reindexes. Image name, active state, part names and counters are not taken over.
    setLocalizedName(other.localizedName());
    setLocalizedCategory(other.localizedCategory());
    // storedColor, not color(): a source with no colour of its own passes on "none", and this type
    // then falls back to its own category's default.
    setColor(other.storedColor());
    setIntensityAssignment(other.intensityAssignment());
    setUsesNauticalUnits(other.usesNauticalUnits());
    setAlwaysUsesLocalTimezone(other.alwaysUsesLocalTimezone());
}

// ---- names and category ----

QString Type::localizedName() const
{
    // The stored name is a localisation key; it is translated on every read.
    return platform::localized(m_name);
}

void Type::setLocalizedName(const QString& text)
{
    // The old key is saved before setName so that the owner can be given both keys afterwards.
    // Without an owner, the typed text is stored as the key unchanged.
    const QString old = m_name;
    setName(m_owner ? m_owner->nameForLocalizedName(text) : text);
    if (m_owner)
        m_owner->nameOfType(*this, old, m_name);
}

bool Type::validateLocalizedName(QVariant& value, platform::Error* error) const
{
    // With no owner every proposal is accepted as it is.
    return m_owner ? m_owner->validateName(value, *this, error) : true;
}

QString Type::localizedCategory() const
{
    return platform::localized(m_category);
}

void Type::setLocalizedCategory(const QString& text)
{
    const QString old = m_category;
    // Same pattern as setLocalizedName: the owner maps the text to a category key, then hears the
    // old and new key.
    setCategory(m_owner ? m_owner->categoryForLocalizedCategory(text) : text);
    if (m_owner)
        m_owner->categoryOfType(*this, old, m_category);
}

// ---- appearance ----

Color Type::color() const
{
    // An unknown category gives the default-constructed Color from the table lookup, so color()
    // can still be null.
    return m_color.isNull() ? defaultColorForCategory(m_category) : m_color;
}

Color Type::defaultColorForCategory(const QString& category)
{
    // Built once; Ball Game, Outdoors and Indoors share yellow.
    static const QHash<QString, Color> colors = {
        {ActivityCategory::Biking, QZColors::redColor()},
        {ActivityCategory::WaterSports, QZColors::blueColor()},
        {ActivityCategory::Running, QZColors::greenColor()},
        {ActivityCategory::BallGame, QZColors::yellowColor()},
        {ActivityCategory::Outdoors, QZColors::yellowColor()},
        {ActivityCategory::WinterSports, QZColors::lightGreenColor()},
        {ActivityCategory::Indoors, QZColors::yellowColor()},
        {ActivityCategory::Misc, QZColors::brownColor()},
    };
    // QHash::value returns a default-constructed Color for a missing key.
    return colors.value(category);
}

platform::Image Type::imageWithColor(const Color& color, QSizeF size) const
{
    if (!size.isValid())
        size = QSizeF(0, 0); // no size: the natural one
    // A user image always wins over imageName and is filled with the colour as a template.
    if (!m_image.isNull())
        return tintedImageFromTemplate(m_image, color, size);
    // Checked before any resource lookup. An empty, pathed or ".." name yields a null image.
    if (!isPlainResourceName(m_imageName))
        return {};
    const QZImageCache::ImageRef image = TarvikResources::sharedResources().tintedScaledImageNamed(m_imageName, color, size);
    // The cache may return no image for an unknown name; that also becomes a null image.
    return image ? *image : platform::Image();
}

// ---- default, counters, classification ----

bool Type::isDefault() const
{
    // Identity, not id: only the exact object the owner holds as its default counts. With no owner
    // this is false.
    return m_owner && m_owner->defaultActivityType().get() == this;
}

void Type::setIsDefault(bool isDefault)
{
    // The owner decides what setting or clearing the default means. With no owner the call does
    // nothing.
    if (m_owner)
        m_owner->setActivityType(std::static_pointer_cast<Type>(shared_from_this()), isDefault);
}

void Type::increaseActivityUsageCounterBy(qint64 amount)
{
    // Notifies under the key, so usageCounterTotal is re-announced too. A negative amount lowers
    // the counter.
    setAndNotify(m_activityUsageCounter, m_activityUsageCounter + amount, QStringLiteral("activityUsageCounter"));
}

void Type::increaseEquipmentUsageCounterBy(qint64 amount)
{
    setAndNotify(m_equipmentUsageCounter, m_equipmentUsageCounter + amount, QStringLiteral("equipmentUsageCounter"));
}

std::optional<qint64> Type::usageCounterTotal() const
{
    const qint64 total = m_activityUsageCounter + m_equipmentUsageCounter;
    // For example, 2 activities and 0 items give 2; counters summing to 0, such as 3 and -3, give
    // no value.
    return total > 0 ? std::optional(total) : std::nullopt;
}

bool Type::isRunningActivity() const
{
    // Asks the owner by id; with no owner this is false.
    return m_owner && m_owner->usesPaceForActivityType(m_uniqueId);
}

// ---- part names ----

void Type::setPartNameKeys(const QString& activityPartName, const QString& exerciseName, const QString& exerciseGroupName,
                           const QString& exerciseCountedUnitsName, const QString& exerciseIsActiveName)
{
    // Assigned directly, with no change notification. The user's override texts and their flag
    // bits are left as they are.
    m_activityPartName = activityPartName;
    m_exerciseName = exerciseName;
    m_exerciseGroupName = exerciseGroupName;
    m_exerciseCountedUnitsName = exerciseCountedUnitsName;
    m_exerciseIsActiveName = exerciseIsActiveName;
}

QString Type::overridableName(quint64 flag, const QString& override, const QString& key) const
{
    // Each caller passes a single bit, so this tests just that bit. A set bit returns the override
    // even when it is empty, which hides the key.
    if (hasLocalizedNameFlagSet(flag))
        return override;
    // An empty key yields a null string rather than a translation of "", so hasParts and the other
    // has-tests report false.
    return key.isEmpty() ? QString() : platform::localized(key);
}

void Type::setOverride(quint64 flag, QString& field, const QString& text, const QString& key)
{
    // Bracketing the store makes observers see the value before and after. There is no equality
    // check, so setting the same text still notifies.
    willChangeValueForKey(key);
    field = text;
    // Bits are only ever added, so once set, the override keeps winning over the key.
    setLocalizedNameFlag(flag);
    didChangeValueForKey(key);
}

QString Type::localizedActivityPartName() const
{
    // Each getter pairs one flag bit with its override field and its key field. They must match
    // the bit its setter sets, or the override is never read.
    return overridableName(TarvikActivityTypeLocalizedActivityPartNameFlag, m_localizedActivityPartName,
                           m_activityPartName);
}

QString Type::localizedExerciseName() const
{
    return overridableName(TarvikActivityTypeLocalizedExerciseNameFlag, m_localizedExerciseName, m_exerciseName);
}

QString Type::localizedExerciseGroupName() const
{
    return overridableName(TarvikActivityTypeLocalizedExerciseGroupNameFlag, m_localizedExerciseGroupName,
                           m_exerciseGroupName);
}

QString Type::localizedExerciseCountedUnitsName() const
{
    return overridableName(TarvikActivityTypeLocalizedExerciseCountedUnitsNameFlag,
                           m_localizedExerciseCountedUnitsName, m_exerciseCountedUnitsName);
}

QString Type::localizedExerciseIsActiveName() const
{
    return overridableName(TarvikActivityTypeLocalizedExerciseIsActiveNameFlag, m_localizedExerciseIsActiveName,
                           m_exerciseIsActiveName);
}

void Type::setLocalizedActivityPartName(const QString& text)
{
    // The key string passed must equal the key-table name for this property, so observers of
    // "localizedActivityPartName" are notified.
    setOverride(TarvikActivityTypeLocalizedActivityPartNameFlag, m_localizedActivityPartName, text,
                QStringLiteral("localizedActivityPartName"));
}

void Type::setLocalizedExerciseName(const QString& text)
{
    setOverride(TarvikActivityTypeLocalizedExerciseNameFlag, m_localizedExerciseName, text,
                QStringLiteral("localizedExerciseName"));
}

void Type::setLocalizedExerciseGroupName(const QString& text)
{
    setOverride(TarvikActivityTypeLocalizedExerciseGroupNameFlag, m_localizedExerciseGroupName, text,
                QStringLiteral("localizedExerciseGroupName"));
}

void Type::setLocalizedExerciseCountedUnitsName(const QString& text)
{
    setOverride(TarvikActivityTypeLocalizedExerciseCountedUnitsNameFlag, m_localizedExerciseCountedUnitsName, text,
                QStringLiteral("localizedExerciseCountedUnitsName"));
}

void Type::setLocalizedExerciseIsActiveName(const QString& text)
{
    setOverride(TarvikActivityTypeLocalizedExerciseIsActiveNameFlag, m_localizedExerciseIsActiveName, text,
                QStringLiteral("localizedExerciseIsActiveName"));
}
