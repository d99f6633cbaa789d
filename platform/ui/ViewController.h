#pragma once

#include "platform/ui/Responder.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

class View;

// Builds a controller's view: code, or a Qt Designer form compiled by uic, whose setupUi
// fills the view and sets the outlets (the form's members):
//     Ui::StatusForm m_form;  …  setForm(designerForm(m_form));
using ViewForm = std::function<void(View& view)>;
template <class Ui>
ViewForm designerForm(Ui& ui)
{
    return [&ui](View& view) { ui.setupUi(&view); };
}

// Owns a view that it builds on first use, and takes part in the responder chain: patched in
// (patchResponderChain) it sits between its view and the view's former next responder.
class ViewController : public Responder {
public:
    ViewController() = default;
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Builds the view on first use (loadView, then viewDidLoad).
    View* view();
    bool isViewLoaded() const { return m_view != nullptr; }
    // Adopts a view built elsewhere; the controller deletes it unless a superview owns it.
    void setView(View* view);
    void setForm(ViewForm form) { m_form = std::move(form); }

    // Any value the view shows; model objects are held as key-value coding boxes them.
    const QVariant& representedObject() const { return m_representedObject; }
    virtual void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // Puts this controller between its view and the view's next responder; does nothing when
    // it is already there.
    void patchResponderChain();

protected:
    // Makes the view: an empty View filled by the form. Subclasses may set their own view.
    virtual void loadView();
    // After the view was made: the place to finish the outlets.
    virtual void viewDidLoad();

private:
    QPointer<QObject> m_view;
    ViewForm m_form;
    QVariant m_representedObject;
    QString m_title;
};

} // namespace platform
