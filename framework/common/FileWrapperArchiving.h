#pragma once

#include "platform/archive/CodedValue.h"
#include "platform/core/FileWrapper.h"

// A regular-file wrapper with the preferred name whose contents are a keyed archive
// (binary property list) of the object under the one root key. An object that cannot
// be archived raises InternalInconsistencyException.
platform::FileWrapperRef fileWrapperByArchivingUsingKey(const platform::CodedValue& object, const QString& key,
                                                        const QString& preferredName);
