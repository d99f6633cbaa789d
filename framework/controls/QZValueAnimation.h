#pragma once

#include "framework/controls/QZAnimatedObject.h"
#include "platform/ui/TimedAnimation.h"

#include <QPointF>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class QZValueAnimation;

// Keys of one entry of an animation list.
inline const QString kQZValueAnimationObjectKey = QStringLiteral("kQZValueAnimationObjectKey");
inline const QString kQZValueAnimationKeyPathKey = QStringLiteral("kQZValueAnimationKeyPathKey");
inline const QString kQZValueAnimationStartValueKey = QStringLiteral("kQZValueAnimationStartValueKey");
inline const QString kQZValueAnimationEndValueKey = QStringLiteral("kQZValueAnimationEndValueKey");

// The receiver of an animation's eased progress at every frame.
class QZValueAnimationDelegate : public virtual platform::Weakable {
public:
    virtual void valueAnimation(QZValueAnimation& animation, double progress, const QVariant& context) = 0;
};

// The framework's frame animation: at every frame (60 a second on the platform clock, never
// blocking) it eases the linear progress by its own cubic curve (see QZCubicProgress) and applies
// it in one of four forms:
// - a number key path of one object, from a start to an end value;
// - a point key path of one object, from a start to an end point;
// - a list of number key paths of several objects, each entry a map with the kQZValueAnimation…
//   keys (a start or end that is missing reads as 0, an entry without an object sets nothing),
//   all moved by the one progress of the frame;
// - a target that is handed the eased progress and a context (never rounded).
// With rounding, values are rounded half away from zero (points coordinate by coordinate).
// Make it with one of the factories: a running animation lives until its end even when its
// creator let go of it. stopAnimation silences it for good: a late frame or a restart applies
// nothing. The platform delegate (setDelegate) is the user's.
class QZValueAnimation : public platform::TimedAnimation {
public:
    static std::shared_ptr<QZValueAnimation> makeWithAnimations(double duration, unsigned curve, QVariantList animations,
                                                                bool roundValue);
    static std::shared_ptr<QZValueAnimation> makeWithValues(double duration, unsigned curve, QZAnimatedObject object,
                                                            QString keyPath, double startValue, double endValue,
                                                            bool roundValue);
    static std::shared_ptr<QZValueAnimation> makeWithPoints(double duration, unsigned curve, QZAnimatedObject object,
                                                            QString keyPath, QPointF startPoint, QPointF endPoint,
                                                            bool roundValue);
    // The target is watched; pass it as a shared pointer to have the animation hold it.
    static std::shared_ptr<QZValueAnimation> makeWithTarget(double duration, unsigned curve,
                                                            QZValueAnimationDelegate* target, QVariant context = {});
    static std::shared_ptr<QZValueAnimation> makeWithTarget(double duration, unsigned curve,
                                                            std::shared_ptr<QZValueAnimationDelegate> target,
                                                            QVariant context = {});

    explicit QZValueAnimation(double duration, unsigned curve);

    unsigned valueAnimationCurve() const { return m_curve; }
    double cubicProgressFromLinearProgress(double progress) const;

    // Read anew at every frame.
    double startValue() const { return m_startValue; }
    void setStartValue(double value) { m_startValue = value; }
    double endValue() const { return m_endValue; }
    void setEndValue(double value) { m_endValue = value; }
    QPointF startPoint() const { return m_startPoint; }
    void setStartPoint(QPointF point) { m_startPoint = point; }
    QPointF endPoint() const { return m_endPoint; }
    void setEndPoint(QPointF point) { m_endPoint = point; }

    QZValueAnimationDelegate* animationTarget() const { return m_target.get(); }
    void setAnimationTarget(QZValueAnimationDelegate* target);
    const QVariant& context() const { return m_context; }
    bool roundValue() const { return m_roundValue; }
    bool isValueAnimationStopped() const { return m_stopped; }

    void stopAnimation();
    void setCurrentProgress(double progress) override;

protected:
    void didStop() override { m_stopped = true; } // also when stopped through the base class

private:
    enum class Form { Values, Points, List, Target };
    struct ListEntry {
        QZAnimatedObject object;
        QString keyPath;
        double startValue = 0.0;
        double endValue = 0.0;
    };
    static std::shared_ptr<QZValueAnimation> makeForKeyPath(double duration, unsigned curve, Form form,
                                                            QZAnimatedObject object, QString keyPath, bool roundValue);
    void setAnimationsProgress(double progress);
    void setObjectValue(const QVariant& value);
    double rounded(double value) const;

    unsigned m_curve;
    Form m_form = Form::Values;
    std::vector<ListEntry> m_animations;
    QZAnimatedObject m_object;
    QString m_keyPath;
    double m_startValue = 0.0, m_endValue = 0.0;
    QPointF m_startPoint, m_endPoint;
    bool m_roundValue = false;
    platform::WeakPtr<QZValueAnimationDelegate> m_target;
    std::shared_ptr<QZValueAnimationDelegate> m_heldTarget;
    QVariant m_context;
    bool m_stopped = false;
};
