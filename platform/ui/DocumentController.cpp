/*
 * Holds the application's registered document types with their factories and its list of open
 * documents, and makes untitled ones. The shared controller is the first one constructed. When
 * none exists yet, it is a plain one made on demand, which a later constructed controller
 * replaces. Each change is also handed to the application as its document controller target. Types
 * and factories sit in two parallel vectors read by one index. Documents are matched by canonical
 * path, and untitled ones take the lowest free number.
 */
#include "platform/ui/DocumentController.h"

#include "platform/archive/UserDefaults.h"
#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Document.h"
#include "platform/ui/DocumentPrompts.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

// The shared controller; null until one is constructed or shared() makes one.
DocumentController* g_shared = nullptr;
// True while g_shared is the controller that shared() made itself, so the next constructed
// controller takes its place.
bool g_sharedIsImplicit = false;

} // namespace

const QString DocumentController::RecentDocumentsDefaultsKey = QStringLiteral("PlatformRecentDocumentPaths");

const ActionTable& DocumentController::staticActionTable()
{
    // Built once on first use, with ActionTarget's table given to the builder as its base.
    static const ActionTable table = ActionTableBuilder<DocumentController>(&ActionTarget::staticActionTable())
                                         .action(QStringLiteral("newDocument:"), &DocumentController::newDocument)
                                         .action(QStringLiteral("openDocument:"), &DocumentController::openDocument)
                                         .action(QStringLiteral("clearRecentDocuments:"), &DocumentController::clearRecentDocuments)
                                         .action(QStringLiteral("openRecentDocument:"), &DocumentController::openRecentDocument)
                                         .build();
    return table;
}

DocumentController::DocumentController()
{
    // A controller constructed after one made on demand takes over. One constructed while another
    // explicit controller is shared does not.
    if (!g_shared || g_sharedIsImplicit) {
        // A plain controller made on demand gives way to the application's own.
        if (g_sharedIsImplicit)
            Application::shared().setDocumentControllerTarget(nullptr);
        g_shared = this;
        g_sharedIsImplicit = false;
        Application::shared().setDocumentControllerTarget(this);
    }
}

DocumentController::~DocumentController()
{
    // Only the shared controller clears the global, so a later shared() falls back to the
    // controller made on demand.
    if (g_shared == this) {
        g_shared = nullptr;
        Application::shared().setDocumentControllerTarget(nullptr);
    }
}

DocumentController& DocumentController::shared()
{
    if (!g_shared) {
        // Made at most once per process: after an explicit controller is destroyed, shared() hands
        // back this same one again.
        static DocumentController* implicit = nullptr;
        if (!implicit)
            implicit = new DocumentController; // lives for the process, like the application
        g_shared = implicit;
        g_sharedIsImplicit = true;
        Application::shared().setDocumentControllerTarget(implicit);
    }
    return *g_shared;
}

// Types ------------------------------------------------------------------------------------------------

void DocumentController::registerDocumentType(const DocumentType& type, DocumentFactory factory)
{
    // Types and factories stay in step, so index i of one belongs to index i of the other.
    m_types.push_back(type);
    m_factories.push_back(std::move(factory));
}

const DocumentType* DocumentController::documentTypeNamed(const QString& identifier) const
{
    // When an identifier is registered twice, the first match is returned. The pointer points into
    // m_types, so a later registerDocumentType can invalidate it.
    for (const DocumentType& type : m_types)
        if (type.identifier == identifier)
            return &type;
    return nullptr;
}

QString DocumentController::defaultType() const
{
    // Empty when no type has the Editor role, in which case makeDocumentOfType fails with the
    // Unknown Type error.
    for (const DocumentType& type : m_types)
        if (type.role == DocumentRole::Editor)
            return type.identifier;
    return {};
}

QString DocumentController::typeForContentsOfURL(const QUrl& url, Error* error) const
{
    const DocumentType* type = documentTypeForURL(m_types, url, error);
    return type ? type->identifier : QString();
}

std::shared_ptr<Document> DocumentController::makeDocumentOfType(const QString& type, Error* error) const
{
    // Tries every type with this identifier in registration order. A missing factory, or one that
    // returns null, moves on to the next; only when all fail is the error set.
    for (size_t i = 0; i < m_types.size(); ++i)
        if (m_types[i].identifier == type && m_factories[i])
            if (std::shared_ptr<Document> document = m_factories[i]())
                return document;
    if (error)
        *error = documentError(FileReadUnknownError, QUrl(), localized(QStringLiteral("DOCUMENT:ERROR:Unknown Type")));
    return nullptr;
}

// Documents ---------------------------------------------------------------------------------------------

namespace {

QString comparablePath(const QUrl& url)
{
    // A non-file URL gives an empty path, and documentForURL then matches nothing.
    if (!url.isLocalFile())
        return {};
    const QFileInfo info(url.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so a missing file falls back to
    // its absolute path with "." and ".." removed; /a/b/../c.txt becomes /a/c.txt.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

Document* DocumentController::currentDocument() const
{
    // Null when there is no main window, or when the main window has no controller or the
    // controller has no document.
    Window* main = Application::shared().mainWindow();
    WindowController* controller = main ? main->windowController() : nullptr;
    return controller ? controller->document() : nullptr;
}

Document* DocumentController::documentForURL(const QUrl& url) const
{
    const QString path = comparablePath(url);
    // The early return also keeps untitled documents, whose empty URLs compare as empty paths,
    // from ever matching.
    if (path.isEmpty())
        return nullptr;
    for (const auto& document : m_documents)
        if (comparablePath(document->fileURL()) == path)
            return document.get();
    return nullptr;
}

void DocumentController::addDocument(const std::shared_ptr<Document>& document)
{
    if (!document)
        return;
    // Adding the same document twice does nothing.
    for (const auto& existing : m_documents)
        if (existing == document)
            return;
    // Numbered before it joins m_documents, so it does not find its own number taken.
    if (document->fileURL().isEmpty())
        assignUntitledNumber(*document);
    m_documents.push_back(document);
}

// "Untitled", "Untitled 2", …: the lowest number no open untitled document has.
void DocumentController::assignUntitledNumber(Document& document) const
{
    int number = 1;
    // With untitled documents numbered 1 and 3 open, 1 is taken and 2 is free. The break leaves
    // before ++number runs, so number stays 2.
    for (bool taken = true; taken; ++number) {
        taken = false;
        for (const auto& other : m_documents)
            if (other->fileURL().isEmpty() && other->m_untitledNumber == number)
                taken = true;
        if (!taken)
            break;
    }
    document.m_untitledNumber = number;
}

void DocumentController::removeDocument(Document* document)
{
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        if (it->get() != document)
            continue;
        // The last reference moves into a task on the main queue, so the document is destroyed
        // only after the current call, which may be inside its own close(), has returned.
        std::shared_ptr<Document> removed = std::move(*it);
        m_documents.erase(it);
        MainQueue::async([removed] {}); // it may be closing itself right now
        return;
    }
}

bool DocumentController::hasEditedDocuments() const
{
    // True when any open document has unsaved changes.
    for (const auto& document : m_documents)
        if (document->isDocumentEdited())
            return true;
    return false;
}

// Untitled documents ---------------------------------------------------------------------------------------

std::shared_ptr<Document> DocumentController::makeUntitledDocumentOfType(const QString& type, Error* error)
{
    std::shared_ptr<Document> document = makeDocumentOfType(type, error);
    // A document that the factory makes but initWithType refuses is dropped, with the error as
    // initWithType left it.
    if (!document || !document->initWithType(type, error))
        return nullptr;
    return document;
}

std::shared_ptr<Document> DocumentController::openUntitledDocumentAndDisplay(bool display, Error* error)
{
    // When no Editor type is registered, defaultType() is empty and this fails with the Unknown
    // Type error.
    std::shared_ptr<Document> document = makeUntitledDocumentOfType(defaultType(), error);
    if (!document)
        return nullptr;
    addDocument(document);
    // Without display the document is added but gets no window controllers.
    if (display) {
        document->makeWindowControllers();
        document->showWindows();
    }
    return document;
}

void DocumentController::newDocument()
{
    Error error;
    // A user cancel reports nothing; any other failure is presented through DocumentPrompts.
    if (!openUntitledDocumentAndDisplay(true, &error) && !isUserCancelled(error))
        DocumentPrompts::current().presentError(error, {}, nullptr, {});
}

} // namespace platform
