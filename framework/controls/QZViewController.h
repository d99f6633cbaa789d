#pragma once

#include "framework/controls/QZMultiSplitView.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Action.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"

#include <QVariant>
#include <memory>

class QZMultiSplitLayoutArea;

// Placing any controller's view: in a container (filling and stretching with it, hidden or
// not) or as the one view of a multi-split area, which sets its frames.
void setupViewInContainer(platform::ViewController& controller, platform::View* container, bool hidden);
void setupViewInMultiSplitArea(platform::View* view, QZMultiSplitLayoutArea* area);
void setupViewInMultiSplitArea(platform::ViewController& controller, QZMultiSplitLayoutArea* area);

// The selection change that a controller will report.
class QZViewControllerDelayedSelection {
public:
    explicit QZViewControllerDelayedSelection(QVariant object) : m_object(std::move(object)) {}
    const QVariant& object() const { return m_object; }

private:
    QVariant m_object;
};

// The base of the panel view controllers: reports selection changes to its delegate with the
// change action, coalesced so that a burst reaches it once, kSelectionDelay after the last
// change, with the last object.
class QZViewController : public platform::ViewController {
public:
    static constexpr double kSelectionDelay = 0.25;

    QZViewController() = default;
    ~QZViewController() override;

    void setupViewInContainer(platform::View* container, platform::ActionTarget* target, const QString& changeAction,
                              bool hidden);
    void setupViewInMultiSplitArea(platform::View* view, QZMultiSplitLayoutArea* area, platform::ActionTarget* target,
                                   const QString& changeAction);
    void setupViewInMultiSplitArea(QZMultiSplitLayoutArea* area, platform::ActionTarget* target, const QString& changeAction);

    void setDelegate(platform::ActionTarget* delegate) { m_delegate = delegate; }
    const QString& changeAction() const { return m_changeAction; }
    void setChangeAction(const QString& action) { m_changeAction = action; }

    // Subclasses call it whenever their selection changes.
    void selectionChanged(const QVariant& object);
    void performDelayedSelection(const std::shared_ptr<QZViewControllerDelayedSelection>& selection);
    // Delivers a pending change now.
    void applySelectionImmediately();
    const std::shared_ptr<QZViewControllerDelayedSelection>& currentDelayedSelection() const
    {
        return m_currentDelayedSelection;
    }

    // Once per controller: puts it between its view and the view's next responder.
    void patchResponderChain();
    bool responderChainPatched() const { return m_responderChainPatched; }

protected:
    platform::ActionTarget* delegate() const { return m_delegate.get(); }

private:
    platform::WeakPtr<platform::ActionTarget> m_delegate;
    QString m_changeAction;
    std::shared_ptr<QZViewControllerDelayedSelection> m_currentDelayedSelection;
    platform::DelayedCall m_delivery;
    bool m_responderChainPatched = false;
};

class QZVisualEffectViewBackgroundView;

// The visual-effect view that wraps a panel's content; tells the content when its area is
// about to appear.
class QZVisualEffectView : public platform::VisualEffectView, public QZSplitAreaAppearing {
public:
    using VisualEffectView::VisualEffectView;
    void viewWillAppearInSplitArea(QZMultiSplitLayoutArea* area) override;
    static void recursiveNotifyViewDidAppearInSplitArea(QZMultiSplitLayoutArea* area,
                                                        const std::vector<platform::View*>& subviews);
};

inline const char kQZVisualEffectViewBackgroundViewBackgroundColorChangeContext[] =
    "kQZVisualEffectViewBackgroundViewBackgroundColorChangeContext";

// Fills with the preferences' effect-view background colour (replacing what lies below), or
// draws nothing while there is none; follows every change of that preference.
class QZVisualEffectViewBackgroundView : public platform::View, private platform::KeyValueObserver {
public:
    explicit QZVisualEffectViewBackgroundView(const QRectF& frame = QRectF());
    ~QZVisualEffectViewBackgroundView() override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;
};

// A view controller whose view is wrapped in a visual-effect view, optionally over the plain
// colour of the preferences.
class QZVisualEffectViewController : public QZViewController {
public:
    virtual bool wantsVisualEffectsBackground() const { return true; }
    virtual platform::VisualEffectView::BlendingMode effectiveVisualEffectsBlendingMode() const
    {
        return platform::VisualEffectView::BlendingMode::BehindWindow;
    }
    // Empty: the window's appearance. The desktop has no named appearances, so a name is
    // kept for the subclasses' sake and not applied.
    virtual QString effectiveAppearanceName() const { return {}; }
    bool usesAppearanceBackgroundColor() const { return m_usesAppearanceBackgroundColor; }
    void setUsesAppearanceBackgroundColor(bool on) { m_usesAppearanceBackgroundColor = on; }

    // The view of the form (or the one a subclass set before), unwrapped.
    platform::View* contentView() const { return m_contentView; }

protected:
    void loadView() override;

private:
    bool m_usesAppearanceBackgroundColor = false;
    platform::View* m_contentView = nullptr;
};
