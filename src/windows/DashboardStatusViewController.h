#pragma once

#include "src/core/calc/TarvikDataStatus.h"
#include "src/windows/DashboardStatusInfoViewDelegate.h"

#include "platform/core/Ref.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

class DashboardDataController;
class DashboardStatusInfoView;
class DashboardStatusViewItem;
class TarvikDocumentDashboardPreferences;

// The grid of status tiles on the dashboard, filled column by column from the top. Every
// change of order or figure goes at once to the dashboard preferences' infoKeys.
class DashboardStatusViewController : public platform::ViewController, public DashboardStatusInfoViewDelegate {
public:
    static constexpr double itemHeight() { return 45.0; }
    static constexpr double itemSpacing() { return 10.0; }
    static constexpr double leftRightMargin() { return 20.0; }
    static constexpr int kNotFound = -1;

    // One tile per stored key, or per default key while nothing is stored.
    DashboardStatusViewController(platform::View* host, std::shared_ptr<DashboardDataController> dataController,
                                  platform::Ref<TarvikDocumentDashboardPreferences> preferences, int numberOfColums,
                                  const QStringList& defaultKeys);
    ~DashboardStatusViewController() override;

    platform::View* host() const { return m_host; }
    const std::shared_ptr<DashboardDataController>& dataController() const { return m_dataController; }
    const platform::Ref<TarvikDocumentDashboardPreferences>& preferences() const { return m_preferences; }
    int numberOfColumns() const { return m_numberOfColumns; }
    const std::vector<std::unique_ptr<DashboardStatusViewItem>>& items() const { return m_items; }
    const StatusProperties& allProperties() const { return m_allProperties; }
    const QVariantList& sortedProperties() const { return m_sortedProperties; }

    // Adds the view to the host.
    void install();
    void setFrame(const QRectF& frame);
    // Shows the data controller's current status figures.
    void updateDisplay();
    void setProperties(const StatusProperties& properties);
    QStringList orderedPropertyKeys() const;
    void storeSettings();

    // kNotFound when no item has the view.
    int indexOfView(const DashboardStatusInfoView* view) const;
    void moveViewToIndex(DashboardStatusInfoView* view, int index);
    void changePropertyForView(DashboardStatusInfoView* view, const QString& newKey);
    // The grid cell under a tile's frame, clamped to the tiles.
    int snapIndexForFrame(const QRectF& frame);
    // kNotFound: lay out every tile.
    void updateInfoViewsExcludingIndex(int excludedIndex, bool animated);

    void dashboardStatusInfoViewDragged(DashboardStatusInfoView& view, const QRectF& dragStartFrame, double dx,
                                        double dy) override;
    void dashboardStatusInfoViewDidEndDrag(DashboardStatusInfoView& view) override;
    void dashboardStatusInfoViewWantsToChangePropertyTo(DashboardStatusInfoView& view, const QString& key) override;

protected:
    void loadView() override;

private:
    void setAvailableProperties(const StatusProperties& properties);
    QVariantMap propertyForKey(const QString& key) const;

    QPointer<platform::View> m_host;
    std::shared_ptr<DashboardDataController> m_dataController;
    platform::Ref<TarvikDocumentDashboardPreferences> m_preferences;
    int m_numberOfColumns;
    std::vector<std::unique_ptr<DashboardStatusViewItem>> m_items;
    StatusProperties m_allProperties;
    bool m_hasProperties = false;
    QVariantList m_sortedProperties;
};
