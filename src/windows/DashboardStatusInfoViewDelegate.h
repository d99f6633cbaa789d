#pragma once

#include "platform/ui/Weak.h"

#include <QRectF>
#include <QString>

class DashboardStatusInfoView;

// What a status tile tells its grid: a drag by its name (the tile's frame at mouse-down and the
// pointer's offset from there), the end of the drag, and a figure chosen from its menu.
class DashboardStatusInfoViewDelegate : public virtual platform::Weakable {
public:
    virtual ~DashboardStatusInfoViewDelegate() = default;
    virtual void dashboardStatusInfoViewDragged(DashboardStatusInfoView& view, const QRectF& dragStartFrame, double dx,
                                                double dy) = 0;
    virtual void dashboardStatusInfoViewDidEndDrag(DashboardStatusInfoView& view) = 0;
    virtual void dashboardStatusInfoViewWantsToChangePropertyTo(DashboardStatusInfoView& view, const QString& key) = 0;
};
