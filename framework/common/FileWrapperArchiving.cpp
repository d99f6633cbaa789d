/*
 * Turns a codable object into a regular-file wrapper. It keyed-archives the object under one root
 * key and names the file with the preferred name. It raises an assertion instead of returning when
 * archiving yields no bytes.
 */
#include "framework/common/FileWrapperArchiving.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/Exception.h"

platform::FileWrapperRef fileWrapperByArchivingUsingKey(const platform::CodedValue& object, const QString& key,
                                                        const QString& preferredName)
{
    platform::Error error;
    const QByteArray data = platform::KeyedArchiver::archivedData(object, key, &error);
    // The only failure test is empty data. The error the archiver fills in is not consulted, and
    // the assertion message names the object's class.
    if (data.isEmpty())
        platform::raiseAssertion(
            QStringLiteral("Trying to use %1 with an object that doesn't conform to NSCoding (%2)")
                .arg(QStringLiteral("fileWrapperByArchivingUsingKey:outputFormat:preferredName:"), object.className()));
    return platform::FileWrapper::regularFile(data, preferredName);
}
