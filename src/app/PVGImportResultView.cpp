#include "src/app/PVGImportResultView.h"

#include "framework/common/NumberFunctions.h"
#include "framework/controls/QZSmallCells.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/TextField.h"

#include <cmath>

using namespace platform;

namespace {

// Room the caption gets beyond what its text needs.
constexpr double kLabelPadding = 28.0;

TextField* makeField(const Font& font)
{
    auto* field = new TextField;
    field->setCell(std::make_unique<QZVerticallyCenteredTextFieldCell>());
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setBordered(false);
    field->setDrawsBackground(false);
    field->setAlignment(Qt::AlignCenter);
    field->setFont(font);
    return field;
}

PVGImportResultItemView* tile(qint64 number, const QString& keyStem, const Color& color)
{
    const QString stem = QStringLiteral("UI:IMPORT:FEEDBACK:") + keyStem;
    const QString caption = QZPluralText(number, localized(stem + QStringLiteral(":Zero")),
                                         localized(stem + QStringLiteral(":Singular")),
                                         localized(stem + QStringLiteral(":Plural")));
    return PVGImportResultItemView::importResultItemViewWithNumber(number, caption, color);
}

} // namespace

PVGImportResultItemView::PVGImportResultItemView(const QRectF& frame, qint64 number, const QString& label,
                                                 const Color& color)
    : View(frame)
{
    m_numberView = makeField(Font::boldSystemFont(66.0));
    m_labelView = makeField(Font::systemFont(14.0));
    m_labelView->setTextColor(SystemColors::secondaryLabel().toQColor());
    if (number < 1) {
        m_numberView->setStringValue(localized(QStringLiteral("UI:IMPORT:FEEDBACK:NOVALUE:--")));
        m_numberView->setTextColor(QZColors::labelColor().toQColor());
    } else {
        m_numberView->setStringValue(localizedFormat(QStringLiteral("%ld"), number));
        m_numberView->setTextColor((color.isNull() ? QZColors::labelColor() : color).toQColor());
    }
    m_labelView->setStringValue(label);
    addSubview(m_numberView);
    addSubview(m_labelView);
    layoutSubviews();
}

PVGImportResultItemView* PVGImportResultItemView::importResultItemViewWithNumber(qint64 number, const QString& label,
                                                                                 const Color& color)
{
    return new PVGImportResultItemView(QRectF(), number, label, color);
}

void PVGImportResultItemView::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    layoutSubviews();
}

void PVGImportResultItemView::layoutSubviews()
{
    if (!m_numberView || !m_labelView)
        return;
    const QRectF bounds = this->bounds();
    const double needed = m_labelView->cell()->cellSizeForBounds(QRectF(QPointF(), bounds.size())).height();
    const double labelHeight = std::min(needed + kLabelPadding, bounds.height());
    m_labelView->setFrame(QRectF(bounds.x(), bounds.y(), bounds.width(), labelHeight));
    m_numberView->setFrame(QRectF(bounds.x(), bounds.y() + labelHeight, bounds.width(), bounds.height() - labelHeight));
}

// ---------------------------------------------------------------------------------------------

PVGImportResultView::PVGImportResultView(const QRectF& frame, const TarvikImportResult& importResult)
    : View(frame), m_importResult(importResult)
{
    const TarvikImportResult& result = m_importResult;
    addSubview(tile(result.numberOfImportedActivities(), QStringLiteral("Activities"), QZColors::greenColor()));
    addSubview(tile(result.numberOfImportedAthleteLogEntries(), QStringLiteral("Log Entries"), QZColors::greenColor()));
    const qint64 unreadable = result.urlsWithUnknownFormat() ? result.urlsWithUnknownFormat()->size() : 0;
    if (unreadable >= 1)
        addSubview(tile(unreadable, QStringLiteral("Unreadable Files"), QZColors::redColor()));
    else if (result.numberOfUpdatedActivities() >= 1)
        addSubview(tile(result.numberOfUpdatedActivities(), QStringLiteral("Updated"), QZColors::greenColor()));
    else
        addSubview(tile(result.numberOfMatchingFileHashes(), QStringLiteral("FileHash"), Color()));
    addSubview(tile(result.numberOfExistingActivities(), QStringLiteral("Existing"), Color()));
    layoutSubviews();
}

QList<PVGImportResultItemView*> PVGImportResultView::itemViews() const
{
    QList<PVGImportResultItemView*> tiles;
    for (View* view : subviews())
        if (auto* item = dynamic_cast<PVGImportResultItemView*>(view))
            tiles.append(item);
    return tiles;
}

void PVGImportResultView::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    layoutSubviews();
}

// Two by two from the top left; a row is full when another cell would not fit the width, so
// with an odd width the last point on the right stays empty.
void PVGImportResultView::layoutSubviews()
{
    const QRectF bounds = this->bounds();
    const double cellWidth = std::trunc(bounds.width() / 2.0);
    const double cellHeight = std::trunc(bounds.height() / 2.0);
    double x = bounds.x();
    double y = bounds.y() + bounds.height() - cellHeight;
    for (View* view : subviews()) {
        view->setFrame(QRectF(x, y, cellWidth, cellHeight));
        x += cellWidth;
        if (bounds.width() < x + cellWidth) {
            x = bounds.x();
            y -= cellHeight;
        }
    }
}
