#pragma once

#include "src/views/CollectionItemController.h"

#include "framework/common/transformers/TimeIntervalValueTransformer.h"
#include "platform/core/DateFormatter.h"
#include "platform/core/Object.h"

class TarvikEvent;

// A calendar event as a tile of metric rows: title, location, date, time and duration, each
// only when the event has it. No buttons, stars, tags, badge or label tab.
class CollectionEventController : public CollectionItemController {
public:
    CollectionEventController(platform::View* host, bool condensedMode, int textSize);

    TarvikEvent* event() const { return m_event.get(); }
    void setEvent(const platform::Ref<TarvikEvent>& event) { m_event = event; }

    bool hasContent() const override { return true; }
    bool displaysButtons() const override { return false; }
    QString headerText() const override { return {}; }
    bool supportsExtendedFeatures() const override { return false; }
    bool supportsIcons() const override { return false; }
    // The normal body colour: events have no type colour.
    platform::Color primaryIconFlapColor() const override { return {}; }
    void setupMetrics() override;

private:
    platform::DateFormatter m_dateFormatter;
    platform::DateFormatter m_timeFormatter;
    TimeIntervalValueTransformer m_timeIntervalTransformer;
    platform::Ref<TarvikEvent> m_event;
};
