#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Cell.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <memory>

namespace platform {

inline const QString ControlTextDidBeginEditingNotification = QStringLiteral("NSControlTextDidBeginEditingNotification");
inline const QString ControlTextDidChangeNotification = QStringLiteral("NSControlTextDidChangeNotification");
inline const QString ControlTextDidEndEditingNotification = QStringLiteral("NSControlTextDidEndEditingNotification");

// A view with a value, a target and an action. Its action goes out on the control's own
// occasions (a click, Return in a field, a moved slider; each change when continuous).
// Standard bindings: value, enabled, hidden, editable. Controls either host a Qt widget that
// fills their bounds or draw through their cell.
class Control : public View, public Bindable {
public:
    explicit Control(const QRectF& frame = QRectF());
    ~Control() override;

    ActionTarget* target() const { return m_target.get(); }
    void setTarget(ActionTarget* target) { m_target = target; }
    const QString& action() const { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    // Sends the action to the target (or the first responder that answers it).
    bool sendAction();
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);

    QVariant objectValue() const { return m_value; }
    void setObjectValue(const QVariant& value);
    // The value as text, through the formatter when there is one.
    QString stringValue() const;
    void setStringValue(const QString& text) { setObjectValue(text); }
    qint64 integerValue() const { return m_value.toLongLong(); }
    void setIntegerValue(qint64 value) { setObjectValue(value); }
    double doubleValue() const { return m_value.toDouble(); }
    void setDoubleValue(double value) { setObjectValue(value); }
    const std::shared_ptr<Formatter>& formatter() const { return m_formatter; }
    void setFormatter(std::shared_ptr<Formatter> formatter);

    ControlSize controlSize() const { return m_controlSize; }
    // Also sets the font to the system font of that size.
    void setControlSize(ControlSize size);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    // The cell the control draws with, when it draws through one.
    Cell* cell() const { return m_cell.get(); }
    void setCell(std::unique_ptr<Cell> cell);
    // The Qt widget that draws and takes input, filling the bounds; null for drawn controls.
    QWidget* hostedWidget() const { return m_hosted.data(); }
    // The size that fits the content.
    virtual QSizeF fittingSize() const;
    void sizeToFit();

    QStringList exposedBindings() const override;

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

protected:
    void setHostedWidget(QWidget* widget);
    void resizeEvent(QResizeEvent* event) override;
    // Shows the value in the hosted widget or cell.
    virtual void objectValueDidChange();
    virtual void fontDidChange() {}
    // Applies the value binding's display value (the placeholder for nil and markers).
    virtual void showBoundValue(const Binding::Display& display);
    virtual void setBoundEditable(bool) {}
    void boundValueChanged(const QString& binding) override;
    // A change made by the user: kept, written through the value binding, and the action
    // sent. False when the binding refused the value.
    bool userChangedValue(const QVariant& value, bool sendsAction = true);
    void postNotification(const QString& name, const QVariantMap& userInfo = {});
    bool isUpdatingFromBinding() const { return m_updatingFromBinding; }
    // Writes through a named binding, if bound.
    bool writeBinding(const QString& binding, const QVariant& value);

private:
    WeakPtr<ActionTarget> m_target;
    QString m_action;
    bool m_continuous = false;
    int m_tag = 0;
    bool m_enabled = true;
    QVariant m_value;
    std::shared_ptr<Formatter> m_formatter;
    ControlSize m_controlSize = ControlSize::Regular;
    Font m_font;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    std::unique_ptr<Cell> m_cell;
    QPointer<QWidget> m_hosted;
    bool m_updatingFromBinding = false;
};

} // namespace platform
