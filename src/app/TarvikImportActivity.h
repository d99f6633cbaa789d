#pragma once

// What a save asks of the document's sync manager: whether an import is under way. The sync
// manager answers it; the main window controller, which owns the sync manager, hands it out.
class TarvikImportActivity {
public:
    virtual ~TarvikImportActivity() = default;
    virtual bool isCurrentlyImporting() const = 0;
};

// Implemented by the main window controller: its sync manager, or null before it has one.
class TarvikImportActivitySource {
public:
    virtual ~TarvikImportActivitySource() = default;
    virtual TarvikImportActivity* importActivity() const = 0;
};
