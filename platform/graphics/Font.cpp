#include "platform/graphics/Font.h"

#include "platform/graphics/TextLayoutDpi.h"

#include <QFont>
#include <QFontMetricsF>
#include <vector>

namespace platform {

Font::Font(QString family, double pointSize, bool bold) : m_family(std::move(family)), m_pointSize(pointSize), m_bold(bold) {}

QString Font::systemFamily()
{
    return QStringLiteral("DejaVu Sans");
}

Font Font::systemFont(double size) { return Font(systemFamily(), size > 0.0 ? size : systemFontSize()); }
Font Font::boldSystemFont(double size) { return Font(systemFamily(), size > 0.0 ? size : systemFontSize(), true); }
Font Font::labelFont(double size) { return Font(systemFamily(), size > 0.0 ? size : labelFontSize()); }
Font Font::menuFont(double size) { return Font(systemFamily(), size > 0.0 ? size : systemFontSize()); }

QFont Font::toQFont() const
{
    // Copies of one QFont share its resolved font engines; a new QFont looks its family up
    // again. Per thread, as Qt's font cache is.
    struct Key {
        QString family;
        double pointSize;
        bool bold;
        bool operator==(const Key& other) const
        {
            return pointSize == other.pointSize && bold == other.bold && family == other.family;
        }
    };
    struct Entry {
        Key key;
        QFont font;
    };
    thread_local std::vector<Entry> made;
    const Key key{m_family, m_pointSize, m_bold};
    for (const Entry& entry : made)
        if (entry.key == key)
            return entry.font;
    QFont font(m_family);
    font.setPointSizeF((m_pointSize > 0.0 ? m_pointSize : systemFontSize()) * 72.0 / textLayoutDpi());
    font.setBold(m_bold);
    // Unhinted outlines keep advances the same at every scale, so measuring and drawing agree.
    font.setHintingPreference(QFont::PreferNoHinting);
    if (made.size() >= 64)
        made.erase(made.begin());
    made.push_back({key, font});
    return font;
}

double Font::ascender() const { return QFontMetricsF(toQFont()).ascent(); }
double Font::descender() const { return -QFontMetricsF(toQFont()).descent(); }
double Font::lineHeight() const { return QFontMetricsF(toQFont()).lineSpacing(); }

} // namespace platform
