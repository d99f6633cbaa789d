/*
 * Names three substitute coding classes and registers them with the platform archive layer. Each
 * is registered under its own name, paired with a second class name, and with a factory that
 * returns a default-built object. std::call_once runs the registration once per process, so
 * repeated or concurrent calls never register twice.
 */
#include "framework/common/SecureUnarchivingSubstitutes.h"

#include "framework/common/CoderAdditions.h"

#include <mutex>

QString SecureUnarchivingShadow::codingClassName() const
{
    return QZSecureUnarchivingShadow;
}

QString SecureUnarchivingTextAttachment::codingClassName() const
{
    return QZSecureUnarchivingTextAttachment;
}

QString SecureUnarchivingCursor::codingClassName() const
{
    return QZSecureUnarchivingCursor;
}

void registerSecureUnarchivingSubstitutes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Each factory receives the unarchiver but reads nothing from it, so the archived values
        // are dropped and the defaults stay.
        platform::registerCodingClass<SecureUnarchivingShadow>(
            QZSecureUnarchivingShadow, QStringLiteral("NSShadow"),
            [](platform::KeyedUnarchiver&) { return std::make_shared<SecureUnarchivingShadow>(); });
        platform::registerCodingClass<SecureUnarchivingTextAttachment>(
            QZSecureUnarchivingTextAttachment, QStringLiteral("NSTextAttachment"),
            [](platform::KeyedUnarchiver&) { return std::make_shared<SecureUnarchivingTextAttachment>(); });
        platform::registerCodingClass<SecureUnarchivingCursor>(
            QZSecureUnarchivingCursor, QStringLiteral("NSCursor"),
            [](platform::KeyedUnarchiver&) { return std::make_shared<SecureUnarchivingCursor>(); });
    });
}
