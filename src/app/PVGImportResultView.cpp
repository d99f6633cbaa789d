/*
 * Builds the import summary. Each tile pairs a large number with a plural caption found by a key
 * stem; the summary view picks the four counts that become tiles and adds the unreadable files'
 * names when there are any. Both views lay out their children after construction and on every
 * setFrame. The summary places the names first, then fills what is left with tiles two per row.
 */
#include "src/app/PVGImportResultView.h"

#include "framework/common/NumberFunctions.h"
#include "framework/controls/QZSmallCells.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/TextField.h"

#include <QFileInfo>
#include <cmath>

using namespace platform;

namespace {

// Room the caption gets beyond what its text needs.
constexpr double kLabelPadding = 28.0;
// The unreadable files named under the grid, and the room around their names.
constexpr qsizetype kNamedUnreadableFiles = 10;
constexpr double kUnreadableFilesMargin = 8.0;

// Every text here is a fixed, centred, borderless label, and the vertically centred cell keeps a
// short text in the middle of its frame.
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

// The caption is one of three keys under UI:IMPORT:FEEDBACK:<stem>, ending in :Zero, :Singular or
// :Plural, and QZPluralText picks one by the count; e.g. stem Existing with 1 takes the :Singular
// text.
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
    // Zero and negative counts show the no-value text in the label colour, whatever colour was
    // asked for.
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
    // The tile starts with an empty frame; the summary's layout sizes it, and setFrame then lays
    // out its two fields.
    return new PVGImportResultItemView(QRectF(), number, label, color);
}

void PVGImportResultItemView::setFrame(const QRectF& frame)
{
    View::setFrame(frame);
    layoutSubviews();
}

void PVGImportResultItemView::layoutSubviews()
{
    // QPointer turns null once a field is deleted, and layout is skipped until both fields exist.
    if (!m_numberView || !m_labelView)
        return;
    const QRectF bounds = this->bounds();
    // The caption gets the height its text needs at full width plus padding, capped at the tile's
    // height, starting at the bounds' origin; the number takes the rest. E.g. a 100-high tile
    // whose caption needs 17 gives 45 to the caption and 55 to the number.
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
    // Files the readers did not know and files (or folders) that could not be opened alike.
    const QList<QUrl> unreadableURLs =
        result.urlsWithUnknownFormat().value_or(QList<QUrl>()) + result.urlsWithOpenErrors().value_or(QList<QUrl>());
    const qint64 unreadable = unreadableURLs.size();
    // The third tile is the first that applies: unreadable files, then updated activities, then
    // file-hash matches, which is shown even at zero as the no-value text.
    if (unreadable >= 1)
        addSubview(tile(unreadable, QStringLiteral("Unreadable Files"), QZColors::redColor()));
    else if (result.numberOfUpdatedActivities() >= 1)
        addSubview(tile(result.numberOfUpdatedActivities(), QStringLiteral("Updated"), QZColors::greenColor()));
    else
        addSubview(tile(result.numberOfMatchingFileHashes(), QStringLiteral("FileHash"), Color()));
    addSubview(tile(result.numberOfExistingActivities(), QStringLiteral("Existing"), Color()));
    // The names field exists only with unreadable files, and without it layoutSubviews gives the
    // grid the full height.
    if (unreadable >= 1) {
        m_unreadableFilesView = makeField(Font::systemFont(11.0));
        m_unreadableFilesView->setTextColor(SystemColors::secondaryLabel().toQColor());
        m_unreadableFilesView->setLineBreakMode(LineBreakMode::WordWrap);
        m_unreadableFilesView->setStringValue(unreadableFilesText(unreadableURLs));
        addSubview(m_unreadableFilesView);
    }
    layoutSubviews();
}

QString PVGImportResultView::unreadableFilesText(const QList<QUrl>& urls)
{
    QStringList names;
    for (const QUrl& url : urls.mid(0, kNamedUnreadableFiles))
        names << QFileInfo(url.adjusted(QUrl::StripTrailingSlash).path()).fileName();
    QString text = names.join(QStringLiteral(", "));
    // Beyond ten, the rest is counted: 13 files show the first ten names and the More text with 3.
    if (urls.size() > kNamedUnreadableFiles)
        text += QLatin1Char(' ')
                + localizedFormat(QStringLiteral("UI:IMPORT:FEEDBACK:Unreadable Files:More"),
                                  qint64(urls.size() - kNamedUnreadableFiles));
    return text;
}

QList<PVGImportResultItemView*> PVGImportResultView::itemViews() const
{
    QList<PVGImportResultItemView*> tiles;
    // Tiles are found by type among the subviews, so they come in the order they were added and
    // the names field is left out.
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
    QRectF bounds = this->bounds();
    // The names take what they need at the bottom, at most half; the grid the rest.
    if (m_unreadableFilesView) {
        const QRectF inset = bounds.adjusted(kUnreadableFilesMargin, 0, -kUnreadableFilesMargin, 0);
        const double needed = m_unreadableFilesView->cell()->cellSizeForBounds(QRectF(QPointF(), inset.size())).height();
        // The height is the names' needed height rounded up plus one margin, capped at half the
        // view; e.g. 30.2 needed in a 200-high view gives 39.
        const double height = std::min(std::ceil(needed) + kUnreadableFilesMargin, std::trunc(bounds.height() / 2.0));
        m_unreadableFilesView->setFrame(QRectF(inset.x(), bounds.y(), inset.width(), height));
        // The grid keeps only the part of the bounds beyond the names.
        bounds.setTop(bounds.top() + height);
    }
    // Cells are half the remaining width and height, truncated. The first row starts one cell
    // height short of the far edge of the bounds, and each new row steps back by one cell height.
    const double cellWidth = std::trunc(bounds.width() / 2.0);
    const double cellHeight = std::trunc(bounds.height() / 2.0);
    double x = bounds.x();
    double y = bounds.y() + bounds.height() - cellHeight;
    for (PVGImportResultItemView* view : itemViews()) {
        view->setFrame(QRectF(x, y, cellWidth, cellHeight));
        x += cellWidth;
        // With width 301, cells are 150: after two of them x is 300, and since 300 + 150 > 301 a
        // new row starts.
        if (bounds.width() < x + cellWidth) {
            x = bounds.x();
            y -= cellHeight;
        }
    }
}
