#pragma once

#include <QString>

// Removes percent-encoding as far as it is valid: each run of escapes that decodes to UTF-8
// is replaced by its text; a malformed escape, or a run that is not UTF-8, stays as written.
QString URLDecodedStringAsFarAsValid(const QString& text);
