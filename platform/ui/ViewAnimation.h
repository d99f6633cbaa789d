#pragma once

#include "platform/ui/TimedAnimation.h"

#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace platform {

class View;

// Moves and fades several views at once: each from its start frame to its end frame
// (unset: where it is), optionally fading in (shown, alpha 0 → 1) or out (alpha 1 → 0, then
// hidden with its alpha restored). 0.25 s ease-in-out unless set otherwise.
class ViewAnimation : public TimedAnimation {
public:
    enum class Effect { None, FadeIn, FadeOut };
    struct Entry {
        QPointer<QObject> target; // a View; one that went away is skipped
        std::optional<QRectF> startFrame;
        std::optional<QRectF> endFrame;
        Effect effect = Effect::None;
        QVariantMap userInfo{}; // for the animation's owner to mark entries
        View* view() const;
    };

    explicit ViewAnimation(std::vector<Entry> entries = {});
    static std::shared_ptr<ViewAnimation> make(std::vector<Entry> entries = {})
    {
        return std::make_shared<ViewAnimation>(std::move(entries));
    }

    const std::vector<Entry>& viewAnimations() const { return m_entries; }
    void setViewAnimations(std::vector<Entry> entries) { m_entries = std::move(entries); }

    void setCurrentProgress(double progress) override;

protected:
    void didEnd() override;

private:
    struct Resolved {
        QRectF start, end;
    };
    void resolve();
    std::vector<Entry> m_entries;
    std::vector<Resolved> m_resolved;
    bool m_started = false;
};

} // namespace platform
