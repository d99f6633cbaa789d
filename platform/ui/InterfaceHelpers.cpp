/*
 * Formats a menu item's key equivalent as modifier signs and key, passes an action along a
 * responder's nextResponder chain to the first responder that answers it, and logs such a chain
 * with demangled class names.
 */
#include "platform/ui/InterfaceHelpers.h"

#include "platform/core/Log.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace platform {

namespace {

QString demangledClassName(const Responder& responder)
{
    // typeid gives the implementation's mangled name; __cxa_demangle returns a malloc'd string,
    // hence std::free, and on failure the mangled name is used as is.
    const char* mangled = typeid(responder).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && readable ? readable : mangled);
    std::free(readable);
    return name;
}

} // namespace

QString keyEquivalentModifierMaskDescription(const MenuItem& item)
{
    static const std::pair<EventModifierFlags, char16_t> signs[] = {
        {ControlKeyMask, u'\u2303'}, {OptionKeyMask, u'\u2325'}, {ShiftKeyMask, u'\u21E7'}, {CommandKeyMask, u'\u2318'}};
    QString description;
    // The table's order, not the bit values, fixes the ⌃⌥⇧⌘ order.
    for (const auto& [mask, sign] : signs)
        if (item.keyEquivalentModifierMask() & mask)
            description.append(QChar(sign));
    return description;
}

QString keyEquivalentDescription(const MenuItem& item)
{
    // Shift and Command with key "i" give "⇧⌘I".
    return keyEquivalentModifierMaskDescription(item) + item.keyEquivalent().toUpper();
}

void sendActionToFirstResponderInResponderChain(Responder& receiver, const QString& action, const ActionArgument& argument)
{
    // `last` follows the walk, so noResponderFor goes to the chain's end; a receiver with no next
    // responder gets it itself.
    Responder* last = &receiver;
    for (Responder* responder = receiver.nextResponder(); responder; responder = responder->nextResponder()) {
        if (responder->respondsToAction(action)) {
            responder->performAction(action, argument);
            return;
        }
        last = responder;
    }
    last->noResponderFor(action);
}

void debugPrintNextResponderChain(const Responder& receiver)
{
    std::vector<const Responder*> chain;
    // The chain is collected first so that it can be logged in reverse, from the end back to the
    // receiver.
    for (const Responder* responder = &receiver; responder; responder = responder->nextResponder())
        chain.push_back(responder);
    for (auto responder = chain.rbegin(); responder != chain.rend(); ++responder) {
        const QString name = demangledClassName(**responder);
        // Each responder is logged with its class name and its address in hexadecimal.
        logLine(QStringLiteral("<%1: 0x%2> (%1").arg(name).arg(quintptr(*responder), 0, 16));
    }
}

} // namespace platform
