/*
 * Places a frameless line edit over the given rectangle of the host, focuses it with all text
 * selected, and routes every way of ending (keys, focus loss, Tab navigation) through finish,
 * which reports to the callback at most once and then schedules deletion.
 */
#include "platform/ui/FieldEditor.h"

#include <QKeyEvent>

namespace platform {

FieldEditor::FieldEditor(QWidget* host, const QRect& rect, const QString& text, Done done)
    : QLineEdit(text, host), m_done(std::move(done))
{
    setGeometry(rect);
    setFrame(false);
    show();
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void FieldEditor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        finish(true);
        return;
    case Qt::Key_Escape:
        finish(false);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void FieldEditor::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    finish(true);
}

// Returning true after finishing keeps Qt's focus chain from moving on; Tab ends the edit instead.
bool FieldEditor::focusNextPrevChild(bool)
{
    finish(true);
    return true;
}

bool FieldEditor::finish(bool committed)
{
    // hide() on the focused editor causes a focus-out, which re-enters finish; setting m_ended
    // before hiding makes that second call return false without reporting again.
    if (m_ended)
        return false;
    m_ended = true;
    hide();
    if (m_done)
        m_done(text(), committed);
    // deleteLater instead of delete, because finish may be running inside one of this object's own
    // event handlers.
    deleteLater();
    return true;
}

} // namespace platform
