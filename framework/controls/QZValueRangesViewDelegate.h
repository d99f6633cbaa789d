#pragma once

#include "platform/ui/Weak.h"

#include <QString>

class QZValueRange;
class QZValueRangesView;

// What a value-range bar asks of its owner and tells it. The first argument is the bar.
class QZValueRangesViewDelegate : public virtual platform::Weakable {
public:
    virtual ~QZValueRangesViewDelegate() = default;
    // The bubble text of a range's value marker.
    virtual QString QZValueRangesViewNeedsTextForRange(QZValueRangesView& view, QZValueRange& range) = 0;
    // A click with interactive ranges: the range clicked, or null after a click on a divider.
    virtual void QZValueRangesViewDidClickRange(QZValueRangesView& view, QZValueRange* range) = 0;
    // The button went up after a press on a divider, moved or not.
    virtual void QZValueRangesViewDidCompleteDragOfRange(QZValueRangesView& view, QZValueRange& range) = 0;
};

// Optional: the texts of auxiliary markers; without it they have none.
class QZValueRangesViewFixedValueTexts {
public:
    virtual ~QZValueRangesViewFixedValueTexts() = default;
    virtual QString QZValueRangesViewNeedsTextForFixedValue(QZValueRangesView& view, double value) = 0;
};

// Optional: corrects every new boundary value before the limits apply.
class QZValueRangesViewValueCorrection {
public:
    virtual ~QZValueRangesViewValueCorrection() = default;
    virtual double QZValueRangesViewValueForSuggestedValue(QZValueRangesView& view, double value, QZValueRange& range) = 0;
};

// Optional: corrects the value step of one keyboard pixel.
class QZValueRangesViewKeyboardMovementCorrection {
public:
    virtual ~QZValueRangesViewKeyboardMovementCorrection() = default;
    virtual double QZValueRangesViewValueForSuggestedKeyboardMovementValue(QZValueRangesView& view, double value,
                                                                          QZValueRange& range) = 0;
};
