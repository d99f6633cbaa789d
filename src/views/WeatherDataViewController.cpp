/*
 * Builds and drives a weather panel for one weather record. loadView lays out a condition image, a
 * condition pop-up with a three-segment modifier control, a wind angle slider with a direction
 * label, value rows for temperature, humidity, wind speed and gust, and a felt-temperature line.
 * viewDidLoad then sets editability and binds the fields through an ObjectController whose content
 * is the current record. setWeatherData swaps the record, moving the key-value observers and the
 * slider binding, and observeValueForKeyPath refreshes the image, the pop-up selection and the
 * felt temperature as record keys change, and refreshes the unit labels when the preferences' unit
 * options change.
 */
#include "src/views/WeatherDataViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/common/LocalizedNameMap.h"
#include "framework/common/QZNumberFormatter.h"
#include "framework/common/transformers/DisplayValueTransformers.h"
#include "framework/common/transformers/QuantityValueTransformers.h"
#include "framework/controls/QZAngleSliderView.h"
#include "framework/controls/QZAutoSwitchTextField.h"
#include "framework/controls/QZBorderedImageView.h"
#include "framework/drawing/TarvikResources.h"
#include "platform/core/Localization.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Formatter.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {

// These arrays serve only as observer contexts: observeValueForKeyPath compares their addresses,
// not their text, so each must stay a separate object.
const char kWeatherDataViewControllerUnitOptionsChangeContext[] = "kWeatherDataViewControllerUnitOptionsChangeContext";
const char kWeatherDataViewControllerTemperatureChangeContext[] = "kWeatherDataViewControllerTemperatureChangeContext";
const char kWeatherDataViewControllerConditionChangeContext[] = "kWeatherDataViewControllerConditionChangeContext";
const char kWeatherDataViewControllerWindDirectionChangeContext[] = "kWeatherDataViewControllerWindDirectionChangeContext";
const char kWeatherDataViewControllerWindAngleChangeContext[] = "kWeatherDataViewControllerWindAngleChangeContext";
const char kWeatherDataViewControllerWindSpeedChangeContext[] = "kWeatherDataViewControllerWindSpeedChangeContext";
// The felt temperature depends on the humidity too.
const char kWeatherDataViewControllerHumidityChangeContext[] = "kWeatherDataViewControllerHumidityChangeContext";

// The record's observed keys with their contexts.
const std::pair<const char*, const char*> kWeatherDataObservedKeys[] = {
    {"temperature", kWeatherDataViewControllerTemperatureChangeContext},
    {"condition", kWeatherDataViewControllerConditionChangeContext},
    {"windDirection", kWeatherDataViewControllerWindDirectionChangeContext},
    {"windAngle", kWeatherDataViewControllerWindAngleChangeContext},
    {"windSpeed", kWeatherDataViewControllerWindSpeedChangeContext},
    {"humidity", kWeatherDataViewControllerHumidityChangeContext},
};

// Layout sizes with y growing upwards. For example, the pop-up spans kWeatherPopupRight −
// kWeatherPopupX = 164 wide, and the not-available label is 20 high, centred vertically.
constexpr double kWeatherViewWidth = 332.0;
constexpr double kWeatherViewHeight = 190.0;
constexpr double kWeatherMargin = 12.0;
constexpr double kWeatherRowHeight = 17.0;
constexpr double kWeatherLabelWidth = 92.0;
constexpr double kWeatherFieldWidth = 56.0;
constexpr double kWeatherPopupX = 76.0;
constexpr double kWeatherPopupRight = 240.0;
constexpr double kNotAvailableHeight = 20.0;

// Numbers in the user's locale with a fixed number of fraction digits; an empty field is no value.
class WeatherNumberFieldFormatter : public Formatter {
public:
    // Temperature, wind speed and gust fields use one fraction digit; humidity uses none.
    explicit WeatherNumberFieldFormatter(int fractionDigits)
    {
        m_formatter.setNumberStyle(QZNumberFormatter::NumberStyle::Decimal);
        m_formatter.setMaximumFractionDigits(fractionDigits);
    }
    QString stringForObjectValue(const QVariant& value) const override { return m_formatter.stringForObjectValue(value); }
    bool getObjectValue(QVariant& value, const QString& string, QString* error) const override
    {
        return m_formatter.getObjectValue(&value, string, error);
    }

private:
    QZNumberFormatter m_formatter;
};

// A template image of the resources tinted black at its own size; null when absent.
Image blackImageNamed(const QString& name)
{
    // An empty name returns a null Image without touching the image cache.
    if (name.isEmpty())
        return {};
    // The tint is asked for at the image's natural size from the cache, so the tinted copy keeps
    // its dimensions; when tintedImageNamed gives nothing, a default Image is returned.
    const QSizeF natural = QZImageCache::imageNamed(name).size();
    const auto image = TarvikResources::sharedResources().tintedImageNamed(name, Color::calibratedWhite(0.0, 1.0), natural);
    return image ? *image : Image();
}

// A label at a fixed frame, left-aligned and vertically centred unless an alignment is passed;
// used by the layout code and the value rows.
TextField* weatherLabel(const QString& text, const QRectF& frame, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = TextField::labelWithString(text);
    label->setFrame(frame);
    label->setAlignment(alignment);
    return label;
}

// The group holding `condition` and the entry's position in it; the position only for groups
// of more than one entry.
struct ConditionPosition {
    // -1 when the condition is absent or matches no entry of any group.
    int group = -1;
    std::optional<int> modifier;
};

// Searches groups in order, so a name listed twice resolves to its first group. For example, with
// groups {{a, b, c}, {d}}, condition "b" gives {0, 1} and "d" gives {1, nullopt}, because d's
// group has only one entry.
ConditionPosition positionOfCondition(const QList<QList<Ref<LocalizedNameMap>>>& groups, const std::optional<QString>& condition)
{
    if (!condition)
        return {};
    for (int i = 0; i < groups.size(); ++i)
        for (int j = 0; j < groups[i].size(); ++j)
            if (groups[i][j]->name() == *condition)
                return {i, groups[i].size() > 1 ? std::optional<int>(j) : std::nullopt};
    return {};
}

} // namespace

// Chains to ViewController's table. The selector names must match the strings passed to setAction
// in loadView and setupWeatherConditions, or the menu items and segments reach nothing.
const ActionTable& WeatherDataViewController::staticActionTable()
{
    using Self = WeatherDataViewController;
    static const ActionTable table = ActionTableBuilder<Self>(&ViewController::staticActionTable())
                                         .action(QStringLiteral("selectCondition:"), &Self::selectCondition)
                                         .action(QStringLiteral("conditionModifierSelected:"), &Self::conditionModifierSelected)
                                         .build();
    return table;
}

// Observes unitOptions from construction on, before any view exists; the destructor removes the
// same key with the same context.
WeatherDataViewController::WeatherDataViewController(AppPreferences& preferences, bool editable,
                                                     const QString& notAvailableMessage, bool usesNauticalUnits)
    : m_preferences(&preferences),
      m_editable(editable),
      m_weatherNotAvailableMessage(notAvailableMessage),
      m_usesNauticalUnits(usesNauticalUnits),
      m_dataController(std::make_shared<ObjectController>())
{
    m_preferences->addObserver(this, QStringLiteral("unitOptions"), ObservingOptionNew,
                               kWeatherDataViewControllerUnitOptionsChangeContext);
}

// Each control is checked before unbinding because the view may never have been loaded.
WeatherDataViewController::~WeatherDataViewController()
{
    if (m_windAngleSlider)
        m_windAngleSlider->unbind(QZAngleSliderViewController::kAngleBinding);
    for (Control* control : std::initializer_list<Control*>{m_temperatureField, m_humidityField, m_windSpeedField,
                                                            m_windGustField, m_windDirectionField, m_conditionField})
        if (control)
            control->unbind(BindingName::Value);
    if (m_notAvailableLabel)
        m_notAvailableLabel->unbind(BindingName::Hidden);
    // removeDataObservers does nothing when no record is set.
    m_preferences->removeObserver(this, QStringLiteral("unitOptions"), kWeatherDataViewControllerUnitOptionsChangeContext);
    removeDataObservers();
}

QString WeatherDataViewController::speedUnitName() const
{
    return m_usesNauticalUnits ? m_preferences->nauticalSpeedUnitName() : m_preferences->speedUnitName();
}

// Works before or after loading: before, addNotAvailableLabel later reads the stored message.
void WeatherDataViewController::setWeatherNotAvailableMessage(const QString& message)
{
    m_weatherNotAvailableMessage = message;
    if (m_notAvailableLabel)
        m_notAvailableLabel->setStringValue(message);
}

void WeatherDataViewController::loadView()
{
    // y grows upwards: the condition with its image on top, the angle slider at the right,
    // the value rows below and the felt temperature at the bottom.
    auto* root = new View(QRectF(0, 0, kWeatherViewWidth, kWeatherViewHeight));
    // top is the highest usable y: 190 − 12 = 178.
    const double top = kWeatherViewHeight - kWeatherMargin;
    m_conditionImage = new QZBorderedImageView(QRectF(kWeatherMargin, top - 54, 54, 54));
    root->addSubview(m_conditionImage);
    m_conditionsPopupButton = new PopUpButton(QRectF(kWeatherPopupX, top - 24, kWeatherPopupRight - kWeatherPopupX, 24));
    root->addSubview(m_conditionsPopupButton);
    // The read-only condition label sits on the pop-up's spot; setupConditionsControl hides one of
    // the two depending on m_editable.
    m_conditionField = weatherLabel(QString(), QRectF(kWeatherPopupX, top - 21, 100, kWeatherRowHeight));
    m_conditionField->setFont(Font::boldSystemFont());
    root->addSubview(m_conditionField);
    m_conditionsModifierSegment = new SegmentedControl(QRectF(kWeatherPopupX, top - 52, kWeatherPopupRight - kWeatherPopupX, 22));
    // Segments 0, 1 and 2 (light, normal, heavy) are used directly as the entry index within a
    // condition group in setSelectedConditionIndex.
    m_conditionsModifierSegment->setSegmentCount(3);
    const char* modifierKeys[] = {"UI:Weather:Label:Light", "UI:Weather:Label:Normal", "UI:Weather:Label:Heavy"};
    for (int i = 0; i < 3; ++i)
        m_conditionsModifierSegment->setLabel(localized(QString::fromLatin1(modifierKeys[i])), i);
    m_conditionsModifierSegment->setTarget(this);
    m_conditionsModifierSegment->setAction(QStringLiteral("conditionModifierSelected:"));
    root->addSubview(m_conditionsModifierSegment);

    const double sliderSide = 68.0;
    // A 68-square slider at the top right: x = 332 − 12 − 68 = 252.
    m_windAngleSlider = new QZAngleSliderView(QRectF(kWeatherViewWidth - kWeatherMargin - sliderSide, top - sliderSide, sliderSide, sliderSide));
    root->addSubview(m_windAngleSlider);
    // The direction label sits under the slider at x = 332 − 12 − 84 = 236 and y = 178 − 68 − 20 =
    // 90; it stays read-only in every mode.
    m_windDirectionField = new QZAutoSwitchTextField(QRectF(kWeatherViewWidth - kWeatherMargin - 84, top - sliderSide - 20, 84, kWeatherRowHeight));
    m_windDirectionField->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_windDirectionField->setEditable(false);
    root->addSubview(m_windDirectionField);

    // Label, field and unit per row.
    double rowY = top - 54 - 12 - kWeatherRowHeight;
    // fieldX = 12 + 92 + 4 = 108; the unit label follows at 108 + 56 + 4 = 168.
    const double fieldX = kWeatherMargin + kWeatherLabelWidth + 4;
    auto row = [&](const char* labelKey, TextField** unitLabel) {
        root->addSubview(weatherLabel(localized(QString::fromLatin1(labelKey)), QRectF(kWeatherMargin, rowY, kWeatherLabelWidth, kWeatherRowHeight),
                                      Qt::AlignRight | Qt::AlignVCenter));
        auto* field = new QZAutoSwitchTextField(QRectF(fieldX, rowY, kWeatherFieldWidth, kWeatherRowHeight));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        root->addSubview(field);
        auto* unit = weatherLabel(QString(), QRectF(fieldX + kWeatherFieldWidth + 4, rowY, 48, kWeatherRowHeight));
        root->addSubview(unit);
        // A null unitLabel marks the humidity row, whose unit is a fixed percent sign rather than
        // a preference.
        if (unitLabel)
            *unitLabel = unit;
        else
            unit->setStringValue(QStringLiteral("%"));
        // Rows step down by 21. Starting from 178 − 54 − 12 − 17 = 95, the four rows land at 95,
        // 74, 53 and 32.
        rowY -= kWeatherRowHeight + 4;
        return field;
    };
    m_temperatureField = row("UI:Weather:Label:Temperature", &m_temperatureUnitLabel);
    m_humidityField = row("UI:Weather:Label:Humidity", nullptr);
    m_windSpeedField = row("UI:Weather:Label:Wind Speed", &m_windSpeedUnitLabel);
    m_windGustField = row("UI:Weather:Label:Wind Gust", &m_windGustUnitLabel);

    // The felt temperature spans the full width minus the margins (308) at the very bottom, y 6.
    m_feelsLikeLabel = weatherLabel(QString(), QRectF(kWeatherMargin, 6, kWeatherViewWidth - 2 * kWeatherMargin, 16),
                                    Qt::AlignHCenter | Qt::AlignVCenter);
    m_feelsLikeLabel->setFont(Font::systemFont(Font::smallSystemFontSize()));
    m_feelsLikeLabel->setTextColor(SystemColors::secondaryLabel().toQColor());
    root->addSubview(m_feelsLikeLabel);
    setView(root);
}

void WeatherDataViewController::viewDidLoad()
{
    // The order below matters. The not-available label needs the loaded view's frame, the
    // formatters set in bindDataFields precede the speed bindings, and the update calls run last
    // so that they see the bound controls.
    ViewController::viewDidLoad();
    addNotAvailableLabel();
    setupEditableFields();
    setupConditionsControl();
    m_conditionImage->setFillsFrame(true);
    setupWindAngleSlider();
    bindDataFields();
    setupWeatherConditions();
    updateConditionImage();
    updateFeelsLikeLabel();
    updateWindSpeedBindings();
    updateUnitLabels();
}

void WeatherDataViewController::addNotAvailableLabel()
{
    View* own = view();
    const QRectF frame = own->frame();
    m_notAvailableLabel = TextField::labelWithString(m_weatherNotAvailableMessage);
    // Centred vertically: with the default 190-high frame, y = frame.y + floor((190 − 20) / 2) =
    // frame.y + 85, inset 8 on each side.
    m_notAvailableLabel->setFrame(QRectF(8, frame.y() + std::floor((frame.height() - kNotAvailableHeight) / 2),
                                         frame.width() - 16, kNotAvailableHeight));
    m_notAvailableLabel->setBordered(false);
    m_notAvailableLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_notAvailableLabel->setFont(Font::systemFont(Font::smallSystemFontSize()));
    m_notAvailableLabel->setEditable(false);
    m_notAvailableLabel->setSelectable(false);
    m_notAvailableLabel->setDrawsBackground(false);
    own->addSubview(m_notAvailableLabel);
    // Bound to the controller's selection, so the label hides whenever the record reports weather
    // information and shows when it reports none.
    m_notAvailableLabel->bind(BindingName::Hidden, m_dataController, QStringLiteral("selection.hasAnyWeatherInformation"),
                              {{BindingOption::ConditionallySetsEditable, true}, {BindingOption::RaisesForNotApplicableKeys, true}});
}

void WeatherDataViewController::setupEditableFields()
{
    // Only the four value rows follow m_editable; the direction and condition labels are bound
    // read-only in bindDataFields.
    for (QZAutoSwitchTextField* field : {m_temperatureField, m_humidityField, m_windSpeedField, m_windGustField}) {
        field->setAutoSwitchInterface(true);
        field->setEditable(m_editable);
        field->setSelectable(m_editable);
    }
}

void WeatherDataViewController::setupConditionsControl()
{
    const QRectF popup = m_conditionsPopupButton->frame();
    const QRectF field = m_conditionField->frame();
    // The kept control spans from the label's x to the pop-up's right edge. With the loadView
    // frames both start at 76, so width is 164: the pop-up keeps its size and the 100-wide label
    // widens to 164.
    const double width = popup.x() + popup.width() - field.x();
    if (m_editable) {
        m_conditionsPopupButton->setFrame(QRectF(field.x(), popup.y(), width, popup.height()));
        m_conditionField->setHidden(true);
    } else {
        m_conditionField->setFrame(QRectF(field.x(), field.y(), width, field.height()));
        m_conditionsPopupButton->setHidden(true);
    }
}

void WeatherDataViewController::setupWindAngleSlider()
{
    m_windAngleSlider->setEditable(m_editable);
    m_windAngleSlider->setIndicatorImage(blackImageNamed(QStringLiteral("wdb_n")));
    // The slider binds straight to the record, not through the controller; without a record yet,
    // setWeatherData binds it later.
    if (m_weatherData)
        m_windAngleSlider->bind(QZAngleSliderViewController::kAngleBinding, m_weatherData, QStringLiteral("windAngle"));
}

void WeatherDataViewController::bindDataFields()
{
    // A read-only view stays read-only whatever the record allows.
    const QVariantMap options{{BindingOption::RaisesForNotApplicableKeys, true},
                              {BindingOption::ConditionallySetsEditable, m_editable}};
    const QVariantMap labelOptions{{BindingOption::RaisesForNotApplicableKeys, true},
                                   {BindingOption::ConditionallySetsEditable, false}};
    QVariantMap temperatureOptions = options;
    // Temperature gets its transformer here. Wind speed and gust get theirs in
    // updateWindSpeedBindings, so only their formatters are set below.
    temperatureOptions.insert(BindingOption::ValueTransformer,
                              QVariant::fromValue(std::static_pointer_cast<ValueTransformer>(std::make_shared<TemperatureValueTransformer>())));
    m_temperatureField->setFormatter(std::make_shared<WeatherNumberFieldFormatter>(1));
    m_temperatureField->bind(BindingName::Value, m_dataController, QStringLiteral("selection.temperature"), temperatureOptions);
    m_humidityField->setFormatter(std::make_shared<WeatherNumberFieldFormatter>(0));
    m_humidityField->bind(BindingName::Value, m_dataController, QStringLiteral("selection.humidity"), options);
    // Both labels pass ConditionallySetsEditable false, so they stay read-only even in an editable
    // view.
    m_windDirectionField->bind(BindingName::Value, m_dataController, QStringLiteral("selection.localizedDisplayWindDirection"), labelOptions);
    m_conditionField->bind(BindingName::Value, m_dataController, QStringLiteral("selection.localizedCondition"), labelOptions);
    m_windSpeedField->setFormatter(std::make_shared<WeatherNumberFieldFormatter>(1));
    m_windGustField->setFormatter(std::make_shared<WeatherNumberFieldFormatter>(1));
}

void WeatherDataViewController::setupWeatherConditions()
{
    // Rebuilds the pop-up from scratch, so calling it again leaves no stale items.
    m_conditionsPopupButton->removeAllItems();
    const auto& groups = m_preferences->weatherCarouselData();
    for (int i = 0; i < groups.size(); ++i) {
        const auto& group = groups[i];
        if (group.isEmpty())
            continue;
        // Groups of three or more show their second entry, the plain one between light and heavy;
        // smaller groups show their first.
        const Ref<LocalizedNameMap>& shown = group.size() > 2 ? group[1] : group[0];
        MenuItem* item = m_conditionsPopupButton->addItemWithTitle(shown->localizedName());
        item->setAction(QStringLiteral("selectCondition:"));
        item->setTarget(this);
        // Menus here draw no template images: the icon takes the menu's text colour.
        if (const auto image = TarvikResources::sharedResources().imageForWeatherCondition(shown->name(), SystemColors::controlText(),
                                                                                              QSizeF(20, 20)))
            item->setImage(*image);
        // The tag is the group index, so after a skipped empty group the tags no longer equal the
        // item positions.
        item->setTag(i);
    }
    m_conditionsPopupButton->synchronizeTitles();
    const ConditionPosition position = positionOfCondition(groups, m_weatherData ? m_weatherData->condition() : std::nullopt);
    if (position.group >= 0)
        m_conditionsPopupButton->selectItemWithTag(position.group);
    // The modifier control appears only in an editable view and only when the matched group has
    // more than one entry.
    const bool showModifier = position.modifier && m_editable;
    if (showModifier)
        m_conditionsModifierSegment->setSelectedSegment(*position.modifier);
    m_conditionsModifierSegment->setHidden(!showModifier);
}

void WeatherDataViewController::updateConditionSelection()
{
    if (!isViewLoaded())
        return;
    const auto& groups = m_preferences->weatherCarouselData();
    ConditionPosition position = positionOfCondition(groups, m_weatherData ? m_weatherData->condition() : std::nullopt);
    // Unlike setupWeatherConditions, an unmatched condition selects the last group rather than
    // leaving the selection alone.
    if (position.group < 0)
        position.group = static_cast<int>(groups.size()) - 1; // "unknown"; the record keeps its condition
    // Selects only when the shown tag differs, leaving the pop-up untouched otherwise.
    if (m_conditionsPopupButton->selectedTag() != position.group)
        m_conditionsPopupButton->selectItemWithTag(position.group);
    // Without a modifier the segment keeps its previous choice but is hidden on the next line.
    if (position.modifier && m_conditionsModifierSegment->selectedSegment() != *position.modifier)
        m_conditionsModifierSegment->setSelectedSegment(*position.modifier);
    m_conditionsModifierSegment->setHidden(!(position.modifier && m_editable));
}

void WeatherDataViewController::setSelectedConditionIndex(int index, int modifier)
{
    const auto& groups = m_preferences->weatherCarouselData();
    // A null record, an index outside the groups or an empty group changes nothing.
    if (!m_weatherData || index < 0 || index >= groups.size() || groups[index].isEmpty())
        return;
    const auto& group = groups[index];
    // An out-of-range modifier falls back to ModifierPlain for groups of three or more, else entry
    // 0. For example, modifier 2 in a two-entry group becomes 0.
    if (modifier < 0 || modifier >= group.size())
        modifier = group.size() > 2 ? ModifierPlain : 0;
    // Only the record is written; its condition observer then refreshes the image and the pop-up.
    m_weatherData->setCondition(group[modifier]->name());
}

void WeatherDataViewController::selectCondition(const ActionArgument& sender)
{
    const auto* item = sender.senderAs<MenuItem>();
    if (!item)
        return;
    // The current segment is passed along, so a new group keeps the light or heavy choice when it
    // has an entry at that index.
    setSelectedConditionIndex(item->tag(), m_conditionsModifierSegment->selectedSegment());
}

void WeatherDataViewController::conditionModifierSelected(const ActionArgument&)
{
    setSelectedConditionIndex(m_conditionsPopupButton->indexOfSelectedItem(), m_conditionsModifierSegment->selectedSegment());
}

void WeatherDataViewController::updateFeelsLikeLabel()
{
    if (!m_feelsLikeLabel)
        return;
    // With no record, or no apparent temperature, the line is cleared.
    const std::optional<double> feelsLike = m_weatherData ? m_weatherData->apparentTemperature() : std::nullopt;
    // Without a felt temperature the line stays empty rather than showing a placeholder.
    if (!feelsLike) {
        m_feelsLikeLabel->setStringValue(QString());
        return;
    }
    // The transformer turns the number into display text, which fills the localized "Feels Like"
    // phrase.
    const QString temperature = TemperatureDisplayValueTransformer().transformedValue(*feelsLike).toString();
    m_feelsLikeLabel->setStringValue(localizedFormat(QStringLiteral("UI:Weather:Label:Feels Like %@"), temperature));
}

void WeatherDataViewController::updateWindSpeedBindings()
{
    // The transformer carries the nautical flag, so the speed and gust fields show the same unit
    // as speedUnitName.
    auto transformer = std::make_shared<SpeedValueTransformer>();
    transformer->setUsesNauticalUnits(m_usesNauticalUnits);
    const QVariantMap options{{BindingOption::ValueTransformer, QVariant::fromValue(std::static_pointer_cast<ValueTransformer>(transformer))},
                              {BindingOption::RaisesForNotApplicableKeys, true},
                              {BindingOption::ConditionallySetsEditable, m_editable}};
    // Binding again replaces any earlier Value binding of these fields.
    m_windSpeedField->bind(BindingName::Value, m_dataController, QStringLiteral("selection.windSpeed"), options);
    m_windGustField->bind(BindingName::Value, m_dataController, QStringLiteral("selection.windGust"), options);
}

void WeatherDataViewController::updateUnitLabels()
{
    // All three unit labels are created together in loadView, so checking one covers the rest
    // before load.
    if (!m_temperatureUnitLabel)
        return;
    m_temperatureUnitLabel->setStringValue(m_preferences->temperatureUnitName());
    m_windSpeedUnitLabel->setStringValue(speedUnitName());
    m_windGustUnitLabel->setStringValue(speedUnitName());
}

void WeatherDataViewController::updateConditionImage()
{
    if (!m_conditionImage)
        return;
    // With no record or no condition, the image is cleared.
    const bool hasCondition = m_weatherData && m_weatherData->condition();
    m_conditionImage->setImage(hasCondition ? blackImageNamed(QZImageCache::internalImageFilenameForWeatherCondition(*m_weatherData->condition()))
                                            : Image());
}

void WeatherDataViewController::addDataObservers()
{
    // Requires a non-null record; both callers check first.
    for (const auto& [key, context] : kWeatherDataObservedKeys)
        m_weatherData->addObserver(this, QString::fromLatin1(key), ObservingOptionNew, context);
}

void WeatherDataViewController::removeDataObservers()
{
    if (!m_weatherData)
        return;
    for (const auto& [key, context] : kWeatherDataObservedKeys)
        m_weatherData->removeObserver(this, QString::fromLatin1(key), context);
}

void WeatherDataViewController::triggerChangeEventsForWeatherData()
{
    if (!m_weatherData)
        return;
    // Gusts are shown in the speed unit too.
    for (const QString& key : {QStringLiteral("temperature"), QStringLiteral("windSpeed"), QStringLiteral("windGust")}) {
        m_weatherData->willChangeValueForKey(key);
        m_weatherData->didChangeValueForKey(key);
    }
}

void WeatherDataViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    // Dispatch is by context address; unknown contexts are ignored.
    if (context == kWeatherDataViewControllerUnitOptionsChangeContext) {
        updateUnitLabels();
        triggerChangeEventsForWeatherData();
    } else if (context == kWeatherDataViewControllerConditionChangeContext) {
        updateConditionImage();
        updateConditionSelection();
    } else if (context == kWeatherDataViewControllerTemperatureChangeContext || context == kWeatherDataViewControllerWindDirectionChangeContext
               || context == kWeatherDataViewControllerWindAngleChangeContext || context == kWeatherDataViewControllerWindSpeedChangeContext
               || context == kWeatherDataViewControllerHumidityChangeContext) {
        // Any of these keys may feed the apparent temperature, so each change recomputes the line.
        updateFeelsLikeLabel();
    }
}

void WeatherDataViewController::setWeatherData(const Ref<TarvikWeatherData>& weatherData)
{
    // Setting the same record again does nothing, so observers are never added twice.
    if (weatherData == m_weatherData)
        return;
    // Observers and the slider binding refer to the old record, so they must be removed before
    // m_weatherData is replaced.
    removeDataObservers();
    if (m_windAngleSlider)
        m_windAngleSlider->unbind(QZAngleSliderViewController::kAngleBinding);
    m_weatherData = weatherData;
    // The controller's content drives every selection.* binding, including the not-available
    // label.
    m_dataController->setContentObject(weatherData);
    if (m_weatherData) {
        addDataObservers();
        if (m_windAngleSlider)
            m_windAngleSlider->bind(QZAngleSliderViewController::kAngleBinding, m_weatherData, QStringLiteral("windAngle"));
    }
    // These refreshes run whether or not the new record is null, clearing the image and the felt
    // temperature when it is.
    updateConditionImage();
    updateConditionSelection();
    updateFeelsLikeLabel();
}
