/*
 * Builds named exceptions and throws them; what() returns "name: reason", built once in the
 * constructor and kept so its pointer stays valid.
 */
#include "platform/core/Exception.h"

namespace platform {

Exception::Exception(QString name, QString reason)
    : m_name(std::move(name)), m_reason(std::move(reason)), m_what((m_name + QStringLiteral(": ") + m_reason).toStdString())
{
}

void raiseAssertion(const QString& reason)
{
    throw Exception(InternalInconsistencyException, reason);
}

void raise(const QString& name, const QString& reason)
{
    throw Exception(name, reason);
}

} // namespace platform
