#pragma once

#include "src/core/library/PlainKeyedDecoding.h"

namespace platform {
class SecretStore;
} // namespace platform

// The secrets of one document (service authorisations, pairing pass codes) in the secret
// store rather than in the document, each under the document's id and a field name. A
// dictionary is kept as a keyed archive, so that any stored value comes back as it was.
class DocumentSecrets {
public:
    // The shared store unless one is given.
    explicit DocumentSecrets(QString documentID, platform::SecretStore* store = nullptr);

    const QString& documentID() const { return m_documentID; }
    // Stores the dictionary, or removes the field for none.
    void setDictionary(const QString& field, const std::optional<CodedDictionary>& value) const;
    // None when the store holds nothing readable under the field.
    std::optional<CodedDictionary> dictionary(const QString& field) const;

private:
    QString key(const QString& field) const { return m_documentID + QLatin1Char('/') + field; }
    platform::SecretStore& store() const;

    QString m_documentID;
    platform::SecretStore* m_store;
};
