#pragma once

#include <QPointer>

namespace platform {

class View;

// While a view's context menu runs, an action without a target is first offered to that view,
// its next responders and its window's takers, so that the commands act on what was clicked
// wherever the keyboard focus is. Scopes nest; null leaves the ordinary search.
class ContextMenuScope {
public:
    explicit ContextMenuScope(View* view);
    ~ContextMenuScope();
    ContextMenuScope(const ContextMenuScope&) = delete;
    ContextMenuScope& operator=(const ContextMenuScope&) = delete;

    // The view of the innermost running context menu, or null.
    static View* currentView();

private:
    QPointer<View> m_previous;
};

} // namespace platform
