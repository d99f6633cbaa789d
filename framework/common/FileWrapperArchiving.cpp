#include "framework/common/FileWrapperArchiving.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/core/Exception.h"

platform::FileWrapperRef fileWrapperByArchivingUsingKey(const platform::CodedValue& object, const QString& key,
                                                        const QString& preferredName)
{
    platform::Error error;
    const QByteArray data = platform::KeyedArchiver::archivedData(object, key, &error);
    if (data.isEmpty())
        platform::raiseAssertion(QStringLiteral("Cannot archive %1 for \"%2\": %3")
                                     .arg(object.className(), preferredName, error.localizedDescription()));
    return platform::FileWrapper::regularFile(data, preferredName);
}
