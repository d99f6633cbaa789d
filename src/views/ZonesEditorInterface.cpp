// The window "ZonesEditor", laid out in code (y up): the list of zone sets on the left; on the
// right the heading, the container of the embedded zones editor, the number-of-zones slider
// with its label, and Done.

#include "src/views/ZonesEditorWindowController.h"

#include "platform/core/Localization.h"
#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "src/core/library/TarvikDocumentZones.h"

using namespace platform;

namespace {

constexpr double kZonesEditorWidth = 840.0;
constexpr double kZonesEditorHeight = 300.0;
constexpr double kZonesEditorMargin = 16.0;
constexpr double kZonesEditorListWidth = 160.0;
constexpr double kZonesEditorContainerHeight = 160.0;

} // namespace

void ZonesEditorWindowController::loadWindow()
{
    std::unique_ptr<Window> window = makeSheetWindow(QSizeF(kZonesEditorWidth, kZonesEditorHeight));
    auto* content = new View(QRectF(0, 0, kZonesEditorWidth, kZonesEditorHeight));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);

    auto* table = new TableView(QRectF(kZonesEditorMargin, 52, kZonesEditorListWidth, kZonesEditorHeight - 52 - kZonesEditorMargin));
    table->setAutoresizingMask(ViewMaxXMargin | ViewHeightSizable);
    table->setRowHeight(22);
    table->setAllowsEmptySelection(false);
    auto column = std::make_unique<TableColumn>(QStringLiteral("chartType"));
    column->setTitle(localized(QStringLiteral("UI:Zones:Zone sets")));
    column->setWidth(kZonesEditorListWidth - 4);
    column->setEditable(false);
    column->bind(BindingName::Value, m_zonesController, QStringLiteral("arrangedObjects.chartTypeDescription"));
    table->addTableColumn(std::move(column));
    content->addSubview(table);
    m_zonesTable = table;

    const double right = kZonesEditorMargin + kZonesEditorListWidth + 12;
    const double rightWidth = kZonesEditorWidth - right - kZonesEditorMargin;
    auto* heading = TextField::labelWithString(QString());
    heading->setFrame(QRectF(right, kZonesEditorHeight - 36, rightWidth, 20));
    heading->setFont(Font::boldSystemFont());
    heading->setAutoresizingMask(ViewWidthSizable | ViewMinYMargin);
    content->addSubview(heading);
    m_headingField = heading;

    auto* container = new View(QRectF(right, kZonesEditorHeight - 44 - kZonesEditorContainerHeight, rightWidth,
                                      kZonesEditorContainerHeight));
    container->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    content->addSubview(container);
    m_zonesViewContainer = container;

    auto* sliderTitle = TextField::labelWithString(localized(QStringLiteral("UI:Zones:Number of zones")));
    sliderTitle->setFrame(QRectF(right, 58, 120, 18));
    sliderTitle->setAutoresizingMask(ViewMaxXMargin | ViewMaxYMargin);
    content->addSubview(sliderTitle);
    auto* slider = new Slider(QRectF(right + 124, 54, 220, 26));
    slider->setMinValue(3);
    slider->setMaxValue(TarvikDocumentZones::numberOfZonesInItems());
    slider->setNumberOfTickMarks(TarvikDocumentZones::numberOfZonesInItems() - 2);
    slider->setTarget(this);
    slider->setAction(QStringLiteral("numberOfZonesChanged:"));
    slider->setAutoresizingMask(ViewMaxXMargin | ViewMaxYMargin);
    content->addSubview(slider);
    m_numberOfZonesSlider = slider;
    auto* count = TextField::labelWithString(QString());
    count->setFrame(QRectF(right + 350, 58, 40, 18));
    count->setAutoresizingMask(ViewMaxXMargin | ViewMaxYMargin);
    content->addSubview(count);
    m_numberOfZonesLabel = count;

    auto* doneButton = new Button(Button::Type::Push, QRectF(kZonesEditorWidth - kZonesEditorMargin - 90, 12, 90, 28));
    doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    doneButton->setTarget(this);
    doneButton->setAction(QStringLiteral("done:"));
    doneButton->setKeyEquivalent(QStringLiteral("\r"));
    doneButton->setAutoresizingMask(ViewMinXMargin | ViewMaxYMargin);
    content->addSubview(doneButton);

    window->setContentView(content);
    setWindow(std::move(window));
}
