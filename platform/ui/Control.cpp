/*
 * Keeps a control's value, enabled state, formatter, font and alignment, and passes each change on
 * to its cell or hosted Qt widget, whichever it has, before asking for a redraw. Drawn controls
 * paint their cell in a y-down frame, and hosted widgets are resized to fill the bounds. Model
 * changes arrive through boundValueChanged, which raises a flag so that userChangedValue does not
 * write the shown values back. User changes go the other way, through the value binding and then
 * the action.
 */
#include "platform/ui/Control.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Application.h"

#include <QPainter>
#include <QWidget>

namespace platform {

// Starts with the system font at the default system size, whatever the control size.
Control::Control(const QRectF& frame) : View(frame), m_font(Font::systemFont(Font::systemFontSize())) {}

Control::~Control() = default;

bool Control::sendAction()
{
    // A control that is disabled or has no action sends nothing and reports false.
    if (m_action.isEmpty() || !m_enabled)
        return false;
    return Application::shared().sendAction(m_action, m_target.get(), this);
}

void Control::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_hosted)
        m_hosted->setEnabled(enabled);
    if (m_cell)
        m_cell->setEnabled(enabled);
    setNeedsDisplay();
}

void Control::setObjectValue(const QVariant& value)
{
    m_value = value;
    if (m_cell)
        m_cell->setObjectValue(value);
    objectValueDidChange();
    setNeedsDisplay();
}

QString Control::stringValue() const
{
    // An invalid value skips the formatter and gives the empty string of QVariant::toString.
    if (m_formatter && m_value.isValid())
        return m_formatter->stringForObjectValue(m_value);
    return m_value.toString();
}

void Control::setFormatter(std::shared_ptr<Formatter> formatter)
{
    m_formatter = std::move(formatter);
    if (m_cell)
        m_cell->setFormatter(m_formatter);
    // A new formatter changes how the value reads, so the shown value is refreshed.
    objectValueDidChange();
}

void Control::setControlSize(ControlSize size)
{
    m_controlSize = size;
    if (m_cell)
        m_cell->setControlSize(size);
    // Goes through setFont, so the font also reaches the hosted widget and fontDidChange,
    // replacing whatever font the cell chose.
    setFont(Font::systemFont(systemFontSizeForControlSize(size)));
}

void Control::setFont(const Font& font)
{
    m_font = font;
    if (m_cell)
        m_cell->setFont(font);
    if (m_hosted)
        m_hosted->setFont(font.toQFont());
    fontDidChange();
    setNeedsDisplay();
}

void Control::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    if (m_cell)
        m_cell->setAlignment(alignment);
    objectValueDidChange();
    setNeedsDisplay();
}

void Control::setCell(std::unique_ptr<Cell> cell)
{
    m_cell = std::move(cell);
    if (m_cell) {
        // A new cell receives the value, formatter and enabled state, but not the control's font,
        // alignment or control size.
        m_cell->setObjectValue(m_value);
        m_cell->setFormatter(m_formatter);
        m_cell->setEnabled(m_enabled);
    }
    setNeedsDisplay();
}

QSizeF Control::fittingSize() const
{
    // The cell's size comes first, then the widget's size hint; with neither, the current size is
    // kept.
    if (m_cell)
        return m_cell->cellSize();
    if (m_hosted)
        return m_hosted->sizeHint();
    return frame().size();
}

void Control::sizeToFit()
{
    setFrameSize(fittingSize());
}

void Control::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    View::drawRect(painter, dirtyRect);
    // A hosted widget draws itself, so the cell is not drawn over it.
    if (!m_cell || m_hosted)
        return;
    // Cells draw y-down.
    painter.save();
    // For an unflipped view the y-axis is mirrored about the bounds' height: with a height of 20,
    // cell y 5 lands at view y 15.
    if (!isFlipped()) {
        painter.translate(0, bounds().height());
        painter.scale(1, -1);
    }
    m_cell->drawWithFrame(painter, QRectF(QPointF(0, 0), bounds().size()), this);
    painter.restore();
}

void Control::setHostedWidget(QWidget* widget)
{
    // The previous hosted widget is deleted; null leaves the control drawing through its cell.
    delete m_hosted.data();
    m_hosted = widget;
    if (!widget)
        return;
    widget->setParent(this);
    widget->setGeometry(rect());
    widget->setFont(m_font.toQFont());
    widget->setEnabled(m_enabled);
    widget->show();
}

void Control::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    // Keeps the hosted widget filling the bounds as they change.
    if (m_hosted)
        m_hosted->setGeometry(rect());
}

void Control::objectValueDidChange() {}

QStringList Control::exposedBindings() const
{
    return {BindingName::Value, BindingName::Enabled, BindingName::Hidden, BindingName::Editable};
}

void Control::showBoundValue(const Binding::Display& display)
{
    setObjectValue(display.value);
}

void Control::boundValueChanged(const QString& name)
{
    const Binding* binding = bindingNamed(name);
    if (!binding)
        return;
    // For the duration, a userChangedValue set off by showing the model value returns early,
    // without writing back or sending the action.
    m_updatingFromBinding = true;
    if (name == BindingName::Value) {
        showBoundValue(binding->displayValue());
        // By default the binding's editability sets editable but not enabled, since the two
        // options default to true and false.
        if (binding->boolOption(BindingOption::ConditionallySetsEditable, true))
            setBoundEditable(binding->allowsEditing());
        if (binding->boolOption(BindingOption::ConditionallySetsEnabled, false))
            setEnabled(binding->allowsEditing());
    } else if (name == BindingName::Enabled) {
        setEnabled(binding->modelValue().toBool());
    } else if (name == BindingName::Hidden) {
        setHidden(binding->modelValue().toBool());
    } else if (name == BindingName::Editable) {
        setBoundEditable(binding->modelValue().toBool());
    }
    m_updatingFromBinding = false;
}

bool Control::writeBinding(const QString& name, const QVariant& value)
{
    Binding* binding = bindingNamed(name);
    // An unbound name counts as success; otherwise the binding's own result is returned.
    return !binding || binding->setDisplayValue(value);
}

bool Control::userChangedValue(const QVariant& value, bool sendsAction)
{
    if (m_updatingFromBinding)
        return true;
    // Stored directly rather than through setObjectValue, so objectValueDidChange and
    // setNeedsDisplay do not run.
    m_value = value;
    if (m_cell)
        m_cell->setObjectValue(value);
    const bool written = writeBinding(BindingName::Value, value);
    // The action is sent even when the binding refused the value; the return value reports the
    // refusal.
    if (sendsAction)
        sendAction();
    return written;
}

void Control::postNotification(const QString& name, const QVariantMap& userInfo)
{
    // The sender is passed as the control's View part.
    NotificationCenter::defaultCenter().post(name, static_cast<const View*>(this), userInfo);
}

} // namespace platform
