#pragma once

#include "src/app/SearchQueryBuilderViewController.h"
#include "src/core/library/TarvikDocumentPreferences.h"

#include "framework/controls/QZShapeWindowController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Object.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace platform {
class Button;
class SearchField;
class TextField;
class TokenField;
class View;
} // namespace platform

// The search field's popover: a query builder that adds terms to the main window's search
// field, the document's recent searches as tokens (a double click searches one again, Delete
// forgets them), and Clear and Make Group. Changes of the search text go to the search field's
// delegate at once, as if the user had pressed Return. Interface "TarvikSearchFilterView",
// laid out in code.
class TarvikSearchFilterViewController : public QZShapeWindowViewController,
                                         public SearchQueryBuilderTarget,
                                         public platform::KeyValueObserver {
    PLATFORM_ACTION_TABLE
public:
    // How long after a change of the recent searches the tokens show it.
    static constexpr double kRecentsRefreshDelay = 0.05;

    TarvikSearchFilterViewController(TarvikDocumentPreferences::Ref preferences, platform::SearchField* searchField);
    ~TarvikSearchFilterViewController() override;

    const TarvikDocumentPreferences::Ref& preferences() const { return m_preferences; }
    platform::SearchField* searchField() const { return m_searchField.data(); }
    const QStringList& recentSearchFilters() const { return m_recentSearchFilters; }
    void setRecentSearchFilters(const QStringList& filters) { m_recentSearchFilters = filters; }
    SearchQueryBuilderViewController* searchQueryBuilderViewController() const { return m_builder.get(); }

    // The search field's text becomes the term (empty for none) and is applied.
    void setCurrentSearchTerm(const std::optional<QString>& term);
    void searchQueryBuilderViewControllerHasNewSearchTerm(SearchQueryBuilderViewController& builder) override;
    void clearSearch(const platform::ActionArgument& sender = nullptr);
    void makeGroup(const platform::ActionArgument& sender = nullptr);
    void updateMakeGroupsButton();
    void recentsTokenSelected(const platform::ActionArgument& sender);
    void recentsTokenDoubleClicked(const platform::ActionArgument& sender);
    void recentsTokenDeletedNotification(const platform::Notification& notification);
    void observeValueForKeyPath(const QString& keyPath, platform::Object* object, const platform::KeyValueChange& change,
                                const void* context) override;

    platform::View* builderContainer() const { return m_builderContainer; }
    platform::TextField* builderLabel() const { return m_builderLabel; }
    platform::TextField* recentLabel() const { return m_recentLabel; }
    platform::Button* makeGroupButton() const { return m_makeGroupButton; }
    platform::Button* clearSearchButton() const { return m_clearSearchButton; }
    platform::TokenField* recentsTokens() const { return m_recentsTokens; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void setupRecentsTokens();
    void showRecentSearchFilters();

    TarvikDocumentPreferences::Ref m_preferences;
    QStringList m_recentSearchFilters;
    QPointer<platform::SearchField> m_searchField;
    std::unique_ptr<SearchQueryBuilderViewController> m_builder;
    platform::NotificationObservation m_deletedTokensObservation;
    platform::View* m_builderContainer = nullptr;
    platform::TextField* m_builderLabel = nullptr;
    platform::TextField* m_recentLabel = nullptr;
    platform::Button* m_makeGroupButton = nullptr;
    platform::Button* m_clearSearchButton = nullptr;
    platform::TokenField* m_recentsTokens = nullptr;
};

// The popover that holds it; the main window makes a new one each time.
class TarvikSearchFilterWindowController : public QZShapeWindowController {
public:
    TarvikSearchFilterWindowController(TarvikDocumentPreferences::Ref preferences, platform::SearchField* searchField);
    TarvikSearchFilterViewController* searchFilterViewController() const;
};
