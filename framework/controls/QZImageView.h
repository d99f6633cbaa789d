#pragma once

#include "platform/ui/Button.h"

// An image view that sends its action on single clicks when forwardClicks is on and hands
// double clicks to the next responder, so that an enclosing list or grid sees them.
class QZImageView : public platform::ImageView {
public:
    using ImageView::ImageView;
    bool forwardClicks() const { return m_forwardClicks; }
    void setForwardClicks(bool on) { m_forwardClicks = on; }
    bool acceptsFirstResponder() const override { return false; }
    void mouseDown(const platform::Event& event) override;

private:
    bool m_forwardClicks = false;
};
