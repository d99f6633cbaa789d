/*
 * Checks a track selection's index range, handle highlights, dragging of either end, identifier
 * and copy, and how a dragging info restores a coordinate's map point. SelectionKeyRecorder
 * subscribes to the selection's four announced keys for as long as it lives, so a test can check
 * which changes were announced and in what order. It also shows that updates which change nothing
 * announce nothing. Each test builds its own selection through the static factory and needs no
 * other setup.
 */
#include "framework/map/QZMapTrackDraggingInfo.h"
#include "framework/map/QZMapTrackSelection.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Records the keys the selection announces.
class SelectionKeyRecorder : public platform::KeyValueObserver {
public:
    // Holds a reference to the selection and subscribes to every key in kKeys, so the recorder
    // must be destroyed before the selection it watches.
    explicit SelectionKeyRecorder(QZMapTrackSelection& selection) : m_selection(selection)
    {
        for (const auto& key : kKeys)
            m_selection.addObserver(this, key);
    }
    // Removes the same keys it added, so a recorder scoped in a block stops recording when the
    // block ends.
    ~SelectionKeyRecorder() override
    {
        for (const auto& key : kKeys)
            m_selection.removeObserver(this, key);
    }
    // Appends each announced key path in arrival order and ignores the object, change and context,
    // so a key announced twice appears twice.
    void observeValueForKeyPath(const QString& keyPath, platform::Object*, const platform::KeyValueChange&,
                                const void*) override
    {
        keys << keyPath;
    }
    QStringList keys;

private:
    // Shared by the constructor and the destructor, so subscribing and unsubscribing always cover
    // the same keys.
    inline static const QStringList kKeys{"startIndex", "endIndex", "startHighlit", "endHighlit"};
    QZMapTrackSelection& m_selection;
};

TEST(MapTrackSelection, BackwardSelectionContainsBothEndsAndEverythingBetween)
{
    // Start 7 and end 3 make a reversed range, and the test expects every index from 3 to 7 to
    // count as inside.
    const auto selection = QZMapTrackSelection::mapTrackSelectionWithStartIndex(7, 3);
    EXPECT_TRUE(selection->draggingEnd());
    for (qint64 index = 3; index <= 7; ++index)
        EXPECT_TRUE(selection->isIndexInside(index)) << index;
    EXPECT_FALSE(selection->isIndexInside(2));
    EXPECT_FALSE(selection->isIndexInside(8));
    EXPECT_TRUE(selection->isStartOrEndIndex(3));
    EXPECT_TRUE(selection->isStartOrEndIndex(7));
    EXPECT_FALSE(selection->isStartOrEndIndex(5));
}

TEST(MapTrackSelection, HighlightsPickTheHandleAndOnePointSelectionsOnlyTheEnd)
{
    const auto selection = QZMapTrackSelection::mapTrackSelectionWithStartIndex(2, 9);
    selection->setHighlights(2);
    EXPECT_TRUE(selection->startHighlit());
    EXPECT_FALSE(selection->endHighlit());
    selection->setHighlights(9);
    EXPECT_FALSE(selection->startHighlit());
    EXPECT_TRUE(selection->endHighlit());

    // With start and end both at 4, only the end handle is expected to light.
    const auto point = QZMapTrackSelection::mapTrackSelectionWithStartIndex(4, 4);
    point->setHighlights(4);
    EXPECT_FALSE(point->startHighlit());
    EXPECT_TRUE(point->endHighlit());

    // Made after setHighlights, so only what resetHighlights announces is recorded.
    SelectionKeyRecorder recorder(*point);
    point->resetHighlights();
    EXPECT_EQ(recorder.keys, QStringList{"endHighlit"}); // a flag already off is not set again
    EXPECT_FALSE(point->endHighlit());
}

TEST(MapTrackSelection, DragsMoveTheChosenEndAndAnUnchangedIndexChangesNothing)
{
    const auto selection = QZMapTrackSelection::mapTrackSelectionWithStartIndex(2, 9);
    // Pressing at the start index chooses the start handle, so draggingEnd turns false.
    selection->startDragAtIndex(2);
    EXPECT_FALSE(selection->draggingEnd());
    {
        SelectionKeyRecorder recorder(*selection);
        // Dragging to the index the handle already holds returns false and announces no key.
        EXPECT_FALSE(selection->draggedToIndex(2));
        EXPECT_TRUE(recorder.keys.isEmpty());
        EXPECT_TRUE(selection->draggedToIndex(12)); // past the end: start > end is allowed
        EXPECT_EQ(recorder.keys, QStringList{"startIndex"});
    }
    EXPECT_EQ(selection->startIndex(), 12);
    EXPECT_EQ(selection->endIndex(), 9);

    selection->startDragAtIndex(9); // the end handle
    EXPECT_TRUE(selection->draggingEnd());
    // The end handle moves to 1, below the start of 12.
    EXPECT_TRUE(selection->draggedToIndex(1));
    EXPECT_EQ(selection->endIndex(), 1);

    SelectionKeyRecorder recorder(*selection);
    EXPECT_FALSE(selection->updateStartIndex(12, 1));
    EXPECT_TRUE(selection->updateStartIndex(12, 4));
    EXPECT_EQ(recorder.keys, QStringList{"endIndex"});
}

TEST(MapTrackSelection, IdentifierDefaultsToTheSelectionAndACopyKeepsTheApplications)
{
    const auto plain = QZMapTrackSelection::mapTrackSelectionWithStartIndex(1, 5);
    // The default identifier is the selection object itself, compared by pointer.
    EXPECT_EQ(plain->identifier().get(), plain.get());
    plain->setEndHighlit(true);
    plain->setDraggingEnd(false);
    // The copy keeps the indices, the end highlight and draggingEnd, but its default identifier
    // points to the copy, not to the original.
    const auto plainCopy = plain->copy();
    EXPECT_EQ(plainCopy->identifier().get(), plainCopy.get());
    EXPECT_EQ(plainCopy->startIndex(), 1);
    EXPECT_EQ(plainCopy->endIndex(), 5);
    EXPECT_TRUE(plainCopy->endHighlit());
    EXPECT_FALSE(plainCopy->draggingEnd());

    const auto named = QZMapTrackSelection::mapTrackSelectionWithStartIndex(1, 5);
    // Any shared object can serve as the identifier; an int is used here.
    const auto identifier = std::make_shared<int>(42);
    named->setIdentifier(identifier);
    EXPECT_EQ(named->copy()->identifier(), identifier); // the same object, not a copy of it
}

TEST(MapTrackDraggingInfo, RestorePointReturnsExactlyToTheOriginalMapPoint)
{
    auto coordinate = QZMapCoordinate::mapCoordinateWithLatitude(47.1, 8.2);
    coordinate->setMapPoint(QPointF(123.456789, -0.1));
    // Track index 17 and the rubberband flag are stored as given, and the drag factor starts at
    // 1.0.
    const auto info = QZMapTrackDraggingInfo::mapTrackDraggingInfoWithCoordinate(coordinate, 17, true);
    EXPECT_EQ(info->trackIndex(), 17);
    EXPECT_TRUE(info->isRubberbandPoint());
    EXPECT_EQ(info->dragFactor(), 1.0);
    // Five moves that add fractional offsets build up rounding in the point. The exact equality
    // checks below need restorePoint to bring back the stored original rather than undo the moves.
    for (int step = 1; step <= 5; ++step)
        coordinate->setMapPoint(coordinate->mapPoint() + QPointF(0.3 * step, -1.7));
    info->restorePoint();
    EXPECT_EQ(coordinate->mapPoint(), QPointF(123.456789, -0.1));
    EXPECT_EQ(coordinate->latitude(), 47.1);
}

} // namespace
