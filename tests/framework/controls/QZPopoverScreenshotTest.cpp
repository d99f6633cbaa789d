/*
 * Renders QZShapeWindowController popovers over a parent window and saves screenshots of them. The
 * first test places four popovers, one per preferred edge, for each of two anchor modes. It then
 * checks the chosen edge and, by pixel, the corner beside the rounding and the popover fill. The
 * second test shows two popovers whose headers take a set colour and that contain auto-switching
 * and link fields. compose grabs the parent and every child window into one image. The fixture
 * sets up a single 1440 by 900 screen, so window positions repeat from run to run.
 */
#include "framework/controls/QZAutoSwitchTextField.h"
#include "support/Screenshots.h"
#include "framework/controls/QZHyperLinkTextField.h"
#include "framework/controls/QZLabelTextField.h"
#include "framework/controls/QZShapeWindowController.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SystemColors.h"
#include "platform/graphics/TextDrawing.h"
#include "platform/ui/Screen.h"

#include "platform/ui/UiTestSupport.h"

#include <QDir>
#include <QPainter>

using namespace platform;

using tarvik::test::screenshotPath;

namespace {

// Makes a read-only, unselectable label with no bezel or background, in the bold or plain system
// font of the given size. The caller adds it as a subview.
TextField* label(const QString& text, const QRectF& frame, double size = 12, bool bold = false)
{
    auto* field = new QZLabelTextField(frame);
    field->setEditable(false);
    field->setSelectable(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setFont(bold ? Font::boldSystemFont(size) : Font::systemFont(size));
    field->setStringValue(text);
    return field;
}

// A small lap editor, as the detail popovers show one.
class SampleEditor : public QZShapeWindowViewController {
protected:
    // Coordinates grow upward: the title sits at y 72 near the top of the 96-point view, and the
    // rows step down by 23, at y 46, 23 and 0.
    void loadView() override
    {
        auto* view = new View(QRectF(0, 0, 240, 96));
        view->addSubview(label(QStringLiteral("Lap 3"), QRectF(0, 72, 240, 22), 13, true));
        const QStringList names{QStringLiteral("Distance"), QStringLiteral("Time"), QStringLiteral("Pace")};
        const QStringList values{QStringLiteral("5.00 km"), QStringLiteral("22:41"), QStringLiteral("4:32 /km")};
        for (int row = 0; row < 3; ++row) {
            // Each row has a 90-point name label at x 0 and a value field at x 96.
            view->addSubview(label(names[row], QRectF(0, 46 - 23 * row, 90, 20)));
            auto* value = new TextField(QRectF(96, 46 - 23 * row, 140, 21));
            value->setStringValue(values[row]);
            view->addSubview(value);
        }
        setView(view);
    }
};

// The parent window's content: the anchors the popovers point at.
class AnchorsView : public View {
public:
    using View::View;
    // The rectangles to draw, filled in by the test before the window is grabbed.
    std::vector<QRectF> anchors;
    void drawRect(QPainter& painter, const QRectF&) override
    {
        painter.fillRect(bounds(), SystemColors::windowBackground().toQColor());
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRectF& anchor : anchors) {
            painter.setPen(SystemColors::controlShadow().toQColor());
            painter.setBrush(QColor(214, 226, 244));
            // Insetting by half a point puts the one-point stroke on whole pixels at scale 1.
            painter.drawRoundedRect(anchor.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }
};

// The parent with every child window drawn where it stands, shadows and clear corners included,
// on a plain desktop.
QImage compose(Window& parent)
{
    // The image covers the union of the parent's and all child windows' geometries.
    QRect area = parent.widget()->geometry();
    for (Window* child : parent.childWindows())
        area |= child->widget()->geometry();
    // Adds a 16-pixel margin of desktop colour around every side.
    area.adjust(-16, -16, 16, 16);
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(96, 104, 112));
    QPainter painter(&image);
    // Draws the parent first, then each child on top of it in childWindows order, offset from the
    // union's corner.
    painter.drawImage(parent.widget()->geometry().topLeft() - area.topLeft(), parent.widget()->grab().toImage());
    for (Window* child : parent.childWindows())
        painter.drawImage(child->widget()->geometry().topLeft() - area.topLeft(), child->widget()->grab().toImage());
    return image;
}

class QZPopoverScreenshotTest : public tarvik::test::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Sets a single screen at scale 1.0, so popover placement and pixel positions do not
        // depend on the machine.
        Screen::setScreensForTesting({{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900), 1.0}});
    }
    void TearDown() override
    {
        // An empty list undoes the test screen for later tests.
        Screen::setScreensForTesting({});
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(QZPopoverScreenshotTest, PopoversOfBothModesOnEveryEdge)
{
    // Mode 0 is saved as the tabs screenshot and mode 1 as the arrows screenshot.
    for (int mode : {0, 1}) {
        Window parent(QRectF(100, 100, 900, 560));
        parent.setTitle(QStringLiteral("Popovers"));
        auto* anchors = new AnchorsView(QRectF(0, 0, 900, 560));
        parent.setContentView(anchors);
        parent.makeKeyAndOrderFront();
        // Edge, anchor: below and above in the upper half, right and left in the lower half.
        const std::vector<std::pair<unsigned, QRectF>> cases{
            {QZMinYEdge, QRectF(120, 500, 90, 24)},
            {QZMaxYEdge, QRectF(640, 296, 90, 24)},
            {QZMaxXEdge, QRectF(30, 110, 28, 28)},
            {QZMinXEdge, QRectF(842, 110, 28, 28)},
        };
        std::vector<std::unique_ptr<QZShapeWindowController>> popovers;
        for (const auto& [edge, anchor] : cases) {
            anchors->anchors.push_back(anchor);
            auto controller = std::make_unique<QZShapeWindowController>(&parent, anchor);
            controller->setAnchorMode(mode);
            controller->setPreferredAnchorEdge(edge);
            controller->setViewController(std::make_unique<SampleEditor>());
            if (mode == 0) // the tab covers the anchor, which the popover draws again
                controller->setAnchorImage(Image::drawn(anchor.size() - QSizeF(0, 2), 2.0, [&](QPainter& painter) {
                    TextAttributes attributes;
                    attributes.font = Font::boldSystemFont(11);
                    attributes.foregroundColor = SystemColors::secondaryLabel();
                    drawTextAtPoint(painter, edge == QZMinYEdge || edge == QZMaxYEdge ? QStringLiteral("Lap 3") : QStringLiteral("3"),
                                    QPointF(edge == QZMinYEdge || edge == QZMaxYEdge ? 24 : 10, 6), attributes);
                }));
            controller->orderFrontWindowUsingAnimation(false);
            // Each anchor leaves room on its preferred edge, so the edge used must match.
            EXPECT_EQ(controller->anchorEdge(), edge);
            popovers.push_back(std::move(controller));
        }
        const QImage image = compose(parent);
        // The bottom-left corner beside the rounding shows what lies below (with the shadow), not the popover.
        const QRectF first = popovers[0]->shapeWindow()->frame();
        // The point lies half a point inside the first popover's frame at its minimum x and y. It
        // is turned into Qt global pixels, then shifted by the parent's origin and the 16-pixel
        // margin into image coordinates.
        const QPoint corner = Screen::qtGlobalFromScreen(QPointF(first.left() + 0.5, first.y() + 0.5)).toPoint()
                              - parent.widget()->geometry().topLeft() + QPoint(16, 16);
        // The corner pixel must be darker than 240 in grey, while 10 pixels right and up, inside
        // the popover, the fill must be lighter than 245.
        EXPECT_LT(qGray(image.pixel(corner)), 240);
        EXPECT_GT(qGray(image.pixel(corner + QPoint(10, -10))), 245);
        ASSERT_TRUE(image.save(screenshotPath(mode == 0 ? QStringLiteral("controls-popover-tabs") : QStringLiteral("controls-popover-arrows"))));
        // Closes each popover without notifications before the parent window goes out of scope.
        for (auto& popover : popovers)
            popover->closeImmediatelyAndDoNotNotify();
    }
}

namespace {

// A header of the popover's own colour with labels that contrast with it.
class HeaderEditor : public QZShapeWindowViewController, public QZLabelTextFieldBackgroundViewDelegate {
public:
    // The colour is what the header receives through the delegate method below and what the
    // popover uses for its colorization.
    explicit HeaderEditor(Color colour, bool editing) : m_colour(colour), m_editing(editing) {}
    Color labelTextFieldBackgroundViewNeedsBackgroundColor(QZLabelTextFieldBackgroundView&) override { return m_colour; }
    QZLabelTextFieldBackgroundView* header = nullptr;
    QZAutoSwitchTextField* editedField = nullptr;
    Color colour() const { return m_colour; }

protected:
    void loadView() override
    {
        auto* view = new View(QRectF(0, 0, 280, 190));
        // The header is a 50-point band across the top of the 190-point view, from y 140.
        header = new QZLabelTextFieldBackgroundView(QRectF(0, 140, 280, 50));
        header->setColorDelegate(this);
        header->addSubview(label(QStringLiteral("Evening Run"), QRectF(0, 24, 200, 22), 15, true));
        header->addSubview(label(QStringLiteral("Tuesday, 12 May · 10.2 km"), QRectF(0, 2, 200, 18), 11));
        // A borderless Details button sits at the header's right end.
        auto* button = new QZLabelTextFieldBackgroundViewButton(Button::Type::Push, QRectF(200, 14, 80, 26));
        button->setTitle(QStringLiteral("Details"));
        button->setBordered(false);
        header->addSubview(button);
        view->addSubview(header);

        view->addSubview(label(QStringLiteral("Temperature"), QRectF(0, 108, 100, 20)));
        // This auto-switching field is never focused, so it shows its resting state.
        auto* rest = new QZAutoSwitchTextField(QRectF(110, 106, 90, 22));
        rest->setAutoSwitchInterface(true);
        rest->setStringValue(QStringLiteral("18 °C"));
        view->addSubview(rest);
        view->addSubview(label(QStringLiteral("Wind"), QRectF(0, 80, 100, 20)));
        // Kept so the test can make it first responder and check its border.
        editedField = new QZAutoSwitchTextField(QRectF(110, 78, 90, 22));
        editedField->setAutoSwitchInterface(true);
        editedField->setStringValue(QStringLiteral("12 km/h"));
        view->addSubview(editedField);

        auto* credit = new QZHyperLinkTextField(QRectF(0, 44, 280, 24));
        credit->setLinkFont(Font::boldSystemFont(13));
        // awakeFromNib is called directly because the field is not loaded from a nib. The call
        // comes after the link font is set and before the text.
        credit->awakeFromNib();
        credit->setStringValue(QStringLiteral("Weather by Example Skies"));
        view->addSubview(credit);

        // The attributed text alternates plain runs with two runs that carry a link, one to a web
        // address and one to a mail address.
        auto* links = new QZHyperlinkTextField2(QRectF(0, 0, 280, 40));
        AttributedString text;
        TextAttributes plain, maps, mail;
        maps.link = QStringLiteral("https://maps.example.org/");
        mail.link = QStringLiteral("mailto:credits@example.org");
        text.append(QStringLiteral("Map tiles by "), plain);
        text.append(QStringLiteral("Example Maps"), maps);
        text.append(QStringLiteral(", corrections welcome at "), plain);
        text.append(QStringLiteral("credits@example.org"), mail);
        links->setAttributedStringValue(text);
        view->addSubview(links);
        setView(view);
    }

private:
    Color m_colour;
    bool m_editing;
};

class HeaderPopover : public QZShapeWindowController {
public:
    using QZShapeWindowController::QZShapeWindowController;
    bool wantsBackgroundViewColorizationWithTopView(View*& topView, Color& color) override
    {
        // static_cast requires the view controller to be a HeaderEditor, which the test sets
        // before ordering the window front.
        auto* editor = static_cast<HeaderEditor*>(viewController());
        topView = editor->header;
        color = editor->colour();
        // Returning true has the popover colour its background behind the header with the editor's
        // colour.
        return true;
    }
};

} // namespace

TEST_F(QZPopoverScreenshotTest, HeaderLabelsAutoSwitchFieldsAndLinkFields)
{
    Window parent(QRectF(100, 100, 760, 400));
    parent.setTitle(QStringLiteral("Fields"));
    auto* anchors = new AnchorsView(QRectF(0, 0, 760, 400));
    anchors->anchors = {QRectF(150, 350, 90, 24), QRectF(520, 350, 90, 24)};
    parent.setContentView(anchors);
    parent.makeKeyAndOrderFront();

    std::vector<std::unique_ptr<HeaderPopover>> popovers;
    // One dark and one light header; only the second one also focuses a field.
    const std::vector<std::pair<Color, bool>> headers{{Color::calibratedRGB(0.16, 0.27, 0.45), false},
                                                      {Color::calibratedRGB(0.98, 0.88, 0.55), true}};
    for (size_t i = 0; i < headers.size(); ++i) {
        auto controller = std::make_unique<HeaderPopover>(&parent, anchors->anchors[i]);
        controller->setAnchorMode(1);
        auto editor = std::make_unique<HeaderEditor>(headers[i].first, headers[i].second);
        HeaderEditor* shown = editor.get();
        controller->setViewController(std::move(editor));
        controller->orderFrontWindowUsingAnimation(false);
        // Runs after ordering front, once the header is on screen with its delegate set.
        shown->header->viewDidUpdateBackgroundColor();
        if (headers[i].second)
            controller->shapeWindow()->makeFirstResponder(shown->editedField);
        EXPECT_EQ(shown->editedField->isBordered(), headers[i].second);
        popovers.push_back(std::move(controller));
    }
    // Both popovers are composed with the parent into one screenshot.
    ASSERT_TRUE(compose(parent).save(screenshotPath(QStringLiteral("controls-popover-fields"))));
    for (auto& popover : popovers)
        popover->closeImmediatelyAndDoNotNotify();
}
