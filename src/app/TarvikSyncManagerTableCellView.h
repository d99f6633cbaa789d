#pragma once

#include "src/core/library/TarvikSyncItem.h"

#include "platform/core/Object.h"
#include "platform/ui/Action.h"
#include "platform/ui/View.h"

#include <QPointer>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

class TarvikSyncManagerTableCellView;

// A button of the sync sheet that sends `action` to `target`.
platform::Button* makeSyncSheetButton(platform::Button::Type type, const QRectF& frame, platform::ActionTarget* target,
                                      const QString& action);

// What the buttons of a sync item's row ask of the sheet.
class TarvikSyncManagerTableCellViewDelegate : public virtual platform::Weakable {
public:
    virtual void tarvikSyncManagerTableCellViewDidRequestSetup(TarvikSyncManagerTableCellView& cell) = 0;
    virtual void tarvikSyncManagerTableCellViewDidRequestSync(TarvikSyncManagerTableCellView& cell) = 0;
    virtual void tarvikSyncManagerTableCellViewDidRequestAuthenticationRevokation(TarvikSyncManagerTableCellView& cell) = 0;
};

// One row of the sync sheet's table: the item's logo, name and purpose, its check box, its
// set-up and sync buttons, a user folder's path and a service's authorisation status. Follows
// the item's info and the session's sync-everything flag.
class TarvikSyncManagerTableCellView : public platform::View {
    PLATFORM_ACTION_TABLE
public:
    static inline const QString kIdentifier = QStringLiteral("MainCell");
    static constexpr double kWidth = 560.0;
    static constexpr double kHeight = 84.0;

    explicit TarvikSyncManagerTableCellView(const QRectF& frame = QRectF(0, 0, kWidth, kHeight));
    ~TarvikSyncManagerTableCellView() override;

    const QString& identifier() const { return kIdentifier; }
    const TarvikSyncItem::Ref& item() const { return m_item; }
    void setItem(const TarvikSyncItem::Ref& item);
    TarvikSyncManagerTableCellViewDelegate* cellDelegate() const { return m_cellDelegate.get(); }
    void setCellDelegate(TarvikSyncManagerTableCellViewDelegate* delegate) { m_cellDelegate = delegate; }

    void arrangeButtons();
    void updateSyncButtonImage();
    void setupAuthStatusField();

    // Outlets.
    platform::ImageView* logoView() const { return m_logoView; }
    platform::TextField* nameField() const { return m_nameField; }
    platform::TextField* purposeField() const { return m_purposeField; }
    platform::Button* activeButton() const { return m_activeButton; }
    platform::Button* setupButton() const { return m_setupButton; }
    platform::Button* syncButton() const { return m_syncButton; }
    platform::TextField* infoDescriptionField() const { return m_infoDescriptionField; }
    platform::TextField* authStatusField() const { return m_authStatusField; }
    platform::Button* authRevokeButton() const { return m_authRevokeButton; }
    // The name of the image the sync button shows.
    const QString& syncImageName() const { return m_syncImageName; }

    // Actions of the controls.
    void activeButtonChanged(const platform::ActionArgument& sender);
    void setupButtonClicked(const platform::ActionArgument& sender);
    void syncButtonClicked(const platform::ActionArgument& sender);
    void revokeButtonClicked(const platform::ActionArgument& sender);

private:
    double right(const platform::View* view) const;
    void placeRightAligned(platform::View* view, double rightEdge);

    TarvikSyncItem::Ref m_item;
    platform::WeakPtr<TarvikSyncManagerTableCellViewDelegate> m_cellDelegate;
    platform::KeyValueObservation m_infoObservation;
    platform::KeyValueObservation m_syncEverythingObservation;
    QString m_syncImageName;
    // Where the purpose and the description fields are laid out from.
    QRectF m_purposeFrame;
    QRectF m_descriptionFrame;

    QPointer<platform::ImageView> m_logoView;
    QPointer<platform::TextField> m_nameField;
    QPointer<platform::TextField> m_purposeField;
    QPointer<platform::Button> m_activeButton;
    QPointer<platform::Button> m_setupButton;
    QPointer<platform::Button> m_syncButton;
    QPointer<platform::TextField> m_infoDescriptionField;
    QPointer<platform::TextField> m_authStatusField;
    QPointer<platform::Button> m_authRevokeButton;
};
