#pragma once

#include "src/views/CollectionItemController.h"

class Equipment;
class TarvikActivityTypes;

// Fills a tile of the equipment grid with one item and its picture as background.
class CollectionEquipmentController : public CollectionItemController {
public:
    static constexpr QSizeF kStandardEquipmentItemSize{150, 156};
    static constexpr QSizeF kCompactEquipmentItemSize{250, 156};

    CollectionEquipmentController(platform::View* host, TarvikActivityTypes* activityTypes, bool condensedMode,
                                  int textSize);

    Equipment* equipment() const { return m_equipment.get(); }
    void setEquipment(const platform::Ref<Equipment>& equipment);
    platform::Image picture() const;

    std::optional<double> rating() const override;
    void setRating(double value) override;
    QStringList tags() const override;
    platform::Image primaryIconWithColor(const platform::Color& color, QSizeF size) const override;
    platform::Color primaryIconFlapColor() const override;
    platform::Image secondaryIconWithColor(const platform::Color& color, QSizeF size) const override;
    QString textForButton(int button) const override;
    QString badgeText() const override;
    platform::Color badgeColor() const override;
    bool hasContent() const override { return bool(m_equipment); }
    QString headerText() const override;
    bool supportsTopItemLabelText() const override { return true; }
    QString topItemLabelText() const override;
    double additionalHeaderMetricsSpacingWithHeaderHeight(double headerHeight) const override;
    void setupMetrics() override;
    void drawAdditionalContentBackground(QPainter& painter, const QRectF& content, const QRectF& outer,
                                         const platform::BezierPath& clip, const QRectF& item) override;

    // Where the picture lands: fitted in whole points, then scaled up to fill the target.
    static QRectF pictureRect(QSizeF pictureSize, const QRectF& target);
    // A warning triangle, drawn when the resources have no warning image.
    static platform::Image warningImage(const platform::Color& color, QSizeF size);

private:
    TarvikActivityTypes* m_activityTypes = nullptr;
    platform::Ref<Equipment> m_equipment;
};
