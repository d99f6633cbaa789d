#pragma once

#include "src/app/TarvikSyncManagerTableCellView.h"
#include "src/core/library/TarvikDocumentSyncPreferences.h"
#include "src/import/TarvikImportResult.h"

#include "framework/controls/QZUIProgressView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class QZUIProgressView;

#include "platform/ui/ScrollView.h"

// The rows of the sync sheet's table, one cell per item, top to bottom.
class TarvikSyncManagerTableView : public platform::View {
public:
    explicit TarvikSyncManagerTableView(const QRectF& frame = QRectF()) : View(frame) {}
    bool isFlipped() const override { return true; }
    int numberOfRows() const { return int(m_cells.size()); }
    TarvikSyncManagerTableCellView* viewAtRow(int row) const;
    // One cell per item, given its item and the delegate.
    void reload(const TarvikDocumentSyncPreferences::ItemList& items, TarvikSyncManagerTableCellViewDelegate* delegate);
    void setFrame(const QRectF& frame) override;
    // A thin line between rows.
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    void layoutRows();
    QList<QPointer<TarvikSyncManagerTableCellView>> m_cells;
};

// Page 0: the document's sync items.
class TarvikSyncManagerTableViewController : public platform::ViewController {
public:
    TarvikSyncManagerTableViewController(TarvikDocumentSyncPreferences::Ref preferences,
                                         TarvikSyncManagerTableCellViewDelegate* cellDelegate);
    const TarvikDocumentSyncPreferences::Ref& preferences() const { return m_preferences; }
    TarvikSyncManagerTableView* tableView();
    void reloadData();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    TarvikDocumentSyncPreferences::Ref m_preferences;
    platform::WeakPtr<TarvikSyncManagerTableCellViewDelegate> m_cellDelegate;
    QPointer<platform::ScrollView> m_scrollView;
    QPointer<TarvikSyncManagerTableView> m_tableView;
};

// Page 1: the task, a message and the round indicator of a running import.
class TarvikSyncManagerProgressViewController : public platform::ViewController {
public:
    TarvikSyncManagerProgressViewController() = default;
    const QString& initialTask() const { return m_initialTask; }
    void setInitialTask(const QString& task) { m_initialTask = task; }

    // A null task keeps the task text; a null message clears the message.
    void showProgressWithTask(const QString& task, const QString& message, bool indeterminate, double progress);
    void stopAnimation();

    platform::TextField* taskField() const { return m_taskField; }
    platform::TextField* messageField() const { return m_messageField; }
    QZUIProgressView* progressView() const { return m_progressView; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QString m_initialTask;
    QPointer<platform::TextField> m_taskField;
    QPointer<platform::TextField> m_messageField;
    QPointer<QZUIProgressView> m_progressView;
};

// Page 2: the counts of the finished run.
class TarvikSyncManagerResultViewController : public platform::ViewController {
public:
    explicit TarvikSyncManagerResultViewController(const TarvikImportResult& importResult);
    const TarvikImportResult& importResult() const { return m_importResult; }

protected:
    void loadView() override;

private:
    TarvikImportResult m_importResult;
};
