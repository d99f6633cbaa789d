#pragma once

#include <QString>
#include <optional>

// What the equipment store reads of the document's preferences: the id that reminders
// carry back to their document.
class DocumentIdSource {
public:
    virtual ~DocumentIdSource() = default;
    // The 36-character upper-case UUID text; none when the document has no id.
    virtual std::optional<QString> documentID() const = 0;
};
