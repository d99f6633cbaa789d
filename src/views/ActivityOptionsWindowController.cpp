/*
 * Implements the activity options popover. The constructor loads the activities into an
 * ArrayController and selects them all. viewDidLoad binds each check box to "selection.<key path>"
 * of that controller, so a click writes the flag to every selected activity. The action table
 * routes the Done and Recalculate buttons to doneEdit and recalculateProperties, and the
 * recalculation hands the same activity list to TarvikData. disconnectObject commits pending edits
 * and empties the list, and cancelEdits discards them.
 */
#include "src/views/ActivityOptionsWindowController.h"

#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"

#include <algorithm>

using namespace platform;

namespace {

// Layout sizes in points: the outer margin, the step between check box rows and the Done button's
// width.
constexpr double kOptionsMargin = 16.0;
constexpr double kOptionsRow = 24.0;
constexpr double kOptionsDoneWidth = 90.0;

// Pairs the key path a check box is bound to with the localisation key of its title.
struct ActivityOptionRow {
    const char* keyPath;
    const char* titleKey;
};

// One check box per option flag of the activity.
constexpr ActivityOptionRow kActivityOptionRows[ActivityOptionsViewController::kNumberOfOptions] = {
    {"usesStopDetection", "UI:ActivityOptions:Detect stops"},
    {"usesElevationCorrection", "UI:ActivityOptions:Correct elevation"},
    {"usesOriginalLapData", "UI:ActivityOptions:Use recorded laps"},
    {"useForBestsHistory", "UI:ActivityOptions:Count for bests"},
    {"usesSpeedSensorDataIfAvailable", "UI:ActivityOptions:Use speed sensor"},
    {"usesEstimatedPowerInformation", "UI:ActivityOptions:Use estimated power"},
};

} // namespace

// Built once, on first call, as a function-local static. It is built on the base class's table and
// adds the two selectors the buttons send.
const ActionTable& ActivityOptionsViewController::staticActionTable()
{
    using Self = ActivityOptionsViewController;
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("recalculateProperties:"), &Self::recalculateProperties)
                                         .build();
    return table;
}

// setActivities uses the array controller, so it runs only after the member initialisers have
// created it.
ActivityOptionsViewController::ActivityOptionsViewController(const ActivityList& activities, TarvikData::Ref tarvikData)
    : m_tarvikData(std::move(tarvikData)), m_arrayController(std::make_shared<ArrayController>())
{
    m_arrayController->setAvoidsEmptySelection(false);
    setActivities(activities);
}

ActivityOptionsViewController::~ActivityOptionsViewController()
{
    // Removes each check box's value binding to the array controller. The null check covers a view
    // that was never loaded, since the array starts zeroed.
    for (Button* button : m_checkButtons)
        if (button)
            button->unbind(BindingName::Value);
}

void ActivityOptionsViewController::setActivities(const ActivityList& activities)
{
    m_activities = activities;
    m_arrayController->setContent({activities.begin(), activities.end()});
    // Selects every arranged object. For three activities the range starts at 0 with a count of 3;
    // an empty list selects nothing.
    m_arrayController->setSelectionIndexes(IndexSet::range(0, m_arrayController->arrangedObjects().size()));
}

// Returns false for an empty list, for a missing type store, and as soon as any activity has no
// type or a type whose intensity is not assigned by power. Otherwise it is true when at least one
// activity has no power track or only estimated power. Example: two power-typed rides, one
// measured and one without power data, give true; if both are measured, the result is false.
bool ActivityOptionsViewController::estimatedPowerEnabled() const
{
    if (m_activities.isEmpty() || !m_tarvikData->activityTypeStore())
        return false;
    bool oneLacksMeasuredPower = false;
    for (const auto& activity : m_activities) {
        // An activity without a type id gets a null type and so ends the loop with false.
        const auto type = activity->activityTypeId() ? m_tarvikData->activityTypeStore()->activityTypeForId(*activity->activityTypeId())
                                                     : nullptr;
        if (!type || type->intensityAssignment() != TarvikIntensityAssignmentPower)
            return false;
        if (!activity->hasPowerTrackInformation() || activity->powerInformationIsEstimated())
            oneLacksMeasuredPower = true;
    }
    return oneLacksMeasuredPower;
}

void ActivityOptionsViewController::loadView()
{
    // Rows from the top: six check boxes, the recalculate button, then Done at the bottom right.
    const double width = 240.0;
    // The height is the sum of the rows: 16 + 6 × 24 + 8 + 28 + 16 + 28 + 12 = 252.
    const double height = kOptionsMargin + kNumberOfOptions * kOptionsRow + 8 + 28 + 16 + 28 + 12;
    auto* root = new View(QRectF(0, 0, width, height));
    double top = kOptionsMargin;
    for (int i = 0; i < kNumberOfOptions; ++i) {
        // The y axis runs up from the bottom, so each row's origin is the height minus the
        // distance from the top. Row 0 sits at 252 − 16 − 20 = 216, and row 5 (top 136) at 96.
        auto* check = new Button(Button::Type::CheckBox, QRectF(kOptionsMargin, height - top - 20, width - 2 * kOptionsMargin, 20));
        check->setTitle(localized(QString::fromLatin1(kActivityOptionRows[i].titleKey)));
        root->addSubview(check);
        m_checkButtons[i] = check;
        top += kOptionsRow;
    }
    // After the loop top is 160. With the 8-point gap it is 168, so the recalculate button's y is
    // 252 − 168 − 28 = 56.
    top += 8;
    m_recalcButton = new Button(Button::Type::Push, QRectF(kOptionsMargin, height - top - 28, 120, 28));
    m_recalcButton->setTitle(localized(QStringLiteral("UI:ActivityOptions:Recalculate")));
    m_recalcButton->setTarget(this);
    m_recalcButton->setAction(QStringLiteral("recalculateProperties:"));
    root->addSubview(m_recalcButton);
    // Done sits 12 points above the bottom, right-aligned at x = 240 − 16 − 90 = 134.
    m_doneButton = new Button(Button::Type::Push, QRectF(width - kOptionsMargin - kOptionsDoneWidth, 12, kOptionsDoneWidth, 28));
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    // The Return key triggers Done.
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    setView(root);
}

void ActivityOptionsViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    // Activities that differ show the mixed state; a click then sets them all alike.
    const QVariantMap options{{BindingOption::AllowsEditingMultipleValuesSelection, true},
                              {BindingOption::RaisesForNotApplicableKeys, true},
                              {BindingOption::MultipleValuesPlaceholder, static_cast<int>(ControlStateValueMixed)}};
    for (int i = 0; i < kNumberOfOptions; ++i) {
        m_checkButtons[i]->setAllowsMixedState(true);
        m_checkButtons[i]->bind(BindingName::Value, m_arrayController,
                                QStringLiteral("selection.") + QString::fromLatin1(kActivityOptionRows[i].keyPath), options);
    }
    // The last row is the estimated power option. Its enabled state is computed once here, when
    // the view loads.
    m_checkButtons[kNumberOfOptions - 1]->setEnabled(estimatedPowerEnabled());
    fitWidthToTitles();
}

// Width is set by the titles: whenever the widest control exceeds the Done button, the view
// becomes that width plus both margins, whether that is wider or narrower than 240. Example: a
// widest title of 150 gives a view 150 + 2 × 16 = 182 wide.
void ActivityOptionsViewController::fitWidthToTitles()
{
    double widest = 0.0;
    for (Button* button : m_checkButtons) {
        button->sizeToFit();
        widest = std::max(widest, button->frame().width());
    }
    m_recalcButton->sizeToFit();
    widest = std::max(widest, m_recalcButton->frame().width());
    if (widest <= m_doneButton->frame().width())
        return;
    // The margin is read from the first check box, which loadView placed 16 points in.
    const double margin = m_checkButtons[0]->frame().x();
    QRectF frame = view()->frame();
    frame.setWidth(widest + 2 * margin);
    view()->setFrame(frame);
    QRectF done = m_doneButton->frame();
    // Done stays right-aligned with the same margin; in the example above its x is 182 − 16 − 90 =
    // 76.
    done.moveLeft(frame.width() - margin - done.width());
    m_doneButton->setFrame(done);
}

void ActivityOptionsViewController::disconnectObject()
{
    // Commits pending edits, then empties the list; a second call finds it empty and does nothing.
    if (!m_activities.isEmpty()) {
        m_arrayController->commitEditing();
        setActivities({});
    }
}

void ActivityOptionsViewController::cancelEdits()
{
    m_arrayController->discardEditing();
}

void ActivityOptionsViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

void ActivityOptionsViewController::recalculateProperties(const ActionArgument&)
{
    // The athlete's training thresholds are left as they are.
    m_tarvikData->calculatePropertiesForActivities(m_activities, false);
}

ActivityOptionsWindowController::ActivityOptionsWindowController(const TarvikData::ActivityList& activities, TarvikData::Ref tarvikData,
                                                                 Window* parentWindow, const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    // The window controller takes ownership of the view controller.
    setViewController(std::make_unique<ActivityOptionsViewController>(activities, std::move(tarvikData)));
}

ActivityOptionsViewController* ActivityOptionsWindowController::optionsController() const
{
    // The static_cast holds only while the view controller installed by the constructor is still
    // the one set.
    return static_cast<ActivityOptionsViewController*>(viewController());
}
