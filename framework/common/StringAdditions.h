#pragma once

#include <QString>

// Text helpers. A null QString stands for an absent text.

// Runs of blanks (U+0020) become one blank, leading and trailing blanks go; tabs
// and line breaks stay.
QString stringByRemovingDuplicateWhitespaces(const QString& text);

// first + separator + second; with one of them absent, the other (null when both are).
QString stringByConcatenatingString(const QString& first, const QString& second, const QString& separator);

// Percent encoding for a URL query component: everything but letters, digits and "-._~".
QString URLEncodedString(const QString& text);
// Decodes percent escapes; null when an escape is invalid or the bytes are not UTF-8.
QString URLDecodedString(const QString& text);
