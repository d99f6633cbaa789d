#pragma once

#include "platform/ui/Menu.h"

class LapMetrics;

// What the activity lists ask of the document's main window controller: it receives lap
// selections and fills the equipment menu (as that menu's delegate). The activity selection
// goes to it as the lists' change action, and the context-menu commands reach it through the
// responder chain.
class ActivityListMainWindow : public platform::MenuDelegate, public virtual platform::Weakable {
public:
    ~ActivityListMainWindow() override = default;
    virtual void lapSelectionChanged(LapMetrics& lap) = 0;
};
