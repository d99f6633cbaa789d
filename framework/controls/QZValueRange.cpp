/*
 * Describes a named value range whose properties are reachable by key path through its key table,
 * which is how an animation can move maxValue. Animated changes of maxValue go to a single shared
 * animator. The animator gathers every request made within kBatchDelay of the last one into a list
 * and commits it as one QZValueAnimation lasting kDuration.
 */
#include "framework/controls/QZValueRange.h"

using platform::Color;
using platform::KeyTable;
using platform::KeyTableBuilder;

const KeyTable& QZValueRange::staticKeyTable()
{
    // The parent table is chained first. The cast picks the one-argument setMaxValue for the
    // maxValue key, because the two-argument overload would otherwise make the member pointer
    // ambiguous.
    static const KeyTable table = KeyTableBuilder<QZValueRange>(&Object::staticKeyTable())
                                      .property(QStringLiteral("name"), &QZValueRange::name, &QZValueRange::setName)
                                      .property(QStringLiteral("maxValue"), &QZValueRange::maxValue,
                                                static_cast<void (QZValueRange::*)(double)>(&QZValueRange::setMaxValue))
                                      .property(QStringLiteral("color"), &QZValueRange::color, &QZValueRange::setColor)
                                      .property(QStringLiteral("tint"), &QZValueRange::tint, &QZValueRange::setTint)
                                      .property(QStringLiteral("visible"), &QZValueRange::visible, &QZValueRange::setVisible)
                                      .build();
    return table;
}

QZValueRangeRef QZValueRange::valueRangeWithName(const QString& name, double maxValue, const Color& color,
                                                 const QVariant& representedObject, bool isMainValue, bool visible,
                                                 bool dividerHidden, const Color& tint)
{
    // Creating the range with make_shared lets weak_from_this find the owner later; setMaxValue
    // animates only ranges owned this way.
    auto range = std::make_shared<QZValueRange>();
    range->m_name = name;
    range->m_maxValue = maxValue;
    range->m_color = color;
    range->m_representedObject = representedObject;
    range->m_isMainValue = isMainValue;
    range->m_visible = visible;
    range->m_dividerHidden = dividerHidden;
    range->m_tint = tint;
    return range;
}

QZValueRangeRef QZValueRange::valueRangeWithName(const QString& name, double maxValue, const Color& color,
                                                 const QVariant& representedObject, bool isMainValue, bool visible,
                                                 const Color& tint)
{
    // This overload behaves the same with the divider shown.
    return valueRangeWithName(name, maxValue, color, representedObject, isMainValue, visible, false, tint);
}

void QZValueRange::setMaxValue(double maxValue, bool animated)
{
    if (maxValue == m_maxValue)
        return; // NaN never compares equal, so a NaN on either side is a change
    // A range not owned by a shared pointer locks to null and is updated at once.
    auto self = std::static_pointer_cast<QZValueRange>(weak_from_this().lock());
    // An open end has no value to move from or to: the change is applied at once.
    if (!animated || !self || std::isnan(maxValue) || std::isnan(m_maxValue)) {
        setMaxValue(maxValue);
        return;
    }
    QZValueRangeAnimator::animator().addAnimationForRange(self, maxValue);
}

// Animator -------------------------------------------------------------------------------------

QZValueRangeAnimator& QZValueRangeAnimator::animator()
{
    static QZValueRangeAnimator* shared = new QZValueRangeAnimator(); // made once; thread-safe initialisation
    return *shared;
}

void QZValueRangeAnimator::addAnimationForRange(const QZValueRangeRef& range, double maxValue)
{
    // Every earlier commit of the batch is dropped: the batch starts after the last request.
    platform::MainQueue::cancelAll(this);
    // The first request since the last commit opens a new batch.
    if (!m_currentSlot)
        m_currentSlot.emplace();
    // The start value is the range's maxValue at the time of this request, which may be partway
    // through an earlier animation. If the same range is requested twice, it gets two entries, and
    // the later one wins at each frame.
    m_currentSlot->append(QVariantMap{{kQZValueAnimationObjectKey, QVariant::fromValue(platform::ObjectRef(range))},
                                      {kQZValueAnimationKeyPathKey, QStringLiteral("maxValue")},
                                      {kQZValueAnimationStartValueKey, range->maxValue()},
                                      {kQZValueAnimationEndValueKey, maxValue}});
    // The batch is copied into the closure so the scheduled commit carries it as it stands now. A
    // further request within kBatchDelay cancels this commit and schedules the longer list, so two
    // ranges requested in turn yield one commit holding both.
    const QVariantList batch = *m_currentSlot;
    platform::MainQueue::after(kBatchDelay, [this, batch] { commitCurrentAnimations(batch); }, this);
}

void QZValueRangeAnimator::commitCurrentAnimations(const QVariantList& animations)
{
    auto animation = QZValueAnimation::makeWithAnimations(kDuration, 0, animations, false);
    m_lastAnimation = animation;
    // Clearing the slot makes the next request start a fresh batch. Every batch uses curve 0 and
    // no rounding.
    m_currentSlot.reset();
    animation->startAnimation(); // it keeps itself (and its ranges) alive until its end
}
