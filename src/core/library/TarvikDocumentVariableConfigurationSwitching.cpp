/*
 * Finds the stored configuration that applies to an activity, and moves an activity between the
 * default, category and activity-type levels. Lookup tries the activity type's id, then its type's
 * category, then the default configuration. makeConfigurationForActivity compares the level found
 * with the wanted kind and chooses keys to create, remove and move. It wraps the change in
 * will-switch and did-switch notifications and adds a side-effect notification when settings were
 * dropped or creation failed.
 */
#include "src/core/library/TarvikDocumentVariableConfiguration.h"

#include "src/core/library/TarvikActivityType.h"
#include "src/core/model/Activity.h"

using Configuration = TarvikDocumentVariableConfiguration;

namespace {

// No activity or no type id gives the empty string, which configurationForActivity never looks up.
QString activityTypeIdOf(const Activity* activity)
{
    return activity ? activity->activityTypeId().value_or(QString()) : QString();
}

// The category of the activity's type; empty without type or category.
QString categoryOf(const Activity* activity)
{
    if (!activity)
        return {};
    // Only a TarvikActivityType supplies a category; any other type gives the empty string.
    const auto type = std::dynamic_pointer_cast<TarvikActivityType>(activity->activityType());
    return type ? type->category() : QString();
}

} // namespace

Configuration::ItemRef Configuration::configurationForActivity(const Activity* activity, int* kind) const
{
    // Stays at the default level unless a type or category entry is found.
    int found = TarvikConfigurationKindDefault;
    ItemRef item;
    const QString typeId = activityTypeIdOf(activity);
    // A missing key yields a null item, so a type id without a stored entry falls through to the
    // category.
    if (!typeId.isEmpty())
        item = m_store.value(typeId);
    if (item) {
        found = TarvikConfigurationKindActivityType;
    } else if (const QString category = categoryOf(activity); !category.isEmpty() && m_store.contains(category)) {
        item = m_store.value(category);
        found = TarvikConfigurationKindCategory;
    } else {
        item = defaultConfiguration();
    }
    if (kind)
        *kind = found;
    return item;
}

Configuration::ItemRef Configuration::makeConfigurationForActivity(const Activity* activity, int kind)
{
    int current = TarvikConfigurationKindDefault;
    // Records the level in force before any change, which selects the transition below.
    const ItemRef currentItem = configurationForActivity(activity, &current);
    const QString typeId = activityTypeIdOf(activity);
    const QString category = categoryOf(activity);

    // Each may be none (empty): a key to create, a key to remove and a key to move to.
    QString createKey;
    QString removeKey;
    QString moveKey;
    // Only five transitions change anything: default to category, non-type to type, category to
    // default, type to category, and type to default. For example, an activity at the default
    // level asked for kind ActivityType creates its type id's entry. Any other request, or a
    // create whose category or type id is empty, leaves the keys empty and changes nothing.
    if (current == TarvikConfigurationKindDefault && kind == TarvikConfigurationKindCategory) {
        createKey = category;
    } else if (current != TarvikConfigurationKindActivityType && kind == TarvikConfigurationKindActivityType) {
        createKey = typeId;
    } else if (current == TarvikConfigurationKindCategory && kind == TarvikConfigurationKindDefault) {
        // At the category level, the current item's key is the category.
        removeKey = currentItem->key();
    } else if (current == TarvikConfigurationKindActivityType && kind == TarvikConfigurationKindCategory) {
        // The type's settings become the category's, unless the category has its own.
        removeKey = typeId;
        moveKey = category;
    } else if (current == TarvikConfigurationKindActivityType && kind == TarvikConfigurationKindDefault) {
        removeKey = typeId;
    }
    // moveKey is set only together with removeKey, so create and remove alone decide whether
    // anything happens.
    const bool switching = !createKey.isEmpty() || !removeKey.isEmpty();
    if (!switching)
        return currentItem;

    postNotification(kTarvikDocumentVariableConfigurationWillSwitchConfigurationNotificationName);
    bool creationFailed = false;
    if (!createKey.isEmpty())
        creationFailed = !makeConfigurationForKey(createKey, currentItem);
    bool moved = false;
    // The move is tried before the removal, and the removal goes ahead whether or not the move
    // succeeded.
    if (!removeKey.isEmpty() && !moveKey.isEmpty())
        moved = moveConfigurationFromKey(removeKey, moveKey);
    if (!removeKey.isEmpty())
        removeConfigurationForKey(removeKey);
    // Resolved again after the changes, so the result reflects what is stored now. This can differ
    // from the wanted kind if creation failed.
    const ItemRef result = configurationForActivity(activity);
    // Did-switch is always posted before any side-effect notification.
    postNotification(kTarvikDocumentVariableConfigurationDidSwitchConfigurationNotificationName);
    // Settings were discarded, or the wanted ones existed already.
    if (creationFailed || (!removeKey.isEmpty() && !moved))
        postNotification(kTarvikDocumentVariableConfigurationDidApplyChangesWithSideEffectsNotificationName);
    return result;
}
