/*
 * Test helpers for the collection view. A delegate records every callback it gets into public
 * vectors and counters, and draws coloured, numbered tiles and translucent section headers. A
 * bound selection object counts the writes made through key-value coding, and two builders make
 * index sets and object lists. Tests set the delegate's sectionIdentifiers, headerHeights and
 * badge before a layout, then read displayed, removed, drawn, badgesAsked, mouse and the counters.
 * reset clears only displayed, removed, badgesAsked and the enumeration count.
 */
#pragma once

#include "framework/controls/QZCollectionView.h"
#include "framework/controls/QZCollectionViewController.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/QZArrayController.h"

#include <QPainter>
#include <functional>
#include <map>
#include <vector>

namespace tarvik::test {

// A grid delegate that counts what it is sent and draws each tile's index on a colour of its own.
class RecordingGridDelegate : public QZCollectionViewDelegate, public QZCollectionViewLayoutTransactionDelegate {
public:
    // One callback: the raw item pointer, compared by identity, and its index.
    struct Call {
        const platform::Object* item;
        qsizetype index;
    };
    // Items shown, removed, and asked for a badge, each in call order.
    std::vector<Call> displayed, removed, badgesAsked;
    std::vector<std::pair<qsizetype, bool>> drawn; // index, selected
    // Count of the times a section enumeration began.
    int enumerations = 0;
    // Count of the ends of scrolling seen.
    int endedScrolling = 0;
    // One mouse callback; kind is the letter written by the matching override.
    struct Mouse {
        char kind; // d down, u up, m moved, g dragged, a moved away
        qsizetype index;
        QPointF location;
        bool selected;
    };
    std::vector<Mouse> mouse;
    int completedTransactions = 0;
    std::vector<qint64> sectionIdentifiers;   // by item index; empty: all in section 0
    std::map<qsizetype, double> headerHeights; // by ordinal
    // Badge text for an index; it returns an empty QString for every index until a test sets its
    // own function.
    std::function<QString(qsizetype)> badge = [](qsizetype) { return QString(); };

    // drawn, mouse, endedScrolling, completedTransactions and the configured inputs keep their
    // contents across a reset.
    void reset()
    {
        displayed.clear();
        removed.clear();
        badgesAsked.clear();
        enumerations = 0;
    }

    // Hue is the index modulo 12, in twelfths, so index 13 has the same colour as index 1;
    // saturation and brightness stay fixed.
    static platform::Color colourOfIndex(qsizetype index)
    {
        return platform::Color::calibratedHSB(static_cast<double>(index % 12) / 12.0, 0.55, 0.85);
    }

    void collectionViewWillDisplayItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype index,
                                       QZCollectionItemLayer*) override
    {
        displayed.push_back({item.get(), index});
    }
    void collectionViewWillRemoveItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype index) override
    {
        removed.push_back({item.get(), index});
    }
    bool collectionViewNeedsDisplayOfItem(QZCollectionView*, const platform::ObjectRef&, qsizetype index,
                                          QZCollectionItemLayer* layer, bool isSelected, QPainter& painter) override
    {
        // Recorded before drawing, so drawn lists every paint request in order.
        drawn.emplace_back(index, isSelected);
        const QRectF bounds = layer->bounds();
        painter.fillRect(bounds, colourOfIndex(index).toQColor());
        if (isSelected) {
            painter.setPen(QPen(Qt::black, 3));
            // A 3-pixel pen centred 1.5 inside the edge keeps the whole border within the tile.
            painter.drawRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5));
        }
        platform::TextAttributes text;
        text.font = platform::Font::boldSystemFont(16);
        text.foregroundColor = platform::Color::white();
        text.paragraphStyle = platform::ParagraphStyle{platform::TextAlignment::Center};
        // The bottom edge moves up by half the height less 10, so the label box covers the top
        // half plus 10 pixels: a tile 100 high gives 60.
        platform::drawText(painter, QString::number(index), bounds.adjusted(0, 0, 0, -bounds.height() / 2 + 10), text);
        return true;
    }
    QString collectionViewNeedsBadgeForItem(QZCollectionView*, const platform::ObjectRef& item, qsizetype index,
                                            QZCollectionItemLayer*) override
    {
        badgesAsked.push_back({item.get(), index});
        // Records the request first, then answers from badge.
        return badge(index);
    }
    void collectionViewMouseDown(QZCollectionView*, const platform::Event&, QPointF location, const platform::ObjectRef&,
                                 qsizetype index, QZCollectionItemLayer*, bool selected) override
    {
        mouse.push_back({'d', index, location, selected});
    }
    void collectionViewMouseUp(QZCollectionView*, const platform::Event&, QPointF location, const platform::ObjectRef&,
                               qsizetype index, QZCollectionItemLayer*, bool selected) override
    {
        mouse.push_back({'u', index, location, selected});
    }
    void collectionViewMouseMoved(QZCollectionView*, const platform::Event&, QPointF location, const platform::ObjectRef&,
                                  qsizetype index, QZCollectionItemLayer*, bool selected) override
    {
        mouse.push_back({'m', index, location, selected});
    }
    void collectionViewMouseDragged(QZCollectionView*, const platform::Event&, QPointF location,
                                    const platform::ObjectRef&, qsizetype index, QZCollectionItemLayer*,
                                    bool selected) override
    {
        mouse.push_back({'g', index, location, selected});
    }
    void collectionViewMouseMovedAway(QZCollectionView*, const platform::Event* event, const platform::ObjectRef&,
                                      qsizetype index, QZCollectionItemLayer*, bool selected) override
    {
        // Writes 'E' when an event came with the move away, and 'a' when none did.
        mouse.push_back({event ? 'E' : 'a', index, QPointF(), selected});
    }
    bool collectionViewShouldStartScrolling(QZCollectionView*) override { return true; }
    void collectionViewWillStartScrolling(QZCollectionView*) override {}
    void collectionViewDidEndScrolling(QZCollectionView*) override { ++endedScrolling; }
    void collectionViewDidSelectItem(QZCollectionView*, const platform::ObjectRef&, QZCollectionItemLayer*, bool) override {}

    void collectionViewWillBeginEnumeratingSection(QZCollectionView*) override { ++enumerations; }
    qint64 collectionViewNeedsSectionIndexForItem(QZCollectionView*, const platform::ObjectRef&, qsizetype index) override
    {
        // Indexes past the end of sectionIdentifiers fall into section 0.
        return index < static_cast<qsizetype>(sectionIdentifiers.size()) ? sectionIdentifiers[static_cast<size_t>(index)] : 0;
    }
    double collectionViewHeightOfSectionWithIndex(QZCollectionView*, qsizetype section) override
    {
        const auto it = headerHeights.find(section);
        // Sections with no entry get height 0.
        return it == headerHeights.end() ? 0.0 : it->second;
    }
    bool collectionViewNeedsDisplayOfSectionWithIndex(QZCollectionView*, qsizetype section, const platform::ObjectRef&,
                                                      qsizetype firstItemIndex, QZCollectionSectionLayer* layer,
                                                      QPainter& painter) override
    {
        // Translucent white, alpha 150 of 255, over whatever lies below.
        painter.fillRect(layer->bounds(), QColor(255, 255, 255, 150));
        platform::TextAttributes text;
        text.font = platform::Font::boldSystemFont(13);
        text.foregroundColor = platform::Color::calibratedWhite(0.15);
        // The label names the section and its first tile, inset 10 on the left and 4 at the
        // bottom.
        platform::drawText(painter, QStringLiteral("Section %1 (from tile %2)").arg(section).arg(firstItemIndex),
                           layer->bounds().adjusted(10, 0, 0, -4), text);
        return true;
    }
    void collectionViewDidCompleteLayoutTransaction(QZCollectionView*) override { ++completedTransactions; }
};

// A bound selection that keeps whatever it is given, valid or not, and counts the grid's writes.
class SelectionHolder : public platform::Object {
public:
    platform::IndexSet selection;
    int writes = 0;

    // Wraps the assignment in the will-change and did-change notices so observers of selection see
    // it; calling set directly does not count as a write.
    void set(const platform::IndexSet& indexes)
    {
        willChangeValueForKey(QStringLiteral("selection"));
        selection = indexes;
        didChangeValueForKey(QStringLiteral("selection"));
    }
    // Serves selection through key-value coding; other keys go to Object.
    QVariant valueForUndefinedKey(const QString& key) const override
    {
        return key == QLatin1String("selection") ? QVariant::fromValue(selection) : Object::valueForUndefinedKey(key);
    }
    // Key-value writes to selection land here: each one counts once and is stored as given,
    // without validation.
    void setValueForUndefinedKey(const QVariant& value, const QString& key) override
    {
        if (key != QLatin1String("selection"))
            return Object::setValueForUndefinedKey(value, key);
        ++writes;
        set(value.value<platform::IndexSet>());
    }
};

// Builds an IndexSet by adding each listed index in turn.
inline platform::IndexSet indexes(std::initializer_list<qsizetype> list)
{
    platform::IndexSet set;
    for (qsizetype index : list)
        set.addIndex(index);
    return set;
}

// Each entry is a new Object, so items differ by identity.
inline QList<platform::ObjectRef> makeObjects(qsizetype count)
{
    QList<platform::ObjectRef> objects;
    for (qsizetype i = 0; i < count; ++i)
        objects.append(std::make_shared<platform::Object>());
    return objects;
}

} // namespace tarvik::test
