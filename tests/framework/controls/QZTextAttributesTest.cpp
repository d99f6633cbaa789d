/*
 * Checks the text attribute builders and several small controls. The attribute tests cover the
 * font, colour, paragraph, shadow, kern and underline each builder overload sets, control-size
 * font sizes, the replace functions that return the input unchanged for a null or wrong-kind
 * value, and the logged fallbacks for a null font or colour. The cell and view tests cover the
 * popup title split, the vertically centred text cell, the sidebar header's insets and logging,
 * the colour swatch's shadow in rendered pixels, the gradient direction, and the combo box that
 * returns the multiple-values marker for an empty value and leaves several bound objects
 * unchanged.
 */
#include "framework/controls/QZFixedBindingComboBox.h"
#include "framework/controls/QZGradientBackgroundView.h"
#include "framework/controls/QZSmallCells.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/drawing/QZColors.h"
#include "platform/core/Log.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/SelectionMarker.h"

#include "platform/ui/ArrayController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ModelFixtures.h"
#include "platform/ui/UiTestSupport.h"

#include <QLineEdit>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace platform;
using Manager = QZTextAttributesManager;

TEST(QZTextAttributesManagerTest, TheShortBuilderIsLeftAlignedWithoutShadowOrKerning)
{
    // The short overload takes size, bold, colour and line break mode. It always aligns left, with
    // no shadow, zero kern and no underline.
    const auto attributes = Manager::attributesWithFontSize(12, true, Color::black(), LineBreakMode::TruncateTail);
    ASSERT_TRUE(attributes.font.has_value());
    EXPECT_EQ(*attributes.font, Font::boldSystemFont(12));
    EXPECT_EQ(attributes.foregroundColor, Color::black());
    ASSERT_TRUE(attributes.paragraphStyle.has_value());
    EXPECT_EQ(attributes.paragraphStyle->alignment, TextAlignment::Left);
    EXPECT_EQ(attributes.paragraphStyle->lineBreakMode, LineBreakMode::TruncateTail);
    EXPECT_FALSE(attributes.shadow.has_value());
    EXPECT_EQ(attributes.kern, 0.0);
    EXPECT_EQ(attributes.underline, UnderlineStyle::None);

    // This overload adds alignment, a shadow colour and kern. A shadow colour gives a shadow of
    // blur 1 offset one point down (0, −1).
    const auto kerned = Manager::attributesWithFontSize(10, false, Color::white(), TextAlignment::Center, LineBreakMode::Clip,
                                                        Color::black(), -0.5);
    EXPECT_EQ(kerned.kern, -0.5);
    EXPECT_EQ(kerned.paragraphStyle->alignment, TextAlignment::Center);
    ASSERT_TRUE(kerned.shadow.has_value());
    EXPECT_EQ(kerned.shadow->color, Color::black());
    EXPECT_EQ(kerned.shadow->blurRadius, 1.0);
    EXPECT_EQ(kerned.shadow->offset, QPointF(0, -1));
    // The overload with an extra bool after bold turns on a single underline.
    EXPECT_EQ(Manager::attributesWithFontSize(10, false, true, Color::white(), TextAlignment::Left, LineBreakMode::Clip, Color(), 0)
                  .underline,
              UnderlineStyle::Single);
}

TEST(QZTextAttributesManagerTest, ControlSizesSymbolsAndFontSizes)
{
    // Small gives an 11-point font and Mini a 9-point one. The control-size builder wraps words
    // rather than truncating.
    const auto small = Manager::attributesWithControlSize(ControlSize::Small, false, Color::black(), TextAlignment::Right);
    EXPECT_EQ(Manager::fontSizeInAttributes(small), 11.0);
    EXPECT_EQ(small.paragraphStyle->lineBreakMode, LineBreakMode::WordWrap);
    EXPECT_EQ(Manager::fontSizeInAttributes(Manager::attributesWithControlSize(ControlSize::Mini, true, Color::black(), TextAlignment::Left)), 9.0);
    // The symbol builder makes a bold font that truncates at the tail.
    const auto symbol = Manager::symbolAttributesWithFontSize(10.3, Color::white());
    EXPECT_TRUE(symbol.font->isBold());
    EXPECT_EQ(symbol.paragraphStyle->lineBreakMode, LineBreakMode::TruncateTail);
    EXPECT_EQ(Manager::fontSizeInAttributes(symbol), static_cast<double>(10.3f)); // read as a float
    // Attributes without a font report size 0.
    EXPECT_EQ(Manager::fontSizeInAttributes(TextAttributes()), 0.0);
}

TEST(QZTextAttributesManagerTest, ReplacingWithNullKeepsTheAttributesAndWithAColourMakesANewOne)
{
    const auto original = Manager::attributesWithFontSize(12, false, Color::black(), LineBreakMode::Clip);
    // A null colour or an empty font optional returns the attributes unchanged. A real colour
    // returns a new value and leaves the original black.
    EXPECT_EQ(Manager::attributesByReplacingColorInAttributes(original, Color()), original);
    EXPECT_EQ(Manager::attributesByReplacingFontInAttributes(original, std::nullopt), original);
    const auto red = Manager::attributesByReplacingColorInAttributes(original, Color::calibratedRGB(1, 0, 0));
    EXPECT_EQ(red.foregroundColor, Color::calibratedRGB(1, 0, 0));
    EXPECT_EQ(original.foregroundColor, Color::black());
    EXPECT_EQ(red.font, original.font);
    EXPECT_EQ(*Manager::attributesByReplacingFontInAttributes(original, Font::boldSystemFont(20)).font, Font::boldSystemFont(20));
    // Replacing by key changes only the named attribute. An empty value, or a value of the wrong
    // kind for the key (a colour for Font), returns the input unchanged.
    EXPECT_EQ(Manager::attributesByReplacingObjectForKey(QZTextAttributeKey::Kern, original, -1.0).kern, -1.0);
    EXPECT_EQ(Manager::attributesByReplacingObjectForKey(QZTextAttributeKey::Kern, original, {}), original);
    EXPECT_EQ(Manager::attributesByReplacingObjectForKey(QZTextAttributeKey::Font, original, Color::white()), original); // wrong kind
}

TEST(QZTextAttributesManagerTest, ANullFontOrColourFallsBackWithOneLogLineEach)
{
    QStringList lines;
    // The log sink is replaced only around the call and is reset to nullptr right after, so the
    // captured lines come from the builder alone.
    setLogSink([&](const QString& line) { lines << line; });
    const auto attributes = Manager::attributesWithFont(std::nullopt, false, Color(), TextAlignment::Left, LineBreakMode::Clip, Color());
    setLogSink(nullptr);
    // A missing font falls back to the system font and a null colour to the label colour, with two
    // log lines in all.
    EXPECT_EQ(*attributes.font, Font::systemFont());
    EXPECT_EQ(attributes.foregroundColor, SystemColors::label());
    EXPECT_EQ(lines.size(), 2);
}

// Cells ------------------------------------------------------------------------------------------

class QZSmallCellsTest : public tarvik::test::UiTest {};

TEST_F(QZSmallCellsTest, PopupTitlePartsSplitAtTheSeparator)
{
    // Titles split at " - ". Without it the whole title is one bold part and the second rect is
    // null.
    ASSERT_EQ(QZPopupButtonCell::separator(), " - ");
    const QRectF title(0, 0, 300, 18);
    const auto [whole, none] = QZPopupButtonCell::titlePartRects("Distance", title, ControlSize::Regular);
    EXPECT_GT(whole.width(), 0);
    EXPECT_TRUE(none.isNull()); // no separator: one bold part

    const auto [a, b] = QZPopupButtonCell::titlePartRects("Line - Heart rate - extra", title, ControlSize::Regular);
    EXPECT_EQ(a.x(), 0);
    EXPECT_GT(b.x(), a.right()); // the separator leaves a gap
    // The first part is measured in the bold 13-point system font and the second in the regular
    // control-size font. Each rect width is within a point of its text.
    const double bold = textSize("Line", Manager::attributesWithFont(Font::boldSystemFont(13), false, Color::black(),
                                                                     TextAlignment::Left, LineBreakMode::Clip, Color()))
                            .width();
    EXPECT_NEAR(a.width(), bold, 1.0);
    // The third part is never laid out: the second covers "Heart rate" only.
    const double second = textSize("Heart rate", Manager::attributesWithControlSize(ControlSize::Regular, false, Color::black(),
                                                                                   TextAlignment::Left))
                              .width();
    EXPECT_NEAR(b.width(), second, 1.0);

    // The width leaves the first part and only 4 points, too little for the separator gap and a
    // second part, so the second rect comes back null.
    const auto [onlyFirst, dropped] = QZPopupButtonCell::titlePartRects("Line - Heart rate", QRectF(0, 0, a.width() + 4, 18),
                                                                        ControlSize::Regular);
    EXPECT_TRUE(dropped.isNull()); // no room after the first part and the gap
    EXPECT_GT(onlyFirst.width(), 0);
}

TEST_F(QZSmallCellsTest, TheCentredCellCentresOnlyWhenTaller)
{
    QZVerticallyCenteredTextFieldCell cell;
    cell.setStringValue("Imported");
    // The text's natural height, measured in roomy bounds, is compared against taller and shorter
    // bounds.
    const double textHeight = cell.cellSizeForBounds(QRectF(0, 0, 200, 100)).height();
    // In 60-point bounds the drawing rect is the text height, centred: its top sits at (60 − h) /
    // 2.
    const QRectF tall = cell.drawingRectForBounds(QRectF(0, 0, 200, 60));
    EXPECT_NEAR(tall.height(), textHeight, 0.01);
    EXPECT_NEAR(tall.y(), (60 - textHeight) / 2, 0.01);
    // In bounds 6 points shorter than the text, the cell gives the same rect as a plain Cell and
    // does no centring.
    const QRectF shortBounds(0, 0, 200, textHeight - 6);
    EXPECT_EQ(cell.drawingRectForBounds(shortBounds), Cell().drawingRectForBounds(shortBounds));
    // Editing and selecting happen in the centred rectangle.
    QWidget host;
    host.resize(300, 100);
    // The field editor is placed on the centred rect, so editing starts where the text is drawn.
    QLineEdit* editor = cell.selectWithFrame(QRectF(0, 0, 200, 60), &host, [](const QString&, bool) {}, 0, 2);
    EXPECT_EQ(editor->geometry(), tall.toAlignedRect());
}

TEST_F(QZSmallCellsTest, TheSidebarHeaderInsetsItsDrawingAndLogsEachTitleRect)
{
    QZSidebarGroupHeaderCell cell;
    const QRectF base = Cell().drawingRectForBounds(QRectF(0, 0, 200, 30));
    // The header insets the base drawing rect by 10 points on each side and 9 at the top.
    EXPECT_EQ(cell.drawingRectForBounds(QRectF(0, 0, 200, 30)), base.adjusted(10, 9, -10, 0));
    QStringList lines;
    // Each titleRectForBounds call writes one log line, so two calls give two lines.
    setLogSink([&](const QString& line) { lines << line; });
    cell.titleRectForBounds(QRectF(0, 0, 200, 30));
    cell.titleRectForBounds(QRectF(0, 0, 200, 30));
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith("titleRectForBounds: {{"));
}

namespace {

// Draws a blue colour cell into a 40 × 40 image filled with dark grey (lightness 40) or white,
// with no control view, so pixels around the swatch can be read back.
QImage drawnSwatch(bool dark)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(dark ? QColor(40, 40, 40) : QColor(255, 255, 255));
    QPainter painter(&image);
    QZColorCell cell;
    cell.setHasDarkBackground(dark);
    cell.setObjectValue(QColor(0, 0, 255));
    cell.drawWithFrame(painter, QRectF(0, 0, 40, 40), nullptr);
    return image;
}

} // namespace

TEST_F(QZSmallCellsTest, TheColourCellsShadowIsWhiteAroundOnDarkAndGreyBelowOnLight)
{
    // The swatch's top-left corner is at (3.5, 2.5) within a 40-point frame.
    const QRectF swatch = QZColorCell::swatchRectInFrame(QRectF(0, 0, 40, 40));
    EXPECT_EQ(swatch.topLeft(), QPointF(3.5, 2.5));
    const QImage dark = drawnSwatch(true);
    const QImage light = drawnSwatch(false);
    const int midX = 20;
    // Dark: the glow is as strong above the swatch as below it (no offset), and light.
    const QColor darkAbove = dark.pixelColor(midX, static_cast<int>(swatch.top()) - 2);
    const QColor darkBelow = dark.pixelColor(midX, static_cast<int>(swatch.bottom() + 2));
    // Two pixels above and below the swatch, on dark grey, the glow is lighter than the
    // background's 40. Above and below are within 12 of each other, since the glow has no offset.
    EXPECT_GT(darkAbove.lightness(), 40);
    EXPECT_NEAR(darkAbove.lightness(), darkBelow.lightness(), 12);
    // Light: darker below the swatch (the flipped cell's "2 points below" is down on screen) than above.
    const QColor lightAbove = light.pixelColor(midX, static_cast<int>(swatch.top()) - 2);
    const QColor lightBelow = light.pixelColor(midX, static_cast<int>(swatch.bottom() + 2));
    // On white the shadow falls below, so the pixel under the swatch is more than 10 darker than
    // the one above it.
    EXPECT_LT(lightBelow.lightness(), lightAbove.lightness() - 10);
    EXPECT_EQ(dark.pixelColor(20, 20).blue(), 255); // the colour itself fills the middle, under the gloss
}

TEST_F(QZSmallCellsTest, TheComboBoxHandsTheMarkerForEmptyAndNullOnly)
{
    // With the option off an empty string comes back as itself. With it on, an empty string or a
    // null variant comes back as MultipleValuesMarker. A single space is not empty, so it is
    // returned as set.
    QZFixedBindingComboBox box(QRectF(0, 0, 120, 22));
    box.setObjectValue(QString());
    EXPECT_EQ(box.objectValue(), QVariant(QString())); // option off
    box.setReturnMultiValuesMarkerWithEmptyObjectValue(true);
    EXPECT_EQ(box.objectValue(), MultipleValuesMarker);
    box.setObjectValue(QVariant());
    EXPECT_EQ(box.objectValue(), MultipleValuesMarker);
    box.setObjectValue(QStringLiteral(" "));
    EXPECT_EQ(box.objectValue(), QVariant(QStringLiteral(" ")));
    box.setObjectValue(QStringLiteral("Road"));
    EXPECT_EQ(box.objectValue(), QVariant(QStringLiteral("Road")));
}

TEST_F(QZSmallCellsTest, GradientViewsRunFromTheStartColourAtTopOrBottom)
{
    QZGradientBackgroundView normal(QRectF(0, 0, 20, 100));
    QZReverseGradientBackgroundView reverse(QRectF(0, 0, 20, 100));
    // Only the normal view is checked for opacity.
    EXPECT_TRUE(normal.isOpaque());
    const QImage down = normal.grab().toImage();
    const QImage up = reverse.grab().toImage();
    const QColor start = QZColors::backgroundGradientStartColor().toQColor();
    // The normal view starts at the start colour at row 0 and darkens downward. The reverse view
    // starts at the start colour at row 99 and darkens upward.
    EXPECT_NEAR(down.pixelColor(10, 0).lightness(), start.lightness(), 3);
    EXPECT_LT(down.pixelColor(10, 99).lightness(), down.pixelColor(10, 0).lightness());
    EXPECT_NEAR(up.pixelColor(10, 99).lightness(), start.lightness(), 3);
    EXPECT_LT(up.pixelColor(10, 0).lightness(), up.pixelColor(10, 99).lightness());
}

TEST_F(QZSmallCellsTest, AnEmptyComboBoxLeavesSeveralBoundObjectsAsTheyAre)
{
    using tarvik::test::Person;
    QList<std::shared_ptr<Person>> people = {Person::make("Ann"), Person::make("Bob")};
    auto controller = std::make_shared<ArrayController>();
    controller->setContent({people.begin(), people.end()});
    // Both people are selected, so the box is bound to a selection that holds several names.
    controller->setSelectionIndexes(IndexSet{0, 1});
    QZFixedBindingComboBox box(QRectF(0, 0, 120, 22));
    box.setReturnMultiValuesMarkerWithEmptyObjectValue(true);
    box.bind(BindingName::Value, controller, "selection.name");
    // QLineEdit::setText does not emit textEdited, so the lambda emits it itself to mimic typing
    // and make the box count as edited.
    const auto type = [&](const QString& text) {
        box.lineEditor()->setText(text);
        Q_EMIT box.lineEditor()->textEdited(text);
    };
    // With the option on, committing empty text succeeds and ends editing, but neither name is
    // written.
    type(QString());
    EXPECT_TRUE(box.commitEditing());
    EXPECT_FALSE(box.isEditing());
    EXPECT_EQ(people[0]->name(), "Ann");
    EXPECT_EQ(people[1]->name(), "Bob");
    // Non-empty text is written through the selection; the check reads the second person.
    type(QStringLiteral("Cid"));
    EXPECT_TRUE(box.commitEditing());
    EXPECT_EQ(people[1]->name(), "Cid");
    // With the option off an empty text is written like any other.
    box.setReturnMultiValuesMarkerWithEmptyObjectValue(false);
    // With the option off, the empty text is written too, so the first name becomes "".
    type(QString());
    EXPECT_TRUE(box.commitEditing());
    EXPECT_EQ(people[0]->name(), "");
}
