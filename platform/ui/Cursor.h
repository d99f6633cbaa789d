#pragma once

#include <QCursor>
#include <QString>

namespace platform {

// A mouse cursor. The desktop's own shapes where Qt has them; the platform's one-way resize
// arrows and the "disappearing item" cursor are small bitmaps drawn here. The current
// cursor applies to every window of the application.
class Cursor {
public:
    static Cursor arrow();
    static Cursor IBeam();
    static Cursor pointingHand();
    static Cursor openHand();
    static Cursor closedHand();
    static Cursor crosshair();
    static Cursor resizeLeftRight();
    static Cursor resizeUpDown();
    static Cursor resizeLeft();
    static Cursor resizeRight();
    static Cursor resizeUp();
    static Cursor resizeDown();
    static Cursor disappearingItem();

    // The name it was made with ("arrow", "resizeLeft", …), for logs and tests.
    const QString& name() const { return m_name; }
    const QCursor& qCursor() const { return m_cursor; }
    bool operator==(const Cursor& other) const { return m_name == other.m_name; }

    // Makes this the current cursor.
    void set() const;
    // Makes this the current cursor, remembering the one it replaces for pop().
    void push() const;
    // Restores the cursor before the last push (the arrow when nothing was pushed).
    static void pop();
    static Cursor current();

private:
    Cursor(QString name, QCursor cursor) : m_name(std::move(name)), m_cursor(std::move(cursor)) {}
    QString m_name;
    QCursor m_cursor;
};

} // namespace platform
