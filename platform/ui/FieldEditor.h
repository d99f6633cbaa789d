#pragma once

#include <QLineEdit>
#include <functional>

namespace platform {

// The line editor that edits a cell's or a field's text in place. Ends once: committed on
// Return, Tab or focus loss, cancelled on Escape; then removes itself.
class FieldEditor : public QLineEdit {
public:
    using Done = std::function<void(const QString& text, bool committed)>;
    FieldEditor(QWidget* host, const QRect& rect, const QString& text, Done done);

    // Ends editing as if Return was pressed; false when it had already ended.
    bool commit() { return finish(true); }
    bool cancel() { return finish(false); }
    bool hasEnded() const { return m_ended; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool finish(bool committed);
    Done m_done;
    bool m_ended = false;
};

} // namespace platform
