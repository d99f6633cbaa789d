#pragma once

#include "platform/ui/MenuItem.h"
#include "platform/ui/Responder.h"

namespace platform {

// Small additions to menu items and responders that several views use.

// The signs of the item's own modifier bits, in the order ⌃ ⌥ ⇧ ⌘; empty for none.
QString keyEquivalentModifierMaskDescription(const MenuItem& item);
// The modifier signs followed by the key in upper case: "⇧⌘I".
QString keyEquivalentDescription(const MenuItem& item);

// Passes an action on: sends it to the first of the receiver's next responders (never the
// receiver) that answers it; when none does, the responder where the chain ends gets
// noResponderFor.
void sendActionToFirstResponderInResponderChain(Responder& receiver, const QString& action, const ActionArgument& argument);
// Logs the chain from its end back to the receiver, one line per responder.
void debugPrintNextResponderChain(const Responder& receiver);

} // namespace platform
