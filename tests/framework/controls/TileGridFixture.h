#pragma once

#include "CollectionViewTestSupport.h"

#include "framework/controls/QZValueAnimation.h"
#include "platform/core/Clock.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/LayerRenderer.h"
#include "platform/graphics/Transaction.h"
#include "platform/ui/Event.h"

#include <gtest/gtest.h>

namespace tarvik::test {

// A grid in its host view on the test clock, its content in an array controller and its
// selection in a holder that keeps whatever it is given.
class TileGridFixture : public ::testing::Test {
protected:
    platform::ScopedManualClock clock;
    QZCollectionView view{QRectF(0, 0, 512, 250)};
    QZCollectionViewController& grid = *view.controller();
    RecordingGridDelegate delegate;
    std::shared_ptr<platform::QZArrayController> content = std::make_shared<platform::QZArrayController>();
    std::shared_ptr<SelectionHolder> selection = std::make_shared<SelectionHolder>();

    void SetUp() override { view.setDelegate(&delegate); }
    void TearDown() override
    {
        grid.stopScrollAnimation(true);
        view.setDelegate(nullptr);
    }

    // 100-point square tiles without spacing: five columns in the default view.
    void bindItems(qsizetype count, QSizeF size = QSizeF(100, 100), QSizeF spacing = QSizeF(0, 0))
    {
        view.setItemSize(size);
        view.setItemSpacing(spacing);
        content->setContent(makeObjects(count));
        view.bind("content", content, "arrangedObjects");
        view.bind("selectionIndexes", selection, "selection");
    }
    void resize(QSizeF size)
    {
        view.setFrameSize(size);
        platform::Transaction::flush();
        platform::MainQueue::drain(); // the end of the resize transaction
    }
    QZCollectionItemLayer* tile(qsizetype index) const
    {
        return view.layerRepresentingItem(content->arrangedObjects().at(index).get());
    }
    // The centre of a tile in the view's coordinates.
    QPointF centreOf(qsizetype index) const { return tile(index)->frame().center(); }

    static platform::Event mouse(platform::EventType type, QPointF at, platform::EventModifierFlags flags = 0)
    {
        platform::Event event(type);
        event.setLocationInWindow(at);
        event.setModifierFlags(flags);
        return event;
    }
    void click(QPointF at, platform::EventModifierFlags flags = 0)
    {
        view.mouseDown(mouse(platform::EventType::LeftMouseDown, at, flags));
        view.mouseUp(mouse(platform::EventType::LeftMouseUp, at, flags));
    }
    static platform::Event key(char16_t character, platform::EventModifierFlags flags = 0)
    {
        platform::Event event(platform::EventType::KeyDown);
        event.setCharacters(QString(QChar(character)));
        event.setCharactersIgnoringModifiers(QString(QChar(character)));
        event.setModifierFlags(flags);
        return event;
    }
    // Lets every running animation and delayed call run out.
    void settle() { clock.advance(1.0); }
    QImage render() const
    {
        platform::Transaction::flush();
        return platform::LayerRenderer::renderToImage(*grid.containerLayer(), grid.containerLayer()->bounds().size(), 1.0,
                                                      Qt::white);
    }
};

} // namespace tarvik::test
