#pragma once

#include "platform/core/Object.h"
#include "src/core/library/TarvikDocumentBaseChartPreferences.h"
#include "src/core/library/TarvikDocumentChartConfigurationItem.h"
#include "src/core/library/TarvikDocumentZonesPreferences.h"

#include <memory>

// What the series configuration popover's controls bind to besides the item itself: which
// rows show, the texts beside the sliders and the value types on offer. Each key is
// re-announced when the item keys it follows change, so the controls follow edits at once.
// Made with std::make_shared (bindings hold it); main thread only.
class ChartConfigurationItemViewFlags : public platform::Object {
    PLATFORM_KEY_TABLE
public:
    using ValueTypeList = TarvikDocumentBaseChartPreferences::ValueTypeList;

    ChartConfigurationItemViewFlags(TarvikDocumentChartConfigurationItem::Ref configurationItem,
                                    std::shared_ptr<TarvikDocumentBaseChartPreferences> chartPreferences,
                                    TarvikDocumentZonesPreferences::Ref zonesPreferences, bool groupByControlsHidden);

    const TarvikDocumentChartConfigurationItem::Ref& configurationItem() const { return m_configurationItem; }
    const std::shared_ptr<TarvikDocumentBaseChartPreferences>& chartPreferences() const { return m_chartPreferences; }
    const TarvikDocumentZonesPreferences::Ref& zonesPreferences() const { return m_zonesPreferences; }
    bool groupByControlsHidden() const { return m_groupByControlsHidden; }
    void setGroupByControlsHidden(bool hidden)
    {
        setAndNotify(m_groupByControlsHidden, hidden, QStringLiteral("groupByControlsHidden"));
    }

    bool smoothingControlsHidden() const;
    bool barSplitControlsHidden() const;
    bool sliderValueDescriptionHidden() const { return false; }
    // The bar split as read beside its slider; null outside the activity chart's bars.
    QString sliderValueDescription() const;
    bool zonesControlsHidden() const;
    bool averageControlsEnabled() const { return true; }
    bool optionLessConfiguringItemLabelHidden() const;
    bool bestsBasisConfigurationHidden() const;
    bool historyGroupControlsHidden() const;
    bool historySmoothingControlsHidden() const;
    bool historyStackedGroupsControlsHidden() const;
    bool historyForecastControlsHidden() const;
    // The unit word after the forecast days; null while the forecast row is hidden.
    QString historyForecastDaysDescription() const;

    // The value types of bars for a bar series, else those of lines; empty when none are offered.
    ValueTypeList chartValueTypes() const;
    // The position of the item's value type in chartValueTypes; IndexSet::NotFound when it is not there.
    qsizetype valueTypeIndex() const;
    // Takes the value type at the position; a position outside the list changes nothing.
    void setValueTypeIndex(qsizetype index);

private:
    bool isStressItem() const;

    TarvikDocumentChartConfigurationItem::Ref m_configurationItem;
    std::shared_ptr<TarvikDocumentBaseChartPreferences> m_chartPreferences;
    TarvikDocumentZonesPreferences::Ref m_zonesPreferences;
    bool m_groupByControlsHidden = false;
};
