#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/Action.h"
#include "platform/ui/Validation.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <memory>

class QWidget;

namespace platform {

class Toolbar;
class ToolbarItem;

// The standard items every toolbar may hold.
inline const QString ToolbarFlexibleSpaceItemIdentifier = QStringLiteral("ToolbarFlexibleSpaceItem");
inline const QString ToolbarSpaceItemIdentifier = QStringLiteral("ToolbarSpaceItem");
inline const QString ToolbarSeparatorItemIdentifier = QStringLiteral("ToolbarSeparatorItem");

// Answered by a target that decides whether the toolbar items sending it their actions are
// enabled; asked before validateUserInterfaceItem.
class ToolbarItemValidation {
public:
    virtual ~ToolbarItemValidation() = default;
    virtual bool validateToolbarItem(ToolbarItem& item) = 0;
};

// One item of a toolbar: a button with an image and a label that sends an action to its
// target (or the first responder that answers it), or a view item holding a control.
class ToolbarItem : public Weakable, public ValidatedUserInterfaceItem {
public:
    explicit ToolbarItem(const QString& identifier);
    ~ToolbarItem() override;
    ToolbarItem(const ToolbarItem&) = delete;
    ToolbarItem& operator=(const ToolbarItem&) = delete;

    const QString& itemIdentifier() const { return m_identifier; }
    bool isStandardSpaceOrSeparator() const;
    const QString& label() const { return m_label; }
    void setLabel(const QString& label);
    // The name in the customisation dialog; the label when empty.
    QString paletteLabel() const { return m_paletteLabel.isEmpty() ? m_label : m_paletteLabel; }
    void setPaletteLabel(const QString& label) { m_paletteLabel = label; }
    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip);
    const Image& image() const { return m_image; }
    void setImage(const Image& image);

    ActionTarget* target() const { return m_target.get(); }
    void setTarget(ActionTarget* target) { m_target = target; }
    QString action() const override { return m_action; }
    void setAction(const QString& action) { m_action = action; }
    int tag() const override { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool autovalidates() const { return m_autovalidates; }
    void setAutovalidates(bool on) { m_autovalidates = on; }

    // A view item shows its control instead of a button; the item owns it until it is shown.
    QWidget* view() const { return m_view.data(); }
    void setView(QWidget* view);
    QSizeF minSize() const { return m_minSize; }
    void setMinSize(QSizeF size) { m_minSize = size; }
    QSizeF maxSize() const { return m_maxSize; }
    void setMaxSize(QSizeF size) { m_maxSize = size; }

    Toolbar* toolbar() const { return m_toolbar; }
    // Sends the action as a click would.
    bool performAction();
    // Enables the item from its target or the responder chain (validateToolbarItem, then
    // validateUserInterfaceItem; a taker without either enables it, no taker disables it).
    void validate();

private:
    friend class Toolbar;
    void changed();
    QString m_identifier;
    QString m_label;
    QString m_paletteLabel;
    QString m_toolTip;
    Image m_image;
    WeakPtr<ActionTarget> m_target;
    QString m_action;
    int m_tag = 0;
    bool m_enabled = true;
    bool m_autovalidates = true;
    QPointer<QWidget> m_view;
    QSizeF m_minSize;
    QSizeF m_maxSize;
    Toolbar* m_toolbar = nullptr;
};

using ToolbarItemRef = std::shared_ptr<ToolbarItem>;

} // namespace platform
