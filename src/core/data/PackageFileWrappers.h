#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/core/FileWrapper.h"

#include <QStringList>
#include <optional>

// Operations on the file tree of a document package: nodes addressed by a path of names,
// replaced and pruned; objects archived into file nodes and decoded back; string lists
// stored as text files. Decoding never raises for a damaged file: it logs and answers nothing.
namespace packagefiles {

using platform::FileWrapperRef;

// Adds the node under its preferred name; the node already there is kept when it is the same.
void addFileWrapperReplacingExistingWrapper(const FileWrapperRef& folder, const FileWrapperRef& node);
// The deepest node of the path, making missing folders on the way; the node itself for an empty path.
FileWrapperRef makeSubWrappersWithPath(const FileWrapperRef& node, const QStringList& path);
// The nodes along the path (the node itself first when asked); nothing when a name is missing.
std::optional<QList<FileWrapperRef>> subWrappersWithPath(const FileWrapperRef& node, const QStringList& path,
                                                         bool addSelf = false);
// Removes the leaf of the path and every folder above it that became empty, never `node`.
bool removeWrapperOnPath(const FileWrapperRef& node, const QStringList& path);

// A regular file holding the object archived under the root key (binary property list).
// An object that cannot be archived is a programming error and raises.
FileWrapperRef fileWrapperByArchivingUsingKey(const platform::CodedValue& object, const QString& key,
                                              const QString& preferredName);
// The object under the root key: only of `classes` (and their members) when both classes are
// given and `decodeSecurely` is set, else unchecked. Nil, logged, when the file is missing,
// unreadable or damaged.
platform::CodedValue objectByDecodingArchiveInFileWrapper(const FileWrapperRef& node,
                                                          const std::optional<QStringList>& classes,
                                                          const QString& key, bool decodeSecurely);
platform::CodedValue objectByDecodingArchiveContainedInDirectoryWrapper(const FileWrapperRef& folder,
                                                                        const QString& filename,
                                                                        const std::optional<QStringList>& classes,
                                                                        const QString& key, bool decodeSecurely);

// The strings joined by line feeds, UTF-8.
FileWrapperRef fileWrapperByEncodingAsSimpleTextFileNamed(const QStringList& strings, const QString& filename);
// The text split at every line feed (an empty file gives an empty list); nothing without contents.
std::optional<QStringList> objectByDecodingSimpleTextFileInFileWrapper(const FileWrapperRef& node);
std::optional<QStringList> objectByDecodingSimpleTextFileContainedInFileWrapper(const FileWrapperRef& folder,
                                                                                const QString& filename);

} // namespace packagefiles
