/*
 * Draws a marker image for each dated object along a timeline band, placed by the week its date
 * falls in, with objects of the same week stacked alternately either side of the band's centre. A
 * pass runs prepareDrawingInRect, then one or more drawObjects, then finalizeDrawing: prepare
 * fixes the week grid from the controller's date range and zeroes the per-week counts that all
 * drawObjects calls of the pass share, and finalize clears them. Tinted copies of the template and
 * vertically flipped bitmaps are cached across passes.
 */
#include "framework/controls/QZTimelineObjectsBackgroundDrawer.h"

#include "framework/common/DateAdditions.h"
#include "framework/controls/QZTimelineViewController.h"
#include "framework/drawing/ImageUtilities.h"
#include "framework/drawing/QZImageCache.h"
#include "platform/core/Log.h"

#include <QPainter>
#include <cmath>

using namespace platform;

namespace {

constexpr double kCap = 1.0; // the template's left and right caps, never stretched

// The image stretched sideways between its caps.
void drawStretched(QPainter& painter, const Image& image, const QRectF& rect)
{
    const QSizeF size = image.size();
    // A target no wider than the image, or an image with no middle between its caps, is simply
    // scaled whole.
    if (rect.width() <= size.width() + 0.01 || size.width() <= 2 * kCap) {
        image.drawInRect(painter, rect);
        return;
    }
    const double h = rect.height();
    // Left cap, stretched middle, right cap: only the middle column is widened sideways.
    image.drawInRect(painter, QRectF(rect.x(), rect.y(), kCap, h), QRectF(0, 0, kCap, size.height()));
    image.drawInRect(painter, QRectF(rect.x() + kCap, rect.y(), rect.width() - 2 * kCap, h),
                     QRectF(kCap, 0, size.width() - 2 * kCap, size.height()));
    image.drawInRect(painter, QRectF(rect.right() - kCap, rect.y(), kCap, h),
                     QRectF(size.width() - kCap, 0, kCap, size.height()));
}

} // namespace

QZTimelineObjectsBackgroundDrawer::QZTimelineObjectsBackgroundDrawer(QZTimelineViewController& timelineController)
    : m_timelineController(&timelineController),
      m_objectTemplateImage(QZImageCache::imageNamed(QStringLiteral("QZTimelineObject")))
{
}

void QZTimelineObjectsBackgroundDrawer::setObjectTemplateImage(const Image& image)
{
    m_objectTemplateImage = image;
    // Tinted copies were made from the old template, so they are discarded with it.
    m_colorImages.clear();
}

void QZTimelineObjectsBackgroundDrawer::prepareDrawingInRect(const QRectF& rect)
{
    const auto start = m_timelineController->rangeStartDate();
    const auto end = m_timelineController->rangeEndDate();
    // Cleared before the range check, so a pass without a scale leaves drawObjects refusing to
    // draw.
    m_prepared = false;
    if (!start || !end)
        return; // the timeline has no scale yet
    m_calendar = m_timelineController->calendar();
    m_startDate = *start;
    m_endDate = *end;
    // The grid is widened to whole weeks: from the first day of the start's week to the first day
    // of the week after the end.
    m_weekStartDate = firstDayOfWeek(m_startDate, *m_calendar);
    m_weekEndDate = firstDayOfNextWeek(m_endDate, *m_calendar);
    setNumberOfWeeksInTimelineWithDaysInWeek();
    m_weekStartTime = m_weekStartDate.timeIntervalSinceReferenceDate();
    m_weekEndTime = m_weekEndDate.timeIntervalSinceReferenceDate();
    // Each week gets an equal share of time and width; e.g. 5 weeks across 500 points gives 100
    // points a week.
    m_weekTime = (m_weekEndTime - m_weekStartTime) / double(m_totalWeeks);
    m_pixelsPerWeek = rect.width() / double(m_totalWeeks);
    m_imageSize = m_objectTemplateImage.size();
    // An image wider than a week is centred on it by a negative offset, e.g. 12 wide in 8 gives
    // −2; vertically it moves back by half its height, truncated, e.g. 11 gives −5.
    m_imageOffset = QSizeF(m_imageSize.width() > m_pixelsPerWeek ? (m_pixelsPerWeek - m_imageSize.width()) / 2.0 : 0.0,
                           -std::trunc(m_imageSize.height() / 2.0));
    m_weekIndex.clear();
    // Weeks inside the grid are counted in this vector; weeks outside it fall to m_weekIndex.
    m_weekCounts.assign(std::size_t(m_totalWeeks), 0);
    m_prepared = true;
}

void QZTimelineObjectsBackgroundDrawer::setNumberOfWeeksInTimelineWithDaysInWeek()
{
    const qint64 days = m_calendar->daysFromDate(m_weekStartDate, m_weekEndDate);
    m_daysInWeek = std::max<qint64>(1, numberOfDaysInWeek(m_weekStartDate, *m_calendar));
    // Rounded up to whole weeks, at least one; e.g. 30 days at 7 a week gives 5.
    m_totalWeeks = std::max<long long>(1, (long long)std::ceil(double(days) / double(m_daysInWeek)));
}

long long QZTimelineObjectsBackgroundDrawer::weeksFromDate(Date from, Date to) const
{
    // Outside a pass the controller's calendar is used; the days are divided as integers, so 13
    // days at 7 a week gives 1.
    const Calendar calendar = m_calendar.value_or(m_timelineController->calendar());
    return calendar.daysFromDate(from, to) / std::max<long long>(1, m_daysInWeek);
}

const Image& QZTimelineObjectsBackgroundDrawer::imageWithColor(const Color& color)
{
    for (const auto& [cached, image] : m_colorImages)
        if (cached == color)
            return image;
    m_colorImages.emplace_back(color, tintedImageFromTemplate(m_objectTemplateImage, color, QSizeF(0, 0)));
    return m_colorImages.back().second;
}

void QZTimelineObjectsBackgroundDrawer::drawObjects(QPainter& painter, const Objects& objects, const QRectF& rect,
                                                    const Color& color)
{
    if (!m_prepared) {
        logLine(QStringLiteral("Timeline objects drawn without a prepared pass: nothing drawn"));
        return;
    }
    if (m_objectTemplateImage.isNull() || m_weekTime <= 0.0)
        return;
    QZTimelineObjectsBackgroundDrawerDelegate* delegate = m_delegate.get();
    // The delegate is asked per object only when no colour was passed.
    const bool askDelegate = !color && delegate;
    const Image* image = color ? &imageWithColor(color) : &m_objectTemplateImage;
    static const QString kDateKey = QStringLiteral("date");
    const KeyTable* table = nullptr;
    const KeyAccessor* accessor = nullptr;
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Bitmaps that land one to one on device pixels are copied, not filtered: crisp and much faster.
    const QTransform transform = painter.combinedTransform();
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // One to one means a scale-only transform of magnitude 1 and a bitmap holding exactly the
    // point size times the device pixel ratio, e.g. 20×24 pixels for a 10×12 image at ratio 2.
    const bool oneToOne = transform.type() <= QTransform::TxScale && std::abs(std::abs(transform.m11()) - 1.0) < 1e-9
                          && std::abs(std::abs(transform.m22()) - 1.0) < 1e-9
                          && QSizeF(m_objectTemplateImage.pixelSize()) == m_imageSize * dpr;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
    for (const Object* object : objects) {
        if (!object)
            continue;
        // The accessor of "date" is looked up once per class, not once per object.
        if (&object->keyTable() != table) {
            table = &object->keyTable();
            accessor = table->find(kDateKey);
        }
        const QVariant value = accessor ? accessor->get(*object) : object->valueForKey(kDateKey);
        const Date* date = value.metaType() == QMetaType::fromType<Date>() ? static_cast<const Date*>(value.constData())
                                                                            : nullptr;
        if (!date)
            continue;
        const double time = date->timeIntervalSinceReferenceDate();
        // trunc rounds toward zero, so a date less than one week before the grid's start also
        // lands in week 0.
        const auto week = (long long)std::trunc((time - m_weekStartTime) / m_weekTime);
        long long& count = countOfWeek(week);
        // The slot is the number already drawn in this week during the pass, so counts keep
        // growing across drawObjects calls until the next prepare.
        const long long slot = count;
        if (askDelegate) {
            const Color objectColor = delegate->QZTimelineObjectsBackgroundDrawerNeedsColorForObject(*this, *object);
            image = objectColor ? &imageWithColor(objectColor) : &m_objectTemplateImage;
        }
        drawObjectAtWeeksFromStart(painter, week, rect, slot, *image);
        count = slot + 1;
    }
    painter.restore();
}

long long& QZTimelineObjectsBackgroundDrawer::countOfWeek(long long week)
{
    if (week >= 0 && week < (long long)m_weekCounts.size())
        return m_weekCounts[std::size_t(week)];
    return m_weekIndex[week];
}

void QZTimelineObjectsBackgroundDrawer::drawObjectAtWeeksFromStart(QPainter& painter, long long week,
                                                                   const QRectF& rect, long long mount,
                                                                   const Image& image)
{
    const double h = m_imageSize.height();
    const auto slots = (long long)std::ceil(rect.height() / h);
    if (h <= 0.0 || slots <= 0)
        return; // a band without height has no slots to wrap into
    // Slots wrap when a week holds more than the band fits, and alternate around the centre:
    // displacement 0, −h, +h, −2h, +2h. E.g. band 50 high with image 12 gives 5 slots, and mount 7
    // takes slot 2, at +12.
    const long long slot = mount % slots;
    const long long k = slot % 2 == 0 ? slot / 2 : slot / 2 + 1;
    const double displacement = slot % 2 == 0 ? double(k) * h : -double(k) * h;
    const double x = double(week) * m_pixelsPerWeek + rect.x() + m_imageOffset.width();
    const double y = rect.y() + std::trunc(rect.height() / 2.0) + m_imageOffset.height() + displacement;
    // The target is at least a week wide, so an image narrower than a week is stretched between
    // its caps to fill it.
    const QRectF target(x, y, std::max(m_imageSize.width(), m_pixelsPerWeek), h);
    if (target.width() > m_imageSize.width() || !isYUp(painter)) {
        drawStretched(painter, image, target);
        return;
    }
    // Unstretched on a y-up painter (every pass of the timeline): the bitmap upside down, drawn as it is.
    const qint64 key = image.bitmap().cacheKey();
    auto flipped = m_flippedBitmaps.constFind(key);
    if (flipped == m_flippedBitmaps.constEnd())
        flipped = m_flippedBitmaps.insert(key, image.bitmap().mirrored(false, true));
    painter.drawImage(target, *flipped);
}

void QZTimelineObjectsBackgroundDrawer::finalizeDrawing()
{
    // The flipped and tinted caches are kept; only the per-pass state is reset.
    m_calendar.reset();
    m_startDate = m_endDate = m_weekStartDate = m_weekEndDate = Date();
    m_weekIndex.clear();
    m_weekCounts.clear();
    m_prepared = false;
}
