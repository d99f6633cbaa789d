#pragma once

#include "platform/ui/Document.h"
#include "src/core/data/TarvikData.h"
#include "src/network/TarvikNetworkEngine.h"

class TarvikDocumentPreferences;

// The application's document: it owns the document data and serves the phone-sync engine as
// its delegate. Reading and writing packages come later; a new document has empty data.
class TarvikDocument : public platform::Document, public TarvikNetworkDelegate {
public:
    using Ref = std::shared_ptr<TarvikDocument>;

    // New empty data whose undo goes to the document's undo manager.
    bool initWithType(const QString& type, platform::Error* error) override;

    const TarvikData::Ref& tarvikData() const { return m_tarvikData; }
    // Takes the data (null is accepted); the old data stops its timer and its undo.
    void setTarvikData(const TarvikData::Ref& data);
    // The preferences of the data, or null without data.
    platform::Ref<TarvikDocumentPreferences> documentPreferences() const;

    // False while the data's background work runs (quitting then would lose it).
    bool documentCanClose() const;

    // The main window's controller (the first one made), or null before the windows exist.
    platform::WindowController* controller() const;

    // One plain window until the main window exists.
    void makeWindowControllers() override;

private:
    TarvikData::Ref m_tarvikData;
};
