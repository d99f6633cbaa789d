/*
 * Shows one piece of equipment in a collection tile. The tile's metric texts come from
 * properties(), which setEquipment fills once for each new item. Its icon and flap colour are
 * looked up through the item's activity type id, and a warning icon appears only when maintenance
 * checks have fired. The badge shows the item's place in the selection order. The picture is
 * painted behind the content: in colour in a square at the right end in display mode 1, otherwise
 * greyscale across the whole tile.
 */
#include "src/views/CollectionEquipmentController.h"

#include "framework/common/GeometryFunctions.h"
#include "framework/drawing/ChartColors.h"
#include "framework/drawing/QZColors.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Compositing.h"
#include "src/core/library/Equipment.h"
#include "src/core/library/TarvikActivityTypes.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

CollectionEquipmentController::CollectionEquipmentController(platform::View* host, TarvikActivityTypes* activityTypes,
                                                             bool condensedMode, int textSize)
    : CollectionItemController(host, condensedMode, textSize), m_activityTypes(activityTypes)
{
    // Asks the base class for the additional content background pass, which
    // drawAdditionalContentBackground fills with the picture.
    setDrawsAdditionalContentBackground(true);
}

void CollectionEquipmentController::setEquipment(const platform::Ref<Equipment>& equipment)
{
    // Equipment tiles always have a header and never a graph, whatever the display mode.
    setSupportsHeader(true);
    setSupportsGraphs(false);
    // The two flags above are set before this early return, so passing the same equipment again
    // still restores them.
    if (equipment == m_equipment)
        return;
    m_equipment = equipment;
    // properties() is refreshed only when the item changes; a null equipment keeps the texts of
    // the previous item.
    if (m_equipment)
        properties().updateForEquipment(*m_equipment);
}

platform::Image CollectionEquipmentController::picture() const
{
    return m_equipment ? m_equipment->picture() : platform::Image();
}

std::optional<double> CollectionEquipmentController::rating() const
{
    return m_equipment ? m_equipment->rating() : std::nullopt;
}

void CollectionEquipmentController::setRating(double value)
{
    // Out-of-range values are clamped first, so a value of 7 is stored as 5 and a value of -1 as
    // 0.
    if (m_equipment)
        m_equipment->setRating(std::clamp(value, 0.0, 5.0));
}

QStringList CollectionEquipmentController::tags() const
{
    return m_equipment ? m_equipment->tags().value_or(QStringList()) : QStringList();
}

platform::Image CollectionEquipmentController::primaryIconWithColor(const platform::Color& color, QSizeF size) const
{
    if (!m_equipment || !m_activityTypes)
        return {};
    // An item without an activity type id is looked up with an empty id.
    return m_activityTypes->imageForId(m_equipment->activityTypeId().value_or(QString()), color, size);
}

platform::Color CollectionEquipmentController::primaryIconFlapColor() const
{
    platform::Color color;
    if (m_equipment && m_activityTypes)
        color = m_activityTypes->colorForId(m_equipment->activityTypeId().value_or(QString()));
    // If the type gives no colour, opaque white is used, so the flap is never left null.
    return color.isNull() ? platform::Color::calibratedWhite(1.0, 1.0) : color;
}

platform::Image CollectionEquipmentController::warningImage(const platform::Color& color, QSizeF size)
{
    return platform::Image::drawn(size, 2.0, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        const double w = size.width();
        const double h = size.height();
        QPainterPath triangle;
        triangle.moveTo(w / 2, h - 1);
        triangle.lineTo(w - 1, 1);
        triangle.lineTo(1, 1);
        triangle.closeSubpath();
        QPainterPath mark;
        // The bar and the dot of the mark are cut out of the triangle in the next step, so the
        // mark shows through as a hole in the fill.
        mark.addRect(QRectF(w / 2 - w * 0.06, h * 0.38, w * 0.12, h * 0.34));
        mark.addEllipse(QPointF(w / 2, h * 0.2), w * 0.07, w * 0.07);
        painter.fillPath(triangle.subtracted(mark), color.toQColor());
    });
}

platform::Image CollectionEquipmentController::secondaryIconWithColor(const platform::Color& color, QSizeF size) const
{
    // The warning icon appears only when the item has fired checks.
    if (!m_equipment || !m_equipment->hasFiredChecks())
        return {};
    const auto image = TarvikResources::sharedResources().tintedScaledImageNamed(QStringLiteral("ic_warning"), color, size);
    // The named resource image is preferred; the drawn triangle is used only when that image is
    // missing or null.
    return image && !image->isNull() ? *image : warningImage(color, size);
}

QString CollectionEquipmentController::textForButton(int button) const
{
    // Only the first text button carries text. It shows the count of maintenance checks, with a
    // separate text for zero.
    if (!m_equipment || button != FirstTextButton)
        return {};
    const qsizetype checks = m_equipment->countOfMaintenanceChecks();
    return checks == 0 ? platform::localized(QStringLiteral("COLLECTION:EQUIPMENT:Checks:None"))
                       : platform::localizedFormat(QStringLiteral("COLLECTION:EQUIPMENT:Checks:%ld"), qint64(checks));
}

QString CollectionEquipmentController::badgeText() const
{
    if (!m_equipment || m_equipment->selectionOrderIndex() == kTarvikNoSelectionOrderPosition)
        return {};
    // The selection order index counts from 0, so the item at index 0 shows the badge "1".
    return platform::localizedStringWithFormat(QStringLiteral("%ld"), m_equipment->selectionOrderIndex() + 1);
}

platform::Color CollectionEquipmentController::badgeColor() const
{
    if (!m_equipment || m_equipment->selectionOrderIndex() == kTarvikNoSelectionOrderPosition)
        return {};
    // The badge takes the chart series colour for the same index, so an item's badge matches its
    // series.
    return colorForMultiSeriesChartSeriesWithIndex(m_equipment->selectionOrderIndex());
}

QString CollectionEquipmentController::headerText() const
{
    if (!m_equipment)
        return {};
    const QString name = const_cast<CollectionEquipmentController*>(this)->properties().metrics().value(QStringLiteral("name"));
    return name.isEmpty() ? platform::localized(QStringLiteral("Equipment:Item:Unnamed")) : name;
}

QString CollectionEquipmentController::topItemLabelText() const
{
    const QString brand = m_equipment ? m_equipment->brand().value_or(QString()) : QString();
    // A blank tab keeps the tile's outline the same as its neighbours'.
    return brand.isEmpty() ? QString(14, QLatin1Char(' ')) : brand;
}

double CollectionEquipmentController::additionalHeaderMetricsSpacingWithHeaderHeight(double headerHeight) const
{
    // Whenever the header has text, the gap is a fixed 5 points whatever the display mode;
    // otherwise the base class rules apply.
    return headerText().isEmpty() ? CollectionItemController::additionalHeaderMetricsSpacingWithHeaderHeight(headerHeight)
                                  : 5.0;
}

void CollectionEquipmentController::setupMetrics()
{
    const QMap<QString, QString> texts = properties().metrics();
    // The rows appear in this fixed order, and keys without text are skipped.
    for (const char* key : {"duration", "distance", "usageCount", "elevation", "date", "store"}) {
        const QString text = texts.value(QString::fromLatin1(key));
        if (!text.isEmpty())
            addMetric(QString::fromLatin1(key), text);
    }
}

QRectF CollectionEquipmentController::pictureRect(QSizeF pictureSize, const QRectF& target)
{
    if (pictureSize.isEmpty() || target.isEmpty())
        return {};
    // The picture is first fitted inside the target in whole points, then aspect-filled back into
    // the target, so the target is always covered.
    const QRectF fitted = QZIntegralAspectFitRect(target, QRectF(QPointF(), pictureSize));
    return QZAspectFillRect(fitted, target);
}

void CollectionEquipmentController::drawAdditionalContentBackground(QPainter& painter, const QRectF& /*content*/,
                                                                    const QRectF& outer,
                                                                    const platform::BezierPath& clip,
                                                                    const QRectF& /*item*/)
{
    if (!m_equipment)
        return;
    // Display mode 1 draws the colour picture at full strength; the other modes draw the greyscale
    // picture at 0.1 strength.
    const bool compact = displayMode() == 1;
    const platform::Image& image = compact ? m_equipment->scaledPicture() : m_equipment->scaledGrayscalePicture();
    if (image.isNull())
        return;
    // In compact mode the target is a square with the outer height as its side, placed at the
    // right end. For example, a 250×156 outer rect gets a 156×156 square starting 94 points in.
    const QRectF target =
        compact ? QRectF(outer.right() - outer.height(), outer.y(), outer.height(), outer.height()) : outer;
    const QRectF destination = pictureRect(image.size(), target);
    // The clip path is added between save and restore, so it does not outlast this drawing.
    painter.save();
    clip.addClip(painter);
    platform::drawPlusDarker(painter, outer, compact ? 1.0 : 0.1,
                             [&](QPainter& offscreen) { image.drawInRect(offscreen, destination); });
    painter.restore();
}
