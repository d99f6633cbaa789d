#pragma once

#include "framework/controls/QZStatusTextView.h"
#include "framework/controls/QZUIProgressView.h"
#include "framework/controls/QZViewController.h"

#include <QPointer>

class QZStatusViewController;

// Told when the status text was clicked (the main window cycles its status verbosity).
class QZStatusViewControllerDelegate {
public:
    virtual ~QZStatusViewControllerDelegate() = default;
    virtual void statusViewControllerWasClicked(QZStatusViewController& controller) = 0;
};

// The status line's background: a press on it (not on the text or the indicator) drags the
// window until the button is released.
class QZStatusViewControllerBackgroundView : public platform::View {
public:
    using View::View;
    void mouseDown(const platform::Event& event) override;
};

// The main window's status line: one line of text with an optional spinning indicator.
class QZStatusViewController : public QZVisualEffectViewController {
    PLATFORM_ACTION_TABLE
public:
    explicit QZStatusViewController(bool addProgressView);

    QZStatusTextView* statusText() const { return m_statusText; }
    QZUIProgressView* progressView() const { return m_progressView; }
    bool usesVisualEffectsBackground() const { return m_usesVisualEffectsBackground; }
    void setUsesVisualEffectsBackground(bool on) { m_usesVisualEffectsBackground = on; }
    platform::VisualEffectView::BlendingMode effectiveBlendingMode() const { return m_effectiveBlendingMode; }
    void setEffectiveBlendingMode(platform::VisualEffectView::BlendingMode mode) { m_effectiveBlendingMode = mode; }

    bool wantsVisualEffectsBackground() const override { return m_usesVisualEffectsBackground; }
    platform::VisualEffectView::BlendingMode effectiveVisualEffectsBlendingMode() const override
    {
        return m_effectiveBlendingMode;
    }

    // The delegate is asked with dynamic_cast for QZStatusViewControllerDelegate.
    void setStatus(const QString& status, bool animated);
    void showProgress();
    void hideProgress();
    void statusTextClicked(const platform::ActionArgument& sender);

protected:
    void loadView() override;

private:
    QPointer<QZStatusTextView> m_statusText;
    QPointer<QZUIProgressView> m_progressView;
    bool m_usesVisualEffectsBackground = true;
    platform::VisualEffectView::BlendingMode m_effectiveBlendingMode = platform::VisualEffectView::BlendingMode::WithinWindow;
    bool m_addProgressView;
};
