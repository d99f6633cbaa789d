#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ObjectController.h"

class QLineEdit;

namespace platform {

// A label or an editable one-line field. Editable fields edit in a line editor that ends on
// Return, Tab or focus loss; the typed text goes through the formatter and the value binding,
// and a value either refuses stays typed, unwritten. Labels draw through their cell.
class TextField : public Control, public Editor {
public:
    explicit TextField(const QRectF& frame = QRectF());
    ~TextField() override;
    static TextField* labelWithString(const QString& text);

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable);
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered);
    bool drawsBackground() const { return cell()->drawsBackground(); }
    void setDrawsBackground(bool draws);
    QColor textColor() const { return cell()->textColor(); }
    void setTextColor(const QColor& color);
    QColor backgroundColor() const { return cell()->backgroundColor(); }
    void setBackgroundColor(const QColor& color);
    LineBreakMode lineBreakMode() const { return cell()->lineBreakMode(); }
    void setLineBreakMode(LineBreakMode mode);
    const std::optional<AttributedString>& attributedStringValue() const { return cell()->attributedStringValue(); }
    void setAttributedStringValue(const AttributedString& text);
    // Shown greyed while the field is empty.
    QString placeholderString() const { return m_placeholder; }
    void setPlaceholderString(const QString& text);
    QSizeF fittingSize() const override;

    // The line editor of editable and selectable fields (read-only in the latter); null for labels.
    QLineEdit* lineEditor() const { return m_lineEdit; }
    bool isEditing() const { return m_editing; }
    // Ends editing: pushes the typed text (false, keeping it, when it does not validate).
    bool commitEditing() override;
    // Drops the typed text and shows the model's value again.
    void discardEditing() override;

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

protected:
    void objectValueDidChange() override;
    void fontDidChange() override;
    void showBoundValue(const Binding::Display& display) override;
    void setBoundEditable(bool editable) override { setEditable(editable); }
    // The value a commit hands on, from the typed (and formatted) one. A selection marker
    // writes nothing: the bound objects keep their values.
    virtual QVariant editedObjectValue(const QVariant& value) const { return value; }

private:
    void textWasEdited();
    void editingDidEnd();
    void endEditing();
    ObjectController* boundController() const;
    void updateLineEdit();

    bool m_editable = true;
    bool m_selectable = true;
    bool m_bezeled = true;
    bool m_bordered = false;
    bool m_editing = false;
    bool m_showingPlaceholder = false;
    bool m_showingText = false;
    QString m_placeholder;
    QString m_boundPlaceholder;
    QLineEdit* m_lineEdit = nullptr;
};

} // namespace platform
