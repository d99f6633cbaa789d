#pragma once

#include "platform/core/Object.h"
#include "platform/core/Predicate.h"
#include "platform/ui/PredicateEditor.h"
#include "src/core/library/ActivityGroupNode.h"
#include "src/windows/base/BaseSheetController.h"

#include <QList>
#include <QPointer>
#include <QString>

// The kinds of value a row of the custom group editor compares with.
enum class PredicateRowKind { String, Duration, Date, Double, Integer };

// A row template of the custom group editor: one key path with its title, kind, operators
// and the unit label shown after the value field, either a fixed text or the live value of
// an application-preferences unit-name key.
struct KXPredicateEditorRowTemplate {
    QString keyPath;
    QString title;
    PredicateRowKind kind = PredicateRowKind::String;
    QList<platform::PredicateOperatorType> operators;
    platform::ComparisonPredicateOptions options = 0;
    bool usesBindingForUnitName = false;
    QString unitNameOrBinding;
    // Value fields are never narrower than this.
    static constexpr double kMinimumValueFieldWidth = 50.0;

    // The label now: the bound preference's current text, the fixed text, or empty.
    QString unitName() const;
};

class CustomActivityGroupEditorSheetController;

// The opener of the editor (the main window): told when the sheet closed.
class CustomActivityGroupEditorSheetDelegate {
public:
    virtual ~CustomActivityGroupEditorSheetDelegate() = default;
    // `addedNewGroup` only when the sheet closed with OK for a new group.
    virtual void customActivityGroupEditorSheetDidClose(CustomActivityGroupEditorSheetController& sheet,
                                                        bool addedNewGroup) = 0;
};

// The sheet that names a custom group and edits its filter in display units. It edits a
// copy; the group takes title and filter only on OK. Filters the editor cannot represent
// (TRUE, other kinds) are kept as they are, and a filter that was not edited is stored
// back exactly as it was.
class CustomActivityGroupEditorSheetController : public BaseSheetController {
public:
    enum ConversionDirection { QueryToDisplay = 0, DisplayToQuery = 1 };

    CustomActivityGroupEditorSheetController(platform::Document* document, const ActivityGroupNode::Ref& group);

    const ActivityGroupNode::Ref& groupOriginal() const { return m_groupOriginal; }
    const ActivityGroupNode::Ref& groupCopy() const { return m_groupCopy; }
    bool addingNewGroup() const { return m_addingNewGroup; }
    void setAddingNewGroup(bool adding) { m_addingNewGroup = adding; }
    bool closedWithOK() const { return m_closedWithOK; }
    void setEditorDelegate(CustomActivityGroupEditorSheetDelegate* delegate) { m_editorDelegate = delegate; }

    // ---- conversion between stored (SI) and display values ----
    static platform::PredicateRef convertComparisonPredicate(const platform::PredicateRef& predicate, int direction);
    static platform::PredicateRef convertCompoundPredicate(const platform::PredicateRef& predicate, int direction);
    static platform::PredicateRef convertPredicate(const platform::PredicateRef& predicate, int direction);
    static platform::PredicateRef displayPredicateFromQueryPredicate(const platform::PredicateRef& predicate)
    {
        return convertPredicate(predicate, QueryToDisplay);
    }
    static platform::PredicateRef queryPredicateFromDisplayPredicate(const platform::PredicateRef& predicate)
    {
        return convertPredicate(predicate, DisplayToQuery);
    }

    // ---- row templates ----
    static QList<platform::PredicateOperatorType> stringOperators();
    static QList<platform::PredicateOperatorType> numericOperators();
    // The compound types offered: and, or, not.
    static QList<platform::CompoundPredicateType> compoundTemplates();
    // One per key path, in the editor's order.
    static const QList<KXPredicateEditorRowTemplate>& predicateEditorRowTemplates();

    // ---- the sheet ----
    void cancelEditing();
    void doneEditing();
    void didEndSheetWithReturnCode(long returnCode) override;
    // The editor's row count changed: the sheet grows or shrinks by the rows' height,
    // keeping its top edge. Answers the height change.
    double autoAdjustSheetSize(int rowCount, double rowHeight);
    int previousRowCount() const { return m_previousRowCount; }
    // The editor of the sheet (made with its window).
    platform::PredicateEditor* editor() const { return m_editor.data(); }
    // The editor's templates: the three compound kinds are its compound row; one row
    // template per key path with its unit label.
    static std::vector<platform::PredicateEditorRowTemplate> platformRowTemplates();
    // The editor changed: the copy takes its predicate and the sheet its height.
    void predicateEditorChanged();

protected:
    void loadWindow() override;

private:
    ActivityGroupNode::Ref m_groupOriginal;
    ActivityGroupNode::Ref m_groupCopy;
    platform::PredicateRef m_displayPredicateAtOpening;
    CustomActivityGroupEditorSheetDelegate* m_editorDelegate = nullptr;
    int m_previousRowCount = 2;
    bool m_closedWithOK = false;
    bool m_addingNewGroup = false;
    QPointer<platform::PredicateEditor> m_editor;
    std::vector<platform::KeyValueObservation> m_unitObservations;
};
