#pragma once

#include "platform/ui/ArrayController.h"

namespace platform {

// An array controller whose observers may skip the intermediate states of a rearrangement:
// a caller sets willRearrangeLater, changes the filter, then calls rearrangeObjects; lists
// return at once from arrangedObjects changes while the flag is set and reload once after.
class QZArrayController : public ArrayController {
public:
    bool willRearrangeLater() const { return m_willRearrangeLater; }
    void setWillRearrangeLater(bool later) { m_willRearrangeLater = later; }

    // Clears willRearrangeLater, then rearranges.
    void rearrangeObjects() override
    {
        m_willRearrangeLater = false;
        ArrayController::rearrangeObjects();
    }

private:
    bool m_willRearrangeLater = false;
};

} // namespace platform
