#pragma once

#include <QString>
#include <QStringList>

// Tile URL templates of the map-URL service, with the placeholders "{s}", "{z}", "{x}", "{y}".
// They are filled in by name, never used as format strings, so a "%" of a template stays text.
namespace QZMapURLTemplate {

// Every occurrence of the placeholder kept; a missing one appended (or put in front).
QString replacePlaceholder(const QString& placeholder, const QString& templateString, bool ifMissingAppend);
// The template with "{z}", "{x}", "{y}" appended when missing and "{s}" put in front when missing;
// null for null.
QString convertPlaceholderURLStringToFormatURLString(const QString& templateString);
// The template with every placeholder replaced.
QString fillTemplate(const QString& templateString, const QString& subdomain, qint64 z, qint64 x, qint64 y);

// A DNS label: letters, digits and hyphens, 1 to 63 characters.
bool isDNSLabel(const QString& text);
// Filled in, the template must give an http or https URL with a host, whatever the subdomain.
bool isAcceptableTemplate(const QString& templateString, const QStringList& subdomains);

} // namespace QZMapURLTemplate
