#pragma once

#include "src/windows/DashboardStatusInfoViewDelegate.h"

#include "framework/controls/QZStatusTextView.h"
#include "framework/controls/QZValueRange.h"
#include "framework/controls/QZValueRangesView.h"
#include "framework/controls/QZValueRangesViewDelegate.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/Weak.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <utility>

namespace platform {
class Menu;
class TrackingArea;
} // namespace platform

// One status tile: the figure's name and value, a gauge of its change against the comparison
// period and a menu of the figures to show instead. The tile is dragged by its name.
class DashboardStatusInfoView : public platform::View, public QZValueRangesViewDelegate {
    PLATFORM_ACTION_TABLE
public:
    explicit DashboardStatusInfoView(const QRectF& frame = QRectF());
    ~DashboardStatusInfoView() override;

    DashboardStatusInfoViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DashboardStatusInfoViewDelegate* delegate) { m_delegate = delegate; }
    const QString& key() const { return m_key; }
    void setKey(const QString& key);
    // A status entry (see TarvikDataStatus.h); empty for an unknown figure. Qt's dynamic
    // properties stay reachable beside it.
    using QObject::property;
    using QObject::setProperty;
    const QVariantMap& property() const { return m_property; }
    void setProperty(const QVariantMap& property);
    // The entries the menu offers, in their order.
    const QVariantList& availableProperties() const { return m_availableProperties; }
    void setAvailableProperties(const QVariantList& properties);
    int column() const { return m_column; }
    void setColumn(int column);
    int totalColumns() const { return m_totalColumns; }
    void setTotalColumns(int columns) { m_totalColumns = columns; }

    QZStatusTextView* nameField() const { return m_nameField; }
    QZStatusTextView* valueField() const { return m_valueField; }
    QZValueRangesView* gainView() const { return m_gainView; }
    platform::Button* menuButton() const { return m_menuButton; }

    bool isActive() const { return m_isActive; }
    void setActive(bool active);
    bool isDragging() const { return m_isDragging; }
    void setIsDragging(bool dragging);

    std::optional<platform::Color> backgroundColor() const;
    platform::Color nameFieldTextColor() const;
    static platform::Color valueFieldTextColor();
    // p: the change in percent.
    static platform::Color startColorForValue(double p);
    static platform::Color endColorForValue(double p);
    // The gauge's marker text for a change of m percent.
    static QString markerTextForValue(double m);

    std::shared_ptr<platform::Menu> buttonMenu();
    void menuButtonClicked(const platform::ActionArgument& sender);
    void changeInfoViewKey(const platform::ActionArgument& sender);

    void setFrame(const QRectF& frame) override;
    void setFrameSize(QSizeF size) override;
    bool isOpaque() const override { return false; }
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;
    void mouseEntered(const platform::Event& event) override;
    void mouseExited(const platform::Event& event) override;
    void cursorUpdate(const platform::Event& event) override;

    QString QZValueRangesViewNeedsTextForRange(QZValueRangesView& view, QZValueRange& range) override;
    void QZValueRangesViewDidClickRange(QZValueRangesView&, QZValueRange*) override {}
    void QZValueRangesViewDidCompleteDragOfRange(QZValueRangesView&, QZValueRange&) override {}

private:
    // Key and name of each entry: all that the menu shows of them.
    static QList<std::pair<QString, QString>> menuChoices(const QVariantList& properties);
    void makeViews();
    void updateViewLayout();
    void updateValues();
    void clearGauge();
    void setupRangesWithValue(double p);
    void updateCursor();

    platform::WeakPtr<DashboardStatusInfoViewDelegate> m_delegate;
    QString m_key;
    QVariantMap m_property;
    bool m_hasProperty = false;
    QVariantList m_availableProperties;
    int m_column = 0;
    int m_totalColumns = 0;

    QPointer<QZStatusTextView> m_nameField;
    QPointer<QZStatusTextView> m_valueField;
    QPointer<QZValueRangesView> m_gainView;
    QPointer<platform::Button> m_menuButton;
    QZValueRangeRef m_startRange, m_valueRange, m_endRange;

    std::shared_ptr<platform::TrackingArea> m_trackingArea;
    bool m_isActive = false;
    bool m_isDragging = false;
    QRectF m_dragStartFrame;
    QPointF m_dragStartPoint;
};
