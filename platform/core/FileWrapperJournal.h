#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <vector>

namespace platform {

// The moves and deletions that turn a package on disk from its old state into its new one,
// written into the package before the first of them happens. A write cut off half-way thus
// leaves a package that the next open (or write) brings to the new state whole: every step
// can be carried out again and skips what was already done.
//
// Paths are relative to the package; a move may take its source from the staging folder
// beside the package (a folder named "." + the package's name + ".saving-XXXXXX"). The
// journal is outside data when read back: paths that leave the package or that staging
// folder, or that pass through a symbolic link, are refused.
struct FileWrapperJournal {
    struct Step {
        enum class Kind { Move, Remove };
        Kind kind = Kind::Move;
        bool fromStaging = false; // the source lies in the staging folder, not in the package
        QString source;           // Move only
        QString target;           // the path moved to or removed
    };

    QString stagingFolder; // its name beside the package; empty when no step uses it
    std::vector<Step> steps;

    static const QString& fileName();

    // Whether a name is one of the staging folders a write makes beside what it replaces.
    static bool isStagingFolderName(const QString& name);

    // Writes the journal durably into the package (under a temporary name, then renamed).
    bool writeInto(const QString& package, Error* error) const;
    // Carries out the steps in order, flushes them to disk, deletes the staging folder and
    // the journal. On failure the journal stays, for the next open or write to finish.
    bool carryOut(const QString& package, Error* error) const;

    // Finishes the journal a write left in the package; true when there was none. A journal
    // that is damaged or names paths outside is deleted unread (and logged).
    static bool finishInterruptedWrite(const QString& package, Error* error);
    // Deletes staging folders left beside the package and inside it by writes that were
    // cut off (after finishing any interrupted write that still needs one). A staging folder
    // that a writer still holds (StagingFolderLock, in this or another program) stays.
    static void removeLeftovers(const QString& package, const QString& keptStagingFolder = QString());
    static bool isStagingFolderInUse(const QString& path);

private:
    // Whether every path stays inside the package (or the staging folder), past no link.
    bool staysInside(const QString& package) const;
    static bool read(const QString& package, FileWrapperJournal* journal, Error* error);
};

// Held by a write on its staging folder while it lives (an advisory lock on the folder).
class StagingFolderLock {
public:
    explicit StagingFolderLock(const QString& path);
    ~StagingFolderLock();
    StagingFolderLock(const StagingFolderLock&) = delete;
    StagingFolderLock& operator=(const StagingFolderLock&) = delete;

private:
    int m_descriptor = -1;
};

} // namespace platform
