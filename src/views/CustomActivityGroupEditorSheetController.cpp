/*
 * Runs a sheet that renames a custom activity group and edits its filter predicate, with values
 * shown in display units. The constructor copies the group and converts the stored predicate with
 * convertPredicate in the QueryToDisplay direction. The editor then updates that copy through
 * predicateEditorChanged. didEndSheetWithReturnCode writes the title and filter back to the
 * original only on return code 1, converting with DisplayToQuery unless the filter is unchanged.
 * Row templates are built once from a static table and turned into platform templates by
 * loadWindow, which also observes unit preferences and sizes the sheet to its rows.
 */
#include "src/views/CustomActivityGroupEditorSheetController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/DateAdditions.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/Date.h"
#include "platform/core/Localization.h"
#include "platform/core/PredicateValues.h"
#include "platform/core/VariantNumbers.h"
#include "platform/ui/Window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

using namespace platform;

namespace {

// Pace key paths get an extra scaling when distance units are not metric, applied on top of their
// transformer.
const QStringList kPaceKeyPaths = {"averagePace", "minPace", "maxPace"};

// A fresh transformer with default settings for the key path; null for none.
std::unique_ptr<ValueTransformer> transformerForKeyPath(const QString& keyPath)
{
    // The pace paths appear here too, so they are converted as time intervals, matching their
    // Duration rows.
    static const QStringList durations = {"duration", "rawDuration", "averagePace", "minPace", "maxPace"};
    static const QStringList speeds = {"averageSpeed", "minSpeed", "maxSpeed", "weatherData.windSpeed"};
    if (durations.contains(keyPath))
        return std::make_unique<TimeIntervalValueTransformer>();
    if (speeds.contains(keyPath))
        return std::make_unique<SpeedValueTransformer>();
    if (keyPath == QLatin1String("distance") || keyPath == QLatin1String("rawDistance"))
        return std::make_unique<DistanceValueTransformer>();
    if (keyPath == QLatin1String("ascent") || keyPath == QLatin1String("descent"))
        return std::make_unique<SmallDistanceValueTransformer>();
    if (keyPath == QLatin1String("weatherData.temperature"))
        return std::make_unique<TemperatureValueTransformer>();
    return nullptr;
}

bool isNumber(const QVariant& value)
{
    return isNumberVariant(value);
}

bool isDate(const QVariant& value)
{
    // The stored type must be exactly Date, not just convertible to it, so strings and numbers
    // never take the date branch.
    return value.canConvert<Date>() && value.metaType() == QMetaType::fromType<Date>();
}

} // namespace

// An empty unitNameOrBinding answers empty before the binding flag is checked, so a bound row with
// no key never reads preferences.
QString KXPredicateEditorRowTemplate::unitName() const
{
    if (unitNameOrBinding.isEmpty())
        return {};
    if (!usesBindingForUnitName)
        return unitNameOrBinding;
    // Bound rows read the current preference value on every call; this is what lets unit labels
    // change while the sheet is open.
    return AppPreferences::sharedPreferences().valueForKey(unitNameOrBinding).toString();
}

CustomActivityGroupEditorSheetController::CustomActivityGroupEditorSheetController(Document* document,
                                                                                   const ActivityGroupNode::Ref& group)
    : BaseSheetController(QStringLiteral("CustomActivityGroupEditor"), document), m_groupOriginal(group)
{
    // With a null group, the copy and the opening predicate stay null. didEndSheetWithReturnCode
    // then writes nothing back, and loadWindow shows an empty title and predicate.
    if (!m_groupOriginal)
        return;
    m_groupCopy = m_groupOriginal->copy();
    // The opening display predicate is kept so that closing can tell whether the filter was
    // edited.
    m_displayPredicateAtOpening = displayPredicateFromQueryPredicate(m_groupOriginal->predicate());
    m_groupCopy->setPredicate(m_displayPredicateAtOpening);
}

// ---- conversion ----

PredicateRef CustomActivityGroupEditorSheetController::convertComparisonPredicate(const PredicateRef& predicate, int direction)
{
    if (!predicate || predicate->kind() != Predicate::Kind::Comparison)
        return predicate;
    const auto& comparison = static_cast<const ComparisonPredicate&>(*predicate);
    const Expression& left = comparison.leftExpression();
    const Expression& right = comparison.rightExpression();
    // Only comparisons of the form keyPath-operator-constant are converted; a constant on the left
    // or two key paths pass through untouched.
    if (left.expressionType() != Expression::Type::KeyPath || right.expressionType() != Expression::Type::ConstantValue)
        return predicate;
    const QString& keyPath = left.keyPath();
    const QVariant value = right.constantValue();
    const bool imperialPace = kPaceKeyPaths.contains(keyPath) && !AppPreferences::sharedPreferences().metricUnitsForDistance();
    const std::unique_ptr<ValueTransformer> transformer = transformerForKeyPath(keyPath);
    QVariant converted;
    if (direction == QueryToDisplay) {
        // A constant of another kind than the row's stays as it is.
        if (!transformer || !isNumber(value))
            return predicate;
        // Example: a stored pace constant of 300 with non-metric distance becomes 300 × 1.609344 ≈
        // 482.8 before the time-interval transformer formats it.
        converted = transformer->transformedValue(imperialPace ? value.toDouble() * 1.609344 : value.toDouble());
    } else if (direction == DisplayToQuery) {
        // Display values may arrive as numbers or as text from the string-typed duration and pace
        // fields. A reverse result that is not a number is discarded. Non-metric pace is then
        // multiplied by 0.621371192237334, the reciprocal of the display factor, so the round trip
        // returns the stored value.
        if (transformer && (isNumber(value) || value.typeId() == QMetaType::QString)) {
            converted = transformer->reverseTransformedValue(value);
            if (converted.isValid() && !isNumber(converted))
                converted = QVariant();
            if (converted.isValid() && imperialPace)
                converted = converted.toDouble() * 0.621371192237334;
        }
        // Dates have no transformer and are only snapped to the start of their day; this happens
        // only when going to the query form.
        if (!converted.isValid() && keyPath == QLatin1String("date") && isDate(value))
            converted = QVariant::fromValue(startOfDay(value.value<Date>()));
    } else {
        return predicate;
    }
    // When nothing was converted, the original predicate object itself is answered, not a copy.
    if (!converted.isValid())
        return predicate;
    // The new comparison keeps the key-path side, the operator and the options, and is built with
    // the Direct modifier.
    return std::make_shared<ComparisonPredicate>(left, Expression::constantValue(converted), ComparisonPredicateModifier::Direct,
                                                 comparison.predicateOperatorType(), comparison.options());
}

PredicateRef CustomActivityGroupEditorSheetController::convertCompoundPredicate(const PredicateRef& predicate, int direction)
{
    // Precondition: the predicate must be a non-null compound, because the static_cast is
    // unchecked; convertPredicate dispatches here only for Kind::Compound.
    const auto& compound = static_cast<const CompoundPredicate&>(*predicate);
    QList<PredicateRef> converted;
    // convertPredicate answers null only for null input, so this test drops null subpredicates and
    // keeps everything else.
    for (const PredicateRef& sub : compound.subpredicates())
        if (PredicateRef result = convertPredicate(sub, direction))
            converted.append(result);
    // A new compound is built even when no subpredicate changed, so a compound input never comes
    // back as the same object.
    return std::make_shared<CompoundPredicate>(compound.compoundPredicateType(), converted);
}

PredicateRef CustomActivityGroupEditorSheetController::convertPredicate(const PredicateRef& predicate, int direction)
{
    if (!predicate)
        return predicate;
    switch (predicate->kind()) {
    case Predicate::Kind::Compound:
        return convertCompoundPredicate(predicate, direction);
    case Predicate::Kind::Comparison:
        return convertComparisonPredicate(predicate, direction);
    default:
        // TRUE and other kinds have nothing to convert; dropping them would lose the group.
        return predicate;
    }
}

// ---- row templates ----

QList<PredicateOperatorType> CustomActivityGroupEditorSheetController::stringOperators()
{
    using T = PredicateOperatorType;
    return {T::EqualTo, T::NotEqualTo, T::Contains, T::BeginsWith, T::EndsWith};
}

QList<PredicateOperatorType> CustomActivityGroupEditorSheetController::numericOperators()
{
    using T = PredicateOperatorType;
    return {T::EqualTo, T::NotEqualTo, T::LessThan, T::GreaterThan, T::LessThanOrEqualTo, T::GreaterThanOrEqualTo};
}

QList<CompoundPredicateType> CustomActivityGroupEditorSheetController::compoundTemplates()
{
    return {CompoundPredicateType::And, CompoundPredicateType::Or, CompoundPredicateType::Not};
}

const QList<KXPredicateEditorRowTemplate>& CustomActivityGroupEditorSheetController::predicateEditorRowTemplates()
{
    // The static local is initialized once, on first call, and the same list is answered
    // afterwards.
    static const QList<KXPredicateEditorRowTemplate> templates = [] {
        using K = PredicateRowKind;
        struct Row {
            const char* keyPath;
            const char* title;
            K kind;
            bool bound;
            const char* unit;
        };
        // A unit is either a preference key (bound true) whose value is read live, a fixed text
        // passed through localized, or empty for no label.
        const Row rows[] = {
            {"regionInfoCountryCode", "Country Code", K::String, false, ""},
            {"regionInfoDivision", "Division", K::String, false, ""},
            {"regionInfoCity", "City", K::String, false, ""},
            {"location", "Location", K::String, false, ""},
            {"route", "Route", K::String, false, ""},
            {"localizedActivityType", "Activity Type", K::String, false, ""},
            {"date", "Date", K::Date, false, ""},
            {"distance", "Active Distance", K::Double, true, "distanceUnitName"},
            {"rawDistance", "Total Distance", K::Double, true, "distanceUnitName"},
            {"duration", "Active Duration", K::Duration, false, "UNIT:h:m:s"},
            {"rawDuration", "Total Duration", K::Duration, false, "UNIT:h:m:s"},
            {"averageSpeed", "Average Speed", K::Double, true, "speedUnitName"},
            {"minSpeed", "Minimum Speed", K::Double, true, "speedUnitName"},
            {"maxSpeed", "Maximum Speed", K::Double, true, "speedUnitName"},
            {"averagePace", "Average Pace", K::Duration, false, "UNIT:h:m:s"},
            {"minPace", "Minimum Pace", K::Duration, false, "UNIT:h:m:s"},
            {"maxPace", "Maximum Pace", K::Duration, false, "UNIT:h:m:s"},
            {"ascent", "Ascent", K::Double, true, "smallDistanceUnitName"},
            {"descent", "Descent", K::Double, true, "smallDistanceUnitName"},
            {"averageHeartrate", "Average Heart Rate", K::Integer, false, "UNIT:bpm"},
            {"minHeartrate", "Minimum Heart Rate", K::Integer, false, "UNIT:bpm"},
            {"maxHeartrate", "Maximum Heart Rate", K::Integer, false, "UNIT:bpm"},
            {"calories", "Calories", K::Integer, false, "UNIT:kcal"},
            {"averageCadence", "Average Cadence", K::Integer, false, "UNIT:rpm"},
            {"minCadence", "Minimum Cadence", K::Integer, false, "UNIT:rpm"},
            {"maxCadence", "Maximum Cadence", K::Integer, false, "UNIT:rpm"},
            {"averagePower", "Average Power", K::Integer, false, "UNIT:watt"},
            {"minPower", "Minimum Power", K::Integer, false, "UNIT:watt"},
            {"maxPower", "Maximum Power", K::Integer, false, "UNIT:watt"},
            {"weatherData.condition", "Weather", K::String, false, ""},
            {"weatherData.temperature", "Temperature", K::Double, true, "temperatureUnitName"},
            {"weatherData.windSpeed", "Wind Speed", K::Double, true, "speedUnitName"},
            {"constitution", "Constitution", K::String, false, ""},
            {"mood", "Mood", K::String, false, ""},
            {"intensity", "Intensity", K::String, false, ""},
            {"equipment", "Equipment", K::String, false, ""},
            {"notes", "Note", K::String, false, ""},
            {"tagList", "Tag List", K::String, false, ""},
            {"rating", "Rating", K::Integer, false, ""},
        };
        QList<KXPredicateEditorRowTemplate> result;
        for (const Row& row : rows) {
            KXPredicateEditorRowTemplate entry;
            entry.keyPath = QString::fromLatin1(row.keyPath);
            entry.title = QString::fromLatin1(row.title);
            entry.kind = row.kind;
            // Only String rows get the text operators; Duration and Date rows use the numeric
            // comparison set.
            const bool text = row.kind == K::String;
            entry.operators = text ? stringOperators() : numericOperators();
            // String, Duration and Date rows carry the case-insensitive option; Double and Integer
            // rows carry none.
            const bool caseInsensitive = row.kind == K::String || row.kind == K::Duration || row.kind == K::Date;
            entry.options = caseInsensitive ? CaseInsensitivePredicateOption : 0;
            entry.usesBindingForUnitName = row.bound;
            // Fixed unit texts are looked up once, here.
            entry.unitNameOrBinding = row.bound || !*row.unit ? QString::fromLatin1(row.unit) : localized(QString::fromLatin1(row.unit));
            result.append(entry);
        }
        return result;
    }();
    return templates;
}

// ---- the sheet ----

void CustomActivityGroupEditorSheetController::cancelEditing()
{
    // Return code 0 makes didEndSheetWithReturnCode skip the write-back to the group.
    m_closedWithOK = false;
    endSheetWithReturnCode(0);
}

void CustomActivityGroupEditorSheetController::doneEditing()
{
    m_closedWithOK = true;
    // This happens before the sheet ends, so the edit is finished before anything is written back.
    if (Window* sheet = window())
        sheet->makeFirstResponder(sheet); // ends a field edit in progress
    endSheetWithReturnCode(1);
}

void CustomActivityGroupEditorSheetController::didEndSheetWithReturnCode(long returnCode)
{
    // Only OK (code 1), with both the original and the copy present, copies the title and filter
    // to the original.
    if (returnCode == 1 && m_groupOriginal && m_groupCopy) {
        m_groupOriginal->setTitle(m_groupCopy->title());
        const PredicateRef edited = m_groupCopy->predicate();
        // Pointer identity covers a copy whose predicate was never replaced, and isEqual covers an
        // equal predicate in a new object. Both null also counts as untouched.
        const bool untouched = edited == m_displayPredicateAtOpening ||
                               (edited && m_displayPredicateAtOpening && edited->isEqual(*m_displayPredicateAtOpening));
        // Unedited filters go back exactly as stored, without a round trip through display units.
        m_groupOriginal->setPredicate(untouched ? m_groupOriginal->predicate() : queryPredicateFromDisplayPredicate(edited));
    }
    // The delegate is told on every close, OK or cancel; the flag is true only for OK while a new
    // group is being added.
    if (m_editorDelegate)
        m_editorDelegate->customActivityGroupEditorSheetDidClose(*this, m_closedWithOK && m_addingNewGroup);
}

double CustomActivityGroupEditorSheetController::autoAdjustSheetSize(int rowCount, double rowHeight)
{
    // An unchanged row count answers 0 and leaves the frame alone.
    if (rowCount == m_previousRowCount)
        return 0.0;
    // Example: going from 2 to 4 rows of height 25 gives a change of 50, so the frame's y drops by
    // 50 and its height grows by 50.
    const double change = (rowCount - m_previousRowCount) * rowHeight;
    m_previousRowCount = rowCount;
    if (Window* sheet = window()) {
        const QRectF frame = sheet->frame();
        // y-up frames: the origin moves down as the window grows, so the top edge stays.
        sheet->setFrame(QRectF(frame.x(), frame.y() - change, frame.width(), frame.height() + change), true);
    }
    return change;
}

// ---- the sheet's window ----

std::vector<PredicateEditorRowTemplate> CustomActivityGroupEditorSheetController::platformRowTemplates()
{
    std::vector<PredicateEditorRowTemplate> result;
    for (const KXPredicateEditorRowTemplate& entry : predicateEditorRowTemplates()) {
        PredicateAttributeType type = PredicateAttributeType::String; // durations are "h:m:s" text
        if (entry.kind == PredicateRowKind::Double)
            type = PredicateAttributeType::Double;
        else if (entry.kind == PredicateRowKind::Integer)
            type = PredicateAttributeType::Integer;
        else if (entry.kind == PredicateRowKind::Date)
            type = PredicateAttributeType::Date;
        PredicateEditorRowTemplate rowTemplate(entry.keyPath, entry.title, entry.operators, type, entry.options);
        rowTemplate.setMinimumValueFieldWidth(KXPredicateEditorRowTemplate::kMinimumValueFieldWidth);
        // Rows with an empty unit get no trailing label. The others capture the template by value
        // and call unitName each time the label is asked for, so bound units follow the
        // preferences.
        if (!entry.unitNameOrBinding.isEmpty())
            rowTemplate.setTrailingLabel([entry] { return entry.unitName(); });
        result.push_back(std::move(rowTemplate));
    }
    return result;
}

void CustomActivityGroupEditorSheetController::loadWindow()
{
    // The window and the content view start at 620 × 150; the widgets are parented to content, so
    // Qt deletes them with it.
    auto sheet = makeSheetWindow(QSizeF(620, 150));
    auto* content = new View(QRectF(0, 0, 620, 150));
    auto* layout = new QVBoxLayout(content);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(new QLabel(localized(QStringLiteral("GRP:Group Name")), content));
    // A null copy shows an empty title and an empty predicate, and title edits then go nowhere.
    auto* title = new QLineEdit(m_groupCopy ? m_groupCopy->title() : QString(), content);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    m_editor = new PredicateEditor(QRectF(0, 0, 600, 80));
    m_editor->setParent(content);
    m_editor->setRowTemplates(platformRowTemplates());
    // The editor's formatting strings come from their own localisation table.
    m_editor->setFormattingStrings(
        [](const QString& key) { return localizedTable(key, QStringLiteral("CustomActivityGroupsPredicateEditor")); });
    m_editor->setObjectValue(m_groupCopy ? m_groupCopy->predicate() : PredicateRef());
    // Each editor change copies the predicate into the group copy and resizes the sheet.
    m_editor->setAction([this] { predicateEditorChanged(); });
    layout->addWidget(m_editor, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new QPushButton(localized(QStringLiteral("Cancel")), content);
    auto* ok = new QPushButton(localized(QStringLiteral("OK")), content);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // textEdited fires only for user edits, not for setText, so only typing changes the copy's
    // title.
    QObject::connect(title, &QLineEdit::textEdited, content, [this](const QString& text) {
        if (m_groupCopy)
            m_groupCopy->setTitle(text);
    });
    // Using content as the connection context disconnects these handlers when the content view is
    // destroyed.
    QObject::connect(cancel, &QPushButton::clicked, content, [this] { cancelEditing(); });
    QObject::connect(ok, &QPushButton::clicked, content, [this] { doneEditing(); });
    sheet->setContentView(content);
    setWindow(std::move(sheet));
    // Unit labels follow the unit settings while the sheet is open.
    for (const QString& key : {QStringLiteral("unitOptions"), QStringLiteral("metricUnitsForDistance")})
        m_unitObservations.push_back(AppPreferences::sharedPreferences().observe(key, 0, [this](const KeyValueChange&) {
            if (m_editor)
                m_editor->updateTrailingLabels();
        }));
    // Sized for the rows it opens with.
    m_previousRowCount = 2;
    autoAdjustSheetSize(m_editor->numberOfRows(), m_editor->rowHeight());
}

void CustomActivityGroupEditorSheetController::predicateEditorChanged()
{
    // m_editor is a QPointer, so it reads null once the editor widget has been destroyed.
    if (!m_editor)
        return;
    if (m_groupCopy)
        m_groupCopy->setPredicate(m_editor->objectValue());
    autoAdjustSheetSize(m_editor->numberOfRows(), m_editor->rowHeight());
}
