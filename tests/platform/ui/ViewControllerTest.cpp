/*
 * Tests view controllers that build their view lazily, optionally from a Qt Designer form, and
 * checks the visual effect view's settings and rendering. StatusController hands its generated
 * form to the base class, which builds the view on the first call to view() and then calls
 * viewDidLoad, by which time the form's widgets exist. The ownership test checks that a view added
 * to a superview outlives its controller, while an unplaced view is destroyed with it.
 */
#include "platform/core/Geometry.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/VisualEffectView.h"

#include "UiTestSupport.h"
#include "ui_StatusForm.h"

#include <QLabel>
#include <QPainter>

using namespace platform;

namespace {

// Builds its view from a Qt Designer form; the form's widgets are its outlets.
class StatusController : public ViewController {
public:
    // Only registers the form here; the widgets are created later, when view() loads the view.
    StatusController() { setForm(designerForm(form)); }
    void viewDidLoad() override
    {
        ++loads;
        form.statusLabel->setText(QStringLiteral("Loaded"));
    }
    // Value-initialised, so every widget pointer stays null until the view loads.
    Ui::StatusForm form{};
    int loads = 0;
};

} // namespace

class ViewControllerTest : public tarvik::test::UiTest {};

TEST_F(ViewControllerTest, TheViewIsBuiltOnceFromItsFormOnFirstUse)
{
    StatusController controller;
    EXPECT_FALSE(controller.isViewLoaded());
    View* view = controller.view();
    ASSERT_NE(view, nullptr);
    // A second call returns the same view and does not load again.
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.loads, 1);
    ASSERT_NE(controller.form.statusLabel, nullptr);
    EXPECT_EQ(controller.form.statusLabel->parent(), view);
    EXPECT_EQ(controller.form.statusLabel->text(), QStringLiteral("Loaded"));
    EXPECT_TRUE(sizeEqual(view->frame().size(), QSizeF(480, 20))); // the form's size

    controller.setRepresentedObject(QStringLiteral("activity-1"));
    EXPECT_EQ(controller.representedObject().toString(), QStringLiteral("activity-1"));
}

TEST_F(ViewControllerTest, AControllerWithoutAFormGetsAnEmptyViewAndAPlacedViewOutlivesIt)
{
    Window window(QRectF(0, 0, 100, 100));
    // QPointer becomes null when the view is destroyed, which is how the test observes the view's
    // lifetime.
    QPointer<QObject> view;
    {
        ViewController controller;
        view = controller.view();
        window.contentView()->addSubview(controller.view()); // its superview owns it now
    }
    EXPECT_FALSE(view.isNull());
    {
        ViewController controller;
        view = controller.view();
    }
    EXPECT_TRUE(view.isNull()); // an unplaced view goes with its controller
}

TEST_F(ViewControllerTest, AVisualEffectViewKeepsItsSettingsAndFillsWithTheWindowBackground)
{
    Window window(QRectF(0, 0, 60, 40));
    auto* effect = new VisualEffectView(QRectF(0, 0, 60, 40));
    effect->setMaterial(VisualEffectView::Material::Sidebar);
    effect->setBlendingMode(VisualEffectView::BlendingMode::WithinWindow);
    effect->setState(VisualEffectView::State::Active);
    window.setContentView(effect);
    window.orderFront();
    EXPECT_EQ(effect->material(), VisualEffectView::Material::Sidebar);
    EXPECT_EQ(effect->blendingMode(), VisualEffectView::BlendingMode::WithinWindow);
    EXPECT_EQ(effect->state(), VisualEffectView::State::Active);
    // With the Sidebar material blended within the window, the centre pixel has exactly the system
    // window background colour.
    EXPECT_EQ(window.widget()->grab().toImage().pixel(30, 20), SystemColors::windowBackground().toQColor().rgba());
}

TEST_F(ViewControllerTest, TheOverlayMaterialsTintABlurOfWhatLiesBeneath)
{
    // Black on the left, white on the right, under the whole width of the material.
    class Halves : public View {
    public:
        using View::View;
        void drawRect(QPainter& painter, const QRectF&) override
        {
            // The edge between black and white sits at x 60, the middle of the 120-wide window.
            painter.fillRect(QRectF(0, 0, 60, 40), Qt::black);
            painter.fillRect(QRectF(60, 0, 60, 40), Qt::white);
        }
    };
    for (const auto material : {VisualEffectView::Material::Light, VisualEffectView::Material::Dark,
                                VisualEffectView::Material::UltraDark}) {
        Window window(QRectF(0, 0, 120, 40));
        window.contentView()->addSubview(new Halves(QRectF(0, 0, 120, 40)));
        auto* effect = new VisualEffectView(QRectF(0, 0, 120, 40));
        effect->setMaterial(material);
        window.contentView()->addSubview(effect);
        window.orderFront();
        EXPECT_FALSE(effect->isOpaque());
        const QImage image = window.widget()->grab().toImage();
        // Samples at x 2 and 57 lie left of the edge at 60; samples at x 62 and 117 lie right of
        // it.
        const int farLeft = qGray(image.pixel(2, 20)), nearLeft = qGray(image.pixel(57, 20));
        const int nearRight = qGray(image.pixel(62, 20)), farRight = qGray(image.pixel(117, 20));
        // Tinted: the halves show through, and the edge between them is blurred.
        EXPECT_LT(farLeft, farRight) << int(material);
        // margin is a quarter of the contrast between the far samples, and near the edge each side
        // must be pulled at least that far toward the other. For example, far values 40 and 200
        // give a margin of 40, so nearLeft must exceed 80 and nearRight must stay under 160.
        const int margin = (farRight - farLeft) / 4;
        EXPECT_GT(nearLeft, farLeft + margin) << int(material);
        EXPECT_LT(nearRight, farRight - margin) << int(material);
    }
}
