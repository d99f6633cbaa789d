#pragma once

#include "platform/core/Calendar.h"
#include "platform/core/Date.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Weak.h"

#include <QHash>
#include <QImage>
#include <deque>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

class QPainter;
class QZTimelineObjectsBackgroundDrawer;
class QZTimelineViewController;

class QZTimelineObjectsBackgroundDrawerDelegate : public virtual platform::Weakable {
public:
    virtual ~QZTimelineObjectsBackgroundDrawerDelegate() = default;
    // The colour of one object's image; a null colour draws the untinted template.
    virtual platform::Color QZTimelineObjectsBackgroundDrawerNeedsColorForObject(QZTimelineObjectsBackgroundDrawer& drawer,
                                                                                 const platform::Object& object) = 0;
};

// Paints a timeline's background band as a histogram of objects per calendar week: each
// object (anything answering "date") becomes a small tinted bar in its week's column,
// stacked alternately below and above the middle line. One pass is prepare, one or more
// draws (counts per week carry over between them), finalize.
class QZTimelineObjectsBackgroundDrawer {
public:
    using Objects = std::vector<const platform::Object*>;

    explicit QZTimelineObjectsBackgroundDrawer(QZTimelineViewController& timelineController);

    QZTimelineObjectsBackgroundDrawerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QZTimelineObjectsBackgroundDrawerDelegate* delegate) { m_delegate = delegate; }

    void prepareDrawingInRect(const QRectF& rect);
    // With a colour every object takes it and the delegate is not asked.
    void drawObjects(QPainter& painter, const Objects& objects, const QRectF& rect,
                     const platform::Color& color = platform::Color());
    void finalizeDrawing();

    // Steps of a pass.
    void setNumberOfWeeksInTimelineWithDaysInWeek();
    const platform::Image& imageWithColor(const platform::Color& color);
    void drawObjectAtWeeksFromStart(QPainter& painter, long long week, const QRectF& rect, long long mount,
                                    const platform::Image& image);
    long long weeksFromDate(platform::Date from, platform::Date to) const;

    // The pass's figures, for owners and tests.
    bool isPrepared() const { return m_prepared; }
    QSizeF imageSize() const { return m_imageSize; }
    QSizeF imageOffset() const { return m_imageOffset; }
    long long totalWeeks() const { return m_totalWeeks; }
    double pixelsPerWeek() const { return m_pixelsPerWeek; }
    const platform::Image& objectTemplateImage() const { return m_objectTemplateImage; }
    // For tests and owners with their own template.
    void setObjectTemplateImage(const platform::Image& image);
    int cachedColorImageCount() const { return int(m_colorImages.size()); }

private:
    QZTimelineViewController* m_timelineController;
    platform::WeakPtr<QZTimelineObjectsBackgroundDrawerDelegate> m_delegate;
    platform::Image m_objectTemplateImage;
    QSizeF m_imageSize;
    QSizeF m_imageOffset;
    std::deque<std::pair<platform::Color, platform::Image>> m_colorImages; // entries stay put as it grows
    std::optional<platform::Calendar> m_calendar;
    platform::Date m_startDate, m_endDate, m_weekStartDate, m_weekEndDate;
    long long m_daysInWeek = 7;
    long long m_totalWeeks = 0;
    double m_weekStartTime = 0.0, m_weekEndTime = 0.0, m_weekTime = 0.0;
    double m_pixelsPerWeek = 0.0;
    // Objects drawn per week: the columns of the scale in a list, weeks outside it in a table.
    std::vector<long long> m_weekCounts;
    QHash<long long, long long> m_weekIndex;
    // The upside-down bitmaps of the images, for painters that run y-up.
    QHash<qint64, QImage> m_flippedBitmaps;
    bool m_prepared = false;
    long long& countOfWeek(long long week);
};
