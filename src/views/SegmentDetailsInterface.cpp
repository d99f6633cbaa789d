// The segment popover's form, laid out in code.

#include "src/views/SegmentDetailsViewController.h"

#include "framework/common/transformers/DisplayValueTransformers.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Localization.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"

#include <tuple>

using namespace platform;

namespace {

// Layout sizes in points: the 44-point button band forms the bottom of the form, the container of
// fields sits right above it, and the heading sits above that.
constexpr double kSegmentFormMargin = 12.0;
constexpr double kSegmentFormWidth = 300.0;
constexpr double kSegmentFormLabelWidth = 96.0;
constexpr double kSegmentFormButtonRow = 44.0;
constexpr double kSegmentFormButtonWidth = 82.0;
constexpr double kSegmentFormHeadingHeight = 20.0;
constexpr double kSegmentFormFigureRow = 20.0;
constexpr double kSegmentFormCategorySize = 28.0;

// The figures below the name, top to bottom: label key, key path, how the value reads.
struct SegmentFigureRow {
    const char* labelKey;
    const char* keyPath;
    // A factory rather than an instance, so each binding gets a transformer of its own.
    std::shared_ptr<ValueTransformer> (*transformer)();
};

// The order here is the top-to-bottom order of the figures and the index order of m_figureFields.
const SegmentFigureRow kSegmentFigureRows[] = {
    {"UI:OSX:Segment:Label:Distance", "selection.distance", [] { return std::shared_ptr<ValueTransformer>(std::make_shared<DistanceDisplayValueTransformer>()); }},
    {"UI:OSX:Segment:Label:Ascent", "selection.ascent", [] { return std::shared_ptr<ValueTransformer>(std::make_shared<SmallDistanceDisplayValueTransformer>()); }},
    {"UI:OSX:Segment:Label:Average Gradient", "selection.gradientAverage", [] { return std::shared_ptr<ValueTransformer>(std::make_shared<GradientDisplayValueTransformer>()); }},
    {"UI:OSX:Segment:Label:Maximum Gradient", "selection.gradientMax", [] { return std::shared_ptr<ValueTransformer>(std::make_shared<GradientDisplayValueTransformer>()); }},
};
// Sets both the container height and the bound of the binding loop.
constexpr int kSegmentFigureCount = int(std::size(kSegmentFigureRows));

// Adds a non-editable 11-point label to parent and returns it, so that callers can keep the value
// labels.
TextField* segmentFormLabel(View& parent, const QString& text, const QRectF& frame, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* label = TextField::labelWithString(text);
    label->setFont(Font::systemFont(11));
    label->setAlignment(alignment);
    label->setFrame(frame);
    parent.addSubview(label);
    return label;
}

Button* segmentFormButton(const QRectF& frame, ActionTarget* target, const QString& action)
{
    auto* button = new Button(Button::Type::Push, frame);
    button->setTarget(target);
    button->setAction(action);
    // ViewMaxYMargin leaves the space above the button flexible, so the button stays at the bottom
    // when the root changes height.
    button->setAutoresizingMask(ViewMaxYMargin);
    return button;
}

} // namespace

void SegmentDetailsViewController::loadView()
{
    // y grows upwards: the buttons at the bottom, the form above them, the heading on top. The
    // heading grows downwards with its text; the rest keeps to the bottom.
    const double innerWidth = kSegmentFormWidth - 2 * kSegmentFormMargin;
    // 8 + 26 + 4 × 20 + 8 + 28 + 4 = 154: top padding, the name row, four figure rows, a gap, the
    // category bar and bottom padding.
    const double containerHeight = 8 + 26 + kSegmentFigureCount * kSegmentFormFigureRow + 8 + kSegmentFormCategorySize + 4;
    const double containerTop = kSegmentFormButtonRow + containerHeight;
    // containerTop = 44 + 154 = 198, so height = 198 + 8 + 20 + 12 = 238.
    const double height = containerTop + 8 + kSegmentFormHeadingHeight + kSegmentFormMargin;
    auto* root = new View(QRectF(0, 0, kSegmentFormWidth, height));

    m_headingField = TextField::labelWithString(QString());
    m_headingField->setFrame(QRectF(kSegmentFormMargin, containerTop + 8, innerWidth, kSegmentFormHeadingHeight));
    m_headingField->setFont(Font::boldSystemFont());
    // ViewMinYMargin leaves the space below the heading flexible, so it stays pinned to the top
    // edge as the root changes height.
    m_headingField->setAutoresizingMask(ViewMinYMargin);
    root->addSubview(m_headingField);

    m_containerView = new View(QRectF(kSegmentFormMargin, kSegmentFormButtonRow, innerWidth, containerHeight));
    m_containerView->setAutoresizingMask(ViewMaxYMargin);
    root->addSubview(m_containerView);
    // top starts 8 points below the container's top edge and moves down past each row as it is
    // placed.
    double top = containerHeight - 8;
    const double valueX = kSegmentFormLabelWidth + 6, valueWidth = innerWidth - valueX;
    segmentFormLabel(*m_containerView, localized(QStringLiteral("UI:OSX:Segment:Label:Name")),
                     QRectF(0, top - 20, kSegmentFormLabelWidth, 17), Qt::AlignRight);
    // The name row is 22 high with its 17-point label 2 points higher; together with the gap it
    // takes 26 points.
    m_nameField = new TextField(QRectF(valueX, top - 22, valueWidth, 22));
    m_nameField->setPlaceholderString(localized(QStringLiteral("UI:OSX:Segment:Placeholder:Name")));
    m_containerView->addSubview(m_nameField);
    top -= 26;
    for (const SegmentFigureRow& row : kSegmentFigureRows) {
        segmentFormLabel(*m_containerView, localized(QString::fromLatin1(row.labelKey)),
                         QRectF(0, top - kSegmentFormFigureRow + 2, kSegmentFormLabelWidth, 17), Qt::AlignRight);
        // Value labels start empty; bindControls fills them by index, which is why they are pushed
        // in table order.
        m_figureFields.push_back(segmentFormLabel(*m_containerView, QString(),
                                                  QRectF(valueX, top - kSegmentFormFigureRow + 2, valueWidth, 17)));
        top -= kSegmentFormFigureRow;
    }
    // An 8-point gap between the figures and the category row.
    top -= 8;
    segmentFormLabel(*m_containerView, localized(QStringLiteral("UI:OSX:Segment:Label:Category")),
                     QRectF(0, top - 22, kSegmentFormLabelWidth, 17), Qt::AlignRight);
    // A square 28-point bar for the category, with its text label 8 points to its right and level
    // with the row's title.
    m_categoryView = new QZUIProgressView(QRectF(valueX, top - kSegmentFormCategorySize, kSegmentFormCategorySize, kSegmentFormCategorySize));
    m_containerView->addSubview(m_categoryView);
    m_categoryLabel = segmentFormLabel(*m_containerView, QString(),
                                       QRectF(valueX + kSegmentFormCategorySize + 8, top - 22, valueWidth - kSegmentFormCategorySize - 8, 17));

    // doneX = 300 − 12 − 82 = 206; cancel sits 4 points to its left at 120, both 10 points up
    // inside the button band.
    const double doneX = kSegmentFormWidth - kSegmentFormMargin - kSegmentFormButtonWidth;
    m_doneButton = segmentFormButton(QRectF(doneX, 10, kSegmentFormButtonWidth, 28), this, QStringLiteral("doneEdit:"));
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root->addSubview(m_doneButton);
    m_cancelButton = segmentFormButton(QRectF(doneX - 4 - kSegmentFormButtonWidth, 10, kSegmentFormButtonWidth, 28), this,
                                       QStringLiteral("cancelEdit:"));
    root->addSubview(m_cancelButton);
    // Nothing is bound here; viewDidLoad binds once this view is set.
    setView(root);
}

void SegmentDetailsViewController::bindControls()
{
    m_nameField->bind(BindingName::Value, m_segmentController, QStringLiteral("selection.name"),
                      {{BindingOption::RaisesForNotApplicableKeys, true}});
    // Field i shows row i's key path through a fresh transformer; unlike the name, these bindings
    // do not set the raise-for-missing-key option.
    for (int i = 0; i < kSegmentFigureCount; ++i)
        m_figureFields[size_t(i)]->bind(BindingName::Value, m_segmentController, QString::fromLatin1(kSegmentFigureRows[i].keyPath),
                                        {{BindingOption::ValueTransformer, QVariant::fromValue(kSegmentFigureRows[i].transformer())}});
}

void SegmentDetailsViewController::unbindControls()
{
    if (m_nameField)
        m_nameField->unbind(BindingName::Value);
    // Before the view has loaded the vector is empty, so only the name field needs a null check.
    for (TextField* field : m_figureFields)
        field->unbind(BindingName::Value);
}
