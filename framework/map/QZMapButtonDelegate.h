#pragma once

#include <memory>

class QZMapController;
class QZShapeWindowViewController;

// Supplies what the map's configuration button opens.
class QZMapButtonDelegate {
public:
    virtual ~QZMapButtonDelegate() = default;
    // Null opens nothing.
    virtual std::unique_ptr<QZShapeWindowViewController> mapControllerNeedsAccessoryWindowViewController(
        QZMapController& controller) = 0;
};
