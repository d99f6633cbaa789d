// The forms of the athlete details ("AthleteDetails" and the smaller "AthleteMiniDetails"),
// laid out in code: the coloured top with the picture, heading and name, the body size and
// current values, and in the full form the chart of the last year above a Done button.

#include "src/windows/AthleteDetailsViewController.h"

#include "framework/chart/QZChartView.h"
#include "framework/common/AppPreferences.h"
#include "framework/common/QZNumberFormatter.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// Layout sizes. Frames use y-up coordinates, so each top offset is turned into a y through
// athleteFrame.
constexpr double kAthleteDetailsWidth = 380.0;
constexpr double kAthleteTopHeight = 110.0;
constexpr double kAthleteRow = 26.0;
// One row each for size, weight, resting heart rate, maximum heart rate and VO2max, matching the
// five valueRow calls below.
constexpr double kAthleteValueRows = 5;
constexpr double kAthleteChartHeight = 150.0;
constexpr double kAthleteLabelWidth = 150.0;
constexpr double kAthleteFieldX = 170.0;

// A frame given from the parent's top edge, in the parent's y-up coordinates.
QRectF athleteFrame(double parentHeight, double x, double top, double width, double height)
{
    // With parentHeight 484, top 0 and height 110 (the top container in the full form), y is 484 −
    // 0 − 110 = 374.
    return QRectF(x, parentHeight - top - height, width, height);
}

TextField* athleteLabel(View& parent, const QString& text, const QRectF& frame, bool onColour = false)
{
    // Labels on the coloured top are QZLabelTextField. All labels are read-only and unbezeled,
    // draw no background, and use the 11-point system font.
    TextField* label = onColour ? new QZLabelTextField : new TextField;
    label->setEditable(false);
    label->setSelectable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setFont(Font::systemFont(11));
    label->setStringValue(text);
    label->setFrame(frame);
    parent.addSubview(label);
    return label;
}

// Current values with at most one fraction digit; an emptied field changes nothing.
class AthleteValueFormatter : public Formatter {
public:
    AthleteValueFormatter()
    {
        m_number.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
        m_number.setMaximumFractionDigits(1);
    }
    QString stringForObjectValue(const QVariant& value) const override { return m_number.stringForObjectValue(value); }
    // Both the parsed value and the success flag come straight from QZNumberFormatter.
    bool getObjectValue(QVariant& value, const QString& string, QString* error) const override
    {
        return m_number.getObjectValue(&value, string, error);
    }

private:
    QZNumberFormatter m_number;
};

} // namespace

void AthleteDetailsViewController::buildInterface(View& root)
{
    const bool full = isFullForm();
    // 110 for the top plus a 10 gap gives 120; adding 5 × 26 for the rows gives 250, where the
    // value rows end.
    const double valuesBottom = kAthleteTopHeight + 10 + kAthleteValueRows * kAthleteRow;
    // Full form: 250 + 8 + 20 + 150 + 20 + 36 = 484, making room for the description, chart, limit
    // label and button. Mini form: 250 + 10 = 260.
    const double height = full ? valuesBottom + 8 + 20 + kAthleteChartHeight + 20 + 36 : valuesBottom + 10;
    root.setFrame(QRectF(0, 0, kAthleteDetailsWidth, height));

    // The top spans the whole width. Its children pass kAthleteTopHeight as the parent height
    // because their frames are in the container's own coordinates.
    m_topViewContainer = new QZLabelTextFieldBackgroundView(athleteFrame(height, 0, 0, kAthleteDetailsWidth, kAthleteTopHeight));
    root.addSubview(m_topViewContainer);
    View& top = *m_topViewContainer;
    // 80 × 80 placed 15 below the top edge gives y = 110 − 15 − 80 = 15, which centres it
    // vertically in the 110-high top.
    m_athleteImageView = new QZBorderedImageView(athleteFrame(kAthleteTopHeight, 14, 15, 80, 80));
    m_athleteImageView->registerForImageDrops();
    top.addSubview(m_athleteImageView);
    // Starts empty; the heading text is set later.
    m_headingLabel = athleteLabel(top, QString(), athleteFrame(kAthleteTopHeight, 108, 18, 260, 22), true);
    m_headingLabel->setFont(Font::boldSystemFont(15));
    athleteLabel(top, localized(QStringLiteral("UI:AthleteDetails:Name")), athleteFrame(kAthleteTopHeight, 108, 54, 60, 17), true);
    m_athleteNameField = new TextField(athleteFrame(kAthleteTopHeight, 108, 70, 256, 22));
    m_athleteNameField->setFont(Font::systemFont(12));
    m_athleteNameField->setPlaceholderString(localized(QStringLiteral("UI:AthleteDetails:Name Placeholder")));
    top.addSubview(m_athleteNameField);

    // One formatter is shared by the four current-value fields. The size field gets none, because
    // its binding carries a body-size transformer.
    const auto formatter = std::make_shared<AthleteValueFormatter>();
    double rowTop = kAthleteTopHeight + 10;
    // Each call places a label 3 below its field's top and advances rowTop by 26. The fields
    // therefore start at 120, 146, 172, 198 and 224, and the last ends at 246, inside the 250
    // reserved.
    const auto valueRow = [&](const QString& labelText) {
        TextField* label = athleteLabel(root, labelText, athleteFrame(height, 14, rowTop + 3, kAthleteLabelWidth, 17));
        auto* field = new TextField(athleteFrame(height, kAthleteFieldX, rowTop, 100, 22));
        field->setFont(Font::systemFont(12));
        root.addSubview(field);
        rowTop += kAthleteRow;
        return std::pair{label, field};
    };
    // The size label carries the preferred unit name in parentheses, so m_preferences must be
    // non-null here.
    m_sizeField = valueRow(localized(QStringLiteral("UI:AthleteDetails:Size")) + QStringLiteral(" (") + m_preferences->bodySizeUnitName()
                           + QStringLiteral(")"))
                      .second;
    // Unlike the other labels, the weight label is kept, because bindFields binds its text to
    // weightColumnTitle.
    std::tie(m_weightTitleLabel, m_weightField) = valueRow(weightColumnTitle());
    m_restingHeartrateField = valueRow(localized(QStringLiteral("UI:AthleteDetails:Resting Heart Rate"))).second;
    m_maximumHeartrateField = valueRow(localized(QStringLiteral("UI:AthleteDetails:Maximum Heart Rate"))).second;
    m_VO2maxField = valueRow(localized(QStringLiteral("UI:AthleteDetails:VO2max"))).second;
    for (TextField* field : {m_weightField, m_restingHeartrateField, m_maximumHeartrateField, m_VO2maxField})
        field->setFormatter(formatter);
    // The mini form stops here, leaving the chart, its labels and the Done button null.
    if (!full)
        return;

    m_chartDescriptionLabel = athleteLabel(root, localized(QStringLiteral("UI:AthleteDetails:Chart Description")),
                                           athleteFrame(height, 14, valuesBottom + 8, kAthleteDetailsWidth - 28, 17));
    // The chart's top is at 250 + 28 = 278 and it ends at 428. The limit label below it sits at
    // 430 and starts hidden.
    m_chart = new QZChartView(athleteFrame(height, 8, valuesBottom + 28, kAthleteDetailsWidth - 16, kAthleteChartHeight));
    root.addSubview(m_chart);
    m_chartLimitLabel = athleteLabel(root, localized(QStringLiteral("UI:AthleteDetails:Chart Limit")),
                                     athleteFrame(height, 14, valuesBottom + 30 + kAthleteChartHeight, kAthleteDetailsWidth - 28, 17));
    m_chartLimitLabel->setTextColor(QColor(120, 120, 120));
    m_chartLimitLabel->setHidden(true);
    // In the full form the top is at 484 − 32 = 452 and x is 276, so the 90-wide button ends 14
    // from the right edge.
    m_doneButton = new Button(Button::Type::Push, athleteFrame(height, kAthleteDetailsWidth - 104, height - 32, 90, 26));
    m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    m_doneButton->setTarget(this);
    m_doneButton->setAction(QStringLiteral("doneEdit:"));
    m_doneButton->setKeyEquivalent(QStringLiteral("\r"));
    root.addSubview(m_doneButton);
}

// Binds the name through the athlete controller's selection, then binds the value fields and the
// weight label to keys of this object.
void AthleteDetailsViewController::bindFields()
{
    m_athleteNameField->bind(BindingName::Value, m_athleteController, QStringLiteral("selection.name"));
    // Only a controller owned by a shared pointer can be bound to.
    const auto self = weak_from_this().lock();
    if (!self)
        return;
    const auto transformerOption = [](std::shared_ptr<ValueTransformer> transformer) {
        return QVariantMap{{BindingOption::ValueTransformer, QVariant::fromValue(std::move(transformer))}};
    };
    // Size and weight go through unit transformers. The heart-rate and VO2max keys rely on the
    // shared formatter alone.
    m_sizeField->bind(BindingName::Value, self, QStringLiteral("size"), transformerOption(std::make_shared<BodySizeValueTransformer>()));
    m_weightField->bind(BindingName::Value, self, QStringLiteral("currentWeight"), transformerOption(std::make_shared<WeightValueTransformer>()));
    m_weightTitleLabel->bind(BindingName::Value, self, QStringLiteral("weightColumnTitle"));
    m_restingHeartrateField->bind(BindingName::Value, self, QStringLiteral("currentRestingHeartrate"));
    m_maximumHeartrateField->bind(BindingName::Value, self, QStringLiteral("currentMaximumHeartrate"));
    m_VO2maxField->bind(BindingName::Value, self, QStringLiteral("currentVO2max"));
}

// The fields are null when buildInterface never ran, hence the check inside the loop.
void AthleteDetailsViewController::unbindFields()
{
    // Bindings to this controller would keep it alive through its own views.
    for (TextField* field : {m_athleteNameField, m_sizeField, m_weightField, m_weightTitleLabel, m_restingHeartrateField,
                             m_maximumHeartrateField, m_VO2maxField})
        if (field)
            field->unbind(BindingName::Value);
}
