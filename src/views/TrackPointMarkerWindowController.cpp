/*
 * Builds a small marker editor in code and binds it to one marker through an ObjectController. The
 * window controller creates the view controller and hands it the marker. setMarker keeps m_marker
 * and the controller's content object the same. loadView lays out a title field, one check box per
 * marker switch and a Done button, then binds them to "selection." key paths on that controller,
 * so edits reach the marker through it. disconnectObject commits a pending edit before letting go
 * of the marker, cancelEdits discards it, and Done ends editing through the base class.
 */
#include "src/views/TrackPointMarkerWindowController.h"

#include "platform/core/Localization.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Layout sizes in view units: the outer margin, the popover width and the height of one check box
// row.
constexpr double kMarkerMargin = 16.0;
constexpr double kMarkerWidth = 300.0;
constexpr double kMarkerRow = 22.0;

// The switches in the order the editor lists them, with their titles.
struct MarkerSwitchRow {
    TrackPointMarker::Switch which;
    const char* titleKey;
};

// Position i in this table decides where a check box is laid out; `which` decides the
// m_switchButtons slot it is stored in, so switchButton(which) finds the right button whatever the
// listing order.
constexpr MarkerSwitchRow kMarkerSwitchRows[TrackPointMarker::kSwitchCount] = {
    {TrackPointMarker::ShowDuration, "UI-MARKER:Duration"},
    {TrackPointMarker::ShowDistance, "UI-MARKER:Distance"},
    {TrackPointMarker::ShowPace, "UI-MARKER:Pace"},
    {TrackPointMarker::ShowSpeed, "UI-MARKER:Speed"},
    {TrackPointMarker::ShowTimeOfDay, "UI-MARKER:Time of Day"},
    {TrackPointMarker::ShowCoordinate, "UI-MARKER:Coordinate"},
    {TrackPointMarker::ShowAltitude, "UI-MARKER:Altitude"},
    {TrackPointMarker::ShowGradient, "UI-MARKER:Gradient"},
    {TrackPointMarker::ShowHeartrate, "UI-MARKER:Heart Rate"},
    {TrackPointMarker::ShowCadence, "UI-MARKER:Cadence"},
    {TrackPointMarker::ShowPower, "UI-MARKER:Power"},
    {TrackPointMarker::ShowCalories, "UI-MARKER:Calories"},
    {TrackPointMarker::RelativeToPreviousMarker, "UI-MARKER:Relative"},
};

} // namespace

// Chains the base table, so "doneEdit:" is added to the inherited actions; the static table is
// built once, on first use.
const ActionTable& TrackPointMarkerViewController::staticActionTable()
{
    using Self = TrackPointMarkerViewController;
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .build();
    return table;
}

// The controller exists from construction, so setMarker and editTrackPointMarker work before the
// view is loaded.
TrackPointMarkerViewController::TrackPointMarkerViewController() : m_markerController(std::make_shared<ObjectController>()) {}

// The null checks cover a controller whose view was never loaded; unbinding first removes the
// bindings to m_markerController before the controls go away.
TrackPointMarkerViewController::~TrackPointMarkerViewController()
{
    if (m_titleField)
        m_titleField->unbind(BindingName::Value);
    for (Button* button : m_switchButtons)
        if (button)
            button->unbind(BindingName::Value);
}

// A null marker empties the controller as well, which is how disconnectObject lets go of the
// marker.
void TrackPointMarkerViewController::setMarker(const Ref<TrackPointMarker>& marker)
{
    m_marker = marker;
    m_markerController->setContentObject(marker);
}

void TrackPointMarkerViewController::editTrackPointMarker(const Ref<TrackPointMarker>& marker, qint64, const QRectF&)
{
    setMarker(marker);
}

void TrackPointMarkerViewController::loadView()
{
    // From the top: the title, then the switches in two columns, a wide last one, then Done.
    const int rows = (TrackPointMarker::kSwitchCount - 1 + 1) / 2 + 1;
    const double height = kMarkerMargin + 24 + 10 + 18 + rows * kMarkerRow + 12 + 28 + 12;
    auto* root = new View(QRectF(0, 0, kMarkerWidth, height));
    double top = kMarkerMargin;
    auto* titleLabel = TextField::labelWithString(localized(QStringLiteral("UI-MARKER:Title")));
    titleLabel->setFrame(QRectF(kMarkerMargin, height - top - 20, 50, 18));
    root->addSubview(titleLabel);
    m_titleField = new TextField(QRectF(kMarkerMargin + 54, height - top - 22, kMarkerWidth - 2 * kMarkerMargin - 54, 22));
    root->addSubview(m_titleField);
    top += 24 + 10;
    auto* showLabel = TextField::labelWithString(localized(QStringLiteral("UI-MARKER:Show")));
    showLabel->setFrame(QRectF(kMarkerMargin, height - top - 16, 120, 16));
    root->addSubview(showLabel);
    top += 18;
    const double column = (kMarkerWidth - 2 * kMarkerMargin) / 2;
    // Switch i goes to row i / 2, column i % 2. The last one spans both columns and starts at the
    // left; if its index is odd it also drops one more row so it does not share a row. Example
    // with 13: i = 12 sits in row 6, full width.
    for (int i = 0; i < TrackPointMarker::kSwitchCount; ++i) {
        const bool last = i == TrackPointMarker::kSwitchCount - 1;
        const double x = kMarkerMargin + (last ? 0 : (i % 2) * column);
        const double y = height - top - (i / 2 + 1) * kMarkerRow - (last && i % 2 ? kMarkerRow : 0);
        auto* check = new Button(Button::Type::CheckBox, QRectF(x, y, last ? 2 * column : column, 18));
        check->setTitle(localized(QString::fromLatin1(kMarkerSwitchRows[i].titleKey)));
        root->addSubview(check);
        m_switchButtons[kMarkerSwitchRows[i].which] = check;
    }
    // Done sits at the bottom right, 12 units up; the "\r" key equivalent lets Return trigger it.
    m_doneButton = new Button(Button::Type::Push, QRectF(kMarkerWidth - kMarkerMargin - 90, 12, 90, 28));
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    setView(root);

    // Raising for not-applicable keys turns a wrong marker key path into an error instead of a
    // silently empty control.
    const QVariantMap options{{BindingOption::RaisesForNotApplicableKeys, true}};
    m_titleField->bind(BindingName::Value, m_markerController, QStringLiteral("selection.title"), options);
    for (int i = 0; i < TrackPointMarker::kSwitchCount; ++i) {
        // Buttons were stored by `which`, so indexing by i and binding switchKey(Switch(i)) pairs
        // each button with its own key.
        const auto which = static_cast<TrackPointMarker::Switch>(i);
        m_switchButtons[i]->bind(BindingName::Value, m_markerController,
                                 QStringLiteral("selection.") + TrackPointMarker::switchKey(which), options);
    }
}

void TrackPointMarkerViewController::disconnectObject()
{
    // With no marker there is nothing to commit, so repeated calls are harmless.
    if (!m_marker)
        return;
    // Commit first: clearing the content would otherwise drop an edit still in the title field.
    m_markerController->commitEditing();
    setMarker(nullptr);
}

void TrackPointMarkerViewController::cancelEdits()
{
    // Drops the field edit in progress only; values already pushed to the marker stay.
    m_markerController->discardEditing();
}

void TrackPointMarkerViewController::doneEdit(const ActionArgument&)
{
    finishEditing();
}

// The view controller is created and given the marker straight away, before any view is loaded.
TrackPointMarkerWindowController::TrackPointMarkerWindowController(const Ref<TrackPointMarker>& marker, qint64 trackIndex,
                                                                   const QRectF& mapLocation, Window* parentWindow,
                                                                   const QRectF& anchorFrame)
    : QZShapeWindowController(parentWindow, anchorFrame)
{
    setViewController(std::make_unique<TrackPointMarkerViewController>());
    markerViewController()->editTrackPointMarker(marker, trackIndex, mapLocation);
}

TrackPointMarkerViewController* TrackPointMarkerWindowController::markerViewController() const
{
    // The static_cast holds because the constructor installs a TrackPointMarkerViewController as
    // the view controller.
    return static_cast<TrackPointMarkerViewController*>(viewController());
}
