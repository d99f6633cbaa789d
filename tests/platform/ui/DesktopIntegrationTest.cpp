/*
 * Checks that the document types the program declares, the shared MIME-info XML and the desktop
 * entry in resources/desktop all agree, and that installed desktop files are seen by the system
 * databases. Two helpers read the files: one turns the XML into each MIME type's globs and folder
 * flag, and the other reads one semicolon-separated key of the desktop entry. The first test
 * compares both with declaredDocumentTypes. The second feeds documentTypesFromJSON incomplete
 * entries and broken JSON. The last runs the install script into a temporary prefix, then asks a
 * fresh probe process how it classifies sample file names.
 */
#include "platform/ui/DocumentType.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Built at compile time from the source-tree macro, so the tests read the checked-in files rather
// than installed copies.
const QString kDesktopFolder = QStringLiteral(TARVIK_SOURCE_DIR "/resources/desktop");

// What the XML says about one MIME type: its glob patterns in document order, and whether it is
// declared a subclass of inode/directory.
struct MimeDeclaration {
    QStringList globs;
    bool isFolder = false;
};

// Streams the XML and looks only at start elements. A mime-type element sets the current type
// name, and each later glob or sub-class-of element is filed under that name until the next
// mime-type. A failed open records a test failure but does not stop the function.
QHash<QString, MimeDeclaration> mimeDeclarations(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QHash<QString, MimeDeclaration> declarations;
    QString current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Rebuilt for each element because attributes() belongs to the element just read; an
        // absent attribute yields an empty string.
        const auto attribute = [&](const char* name) { return xml.attributes().value(QLatin1String(name)).toString(); };
        if (xml.name() == QLatin1String("mime-type"))
            current = attribute("type");
        else if (xml.name() == QLatin1String("glob"))
            declarations[current].globs.append(attribute("pattern"));
        else if (xml.name() == QLatin1String("sub-class-of") && attribute("type") == QLatin1String("inode/directory"))
            declarations[current].isFolder = true;
    }
    // Parse errors are only reported here, after the loop, and whatever was collected before the
    // error is still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return declarations;
}

// Returns the first line that starts with "key=", split on ';' with empty parts dropped, so a
// trailing ';' adds nothing: "MimeType=a;b;" gives {a, b}. A missing key gives an empty list. The
// prefix must include '=', so "Exec" never matches a line such as "ExecX=". key.size() + 1 skips
// the key and the '='; it counts UTF-16 units, which equals the byte length only for ASCII keys.
QStringList desktopEntryValue(const QString& path, const QString& key)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {};
}

TEST(DesktopIntegration, TheDeclaredTypesTheMimeTypesAndTheDesktopEntryAgree)
{
    QString error;
    const std::vector<DocumentType> types = declaredDocumentTypes(&error);
    // The error text from the table reader is printed only if the count is wrong.
    ASSERT_EQ(types.size(), 4u) << error.toStdString();
    const QHash<QString, MimeDeclaration> mime = mimeDeclarations(kDesktopFolder + QStringLiteral("/tarvik.xml"));
    // Equal sizes mean the XML declares no MIME type beyond those in the table.
    EXPECT_EQ(mime.size(), qsizetype(types.size()));
    QStringList expectedEntryTypes;
    int writable = 0;
    for (const DocumentType& type : types) {
        SCOPED_TRACE(type.identifier.toStdString());
        expectedEntryTypes.append(type.mimeTypeName);
        ASSERT_TRUE(mime.contains(type.mimeTypeName));
        QStringList globs;
        // Each extension becomes a glob in the same order, e.g. "tarvik5" becomes "*.tarvik5".
        // QStringList equality is ordered, so the XML must list its globs in table order.
        for (const QString& extension : type.extensions)
            globs.append(QStringLiteral("*.") + extension);
        EXPECT_EQ(mime.value(type.mimeTypeName).globs, globs);
        // Package types must be declared as directory subclasses; plain document types must not
        // be.
        EXPECT_EQ(mime.value(type.mimeTypeName).isFolder, type.isPackage);
        writable += type.isWritable ? 1 : 0;
    }
    EXPECT_EQ(writable, 1) << "only the current package is written";
    // The one writable type must come first in the table and own exactly the single extension
    // "tarvik5".
    EXPECT_TRUE(types.front().isWritable && types.front().extensions == QStringList{QStringLiteral("tarvik5")});
    // The desktop entry must list the table's MIME types in table order, followed by the scheme
    // handler, which comes last.
    expectedEntryTypes.append(QStringLiteral("x-scheme-handler/tarvik-fitbit"));
    EXPECT_EQ(desktopEntryValue(kDesktopFolder + QStringLiteral("/tarvik.desktop"), QStringLiteral("MimeType")), expectedEntryTypes);
    // %U tells the desktop to pass a list of URLs, so links using the scheme handler reach the
    // program as arguments.
    EXPECT_EQ(desktopEntryValue(kDesktopFolder + QStringLiteral("/tarvik.desktop"), QStringLiteral("Exec")),
              QStringList{QStringLiteral("tarvik %U")});
}

TEST(DesktopIntegration, IncompleteTableEntriesAreLeftOut)
{
    tarvik::test::LogCapture log;
    // Only the first entry is complete. The second has no extensions and the third has no
    // identifier; each dropped entry costs exactly one log line.
    const auto types = documentTypesFromJSON(R"({"documentTypes": [
        {"identifier": "a", "extensions": ["a"], "mimeType": "application/x-a", "role": "Viewer"},
        {"identifier": "b", "extensions": [], "mimeType": "application/x-b"},
        {"extensions": ["c"], "mimeType": "application/x-c"}]})");
    ASSERT_EQ(types.size(), 1u);
    // A role of "Viewer" leaves the type unwritable.
    EXPECT_FALSE(types.front().isWritable);
    EXPECT_EQ(log.lines.size(), 2);
    QString error;
    // Unparsable JSON yields no types and fills the error out-parameter.
    EXPECT_TRUE(documentTypesFromJSON("{", &error).empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(DesktopIntegration, InstalledFilesAreKnownToTheDesktopDatabases)
{
    // Without update-mime-database on PATH nothing can build the database, so the test is skipped
    // rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "the shared MIME database tools are not installed";
    QTemporaryDir prefix;
    const QString data = prefix.filePath(QStringLiteral("share"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARVIK_BUILD_DIR"), QStringLiteral(TARVIK_BUILD_DIR));
    // XDG_DATA_HOME points at prefix/share, so the install script and later child processes use
    // the temporary folder as the user's data directory.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    QProcess install;
    install.setProcessEnvironment(environment);
    install.start(QStringLiteral(TARVIK_SOURCE_DIR "/scripts/install"),
                  {QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--desktop-files-only")});
    // Allows the install script up to two minutes.
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/icons/hicolor/scalable/apps/tarvik.svg")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/icons/hicolor/scalable/mimetypes/tarvik-document.svg")));

    // The probe asks the database of a fresh process, which sees the new user folder.
    QProcess probe;
    // The offscreen platform lets the probe start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(TARVIK_UI_PROBE), {QStringLiteral("--mime-types"), QStringLiteral("x.tarvik5"), QStringLiteral("x.tarvik4"),
                                                  QStringLiteral("x.tarvik3"), QStringLiteral("x.tarvik")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    // The probe prints one line per name: the name, its MIME type, and "folder" or "file". The
    // three package extensions must resolve to directory types and the plain extension to a file
    // type.
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("x.tarvik5 application/x-tarvik5-package folder"),
                           QStringLiteral("x.tarvik4 application/x-tarvik4-package folder"),
                           QStringLiteral("x.tarvik3 application/x-tarvik3-package folder"),
                           QStringLiteral("x.tarvik application/x-tarvik-document file")}));

    const QString entry = data + QStringLiteral("/applications/tarvik.desktop");
    // Validation and the cache check run only where desktop-file-validate is installed. The cache
    // must map the scheme handler to the entry, which shows the desktop database was rebuilt for
    // the new folder.
    if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
        QFile cache(data + QStringLiteral("/applications/mimeinfo.cache"));
        ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
        EXPECT_TRUE(cache.readAll().contains("x-scheme-handler/tarvik-fitbit=tarvik.desktop;"));
    }
}

} // namespace
