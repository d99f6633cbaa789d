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
    if (rect.width() <= size.width() + 0.01 || size.width() <= 2 * kCap) {
        image.drawInRect(painter, rect);
        return;
    }
    const double h = rect.height();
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
    m_colorImages.clear();
}

void QZTimelineObjectsBackgroundDrawer::prepareDrawingInRect(const QRectF& rect)
{
    const auto start = m_timelineController->rangeStartDate();
    const auto end = m_timelineController->rangeEndDate();
    m_prepared = false;
    if (!start || !end)
        return; // the timeline has no scale yet
    m_calendar = m_timelineController->calendar();
    m_startDate = *start;
    m_endDate = *end;
    m_weekStartDate = firstDayOfWeek(m_startDate, *m_calendar);
    m_weekEndDate = firstDayOfNextWeek(m_endDate, *m_calendar);
    setNumberOfWeeksInTimelineWithDaysInWeek();
    m_weekStartTime = m_weekStartDate.timeIntervalSinceReferenceDate();
    m_weekEndTime = m_weekEndDate.timeIntervalSinceReferenceDate();
    m_weekTime = (m_weekEndTime - m_weekStartTime) / double(m_totalWeeks);
    m_pixelsPerWeek = rect.width() / double(m_totalWeeks);
    m_imageSize = m_objectTemplateImage.size();
    m_imageOffset = QSizeF(m_imageSize.width() > m_pixelsPerWeek ? (m_pixelsPerWeek - m_imageSize.width()) / 2.0 : 0.0,
                           -std::trunc(m_imageSize.height() / 2.0));
    m_weekIndex.clear();
    m_prepared = true;
}

void QZTimelineObjectsBackgroundDrawer::setNumberOfWeeksInTimelineWithDaysInWeek()
{
    const qint64 days = m_calendar->daysFromDate(m_weekStartDate, m_weekEndDate);
    m_daysInWeek = std::max<qint64>(1, numberOfDaysInWeek(m_weekStartDate, *m_calendar));
    m_totalWeeks = std::max<long long>(1, (long long)std::ceil(double(days) / double(m_daysInWeek)));
}

long long QZTimelineObjectsBackgroundDrawer::weeksFromDate(Date from, Date to) const
{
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
    const bool askDelegate = !color && delegate;
    const Image* image = color ? &imageWithColor(color) : &m_objectTemplateImage;
    for (const Object* object : objects) {
        if (!object)
            continue;
        static const QString kDateKey = QStringLiteral("date");
        const QVariant value = object->valueForKey(kDateKey);
        if (!value.canConvert<Date>())
            continue;
        const double time = value.value<Date>().timeIntervalSinceReferenceDate();
        const auto week = (long long)std::trunc((time - m_weekStartTime) / m_weekTime);
        long long& count = m_weekIndex[week];
        const long long slot = count;
        if (askDelegate) {
            const Color objectColor = delegate->QZTimelineObjectsBackgroundDrawerNeedsColorForObject(*this, *object);
            image = objectColor ? &imageWithColor(objectColor) : &m_objectTemplateImage;
        }
        drawObjectAtWeeksFromStart(painter, week, rect, slot, *image);
        count = slot + 1;
    }
}

void QZTimelineObjectsBackgroundDrawer::drawObjectAtWeeksFromStart(QPainter& painter, long long week,
                                                                   const QRectF& rect, long long mount,
                                                                   const Image& image)
{
    const double h = m_imageSize.height();
    const auto slots = (long long)std::ceil(rect.height() / h);
    if (h <= 0.0 || slots <= 0)
        return; // a band without height has no slots to wrap into
    const long long slot = mount % slots;
    const long long k = slot % 2 == 0 ? slot / 2 : slot / 2 + 1;
    const double displacement = slot % 2 == 0 ? double(k) * h : -double(k) * h;
    const double x = double(week) * m_pixelsPerWeek + rect.x() + m_imageOffset.width();
    const double y = rect.y() + std::trunc(rect.height() / 2.0) + m_imageOffset.height() + displacement;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawStretched(painter, image, QRectF(x, y, std::max(m_imageSize.width(), m_pixelsPerWeek), h));
}

void QZTimelineObjectsBackgroundDrawer::finalizeDrawing()
{
    m_calendar.reset();
    m_startDate = m_endDate = m_weekStartDate = m_weekEndDate = Date();
    m_weekIndex.clear();
    m_prepared = false;
}
