// Chart sections of a track generation (laps or matched segments) and gear annotations.
#include "src/core/calc/TarvikDataCruncher.h"

#include "platform/core/Format.h"

namespace {

// Formats the number with the platform's localised digits.
QString sectionNumber(qsizetype number)
{
    return platform::localizedStringWithFormat(QStringLiteral("%ld"), qint64(number));
}

} // namespace

void TarvikDataCruncher::segmentNameForMatchInfo(const SegmentMatchRange* info, qsizetype index, QString& sectionName,
                                                 QString& shortName) const
{
    sectionName.clear();
    shortName.clear();
    // With no match info or no segment source, both names stay empty.
    if (!info || !m_segments)
        return;
    sectionName = m_segments->segmentNameForId(info->segmentId());
    // The short name is given only to named matches whose position is in the ordered list. It is
    // 1-based, so index 0 gives "1".
    if (sectionName.isEmpty() || index < 0 || index >= m_orderedSegmentMatchInfos.size())
        return;
    shortName = sectionNumber(index + 1);
}

void TarvikDataCruncher::addActivitySection(SectionWalk& walk) const
{
    // Sections are numbered from 1 in order, counting those already made.
    const qsizetype number = qsizetype(walk.sections.size()) + 1;
    walk.sections.push_back(QZChartSeriesSection::sectionWithUnits(
        walk.units, platform::stringWithFormat(m_activitySectionFormatString, qint64(number)), sectionNumber(number)));
    // Resetting the units makes the next section count from zero.
    walk.units = 0.0;
}

void TarvikDataCruncher::addSegmentSection(SectionWalk& walk) const
{
    QString name;
    QString shortName;
    // A gap between matches passes no match info, so its section gets empty names.
    segmentNameForMatchInfo(walk.inMatch ? m_orderedSegmentMatchInfos[walk.current].get() : nullptr, walk.current, name,
                            shortName);
    walk.sections.push_back(QZChartSeriesSection::sectionWithUnits(walk.units, name, shortName));
    walk.units = 0.0;
}

void TarvikDataCruncher::beginSections(SectionWalk& walk)
{
    if (!m_generateSegmentSections || m_orderedSegmentMatchInfos.isEmpty())
        return;
    const SegmentMatchRange& first = *m_orderedSegmentMatchInfos.first();
    walk.current = 0;
    // When the first match starts at or before index 0, the walk begins inside it. boundary is the
    // index at which the current section ends.
    walk.inMatch = first.startIndex() <= 0;
    walk.boundary = walk.inMatch ? first.endIndex() : first.startIndex();
}

void TarvikDataCruncher::advanceSections(SectionWalk& walk, qint64 index, bool atSplitPoint, double progress)
{
    walk.units += progress;
    // Activity sections, when enabled, close only at split points, and segment matching is not
    // consulted.
    if (m_generateActivitySections && !m_activitySectionFormatString.isEmpty() && atSplitPoint) {
        addActivitySection(walk);
        return;
    }
    if (!m_generateSegmentSections || m_orderedSegmentMatchInfos.isEmpty()
        || walk.boundary == std::numeric_limits<qint64>::max() || index < walk.boundary)
        return;
    // Sections with no units are dropped, but the walk still moves on to the next boundary.
    if (walk.units > 0.0)
        addSegmentSection(walk);
    // The next section: a gap before a match that starts later, or a match that is still running.
    walk.boundary = std::numeric_limits<qint64>::max();
    walk.inMatch = false;
    for (qsizetype position = walk.current; position < m_orderedSegmentMatchInfos.size(); ++position) {
        const SegmentMatchRange& info = *m_orderedSegmentMatchInfos[position];
        // Picks the first match that starts later (the walk is then in a gap) or that has not
        // ended yet (the walk is then inside it).
        if (info.startIndex() > index || info.endIndex() > index) {
            walk.current = position;
            walk.inMatch = info.startIndex() <= index;
            walk.boundary = walk.inMatch ? info.endIndex() : info.startIndex();
            break;
        }
    }
    walk.units = 0.0;
}

void TarvikDataCruncher::finishSections(SectionWalk& walk)
{
    if (walk.units > 0.0) {
        // The last, unfinished section is closed in the same mode that advanceSections uses.
        if (m_generateActivitySections && !m_activitySectionFormatString.isEmpty()) {
            addActivitySection(walk);
        } else if (m_generateSegmentSections && !m_orderedSegmentMatchInfos.isEmpty()) {
            addSegmentSection(walk);
        }
    }
    m_chartSections = std::move(walk.sections);
}

void TarvikDataCruncher::makeGearInfoAnnotationWithPoint(const TrackPoint& point)
{
    // An annotation still waiting to be emitted is kept, so each split carries at most the first
    // gear change inside it.
    if (!m_pendingPointAnnotation.isEmpty())
        return;
    const qint64 front = point.gearInfoFrontToothCount();
    const qint64 rear = point.gearInfoRearToothCount();
    // A front change shows both counts with style 1, and a rear-only change shows just the rear
    // with style 2.
    if (front != m_lastFrontGearToothCount) {
        m_lastFrontGearToothCount = front;
        m_lastRearGearToothCount = rear;
        m_pendingPointAnnotation = platform::stringWithFormat(QStringLiteral("%ldx%ld"), front, rear);
        m_pendingAnnotationStyle = 1;
    } else if (rear != m_lastRearGearToothCount) {
        m_lastRearGearToothCount = rear;
        m_pendingPointAnnotation = platform::stringWithFormat(QStringLiteral("x%ld"), rear);
        m_pendingAnnotationStyle = 2;
    }
}
