/*
 * Works on the file-node tree of a package through shared FileWrapperRef handles. The path helpers
 * walk a list of names from a starting node to make, list or prune folders, and the encode and
 * decode helpers turn objects and string lists into regular-file nodes and back. Every decode
 * reads its bytes through contentsOf, which logs and answers nothing for a null, non-regular or
 * unreadable node, so callers only test the returned optional or nil value. Unarchiver failures,
 * whether reported through its error or thrown as a platform exception, end in one log line and an
 * empty result.
 */
#include "src/core/data/PackageFileWrappers.h"

#include "framework/common/FileWrapperArchiving.h"

#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"

#include <QStringDecoder>

namespace packagefiles {

namespace {

// Prefers the node's own filename and falls back to its preferred one, so a node not yet saved
// under a name is still named in the log.
QString nameOf(const FileWrapperRef& node)
{
    if (!node)
        return QStringLiteral("(null)");
    return node->filename().isEmpty() ? node->preferredFilename() : node->filename();
}

void logDecodingFailure(const FileWrapperRef& node, const QString& reason)
{
    platform::logLine(QStringLiteral("Exception while trying to decode wrapper contents %1\n%2").arg(nameOf(node), reason));
}

// Answers nothing, with one log line, for a null node, a folder, or a regular file that yields no
// contents; an empty but present file comes back as an empty array.
std::optional<QByteArray> contentsOf(const FileWrapperRef& node)
{
    std::optional<QByteArray> contents;
    if (node && node->isRegularFile())
        contents = node->regularFileContents();
    if (!contents)
        platform::logLine(QStringLiteral("No data from wrapper: %1").arg(nameOf(node)));
    return contents;
}

} // namespace

void addFileWrapperReplacingExistingWrapper(const FileWrapperRef& folder, const FileWrapperRef& node)
{
    if (!folder || !node)
        return;
    // The lookup uses the new node's preferred name, so whatever holds that name is replaced;
    // adding the very same node again changes nothing.
    const FileWrapperRef existing = folder->fileWrapperNamed(node->preferredFilename());
    if (existing == node)
        return;
    if (existing)
        folder->removeFileWrapper(existing);
    folder->addFileWrapper(node);
}

FileWrapperRef makeSubWrappersWithPath(const FileWrapperRef& node, const QStringList& path)
{
    // An empty path returns the starting node unchanged, even when it is null. Each missing name
    // gets a fresh directory node: with path a/b where only a exists, b is made inside a and
    // returned.
    FileWrapperRef current = node;
    for (const QString& name : path) {
        if (!current)
            return nullptr;
        FileWrapperRef child = current->fileWrapperNamed(name);
        if (!child) {
            child = platform::FileWrapper::directory();
            child->setPreferredFilename(name);
            // An empty name back from addFileWrapper is taken as a failed add.
            if (current->addFileWrapper(child).isEmpty())
                return nullptr; // not a folder, or a name no file can have
        }
        current = child;
    }
    return current;
}

std::optional<QList<FileWrapperRef>> subWrappersWithPath(const FileWrapperRef& node, const QStringList& path, bool addSelf)
{
    if (!node)
        return std::nullopt;
    QList<FileWrapperRef> nodes;
    nodes.reserve(path.size() + 1);
    if (addSelf)
        nodes.append(node);
    FileWrapperRef current = node;
    for (const QString& name : path) {
        // A non-directory in the middle of the path ends the walk as if the name were missing.
        // With addSelf and path a/b, a full walk gives [node, a, b]; if b is absent the answer is
        // nothing, not a shorter list.
        current = current->isDirectory() ? current->fileWrapperNamed(name) : nullptr;
        if (!current)
            return std::nullopt;
        nodes.append(current);
    }
    return nodes;
}

bool removeWrapperOnPath(const FileWrapperRef& node, const QStringList& path)
{
    // An empty path would name the receiver itself, which is never removed.
    if (path.isEmpty())
        return false;
    const auto nodes = subWrappersWithPath(node, path, true);
    if (!nodes)
        return false;
    // nodes[i] is the parent of nodes[i + 1]; nodes[0] is the receiver, which stays.
    for (qsizetype i = nodes->size() - 1; i > 0; --i) {
        // Walks back from the leaf: the leaf is always removed, each folder above it only once it
        // has no children left, and the first non-empty folder stops the walk. For a/b/c with
        // nodes [root, a, b, c], c leaves b, then b leaves a if b is now empty, then a leaves root
        // if a is empty.
        if (i < nodes->size() - 1 && !nodes->at(i)->fileWrappers().isEmpty())
            break;
        nodes->at(i - 1)->removeFileWrapper(nodes->at(i));
    }
    return true;
}

FileWrapperRef fileWrapperByArchivingUsingKey(const platform::CodedValue& object, const QString& key,
                                              const QString& preferredName)
{
    // The global qualifier is needed: unqualified, the call would find this packagefiles function
    // again and recurse forever.
    return ::fileWrapperByArchivingUsingKey(object, key, preferredName);
}

platform::CodedValue objectByDecodingArchiveInFileWrapper(const FileWrapperRef& node,
                                                          const std::optional<QStringList>& classes,
                                                          const QString& key, bool decodeSecurely)
{
    std::optional<QByteArray> contents = contentsOf(node);
    if (contents && contents->isEmpty()) {
        // An empty file holds no archive at all.
        platform::logLine(QStringLiteral("No data from wrapper: %1").arg(nameOf(node)));
        contents.reset();
    }
    if (!contents)
        return {};
    try {
        platform::Error error;
        // Only both conditions together select the class-checked decode; classes given without
        // decodeSecurely fall through to the plain coder below.
        if (classes && decodeSecurely) {
            platform::CodedValue value =
                platform::KeyedUnarchiver::unarchivedObjectOfClasses(*classes, *contents, key, &error, true);
            // An error with a non-empty domain is logged, but the decoded value, possibly nil, is
            // still returned.
            if (!error.domain().isEmpty())
                logDecodingFailure(node, error.localizedDescription());
            return value;
        }
        auto coder = platform::KeyedUnarchiver::create(*contents, &error, false);
        // A coder that could not be made over the bytes means the archive is unreadable; its error
        // is logged and nil returned.
        if (!coder) {
            logDecodingFailure(node, error.localizedDescription());
            return {};
        }
        return coder->decodeObject(key);
    } catch (const platform::Exception& exception) {
        logDecodingFailure(node, exception.reason());
        return {};
    }
}

platform::CodedValue objectByDecodingArchiveContainedInDirectoryWrapper(const FileWrapperRef& folder,
                                                                        const QString& filename,
                                                                        const std::optional<QStringList>& classes,
                                                                        const QString& key, bool decodeSecurely)
{
    // A null folder counts as a missing file; the filename is logged because there is no node to
    // name.
    FileWrapperRef node = folder ? folder->fileWrapperNamed(filename) : nullptr;
    if (!node) {
        platform::logLine(QStringLiteral("No data from wrapper: %1").arg(filename));
        return {};
    }
    return objectByDecodingArchiveInFileWrapper(node, classes, key, decodeSecurely);
}

FileWrapperRef fileWrapperByEncodingAsSimpleTextFileNamed(const QStringList& strings, const QString& filename)
{
    // Lines are joined without a final line feed, so ["a", "b"] is written as "a\nb" and reads
    // back as the same two strings.
    return platform::FileWrapper::regularFile(strings.join(QLatin1Char('\n')).toUtf8(), filename);
}

std::optional<QStringList> objectByDecodingSimpleTextFileInFileWrapper(const FileWrapperRef& node)
{
    const std::optional<QByteArray> contents = contentsOf(node);
    if (!contents)
        return std::nullopt;
    // Splitting an empty text would give one empty string, so an empty file is answered as an
    // empty list, matching an empty list written.
    if (contents->isEmpty())
        return QStringList();
    // Decodes the whole buffer in one stateless call; any invalid UTF-8 sets hasError and the file
    // is rejected rather than read with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(*contents);
    if (decoder.hasError()) {
        logDecodingFailure(node, QStringLiteral("The text is not UTF-8"));
        return std::nullopt;
    }
    // A trailing line feed gives a last empty string: "a\n" reads as ["a", ""].
    return text.split(QLatin1Char('\n'));
}

std::optional<QStringList> objectByDecodingSimpleTextFileContainedInFileWrapper(const FileWrapperRef& folder,
                                                                                const QString& filename)
{
    FileWrapperRef node = folder ? folder->fileWrapperNamed(filename) : nullptr;
    if (!node) {
        platform::logLine(QStringLiteral("No data from wrapper: %1").arg(filename));
        return std::nullopt;
    }
    return objectByDecodingSimpleTextFileInFileWrapper(node);
}

} // namespace packagefiles
