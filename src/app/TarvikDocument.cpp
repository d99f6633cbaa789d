#include "src/app/TarvikDocument.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"
#include "src/core/calc/TarvikBackgroundProcessor.h"
#include "src/core/library/TarvikDocumentPreferences.h"

bool TarvikDocument::initWithType(const QString& type, platform::Error* error)
{
    if (!Document::initWithType(type, error))
        return false;
    setTarvikData(TarvikData::makeNew());
    return true;
}

void TarvikDocument::setTarvikData(const TarvikData::Ref& data)
{
    if (data == m_tarvikData)
        return;
    if (m_tarvikData) {
        m_tarvikData->stopRegularDateGroupsUpdates();
        if (m_tarvikData->undoManager() == undoManager())
            m_tarvikData->setUndoManager(nullptr);
    }
    m_tarvikData = data;
    if (m_tarvikData)
        m_tarvikData->setUndoManager(undoManager());
}

platform::Ref<TarvikDocumentPreferences> TarvikDocument::documentPreferences() const
{
    return m_tarvikData ? m_tarvikData->preferencesRef() : nullptr;
}

bool TarvikDocument::documentCanClose() const
{
    return !m_tarvikData || !m_tarvikData->backgroundProcessor().isBusy();
}

platform::WindowController* TarvikDocument::controller() const
{
    return windowControllers().empty() ? nullptr : windowControllers().front().get();
}

void TarvikDocument::makeWindowControllers()
{
    auto controller = std::make_shared<platform::WindowController>();
    controller->setWindow(std::make_unique<platform::Window>(QRectF(160, 120, 960, 600)));
    addWindowController(controller);
}
