// Every library links only downwards; this reads the sources and fails on an include that
// reaches a layer above the including file's own.
#include "support/TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvik::test::writeFile;

namespace {

// Library folders lowest first, as the top-level CMakeLists lists them; the application last.
QStringList layerOrder(const QString& root)
{
    // With no top-level CMakeLists the order is empty, and the first test's size check then fails.
    QFile file(root + "/CMakeLists.txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Captures the whitespace-separated names inside set(TARVIK_LIBRARY_FOLDERS ...) up to the
    // first ')'. [^)] also matches newlines, so a list spread over several lines is read whole.
    const QRegularExpression list(R"(set\(TARVIK_LIBRARY_FOLDERS\s+([^)]*)\))");
    const auto match = list.match(text);
    if (!match.hasMatch())
        return {};
    QStringList folders = match.captured(1).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    // src/app goes last, so it may include any library but no library may include it.
    folders << "src/app";
    return folders;
}

// Index of the folder that owns a path (the longest listed prefix), or -1.
int layerOf(const QString& path, const QStringList& order)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < order.size(); ++i) {
        const QString prefix = order[i] + '/';
        // The trailing '/' keeps platform/core from matching platform/coreX. The longest match
        // wins, so a path under both a folder and a listed subfolder of it belongs to the
        // subfolder.
        if (path.startsWith(prefix) && prefix.size() > bestLength) {
            best = i;
            bestLength = prefix.size();
        }
    }
    return best;
}

// "file: include" for every include of a higher layer under platform/, framework/ and src/.
QStringList upwardIncludes(const QString& root)
{
    const QStringList order = layerOrder(root);
    // Only quoted includes match. Angle-bracket includes of Qt or the standard library are never
    // checked.
    const QRegularExpression include(R"re(^\s*#\s*include\s*"([^"]+)")re",
                                     QRegularExpression::MultilineOption);
    QStringList found;
    for (const QString top : {"platform", "framework", "src"}) {
        QDirIterator it(root + '/' + top, {"*.h", "*.cpp"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(root).relativeFilePath(path);
            const int own = layerOf(relative, order);
            QFile file(path);
            // Files in no listed folder are skipped, as are files that cannot be opened.
            if (own < 0 || !file.open(QIODevice::ReadOnly))
                continue;
            auto matches = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext()) {
                const QString included = matches.next().captured(1);
                // An include outside every listed folder has layer -1 and never counts. Same-layer
                // and downward includes pass, and only a strictly higher layer is reported.
                if (layerOf(included, order) > own)
                    found << relative + ": " + included;
            }
        }
    }
    // Sorting makes the result independent of directory iteration order, which matters because the
    // second test compares it exactly.
    found.sort();
    return found;
}

} // namespace

TEST(IncludeDirection, NoSourceIncludesALayerAboveItsOwn)
{
    const QString root = TARVIK_SOURCE_DIR;
    // Requiring at least four folders makes a missing or unparsed library list fail with a message
    // instead of checking nothing.
    ASSERT_GE(layerOrder(root).size(), 4) << "no library list in " << root.toStdString();
    const QStringList found = upwardIncludes(root);
    EXPECT_TRUE(found.isEmpty()) << "includes that reach upwards:\n"
                                 << found.join('\n').toStdString();
}

TEST(IncludeDirection, NamesTheFileAndTheIncludeThatReachUp)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    // Four library layers, lowest first; layerOrder appends src/app as a fifth.
    writeFile(root + "/CMakeLists.txt",
              "set(TARVIK_LIBRARY_FOLDERS\n  platform/core platform/graphics\n  framework/common\n"
              "  src/core/model)\n");
    // Low.h sits in the lowest layer and reaches one layer up, so it is reported. High.h including
    // Low.h goes downward and passes.
    writeFile(root + "/platform/core/Low.h", "#include \"platform/graphics/High.h\"\n");
    writeFile(root + "/platform/graphics/High.h", "#include \"platform/core/Low.h\"\n");
    // Mid.cpp's include of its own folder passes, but its include of src/core/model goes upward.
    writeFile(root + "/framework/common/Mid.cpp",
              "#include \"framework/common/Mid.h\"\n#include \"src/core/model/Activity.h\"\n");
    // main.cpp is in the top layer, so every include from it points downward.
    writeFile(root + "/src/app/main.cpp", "#include \"src/core/model/Activity.h\"\n");

    EXPECT_EQ(upwardIncludes(root),
              (QStringList{"framework/common/Mid.cpp: src/core/model/Activity.h",
                           "platform/core/Low.h: platform/graphics/High.h"}));
}
