/*
 * Drives the search field's popover. It places the query builder in its container and fills the
 * recent-search tokens from the document preferences. It keeps those tokens current by observing
 * the preferences' recent-searches key, and it writes new search text into the main window's
 * search field, then fires that field's action. The constructor registers the observation; the
 * destructor removes it, drops the token-deletion observation and cancels main-queue work queued
 * with this controller as owner, so no delayed refresh reaches a destroyed object. viewDidLoad
 * needs the views that loadView creates.
 */
#include "src/app/TarvikSearchFilterViewController.h"

#include "platform/core/Beep.h"
#include "platform/core/Format.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchField.h"
#include "platform/ui/TokenField.h"

#include <QLineEdit>

using namespace platform;

namespace {

// The key passed to addObserver and removeObserver; both calls must use the same key for the
// observation to be removed.
const QString kRecentSearchFiltersKey = QStringLiteral("recentSearchFilters");
// Only the address of this constant matters: it is the observation context that
// observeValueForKeyPath compares to pick out this observation from any others.
const char kTarvikSearchFilterViewControllerRecentSearchFiltersChangeContext = 0;

// The token field takes its tokens as one variant list, so each recent search string is wrapped as
// a QVariant.
QVariantList variantList(const QStringList& texts)
{
    QVariantList list;
    for (const QString& text : texts)
        list.append(text);
    return list;
}

} // namespace

const ActionTable& TarvikSearchFilterViewController::staticActionTable()
{
    using Self = TarvikSearchFilterViewController;
    // Built once and chained to the parent's table, so inherited actions still resolve. The
    // selector strings must match those given as actions to the buttons and the token field.
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("clearSearch:"), &Self::clearSearch)
                                         .action(QStringLiteral("makeGroup:"), &Self::makeGroup)
                                         .action(QStringLiteral("recentsTokenSelected:"), &Self::recentsTokenSelected)
                                         .action(QStringLiteral("recentsTokenDoubleClicked:"), &Self::recentsTokenDoubleClicked)
                                         .build();
    return table;
}

TarvikSearchFilterViewController::TarvikSearchFilterViewController(TarvikDocumentPreferences::Ref preferences,
                                                                   SearchField* searchField)
    : m_preferences(std::move(preferences)), m_searchField(searchField)
{
    // With no preferences there are no recent searches and no observation, and the destructor
    // skips removeObserver to match.
    if (m_preferences) {
        // Read before observing, so the tokens have a list to show when the view loads even if no
        // change ever arrives.
        m_recentSearchFilters = m_preferences->recentSearchFilters();
        m_preferences->addObserver(this, kRecentSearchFiltersKey, ObservingOptionNew,
                                   &kTarvikSearchFilterViewControllerRecentSearchFiltersChangeContext);
    }
}

TarvikSearchFilterViewController::~TarvikSearchFilterViewController()
{
    if (m_preferences)
        m_preferences->removeObserver(this, kRecentSearchFiltersKey,
                                      &kTarvikSearchFilterViewControllerRecentSearchFiltersChangeContext);
    // Dropped before the members go, so a deletion notification can no longer call into this
    // controller.
    m_deletedTokensObservation.reset();
    // Cancels a delayed token refresh that observeValueForKeyPath queued with this controller as
    // owner.
    MainQueue::cancelAll(this);
}

void TarvikSearchFilterViewController::viewDidLoad()
{
    QZShapeWindowViewController::viewDidLoad();
    // The builder gets this controller as its target and reports finished terms through
    // searchQueryBuilderViewControllerHasNewSearchTerm.
    m_builder = std::make_unique<SearchQueryBuilderViewController>(this);
    View* builderView = m_builder->view();
    builderView->setFrame(m_builderContainer->bounds());
    m_builderContainer->addSubview(builderView);

    m_builderLabel->setStringValue(localized(QStringLiteral("UI-SEACHFILTER:Builder")));
    m_recentLabel->setStringValue(localized(QStringLiteral("UI-SEACHFILTER:Recent Searches")));
    m_makeGroupButton->setTitle(localized(QStringLiteral("UI-SEACHFILTER:Make Group")));
    m_clearSearchButton->setTitle(localized(QStringLiteral("UI-SEACHFILTER:Clear")));

    // The title decides the width; the button stays against the right margin.
    const QRectF before = m_makeGroupButton->frame();
    m_makeGroupButton->sizeToFit();
    QRectF fitted = m_makeGroupButton->frame();
    // Keeps the right edge fixed. For example, a frame at x 272 with width 140 ends at 412; if
    // sizeToFit gives width 100, x becomes 312 and the button still ends at 412.
    fitted.moveLeft(before.right() - fitted.width());
    m_makeGroupButton->setFrame(fitted);

    updateMakeGroupsButton();
    setupRecentsTokens();
}

void TarvikSearchFilterViewController::setupRecentsTokens()
{
    m_recentsTokens->setFont(Font::systemFont(Font::smallSystemFontSize()));
    m_recentsTokens->setTarget(this);
    m_recentsTokens->setAction(QStringLiteral("recentsTokenSelected:"));
    m_recentsTokens->setDoubleAction(QStringLiteral("recentsTokenDoubleClicked:"));
    m_recentsTokens->setTokenPaddingFactor(4.0);
    m_recentsTokens->setTokensEditable(false);
    m_recentsTokens->setTokenCornerRadiusFactor(0.2);
    showRecentSearchFilters();
    m_deletedTokensObservation = NotificationCenter::defaultCenter().observe(
        TokenFieldDidDeleteTokensNotification, static_cast<const View*>(m_recentsTokens),
        [this](const Notification& notification) { recentsTokenDeletedNotification(notification); });
}

void TarvikSearchFilterViewController::showRecentSearchFilters()
{
    // The token field exists only after loadView, so a delayed refresh that fires earlier does
    // nothing; viewDidLoad shows the list later.
    if (m_recentsTokens)
        m_recentsTokens->setObjectValue(variantList(m_recentSearchFilters));
}

void TarvikSearchFilterViewController::setCurrentSearchTerm(const std::optional<QString>& term)
{
    // The search field can be destroyed while the popover is open; the QPointer then gives null
    // and nothing is changed.
    SearchField* field = m_searchField.data();
    if (!field)
        return;
    field->setStringValue(term.value_or(QString()));
    // Selecting all lets the user's next typing replace the whole term.
    if (QLineEdit* editor = field->lineEditor())
        editor->selectAll();
    // Sends the field's own action with this controller as sender, so the filter is applied at
    // once; a field without an action only shows the text.
    if (!field->action().isEmpty())
        Application::shared().sendAction(field->action(), field->target(), this);
    updateMakeGroupsButton();
}

void TarvikSearchFilterViewController::searchQueryBuilderViewControllerHasNewSearchTerm(SearchQueryBuilderViewController& builder)
{
    const std::optional<QString> term = builder.searchTerm();
    // The builder gives no term while its input is incomplete; this only beeps.
    if (!term) {
        beep();
        return;
    }
    const QString current = m_searchField ? m_searchField->stringValue().trimmed() : QString();
    // Joins with "; ", a separator the predicate producer splits terms at, so both terms must
    // hold. For example, "run" plus "distance > 10" gives "run; distance > 10". An empty field or
    // a term equal to the current text gives the term alone.
    const QString text = !current.isEmpty() && current != *term ? stringWithFormat(QStringLiteral("%@; %@"), current, *term)
                                                                : *term;
    setCurrentSearchTerm(text);
}

void TarvikSearchFilterViewController::clearSearch(const ActionArgument&)
{
    setCurrentSearchTerm(std::nullopt);
}

void TarvikSearchFilterViewController::makeGroup(const ActionArgument&)
{
    // Goes to the search field's target, which handles the search; without a field nothing is
    // sent.
    if (m_searchField)
        Application::shared().sendAction(QStringLiteral("makeGroupFromSearchFilter:"), m_searchField->target(), this);
}

void TarvikSearchFilterViewController::updateMakeGroupsButton()
{
    // Enabled only while a search field exists and its text is not empty.
    if (m_makeGroupButton)
        m_makeGroupButton->setEnabled(m_searchField && !m_searchField->stringValue().isEmpty());
}

void TarvikSearchFilterViewController::recentsTokenSelected(const ActionArgument&)
{
    logLine(stringWithFormat(QStringLiteral("Selected token %@"), m_recentsTokens->selectedRepresentedObjects()));
}

void TarvikSearchFilterViewController::recentsTokenDoubleClicked(const ActionArgument&)
{
    const QVariantList selected = m_recentsTokens->selectedRepresentedObjects();
    // A double click with nothing selected does nothing; otherwise only the first selected token
    // is used.
    if (selected.isEmpty())
        return;
    setCurrentSearchTerm(selected.first().toString());
    logLine(stringWithFormat(QStringLiteral("Double Clicked token %@"), selected));
}

void TarvikSearchFilterViewController::recentsTokenDeletedNotification(const Notification& notification)
{
    QStringList deleted;
    // Only the deleted strings are passed on. The list is not edited here: the preferences' change
    // comes back through observeValueForKeyPath.
    for (const QVariant& token : notification.userInfo.value(TokenFieldDeletedObjectsKey).toList())
        deleted.append(token.toString());
    if (m_preferences && !deleted.isEmpty())
        m_preferences->removeSearchFilters(deleted);
}

void TarvikSearchFilterViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&,
                                                              const void* context)
{
    // Ignores observations registered under any other context.
    if (context != &kTarvikSearchFilterViewControllerRecentSearchFiltersChangeContext)
        return;
    // m_preferences cannot be null here, because the observation is only registered when it
    // exists.
    m_recentSearchFilters = m_preferences->recentSearchFilters();
    // The tokens are refreshed after kRecentsRefreshDelay, not at once. Queuing with this
    // controller as owner lets the destructor cancel the refresh.
    MainQueue::after(kRecentsRefreshDelay, [this] { showRecentSearchFilters(); }, this);
}

TarvikSearchFilterWindowController::TarvikSearchFilterWindowController(TarvikDocumentPreferences::Ref preferences,
                                                                       SearchField* searchField)
{
    setViewController(std::make_unique<TarvikSearchFilterViewController>(std::move(preferences), searchField));
}

TarvikSearchFilterViewController* TarvikSearchFilterWindowController::searchFilterViewController() const
{
    // The cast holds because the constructor installs a TarvikSearchFilterViewController as the
    // view controller.
    return static_cast<TarvikSearchFilterViewController*>(viewController());
}
