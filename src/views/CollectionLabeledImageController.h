#pragma once

#include "src/views/CollectionItemController.h"

// Fills a tile with one picture and, when asked, a dark strip with a label under it. The base
// of the activity type tiles and of the small equipment tiles.
class CollectionLabeledImageController : public CollectionItemController {
public:
    CollectionLabeledImageController(platform::View* host, bool condensedMode, int textSize);

    bool printLabel() const { return m_printLabel; }
    void setPrintLabel(bool on) { m_printLabel = on; }
    const platform::TextAttributes& labelAttributes() const { return m_labelAttributes; }

    // Hooks: the label's text and the picture.
    virtual QString imageLabelText() const { return {}; }
    virtual void drawImageInRect(QPainter& /*painter*/, const QRectF& /*imageRect*/, const QRectF& /*labelRect*/,
                                 const QRectF& /*outerBounds*/, const platform::BezierPath& /*clipPath*/)
    {
    }

    void drawContentInRect(QPainter& painter, const QRectF& contentRect, const QRectF& outerBounds,
                           const platform::BezierPath& clipPath) override;

    // The picture's square and the strip under it (y-up), as the content is laid out.
    struct Layout {
        QRectF image;
        QRectF label;
    };
    Layout layoutForContentRect(const QRectF& contentRect, const QRectF& outerBounds) const;

private:
    platform::TextAttributes m_labelAttributes;
    bool m_printLabel = false;
};
