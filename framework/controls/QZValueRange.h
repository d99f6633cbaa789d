#pragma once

#include "framework/controls/QZValueAnimation.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Object.h"
#include "platform/graphics/Color.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

class QZValueRange;
using QZValueRangeRef = std::shared_ptr<QZValueRange>;

// One range of a value-range bar: it reaches from the previous range's maxValue up to its own.
// A NaN maxValue is an open end: no divider, no value bubble, and the range fills the bar to
// its right end. The bar's owner keeps the ranges ordered by maxValue; the neighbour links are
// set by the editor and never keep a range alive. "maxValue" and "tint" are observable.
class QZValueRange : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    static QZValueRangeRef valueRangeWithName(const QString& name, double maxValue, const platform::Color& color,
                                              const QVariant& representedObject = {}, bool isMainValue = false,
                                              bool visible = true, bool dividerHidden = false,
                                              const platform::Color& tint = {});
    static QZValueRangeRef valueRangeWithName(const QString& name, double maxValue, const platform::Color& color,
                                              const QVariant& representedObject, bool isMainValue, bool visible,
                                              const platform::Color& tint);

    const QString& name() const { return m_name; }
    void setName(const QString& name) { setAndNotify(m_name, name, QStringLiteral("name")); }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue) { setAndNotify(m_maxValue, maxValue, QStringLiteral("maxValue")); }
    // Nothing for an equal value (NaN on either side counts as a change); animated changes of a
    // burst of ranges are batched into one animation by the shared animator.
    void setMaxValue(double maxValue, bool animated);
    const platform::Color& color() const { return m_color; }
    void setColor(const platform::Color& color) { setAndNotify(m_color, color, QStringLiteral("color")); }
    const QVariant& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    bool isMainValue() const { return m_isMainValue; }
    void setIsMainValue(bool main) { m_isMainValue = main; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool dividerHidden() const { return m_dividerHidden; }
    void setDividerHidden(bool hidden) { m_dividerHidden = hidden; }
    // Null: the bar's default marker tint.
    const platform::Color& tint() const { return m_tint; }
    void setTint(const platform::Color& tint) { setAndNotify(m_tint, tint, QStringLiteral("tint")); }
    // -1: a hard lower limit, +1: a hard upper limit, 0: none (read by the automatic adjustment).
    long long hasAbsoluteBoundary() const { return m_hasAbsoluteBoundary; }
    void setHasAbsoluteBoundary(long long boundary) { m_hasAbsoluteBoundary = boundary; }
    double absoluteBoundary() const { return m_absoluteBoundary; }
    void setAbsoluteBoundary(double boundary) { m_absoluteBoundary = boundary; }
    bool attachMarkerToBottom() const { return m_attachMarkerToBottom; }
    void setAttachMarkerToBottom(bool bottom) { m_attachMarkerToBottom = bottom; }
    QZValueRange* previousRange() const { return m_previousRange; }
    void setPreviousRange(QZValueRange* range) { m_previousRange = range; }
    QZValueRange* nextRange() const { return m_nextRange; }
    void setNextRange(QZValueRange* range) { m_nextRange = range; }

private:
    QString m_name;
    double m_maxValue = std::numeric_limits<double>::quiet_NaN();
    platform::Color m_color;
    QVariant m_representedObject;
    bool m_isMainValue = false;
    bool m_visible = true;
    bool m_dividerHidden = false;
    platform::Color m_tint;
    long long m_hasAbsoluteBoundary = 0;
    double m_absoluteBoundary = 0.0;
    bool m_attachMarkerToBottom = false;
    QZValueRange* m_previousRange = nullptr;
    QZValueRange* m_nextRange = nullptr;
};

// Collects the animated boundary changes of a burst of requests and starts them, 0.05 s after
// the last request, as one 0.5 s ease-in-out animation of "maxValue" over every range asked
// for. The running animation holds its ranges until it ends. Main thread only.
class QZValueRangeAnimator {
public:
    static constexpr double kBatchDelay = 0.05;
    static constexpr double kDuration = 0.5;

    static QZValueRangeAnimator& animator();

    void addAnimationForRange(const QZValueRangeRef& range, double maxValue);
    void commitCurrentAnimations(const QVariantList& animations);

    // The entries waiting for the batch delay; none when idle.
    const std::optional<QVariantList>& currentSlot() const { return m_currentSlot; }
    // The animation of the last committed batch while it runs.
    std::shared_ptr<QZValueAnimation> lastAnimation() const { return m_lastAnimation.lock(); }

private:
    QZValueRangeAnimator() = default;
    std::optional<QVariantList> m_currentSlot;
    std::weak_ptr<QZValueAnimation> m_lastAnimation;
};
