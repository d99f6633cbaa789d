#pragma once

#include "framework/services/QZCloudAccessController.h"
#include "src/core/library/TarvikSyncItem.h"

#include <memory>

// The sync item a service controller serves, when it serves one.
inline TarvikSyncItem::Ref syncItemOfCloudAccessController(const QZCloudAccessController& controller)
{
    return std::dynamic_pointer_cast<TarvikSyncItem>(controller.representedObject());
}

// The sync item kind (TarvikSyncItemType) of the service, -1 without a sync item.
inline int serviceTypeOfCloudAccessController(const QZCloudAccessController& controller)
{
    const TarvikSyncItem::Ref item = syncItemOfCloudAccessController(controller);
    return item ? int(item->type()) : -1;
}
