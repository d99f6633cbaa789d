#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/DragAndDrop.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QUrl>
#include <functional>

// The output folder of the publishing sheet: an editable path, a button that opens the folder
// chooser, and a drop target for a folder from the file manager. Only existing local folders
// are taken from a drop; a dropped file would otherwise become the "folder".
class TarvikPublishingFolderView : public platform::View, public platform::DraggingDestination {
public:
    explicit TarvikPublishingFolderView(const QRectF& frame);

    platform::TextField* pathField() const { return m_pathField; }
    platform::Button* chooseButton() const { return m_chooseButton; }

    // The folder shown; an empty URL shows an empty field.
    void setURL(const QUrl& url);
    // The typed path as a local URL; empty when the field is empty.
    QUrl typedURL() const;

    // A folder dropped on the view.
    std::function<void(const QUrl&)> onFolderDropped;

    // Whether `url` names an existing local folder.
    static bool isLocalFolder(const QUrl& url);

    unsigned draggingEntered(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;

private:
    static QUrl droppedFolder(platform::DraggingInfo& info);

    QPointer<platform::TextField> m_pathField;
    QPointer<platform::Button> m_chooseButton;
};
