/*
 * Implements a text field that is either a label drawn through its cell or a field hosting a
 * QLineEdit. Every property setter ends in updateLineEdit, which creates, removes or reconfigures
 * the line editor to match the editable and selectable flags, frame, background, alignment,
 * placeholder and text colour. The first keystroke starts an edit, which the bound
 * ObjectController and the begin and change notifications learn of. editingFinished then commits
 * the text through the formatter and the value binding, and endEditing posts the end. While an
 * edit runs, bound values and value changes leave the typed text alone.
 */
#include "platform/ui/TextField.h"

#include "platform/core/Log.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/SelectionMarker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

namespace platform {

TextField::TextField(const QRectF& frame) : Control(frame)
{
    setCell(std::make_unique<Cell>(Cell::Kind::TextField));
    cell()->setDrawsBackground(true);
    // The defaults are editable and selectable, so a new field gets its line editor here.
    updateLineEdit();
}

TextField::~TextField()
{
    // The bound controller hears of the end of editing on destruction, whether or not an edit is
    // running.
    if (ObjectController* controller = boundController())
        controller->objectDidEndEditing(this);
}

TextField* TextField::labelWithString(const QString& text)
{
    // With editing and selecting both off, updateLineEdit drops the line editor and the cell draws
    // the text. With no bezel, fittingSize adds no padding.
    auto* label = new TextField;
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setStringValue(text);
    label->sizeToFit();
    return label;
}

void TextField::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    // A field turning read-only mid-edit commits the typed text first.
    if (!editable && m_editing)
        commitEditing();
    m_editable = editable;
    updateLineEdit();
}

void TextField::setSelectable(bool selectable)
{
    m_selectable = selectable;
    updateLineEdit();
}

void TextField::setBezeled(bool bezeled)
{
    m_bezeled = bezeled;
    updateLineEdit();
}

void TextField::setBordered(bool bordered)
{
    m_bordered = bordered;
    updateLineEdit();
}

void TextField::setDrawsBackground(bool draws)
{
    cell()->setDrawsBackground(draws);
    updateLineEdit();
}

void TextField::setTextColor(const QColor& color)
{
    cell()->setTextColor(color);
    updateLineEdit();
}

void TextField::setBackgroundColor(const QColor& color)
{
    cell()->setBackgroundColor(color);
    // Only the cell's drawing uses this colour; the line editor's base stays the application's, so
    // a redraw is enough.
    setNeedsDisplay();
}

void TextField::setLineBreakMode(LineBreakMode mode)
{
    cell()->setLineBreakMode(mode);
    setNeedsDisplay();
}

void TextField::setAttributedStringValue(const AttributedString& text)
{
    // The attributed text is set after the plain value, because objectValueDidChange clears it
    // outside an edit.
    setObjectValue(text.string());
    cell()->setAttributedStringValue(text);
}

void TextField::setPlaceholderString(const QString& text)
{
    m_placeholder = text;
    updateLineEdit();
}

QSizeF TextField::fittingSize() const
{
    QSizeF size = cell()->cellSize();
    // Room for the bezel or editor frame: a 100×17 cell gives 108×23.
    if (m_bezeled || m_editable)
        size += QSizeF(8, 6);
    return size;
}

void TextField::updateLineEdit()
{
    // Label mode: the hosted widget is released and the cell draws the text.
    if (!m_editable && !m_selectable) {
        if (m_lineEdit) {
            setHostedWidget(nullptr);
            m_lineEdit = nullptr;
        }
        setNeedsDisplay();
        return;
    }
    if (!m_lineEdit) {
        m_lineEdit = new QLineEdit;
        setHostedWidget(m_lineEdit);
        // textEdited fires only for user typing, not for setText, so the text set below never
        // starts an edit. Using the line editor as context ends both connections with it.
        QObject::connect(m_lineEdit, &QLineEdit::textEdited, m_lineEdit, [this](const QString&) { textWasEdited(); });
        QObject::connect(m_lineEdit, &QLineEdit::editingFinished, m_lineEdit, [this] { editingDidEnd(); });
    }
    // Selectable-only fields get a read-only editor.
    m_lineEdit->setReadOnly(!m_editable);
    m_lineEdit->setFrame(m_bezeled || m_bordered);
    {
        // Without a background the line editor lets its superview show through.
        QPalette palette = m_lineEdit->palette();
        palette.setColor(QPalette::Base, drawsBackground() ? QApplication::palette(m_lineEdit).color(QPalette::Base) : QColor(Qt::transparent));
        m_lineEdit->setPalette(palette);
    }
    m_lineEdit->setAlignment(alignment() | Qt::AlignVCenter);
    // A placeholder supplied by the binding takes precedence over the set one.
    m_lineEdit->setPlaceholderText(m_showingPlaceholder ? m_boundPlaceholder : m_placeholder);
    if (QColor color = cell()->textColor(); color.isValid()) {
        QPalette palette = m_lineEdit->palette();
        palette.setColor(QPalette::Text, color);
        m_lineEdit->setPalette(palette);
    }
    // Typed text is never overwritten mid-edit. While a placeholder shows, the text is empty so
    // the placeholder appears.
    if (!m_editing)
        m_lineEdit->setText(m_showingPlaceholder ? QString() : stringValue());
}

void TextField::objectValueDidChange()
{
    // A value set directly, not from the binding, ends placeholder display.
    if (!isUpdatingFromBinding())
        m_showingPlaceholder = false;
    if (!m_editing)
        cell()->setAttributedStringValue(std::nullopt);
    updateLineEdit();
}

void TextField::fontDidChange()
{
    updateLineEdit();
}

void TextField::showBoundValue(const Binding::Display& display)
{
    if (m_editing)
        return; // the typed text stays until the edit ends
    // For a placeholder display, the binding's value becomes the greyed text and the object value
    // is emptied.
    m_showingPlaceholder = display.isPlaceholder;
    m_boundPlaceholder = display.isPlaceholder ? display.value.toString() : QString();
    setObjectValue(display.isPlaceholder ? QVariant() : display.value);
}

ObjectController* TextField::boundController() const
{
    const Binding* binding = bindingNamed(BindingName::Value);
    // Null without a value binding or when the observed object is no ObjectController.
    return binding ? dynamic_cast<ObjectController*>(binding->observedObject().get()) : nullptr;
}

void TextField::textWasEdited()
{
    if (!m_editable)
        return;
    // Only the first keystroke of an edit tells the controller and posts the begin notification;
    // every keystroke posts a change.
    if (!m_editing) {
        m_editing = true;
        if (ObjectController* controller = boundController())
            controller->objectDidBeginEditing(this);
        postNotification(ControlTextDidBeginEditingNotification);
    }
    postNotification(ControlTextDidChangeNotification);
    const Binding* binding = bindingNamed(BindingName::Value);
    // With ContinuouslyUpdatesValue, each keystroke is written. Text the formatter rejects writes
    // nothing, and the edit goes on.
    if (binding && binding->boolOption(BindingOption::ContinuouslyUpdatesValue, false)) {
        QVariant value = m_lineEdit->text();
        if (!formatter() || formatter()->getObjectValue(value, m_lineEdit->text()))
            writeBinding(BindingName::Value, value);
    }
}

void TextField::editingDidEnd()
{
    // Also reached on focus loss. The action is sent only after a successful commit.
    if (m_editing && commitEditing())
        sendAction();
}

bool TextField::commitEditing()
{
    // Nothing to commit counts as success.
    if (!m_editing || !m_lineEdit)
        return true;
    const QString typed = m_lineEdit->text();
    QVariant value = typed;
    if (formatter()) {
        QString error;
        // Invalid text is logged; the field stays editing with the text kept.
        if (!formatter()->getObjectValue(value, typed, &error)) {
            logLine(QStringLiteral("Text field: \"%1\" is not a valid value: %2").arg(typed, error));
            return false;
        }
    }
    // The typed value is kept because editedObjectValue may turn it into a selection marker, which
    // an unbound field cannot show.
    const QVariant typedValue = value;
    value = editedObjectValue(value);
    const bool marker = isSelectionMarker(value);
    // A refused write keeps the edit and the typed text.
    if (!marker && !writeBinding(BindingName::Value, value))
        return false;
    // Editing must end first: objectValueDidChange and updateLineEdit leave the attributed value
    // and the editor's text untouched while m_editing is set.
    endEditing();
    if (!bindingNamed(BindingName::Value))
        setObjectValue(marker ? typedValue : value);
    else
        boundValueChanged(BindingName::Value); // shows the model's value as written
    return true;
}

void TextField::discardEditing()
{
    if (!m_editing)
        return;
    endEditing();
    // A bound field reloads the model's value; an unbound one resets the editor's text to its
    // unchanged object value.
    if (bindingNamed(BindingName::Value))
        boundValueChanged(BindingName::Value);
    else
        updateLineEdit();
}

void TextField::endEditing()
{
    m_editing = false;
    if (ObjectController* controller = boundController())
        controller->objectDidEndEditing(this);
    postNotification(ControlTextDidEndEditingNotification);
}

void TextField::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    if (m_lineEdit)
        return; // the line editor draws
    // The cell's colour and value are swapped to draw the placeholder greyed, then both are
    // restored.
    if (m_showingPlaceholder || (stringValue().isEmpty() && !m_placeholder.isEmpty())) {
        const QColor saved = cell()->textColor();
        cell()->setTextColor(SystemColors::secondaryLabel().toQColor());
        cell()->setObjectValue(m_showingPlaceholder ? m_boundPlaceholder : m_placeholder);
        Control::drawRect(painter, dirtyRect);
        cell()->setObjectValue(objectValue());
        cell()->setTextColor(saved);
    } else {
        Control::drawRect(painter, dirtyRect);
    }
    if (m_bordered || m_bezeled) {
        painter.setPen(SystemColors::controlShadow().toQColor());
        painter.setBrush(Qt::NoBrush);
        // Insetting by half a point puts the one-point frame line on pixel centres.
        painter.drawRect(bounds().adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

} // namespace platform
