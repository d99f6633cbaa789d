#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

inline const QString InternalInconsistencyException = QStringLiteral("InternalInconsistencyException");
inline const QString InvalidArgumentException = QStringLiteral("InvalidArgumentException");
inline const QString UndefinedKeyException = QStringLiteral("UndefinedKeyException");
inline const QString RangeException = QStringLiteral("RangeException");

// A programming error raised as an exception: a name and the formatted reason.
// Callers that the design says must survive one (archive readers) catch it.
class Exception : public std::exception {
public:
    Exception(QString name, QString reason);

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_name;
    QString m_reason;
    std::string m_what;
};

// Raises an InternalInconsistencyException with the given message, as a failed assertion does.
[[noreturn]] void raiseAssertion(const QString& reason);

// Raises an exception of the given name.
[[noreturn]] void raise(const QString& name, const QString& reason);

} // namespace platform
