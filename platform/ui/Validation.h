#pragma once

#include <QString>

namespace platform {

class MenuItem;

// An item that sends an action and is enabled by validation: menu items, toolbar items.
class ValidatedUserInterfaceItem {
public:
    virtual ~ValidatedUserInterfaceItem() = default;
    virtual QString action() const = 0;
    virtual int tag() const = 0;
};

// Answered by a target that decides whether the menu items sending it their actions are
// enabled. It may also set the item's title, state and hidden flag. A target without it
// enables every item it answers.
class MenuItemValidation {
public:
    virtual ~MenuItemValidation() = default;
    virtual bool validateMenuItem(MenuItem& item) = 0;
};

// The same for any validated item; asked when the target lacks validateMenuItem.
class UserInterfaceValidation {
public:
    virtual ~UserInterfaceValidation() = default;
    virtual bool validateUserInterfaceItem(ValidatedUserInterfaceItem& item) = 0;
};

} // namespace platform
