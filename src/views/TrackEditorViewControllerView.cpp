// The track editor's view side: the header band, the column setup kept in the document's
// preferences, the red rows of edited points and the no-data label.

#include "src/views/TrackEditorActivityColorBackgroundView.h"
#include "src/views/TrackEditorViewController.h"

#include "src/core/data/TarvikData.h"
#include "src/core/library/TarvikActivityType.h"
#include "src/core/library/TarvikActivityTypes.h"
#include "src/core/library/TarvikDocumentPreferences.h"
#include "src/core/model/Activity.h"

#include "framework/common/AppPreferences.h"
#include "framework/drawing/ColorAdditions.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/archive/CodedValue.h"
#include "platform/archive/CodedValueVariant.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/KeyValueCoding.h"
#include "platform/core/Localization.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TreeController.h"

using namespace platform;

void TrackEditorViewController::awakeFromNib()
{
    // Sets the outline view's delegate, target and click action, builds the header menu and
    // restores the saved columns. Only then does it start observing column moves and resizes,
    // which store the setup. After that it fills the point fixer popup, hides the panel without
    // animation and draws the header.
    QZOutlineView* outline = m_outlineView;
    // Loading the view runs this; a second run would observe twice.
    if (!outline || m_headerMenu)
        return;
    outline->setDelegate(this);
    outline->setTarget(this);
    outline->setAction(QStringLiteral("trackTableClicked:"));
    // m_headerMenu doubles as the guard against a second run.
    m_headerMenu = Menu::make();
    outline->prepareColumnsHeaderMenu(*m_headerMenu, localized(QStringLiteral("Reset")), defaultVisibleColumns());
    outline->setHeaderMenu(m_headerMenu);
    restoreColumnSetup();
    auto& center = NotificationCenter::defaultCenter();
    // Only notifications whose object is this outline view, as a const View*, store the setup.
    const void* table = static_cast<const View*>(outline);
    m_viewObservations.push_back(
        center.observe(TableViewColumnDidMoveNotification, table, [this](const Notification&) { storeColumnSetup(); }));
    m_viewObservations.push_back(
        center.observe(TableViewColumnDidResizeNotification, table, [this](const Notification&) { storeColumnSetup(); }));
    m_unitObservation = AppPreferences::sharedPreferences().observe(
        QStringLiteral("unitOptions"), ObservingOptionNew, [this](const KeyValueChange&) {
            if (m_outlineView)
                m_outlineView->reloadData();
        });
    setupPointFixerColumnSelector();
    showPointFixer(false, false);
    updateHeader();
}

View* TrackEditorViewController::collectionContainerView() const { return m_outlineView; }

// ---- column setup ----

void TrackEditorViewController::restoreColumnSetup()
{
    // A nil stored setup keeps the default columns.
    if (!m_outlineView || !m_preferences || m_preferences->trackPointEditorColumnSetup().isNil())
        return;
    // Anything but a list is a damaged setup: the default columns stay.
    const QVariant stored = m_preferences->trackPointEditorColumnSetup().toVariant();
    if (stored.typeId() == QMetaType::QVariantList)
        m_outlineView->restoreColumnSetup(stored.toList());
}

void TrackEditorViewController::storeColumnSetup()
{
    // Skipped while a restore runs: restoring moves and resizes columns, which would write the
    // setup back while it is still being applied.
    if (!m_outlineView || !m_preferences || m_outlineView->restoringSetup())
        return;
    m_preferences->setTrackPointEditorColumnSetup(codedValueFromVariant(m_outlineView->columnSetup()));
}

// ---- rows ----

void TrackEditorViewController::willDisplayCellForItem(OutlineView&, Cell& cell, TableColumn*, const QVariant& item)
{
    // A row item may be a TreeNode; the proxy is its represented object.
    ObjectRef object = kvc::toObject(item);
    if (auto node = std::dynamic_pointer_cast<TreeNode>(object))
        object = node->representedObject();
    const auto* proxy = dynamic_cast<const TrackPointProxy*>(object.get());
    // Edited points (those with a backup) read red; the others keep the table's colours.
    cell.setTextColor(proxy && proxy->pointBackupAvailable() ? proxy->pointTextColor().toQColor() : QColor());
}

// Flags are check boxes: a click toggles them instead of editing text.
bool TrackEditorViewController::shouldEditTableColumn(TableView&, TableColumn* column, int)
{
    // A null column is never edited.
    return column && column->dataCell().kind() != Cell::Kind::Button;
}

void TrackEditorViewController::trackTableClicked(const ActionArgument&)
{
    QZOutlineView* table = m_outlineView;
    // Clicks outside a cell, with a row or column below 0, are ignored.
    if (!table || table->clickedColumn() < 0 || table->clickedRow() < 0)
        return;
    TableColumn* column = table->tableColumns().at(size_t(table->clickedColumn()));
    if (!column->isEditable() || column->dataCell().kind() != Cell::Kind::Button)
        return;
    ObjectRef object = kvc::toObject(table->itemAtRow(table->clickedRow()));
    if (auto node = std::dynamic_pointer_cast<TreeNode>(object))
        object = node->representedObject();
    if (auto* proxy = dynamic_cast<TrackPointProxy*>(object.get()))
        proxy->setValueForKey(!proxy->value(column->identifier()).toBool(), column->identifier());
}

// ---- header ----

void TrackEditorViewController::updateHeader()
{
    if (!m_outlineView)
        return;
    // The activity type is updated before the band view is redrawn, so it draws the current
    // colour.
    updateActivityType();
    if (m_colorBackgroundView)
        m_colorBackgroundView->setNeedsDisplay();
    // The date stays empty when there is no activity or it has no date.
    QString date;
    if (m_activity && m_activity->date()) {
        DateFormatter formatter;
        formatter.setDateStyle(DateFormatter::DateStyle::Full);
        formatter.setTimeStyle(DateFormatter::DateStyle::Medium);
        date = formatter.stringFromDate(*m_activity->date());
    }
    m_dateField->setStringValue(date);
    updateNoDataLabel();
    // With no activity the null column unbinds and hides the point fixer controls; otherwise the
    // default column is bound again.
    setSelectedPointFixerColumn(m_activity ? m_defaultPointFixerColumn : nullptr);
    enablePointFixerControls();
}

void TrackEditorViewController::updateNoDataLabel()
{
    if (m_noDataLabel)
        m_noDataLabel->setHidden(!m_trackPointProxies.empty());
}

void TrackEditorViewController::updateActivityType()
{
    const TarvikActivityTypes* types = tarvikData() ? tarvikData()->activityTypeStore().get() : nullptr;
    const std::optional<QString> typeId = m_activity ? m_activity->activityTypeId() : std::nullopt;
    const auto type = types && typeId ? types->activityTypeForId(*typeId) : nullptr;
    // No store, no type id or an unknown type all give a null colour: no band and no icon. The
    // early return leaves the text colours and button images as they were.
    const Color bandColor = type ? type->color() : Color();
    m_colorBackgroundView->setBandColor(bandColor.isNull() ? std::nullopt : std::optional(bandColor));
    if (bandColor.isNull()) {
        m_activityImageView->setImage(Image());
        return;
    }
    // White text on a band darker than 0.5, black otherwise. The same colour goes to the icon, the
    // date, the close button title and the point fixer button image.
    const Color textColor = isDarkerThan(bandColor, 0.5) ? Color::white() : Color::black();
    m_activityImageView->setImage(type->imageWithColor(textColor, QSizeF()));
    m_dateField->setTextColor(textColor.toQColor());
    TextAttributes attributes;
    attributes.font = Font::systemFont(systemFontSizeForControlSize(ControlSize::Regular));
    attributes.foregroundColor = textColor;
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    attributes.paragraphStyle = centred;
    m_closeButton->setAttributedTitle(AttributedString(localized(QStringLiteral("UI:TrackEditor:Close")), attributes));
    if (const auto image = QZImageCache::sharedCache().tintedImageNamed(QStringLiteral("bi_editorTemplate"), textColor, QSizeF()))
        m_pointFixerButton->setImage(*image);
}
