#pragma once

#include "src/import/TarvikImportResult.h"

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

#include <QPointer>

namespace platform {
class TextField;
}

// One large number with its caption under it. A number below 1 shows the no-value text.
class PVGImportResultItemView : public platform::View {
public:
    // A null colour writes the number in the label colour.
    PVGImportResultItemView(const QRectF& frame, qint64 number, const QString& label, const platform::Color& color);
    static PVGImportResultItemView* importResultItemViewWithNumber(qint64 number, const QString& label,
                                                                   const platform::Color& color);

    platform::TextField* numberView() const { return m_numberView; }
    platform::TextField* labelView() const { return m_labelView; }

    bool isOpaque() const override { return false; }
    void setFrame(const QRectF& frame) override;
    void layoutSubviews();

private:
    QPointer<platform::TextField> m_numberView;
    QPointer<platform::TextField> m_labelView;
};

// The counts of one import run as four tiles in a two-by-two grid: imported activities, log
// entries, then unreadable files, updates or file-hash matches (the first that applies), and
// activities that were there already. Unreadable files (of no known format or not to be
// opened) are named under the grid.
class PVGImportResultView : public platform::View {
public:
    PVGImportResultView(const QRectF& frame, const TarvikImportResult& importResult);

    const TarvikImportResult& importResult() const { return m_importResult; }
    // The tiles in their order.
    QList<PVGImportResultItemView*> itemViews() const;
    // The names of the unreadable files under the grid; null without any.
    platform::TextField* unreadableFilesView() const { return m_unreadableFilesView; }
    // At most ten names, then how many more.
    static QString unreadableFilesText(const QList<QUrl>& urls);

    bool isOpaque() const override { return false; }
    void setFrame(const QRectF& frame) override;
    void layoutSubviews();

private:
    TarvikImportResult m_importResult;
    QPointer<platform::TextField> m_unreadableFilesView;
};
