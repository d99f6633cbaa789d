// The inspector's editing helpers: tag and equipment tokens, the equipment menu and the note
// about an added item, the combo boxes of several activities and the region completions.

#include "src/views/ActivityDetailsViewController.h"

#include "framework/controls/QZFixedBindingComboBox.h"
#include "framework/map/QZMapCountry.h"
#include "framework/map/QZMapCountryDivision.h"
#include "framework/map/QZMapCountryIndex.h"
#include "platform/core/Localization.h"
#include "platform/core/SortDescriptor.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/TimedAnimation.h"
#include "platform/core/Timer.h"
#include "src/core/data/TarvikSelectionChoices.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikEquipment.h"

#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>
#include <QAbstractItemView>

using namespace platform;

namespace {

// Set on every generated equipment menu item. validateMenuItem compares actions with it to tell
// those items from other menu items.
const QString kAssignEquipmentAction = QStringLiteral("assignEquipment:");

// Fades a view's alpha from one value to another; the view stays in the layout.
class ActivityDetailsAlphaFade : public TimedAnimation {
public:
    // Runs for kEquipmentMessageFade with a linear curve. The view is held through a QPointer, so
    // it can be destroyed during the fade.
    ActivityDetailsAlphaFade(View* view, double from, double to)
        : TimedAnimation(ActivityDetailsViewController::kEquipmentMessageFade, AnimationCurve::Linear), m_view(view), m_from(from),
          m_to(to)
    {
    }
    void setCurrentProgress(double progress) override
    {
        // Lets the base class advance its own state first. The alpha is then interpolated, e.g.
        // from 1 to 0 at progress 0.25 gives 0.75.
        TimedAnimation::setCurrentProgress(progress);
        // The QPointer becomes null when the view is destroyed, so a fade that outlives the field
        // changes nothing.
        if (m_view)
            static_cast<View*>(m_view.data())->setAlphaValue(m_from + (m_to - m_from) * progress);
    }

private:
    QPointer<QObject> m_view;
    double m_from;
    double m_to;
};

// Takes the list by value and returns it sorted with the platform's localized comparison. The
// comparator is true only for strictly ascending pairs, as std::sort requires.
QStringList sortedLocalized(QStringList list)
{
    const SortDescriptor order(QString(), true, SortDescriptor::Comparison::LocalizedCompare);
    std::sort(list.begin(), list.end(), [&](const QString& a, const QString& b) { return order.compareValues(a, b) == OrderedAscending; });
    return list;
}

} // namespace

// The editors' keys that the inspector hears of: delete commands of the combo boxes, the
// start of editing a region field.
class ActivityDetailsViewKeyFilter : public QObject {
public:
    // Parented to `parent`, so Qt deletes the filter along with it.
    ActivityDetailsViewKeyFilter(ActivityDetailsViewController& owner, QObject* parent) : QObject(parent), m_owner(owner) {}
    // Events arrive at the line editor, not the field, so each editor is recorded with its field
    // for fieldFor. Null fields and fields without a line editor are skipped.
    void watch(TextField* field)
    {
        if (field && field->lineEditor()) {
            field->lineEditor()->installEventFilter(this);
            m_fields.emplace_back(field->lineEditor(), field);
        }
    }

protected:
    // Always returns false, so every event still reaches the editor; the filter only observes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        TextField* field = fieldFor(watched);
        if (!field)
            return false;
        // Backspace is passed on as "deleteBackward:", Delete as "deleteForward:". Other keys are
        // ignored.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Backspace)
                m_owner.doCommandBySelector(*field, QStringLiteral("deleteBackward:"));
            else if (key == Qt::Key_Delete)
                m_owner.doCommandBySelector(*field, QStringLiteral("deleteForward:"));
        } else if (event->type() == QEvent::FocusIn
                   && (field == m_owner.regionInfoDivision() || field == m_owner.regionInfoCity())) {
            // Gaining focus in the division or city field rebuilds that field's completer from the
            // first activity's region.
            offerCompletions(*field);
        }
        return false;
    }

private:
    // A linear search of the watched editors; an unwatched object yields null and its events pass
    // untouched.
    TextField* fieldFor(QObject* watched) const
    {
        for (const auto& [editor, field] : m_fields)
            if (editor == watched)
                return field;
        return nullptr;
    }
    // No completions removes the editor's completer. Otherwise a new case-insensitive completer
    // parented to the editor replaces it, and the suggested row is made current in its popup.
    void offerCompletions(TextField& field)
    {
        QLineEdit* editor = field.lineEditor();
        int selected = -1;
        const std::optional<QStringList> completions = m_owner.completionsForPartialWord(field, editor->text(), &selected);
        if (!completions) {
            editor->setCompleter(nullptr);
            return;
        }
        auto* completer = new QCompleter(*completions, editor);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        editor->setCompleter(completer);
        // `selected` stays -1 when the text is empty or no candidate starts with it, and then no
        // row is preselected.
        if (selected >= 0)
            completer->popup()->setCurrentIndex(completer->completionModel()->index(selected, 0));
    }

    ActivityDetailsViewController& m_owner;
    std::vector<std::pair<QObject*, TextField*>> m_fields;
};

// ---- combo boxes ------------------------------------------------------------------------------

void ActivityDetailsViewController::prepareCombosForMultipleActivities()
{
    // After this, a combo box that the bindings hand an empty value returns the multiple-values
    // marker, which keeps a mixed selection mixed.
    for (QZFixedBindingComboBox* combo : {m_locationCombo, m_routeCombo, m_moodCombo, m_constitutionCombo, m_intensityCombo})
        combo->setReturnMultiValuesMarkerWithEmptyObjectValue(true);
}

// Only the two delete commands act, and only on the five combo boxes. The result is false in every
// case, so the editor still performs the deletion.
bool ActivityDetailsViewController::doCommandBySelector(TextField& control, const QString& selector)
{
    if (selector != u"deleteBackward:" && selector != u"deleteForward:")
        return false;
    // For example, Backspace in the mood combo switches its marker off, so emptying it clears the
    // mood. The other combo boxes keep theirs.
    for (QZFixedBindingComboBox* combo : {m_locationCombo, m_routeCombo, m_moodCombo, m_constitutionCombo, m_intensityCombo})
        if (combo == &control)
            combo->setReturnMultiValuesMarkerWithEmptyObjectValue(false);
    return false;
}

// The key filter is made and the seven fields watched only on the first call. Each call then
// rebuilds the completers of the five combo boxes.
void ActivityDetailsViewController::updateCompleters()
{
    if (!m_keyFilter) {
        m_keyFilter = new ActivityDetailsViewKeyFilter(*this, view());
        for (TextField* field : std::initializer_list<TextField*>{m_locationCombo, m_routeCombo, m_moodCombo, m_constitutionCombo,
                                                                 m_intensityCombo, m_regionInfoDivision, m_regionInfoCity})
            m_keyFilter->watch(field);
    }
    // A field without a line editor is skipped. std::nullopt removes any completer; a list
    // installs a case-insensitive popup completer parented to the editor.
    const auto offer = [](TextField* field, const std::optional<QStringList>& list) {
        QLineEdit* editor = field->lineEditor();
        if (!editor)
            return;
        if (!list) {
            editor->setCompleter(nullptr);
            return;
        }
        auto* completer = new QCompleter(*list, editor);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        // The popup lists every entry whatever has been typed, instead of filtering by the text.
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        editor->setCompleter(completer);
    };
    offer(m_moodCombo, moodDescriptions());
    offer(m_constitutionCombo, constitutionDescriptions());
    offer(m_intensityCombo, intensityDescriptions());
    // Locations and routes need selection choices. Without them, these two combo boxes lose their
    // completers.
    offer(m_locationCombo, m_selectionChoices ? std::optional<QStringList>(m_selectionChoices->locations()) : std::nullopt);
    offer(m_routeCombo, m_selectionChoices ? std::optional<QStringList>(m_selectionChoices->routes()) : std::nullopt);
}

// ---- region -----------------------------------------------------------------------------------

int ActivityDetailsViewController::firstCompletionIndexForSubstring(const QString& substring, const QStringList& possibleChoices)
{
    for (int i = 0; i < possibleChoices.size(); ++i)
        if (possibleChoices[i].startsWith(substring, Qt::CaseInsensitive))
            return i;
    return -1;
}

std::optional<QStringList> ActivityDetailsViewController::completionsForPartialWord(TextField& control, const QString& text,
                                                                                     int* selectedIndex)
{
    // Cleared first, so every early return leaves no preselected row.
    if (selectedIndex)
        *selectedIndex = -1;
    const Activity* first = firstActivity();
    // Only the division and city fields get region completions, and only when there is a first
    // activity.
    if (!first || (&control != m_regionInfoDivision && &control != m_regionInfoCity))
        return std::nullopt;
    QZMapCountryIndex* index = QZMapCountryIndex::sharedIndex();
    // The country comes from the first activity's code, with an empty string passed when it has
    // none. A missing index or unknown code gives no completions.
    const auto country = index ? index->countryWithCode(first->regionInfoCountryCode().value_or(QString())) : nullptr;
    if (!country)
        return std::nullopt;
    QStringList candidates;
    if (&control == m_regionInfoDivision) {
        candidates = country->localizedDivisionNames();
    } else {
        // City names depend on the first activity's division. An unknown division gives no
        // completions.
        const auto division = country->divisionWithName(first->regionInfoDivision().value_or(QString()));
        if (!division)
            return std::nullopt;
        candidates = division->localizedCityNames().value_or(QStringList());
    }
    // An empty candidate list is reported as std::nullopt, so the caller removes the completer
    // rather than showing an empty popup.
    if (candidates.isEmpty())
        return std::nullopt;
    // Selects the division text so typing replaces it. The city field keeps its text and cursor.
    if (&control == m_regionInfoDivision && control.lineEditor())
        control.lineEditor()->selectAll();
    // The preselected row is the first case-insensitive prefix match of the current text.
    if (selectedIndex && !text.isEmpty())
        *selectedIndex = firstCompletionIndexForSubstring(text, candidates);
    return candidates;
}

// ---- tokens -----------------------------------------------------------------------------------

std::optional<QStringList> ActivityDetailsViewController::tagCompletionsForSubstring(const QString& substring,
                                                                                     const QStringList& possibleChoices) const
{
    if (substring.isEmpty())
        return std::nullopt;
    QStringList matches;
    for (const QString& candidate : possibleChoices)
        if (candidate.startsWith(substring, Qt::CaseInsensitive))
            matches << candidate;
    if (matches.isEmpty())
        return std::nullopt;
    return sortedLocalized(matches);
}

QStringList ActivityDetailsViewController::completionsForSubstring(TokenField& field, const QString& substring, int)
{
    if (substring.isEmpty())
        return {};
    QStringList candidates;
    if (&field == m_tagsField) {
        // With no selection choices the cache stays empty and is tried again on the next call.
        // Once filled, it is reused.
        if (!m_tagsCache && m_selectionChoices)
            m_tagsCache = m_selectionChoices->tags();
        candidates = m_tagsCache.value_or(QStringList());
    } else if (&field == m_equipmentIdsField) {
        // Equipment names are fetched from the store on every call, not cached.
        candidates = m_tarvikData->equipmentStore()->allUsedEquipmentNames();
    }
    return tagCompletionsForSubstring(substring, candidates).value_or(QStringList());
}

QString ActivityDetailsViewController::displayStringForRepresentedObject(TokenField& field, const QVariant& object)
{
    const QString text = object.toString();
    if (&field != m_equipmentIdsField)
        return text;
    const auto item = m_tarvikData->equipmentStore()->findEquipmentWithId(text);
    // Falls back to the id text when no item has that id or the item has no name.
    return item && item->name() ? *item->name() : text;
}

QVariant ActivityDetailsViewController::representedObjectForEditingString(TokenField& field, const QString& text)
{
    if (&field != m_equipmentIdsField)
        return text;
    const QString name = text.trimmed();
    // An empty or blank name yields a null QVariant instead of a token.
    if (name.isEmpty())
        return QVariant();
    TarvikEquipment& store = *m_tarvikData->equipmentStore();
    auto item = store.findEquipmentNamed(name);
    if (!item) {
        // A name not yet in the store creates an item. It takes the first activity's type when
        // there is one, and the added-item note is shown.
        item = store.addEquipmentNamed(name);
        if (const Activity* first = firstActivity())
            item->setActivityTypeId(first->activityTypeId());
        showEquipmentAddedMessageField(name);
    }
    return item->uniqueId();
}

// ---- added-item note --------------------------------------------------------------------------

void ActivityDetailsViewController::fadeEquipmentMessage(bool in)
{
    auto fade = std::make_shared<ActivityDetailsAlphaFade>(m_equipmentAddedMessageField, in ? 0.0 : 1.0, in ? 1.0 : 0.0);
    fade->startAnimation();
}

void ActivityDetailsViewController::showEquipmentAddedMessageField(const QString& itemName)
{
    m_equipmentAddedMessageField->setStringValue(localizedFormat(QStringLiteral("UI:Equipment:Added item"), itemName));
    // Starts fully transparent but unhidden, so the fade-in is visible from its first frame.
    m_equipmentAddedMessageField->setAlphaValue(0.0);
    m_equipmentAddedMessageField->setHidden(false);
    fadeEquipmentMessage(true);
    // The timer's callback uses `this`; the timer is held by the controller in
    // m_equipmentMessageTimer.
    m_equipmentMessageTimer = Timer::scheduled(kEquipmentMessageDuration, false, [this](Timer&) { hideEquipmentAddedMessageField(); });
}

void ActivityDetailsViewController::hideEquipmentAddedMessageField()
{
    // Only fades the alpha to 0; the field stays unhidden.
    fadeEquipmentMessage(false);
}

// ---- equipment menu ---------------------------------------------------------------------------

void ActivityDetailsViewController::menuNeedsUpdate(Menu& menu)
{
    while (menu.numberOfItems() > 1)
        menu.removeItemAtIndex(1);
    int position = 1;
    for (const auto& item : m_tarvikData->equipmentStore()->itemsSortedByName()) {
        // Retired items are left out only when no edited activity uses them, so a retired item
        // still in use stays listed.
        const int usage = TarvikData::usageStateForEquipmentId(item->uniqueId(), m_activities);
        if (item->isRetired() && usage == 0)
            continue;
        const QString title = item->nameAndBrand().value_or(QString());
        // Items with no name and brand get a localized placeholder title.
        auto menuItem = std::make_shared<MenuItem>(title.isEmpty() ? localized(QStringLiteral("Equipment:Item:Unnamed")) : title,
                                                   kAssignEquipmentAction, QString());
        menuItem->setTarget(this);
        // The id stored here is read back by validateMenuItem and assignEquipment.
        menuItem->setRepresentedObject(item->uniqueId());
        menu.insertItem(menuItem, position++);
    }
}

bool ActivityDetailsViewController::validateMenuItem(MenuItem& item)
{
    // Menu items with other actions are left enabled and untouched.
    if (item.action() != kAssignEquipmentAction)
        return true;
    const QString equipmentId = item.representedObject().toString();
    if (equipmentId.isEmpty()) {
        item.setState(ControlStateValueOff);
        return true;
    }
    const int usage = TarvikData::usageStateForEquipmentId(equipmentId, m_activities);
    // 0 gives off, 1 gives on, and any other usage value gives the mixed state.
    item.setState(usage == 0 ? ControlStateValueOff : usage == 1 ? ControlStateValueOn : ControlStateValueMixed);
    if (usage == 0)
        return true;
    const auto equipment = m_tarvikData->equipmentStore()->findEquipmentWithId(equipmentId);
    // Items in use stay enabled unless retired, and ids missing from the store stay enabled. A
    // listed retired item in use is therefore shown but disabled.
    return !equipment || !equipment->isRetired();
}

void ActivityDetailsViewController::assignEquipment(const ActionArgument& sender)
{
    const MenuItem* item = sender.senderAs<MenuItem>();
    if (!item || item->representedObject().toString().isEmpty())
        return;
    // Toggles the id across every edited activity, not just the first.
    TarvikData::toggleEquipmentId(item->representedObject().toString(), m_activities);
}
