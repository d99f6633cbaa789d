#pragma once

#include "platform/ui/View.h"

// The host view of the tile grid: the grid's controller lays its tiles out in this view's
// bounds, and the delegate is told which view asks.
class QZCollectionView : public platform::View {
public:
    using platform::View::View;
};
