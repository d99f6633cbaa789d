/*
 * Declares the achievement overlay view and the delegate it asks to close it. The view owns its
 * fireworks controller and the layers it builds. The delegate is held weakly, so it must derive
 * from Weakable and may be destroyed first. Entries in displayInfo are maps keyed by the three
 * keys below. startFireworks begins the carousel, stopFireworks ends it for good, and showButton
 * reveals the close button.
 */
#pragma once

#include "framework/controls/QZFireworksController.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/TextLayer.h"
#include "platform/ui/View.h"

#include <QList>
#include <QVariantMap>
#include <memory>

namespace platform {
class TrackingArea;
} // namespace platform

class QZFireworksView;

// Keys of a carousel entry; each value equals its name.
extern const QString kQZFireworksTextIntroKey;
extern const QString kQZFireworksTextHeadingKey;
extern const QString kQZFireworksTextSubTextKey;

// The Weakable base lets the view hold the delegate through a WeakPtr; once the delegate is
// destroyed, it simply stops receiving requests.
class QZFireworksViewDelegate : public virtual platform::Weakable {
public:
    virtual ~QZFireworksViewDelegate() = default;
    // The close button was clicked or Escape pressed; closing is the delegate's decision.
    virtual void QZFireworksViewRequestsClosing(QZFireworksView& view) = 0;
};

// An overlay that celebrates achievements: a carousel of texts (an intro line, then a heading
// with a sub-text per achievement) fading in and out, fireworks in front of them from the
// first achievement on, and a close button. It never removes itself.
class QZFireworksView : public platform::View {
    PLATFORM_ACTION_TABLE
public:
    // Carousel timing in seconds: the first step comes after 0.5, then a 1.5 s fade-out and a 2.5
    // s fade-in, then a pause of 2.5 s (intro) or 3 s (achievement) before the next step. An
    // achievement cycle therefore lasts about 7 s.
    static constexpr double kFirstStepDelay = 0.5;
    static constexpr double kFadeOutDuration = 1.5;
    static constexpr double kFadeInDuration = 2.5;
    static constexpr double kIntroPause = 2.5;
    static constexpr double kAchievementPause = 3.0;
    static constexpr double kShowButtonDuration = 3.0;
    // The label's font size; it is also the button's offset from the view's origin and its side
    // margin when the label is measured.
    static constexpr double kButtonFontSize = 15.0;

    // Counts are clamped to between 1 and the number of rocket colours. displayInfo is kept as
    // given; when it is empty, no text is shown and no rockets start.
    QZFireworksView(const QRectF& frame, QList<QVariantMap> displayInfo, const QString& closeButtonText,
                    long long numLaunchers, long long numColors);
    ~QZFireworksView() override;

    QZFireworksViewDelegate* delegate() const { return m_delegate.get(); }
    // The view does not own the delegate; it keeps only a weak pointer.
    void setDelegate(QZFireworksViewDelegate* delegate) { m_delegate = delegate; }
    QZFireworksController* fireworks() const { return m_fireworks.get(); }
    const platform::LayerRef& rootLayer() const { return m_rootLayer; }
    platform::TextLayer& headingLayer() const { return *m_headingLayer; }
    platform::TextLayer& textLayer() const { return *m_textLayer; }
    platform::Layer& closeButtonBackgroundLayer() const { return *m_closeButtonBackgroundLayer; }
    platform::TextLayer& closeButtonTextLayer() const { return *m_closeButtonTextLayer; }
    long long numberOfLaunchers() const { return m_numberOfLaunchers; }
    long long numberOfColors() const { return m_numberOfColors; }
    // Index of the entry the next carousel step shows.
    long long nextEntry() const { return m_nextEntry; }
    // Becomes 1 once an intro entry has been shown, otherwise stays 0; the carousel loops back to
    // this entry, and the rockets start on it.
    long long firstItemIndex() const { return m_firstItemIndex; }
    bool fireworksStopped() const { return m_fireworksStopped; }
    bool buttonClickedDown() const { return m_buttonClickedDown; }

    void startFireworks();
    void stopFireworks();
    void delayedExecuteNextCarouselStep(double seconds);
    void executeNextCarouselStep();

    void setupFonts(platform::TextLayer* headingLayer, platform::TextLayer* textLayer, bool placeAsListItem);
    void placeLayerInBounds(const QRectF& bounds, platform::TextLayer* headingLayer, platform::TextLayer* textLayer,
                            platform::Layer* headingImageLayer, bool placeAsListItem);
    void placeButtonInBounds(const QRectF& bounds);
    void placeLayersAnimated(bool animated);
    void showButton();
    void hideButton();
    void setButtonColor(bool highlighted);
    bool isEventInButton(const platform::Event& event) const;
    QRectF buttonRect() const;
    // A pulsing motion blur on a layer (kept for callers; the platform's motion blur draws nothing).
    static void setupFilter(platform::Layer& layer, double from, double to, double duration);

    void setFrameSize(QSizeF size) override;
    void viewDidMoveToSuperview() override;
    // Accepting first responder lets key events, and with them Escape, reach keyDown.
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event& event) override;
    void mouseDown(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void cursorUpdate(const platform::Event& event) override;
    void cancelOperation(const platform::ActionArgument& sender);

private:
    void fadeOutCompleted(const QString& heading, const QString& text, bool textChanges, double pause);
    void fadeInCompleted(double pause);

    // Declared first, so without the explicit reset in the destructor it would be destroyed after
    // the layers.
    std::unique_ptr<QZFireworksController> m_fireworks;
    platform::WeakPtr<QZFireworksViewDelegate> m_delegate;
    QList<QVariantMap> m_displayInfo;
    platform::LayerRef m_rootLayer;
    std::shared_ptr<platform::TextLayer> m_headingLayer;
    std::shared_ptr<platform::TextLayer> m_textLayer;
    platform::LayerRef m_closeButtonBackgroundLayer;
    std::shared_ptr<platform::TextLayer> m_closeButtonTextLayer;
    std::shared_ptr<platform::TrackingArea> m_buttonTrackingArea;
    // Set by mouseDown when a press begins inside the button; mouseUp needs it to recognise a
    // click.
    bool m_buttonClickedDown = false;
    long long m_nextEntry = 0;
    long long m_firstItemIndex = 0;
    bool m_fireworksStopped = false;
    long long m_numberOfLaunchers = 1;
    long long m_numberOfColors = 1;
};
