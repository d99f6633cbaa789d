#pragma once

#include "platform/core/Date.h"
#include "platform/ui/Weak.h"

#include <optional>

class NewActivitySheetController;
class DuplicateActivitySheetController;

// Told when the new-activity sheet has ended, whether it added the activity or not.
class NewActivitySheetDelegate : public virtual platform::Weakable {
public:
    virtual void newActivitySheetDidClose(NewActivitySheetController& sheet) = 0;
};

// Told when the duplicate sheet has ended: the chosen date, or none after Cancel.
class DuplicateActivitySheetDelegate : public virtual platform::Weakable {
public:
    virtual void duplicateActivitySheetDidClose(DuplicateActivitySheetController& sheet,
                                                std::optional<platform::Date> newDate) = 0;
};
