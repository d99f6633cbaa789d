#pragma once

#include <QString>

class QFont;

namespace platform {

// A font by family, size in points (user-space units) and weight. The system fonts
// map to a sans-serif family installed with the system.
class Font {
public:
    Font() = default; // the system font at the system size
    Font(QString family, double pointSize, bool bold = false);

    static QString systemFamily();
    static double systemFontSize() { return 13.0; }
    static double smallSystemFontSize() { return 11.0; }
    static double miniSystemFontSize() { return 9.0; }
    static double labelFontSize() { return 10.0; }
    // A size of 0 or less means the usual size for that font.
    static Font systemFont(double size = 0.0);
    static Font boldSystemFont(double size = 0.0);
    static Font labelFont(double size = 0.0);
    static Font menuFont(double size = 0.0);

    const QString& family() const { return m_family; }
    double pointSize() const { return m_pointSize; }
    bool isBold() const { return m_bold; }
    Font withSize(double pointSize) const { return Font(m_family, pointSize, m_bold); }

    // Metrics in points; the descender is negative, as below the baseline.
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    // A QFont that is `pointSize` units tall in user space when laid out without a device.
    QFont toQFont() const;

    bool operator==(const Font& other) const = default;

private:
    QString m_family = systemFamily();
    double m_pointSize = systemFontSize();
    bool m_bold = false;
};

} // namespace platform
