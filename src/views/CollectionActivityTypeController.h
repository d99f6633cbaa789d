#pragma once

#include "src/views/CollectionLabeledImageController.h"

#include "platform/core/Object.h"

class TarvikActivityType;

// One activity type as a tile: its icon, on the type's colour when selected, with the name in
// the label strip. The types chooser uses small borders and labels; the dashboard small
// borders, round tiles and one override colour.
class CollectionActivityTypeController : public CollectionLabeledImageController {
public:
    static constexpr QSizeF kActivityTypeItemSize{54, 64};

    CollectionActivityTypeController(platform::View* host, bool condensedMode, int textSize);

    TarvikActivityType* activityType() const { return m_activityType.get(); }
    void setActivityType(const platform::Ref<TarvikActivityType>& type) { m_activityType = type; }
    const platform::Color& overrideColor() const { return m_overrideColor; }
    void setOverrideColor(const platform::Color& color) { m_overrideColor = color; }
    bool roundItems() const { return m_roundItems; }
    void setRoundItems(bool on) { m_roundItems = on; }

    bool hasContent() const override { return bool(m_activityType); }
    bool usesIconFlapColorAsBackground() const override { return selected(); }
    platform::Color primaryIconFlapColor() const override;
    QString imageLabelText() const override;
    platform::BezierPath collectionItemPathWithRect(const QRectF& rect, double radius) const override;
    platform::BezierPath selectionIndicatorPathWithRect(const QRectF& rect, double radius) const override;
    bool clipsToContentClipPath() const override { return m_roundItems; }
    QSizeF minimumContentSize() const override { return {20.0, 20.0}; }
    void drawImageInRect(QPainter& painter, const QRectF& imageRect, const QRectF& labelRect, const QRectF& outerBounds,
                         const platform::BezierPath& clipPath) override;

    // The icon is white on a selected dark colour, else black; the relief is the other one.
    bool drawsLightIcon() const;

private:
    platform::Ref<TarvikActivityType> m_activityType;
    platform::Color m_overrideColor;
    bool m_roundItems = false;
};
