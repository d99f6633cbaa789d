#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/View.h"

#include <QUrl>
#include <variant>

class QZBorderedImageView;

class QZBorderedImageViewDelegate : public virtual platform::Weakable {
public:
    // An accepted drop: the image, or a null image when the file could not be read as one.
    virtual void QZBorderedImageViewDidReceiveDroppedImage(QZBorderedImageView& view, const platform::Image& image) = 0;
    // A double click while forwardClicks is on.
    virtual void QZBorderedImageViewDidReceiveDoubleClick(QZBorderedImageView& view) = 0;
};

// A picture inside a rounded or round border, with optional spacing, a selection look,
// whitened top and bottom zones, a greyed spill into the border area and a hint text. Image
// files and images dropped on it go to the target, which decides what to show.
class QZBorderedImageView : public platform::View, public platform::DraggingDestination {
public:
    using DraggedObject = std::variant<std::monostate, QUrl, platform::Image>;
    // Larger images are not read from dropped files.
    static constexpr qint64 kMaximumDroppedPixels = 100'000'000;

    // Made in code: centres the image; drops only after registerForImageDrops().
    explicit QZBorderedImageView(const QRectF& frame = QRectF());

    QZBorderedImageViewDelegate* target() const { return m_target.get(); }
    void setTarget(QZBorderedImageViewDelegate* target) { m_target = target; }
    const platform::Image& image() const { return m_image; }
    void setImage(const platform::Image& image);
    bool forwardClicks() const { return m_forwardClicks; }
    void setForwardClicks(bool on) { m_forwardClicks = on; }
    double topZoneHeight() const { return m_topZoneHeight; }
    void setTopZoneHeight(double height) { m_topZoneHeight = height; }
    double bottomZoneHeight() const { return m_bottomZoneHeight; }
    void setBottomZoneHeight(double height) { m_bottomZoneHeight = height; }
    const platform::Image& dragImage() const { return m_dragImage; }
    bool smallSize() const { return m_smallSize; }
    void setSmallSize(bool on) { m_smallSize = on; }
    bool selected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }
    bool shrinkUnselected() const { return m_shrinkUnselected; }
    void setShrinkUnselected(bool on) { m_shrinkUnselected = on; }
    bool centersImage() const { return m_centersImage; }
    void setCentersImage(bool on) { m_centersImage = on; }
    bool fillsFrame() const { return m_fillsFrame; }
    void setFillsFrame(bool on) { m_fillsFrame = on; }
    bool spillOverBorder() const { return m_spillOverBorder; }
    void setSpillOverBorder(bool on) { m_spillOverBorder = on; }
    bool roundBorder() const { return m_roundBorder; }
    void setRoundBorder(bool on) { m_roundBorder = on; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    const platform::Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const platform::Color& color);
    const QString& imageHint() const { return m_imageHint; }
    void setImageHint(const QString& hint);

    double borderRadius() const { return m_smallSize ? 5 : 10; }
    double borderSpacing() const { return m_smallSize ? 1 : (m_spillOverBorder ? 5 : 2); }
    double shadowSize() const { return m_smallSize ? 3 : 6; }

    // Where the parts go in the bounds, for a picture of `pictureSize`.
    struct Layout {
        QRectF bounds;  // B
        double margin = 0;
        double radius = 0;
        QRectF area;    // A: where the picture shows
        QRectF source;  // S: the part of the picture shown in A (empty without a picture)
        QRectF spillSource; // C: the part of the picture greyed into B
        platform::BezierPath border;
        QRectF topZone, bottomZone;
    };
    Layout layoutForPictureSize(QSizeF pictureSize) const;

    // Interface files register the view for drops of file names and TIFF images when loaded.
    void awakeFromNib() override { registerForImageDrops(); }
    void registerForImageDrops();
    bool acceptsFirstResponder() const override { return false; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;

    static DraggedObject draggedObject(platform::DraggingInfo& info);
    static platform::Image imageFromDraggedObject(const DraggedObject& object);
    // Reads an image file through Qt's image reader; null when unreadable or too large.
    static platform::Image imageFromFile(const QString& path);
    unsigned draggingEntered(platform::DraggingInfo& info) override;
    unsigned draggingUpdated(platform::DraggingInfo&) override { return m_lastOperation; }
    void draggingExited(platform::DraggingInfo* info) override;
    bool prepareForDragOperation(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    void concludeDragOperation(platform::DraggingInfo* info) override;
    bool wantsPeriodicDraggingUpdates() const { return false; }

private:
    void endDrag();
    void drawHint(QPainter& painter, const Layout& layout) const;

    platform::WeakPtr<QZBorderedImageViewDelegate> m_target;
    platform::Image m_image;
    platform::Image m_dragImage;
    bool m_forwardClicks = false;
    double m_topZoneHeight = 0;
    double m_bottomZoneHeight = 0;
    bool m_smallSize = false;
    bool m_selected = false;
    bool m_shrinkUnselected = false;
    bool m_centersImage = true;
    bool m_fillsFrame = false;
    bool m_spillOverBorder = false;
    bool m_roundBorder = false;
    double m_borderWidth = 0;
    platform::Color m_borderColor;
    QString m_imageHint;
    bool m_dragInProgress = false;
};
