#pragma once

#include "src/core/library/Equipment.h"
#include "src/views/CollectionLabeledImageController.h"

// One equipment item as a small tile of the activity equipment picker: the item's picture
// filling the tile above its name.
class CollectionEquipmentMiniController : public CollectionLabeledImageController {
public:
    static constexpr QSizeF kEquipmentMiniItemSize{54, 64};
    QSizeF itemSize() const override { return kEquipmentMiniItemSize; }

    CollectionEquipmentMiniController(platform::View* host, bool condensedMode, int textSize);

    Equipment* equipment() const { return m_equipment.get(); }
    void setEquipment(const Equipment::Ref& equipment) { m_equipment = equipment; }

    bool hasContent() const override;
    QString imageLabelText() const override;
    void drawImageInRect(QPainter& painter, const QRectF& imageRect, const QRectF& labelRect, const QRectF& outerBounds,
                         const platform::BezierPath& clipPath) override;

    // The centred part of a picture of `source` size with the aspect ratio of `target`, in whole points.
    static QRectF sourceRectForTarget(QSizeF source, QSizeF target);

private:
    Equipment::Ref m_equipment;
};
