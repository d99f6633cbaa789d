#pragma once

#include <QApplication>
#include <QPointer>

namespace platform {

// The application's one instance of a proxy style that follows the application's style.
template <class Style>
Style* sharedStyle()
{
    static QPointer<Style> style;
    if (!style) {
        style = new Style;
        style->setParent(qApp);
    }
    return style;
}

} // namespace platform
