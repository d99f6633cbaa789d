#include "platform/graphics/TextLayoutDpi.h"

#include <QFont>
#include <QFontInfo>

namespace platform {

double textLayoutDpi()
{
    // Text laid out for a device loses its letter spacing, so layout runs without one;
    // the default resolution is read back from a font given in pixels.
    static const double dpi = [] {
        QFont probe(QStringLiteral("DejaVu Sans"));
        probe.setPixelSize(720);
        const double points = QFontInfo(probe).pointSizeF();
        return points > 0.0 ? 720.0 * 72.0 / points : 72.0;
    }();
    return dpi;
}

} // namespace platform
