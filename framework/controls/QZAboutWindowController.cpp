#include "framework/controls/QZAboutWindowController.h"
#include "framework/controls/QZApplicationIcon.h"
#include "framework/controls/QZBorderlessWindow.h"
#include "platform/core/Bundle.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Layer.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>

// Set by the build for this file alone.
#ifndef TARVIK_VERSION
#define TARVIK_VERSION "0"
#endif
#ifndef TARVIK_BUILD_NUMBER
#define TARVIK_BUILD_NUMBER "0"
#endif

using namespace platform;

namespace {

// The action both close buttons send; it must match the action table entry so that a click reaches
// closeWindowButtonClicked.
const QString kCloseAction = QStringLiteral("closeWindowButtonClicked:");
// The form's frames are laid out for this size with y growing upward: the icon sits at y 228 near
// the top and the close button at y 12 near the bottom.
constexpr QSizeF kContentSize(300, 360);

// Owns the single shared controller; it is empty until showAboutWindow fills it and again once a
// close has let it go.
std::unique_ptr<QZAboutWindowController>& shared()
{
    static std::unique_ptr<QZAboutWindowController> controller;
    return controller;
}

// A centred label with the given frame, font and colour and no text yet; windowDidLoad fills in
// its text.
TextField* makeLabel(const QRectF& frame, const Font& font, const Color& colour)
{
    TextField* label = TextField::labelWithString(QString());
    label->setFrame(frame);
    label->setFont(font);
    label->setTextColor(colour.toQColor());
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

QZAboutInfo QZAboutInfo::mainBundle()
{
    QZAboutInfo info;
    // Falls back to the fixed name when the application name is unset.
    info.name = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Tarvik") : QCoreApplication::applicationName();
    info.shortVersion = QStringLiteral(TARVIK_VERSION);
    info.bundleVersion = QStringLiteral(TARVIK_BUILD_NUMBER);
    info.copyright = localized(QStringLiteral("NSHumanReadableCopyright"));
    // If this yields an empty path, QZAttributedStringFromHTMLFile returns nothing and the credits
    // label is hidden.
    info.creditsPath = Bundle::pathForResource(QStringLiteral("Credits"), QStringLiteral("html"));
    return info;
}

std::optional<AttributedString> QZAttributedStringFromHTMLFile(const QString& path)
{
    // No path means no credits, and nothing is logged.
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    // An unreadable file is logged and then treated the same as having no credits.
    if (!file.open(QIODevice::ReadOnly)) {
        logLine(QStringLiteral("About: the credits could not be read: %1").arg(file.errorString()));
        return std::nullopt;
    }
    QTextDocument document;
    // Qt parses the HTML into blocks of fragments: each block becomes a paragraph and each
    // fragment a run with its own attributes.
    document.setHtml(QString::fromUtf8(file.readAll()));
    AttributedString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Blocks are joined with a newline that carries the previous run's attributes, so the
        // break does not start a run with default attributes.
        if (text.length() > 0)
            text.append(QStringLiteral("\n"), text.attributesAt(text.length() - 1));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            TextAttributes attributes;
            // A fragment with no explicit point size gets 10 points, the size of the credits
            // label's own font.
            const double size = format.fontPointSize() > 0 ? format.fontPointSize() : 10.0;
            // Only bold or heavier weights map to the bold system font; other font styling in the
            // HTML is dropped.
            attributes.font = format.fontWeight() >= QFont::Bold ? Font::boldSystemFont(size) : Font::systemFont(size);
            // An explicit text colour is kept; otherwise the run uses the secondary label colour.
            attributes.foregroundColor = format.foreground().style() != Qt::NoBrush
                                             ? Color::fromQColor(format.foreground().color())
                                             : SystemColors::secondaryLabel();
            ParagraphStyle paragraph;
            paragraph.alignment = TextAlignment::Center;
            attributes.paragraphStyle = paragraph;
            // Links keep their target and are underlined.
            if (format.isAnchor()) {
                attributes.link = format.anchorHref();
                attributes.underline = UnderlineStyle::Single;
            }
            text.append(fragment.text(), attributes);
        }
    }
    // A document that is only whitespace counts as none, so the label is hidden instead of showing
    // a blank area.
    if (text.string().trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// ---------------------------------------------------------------------------------------------

QZAboutWindow::QZAboutWindow(const QRectF& contentRect) : Panel(contentRect)
{
    makeBorderlessClearWindow(*this, contentRect, true);
    setMovableByWindowBackground(true);
    setLevel(WindowLevel::Floating);
    QPainterPath outline;
    // The shadow follows the rounded content, using the same radius as the layer set up in
    // windowDidLoad.
    outline.addRoundedRect(QRectF(QPointF(0, 0), contentRect.size()), QZAboutWindowController::kCornerRadius,
                           QZAboutWindowController::kCornerRadius);
    setShadowPath(outline);
}

QZWindowCloseButton::QZWindowCloseButton(const QRectF& frame) : Button(Type::Push, frame)
{
    // With no bezel and no title, drawRect alone decides what the button looks like.
    setBordered(false);
    setTitle(QString());
}

void QZWindowCloseButton::drawRect(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a point keeps the 0.5-wide stroke inside the bounds.
    const QRectF circle = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    BezierPath disc = BezierPath::ovalInRect(circle);
    disc.fill(painter, Color::calibratedWhite(0.55));
    disc.setLineWidth(0.5);
    disc.stroke(painter, Color::calibratedWhite(0.35));
    const QPointF c = circle.center();
    // Each arm reaches 20% of the circle's width from the centre. At the default 14-point side the
    // circle is 13 wide, so arm is 2.6 and the cross spans 5.2 points.
    const double arm = circle.width() * 0.2;
    BezierPath cross;
    cross.moveTo(c + QPointF(-arm, -arm));
    cross.lineTo(c + QPointF(arm, arm));
    cross.moveTo(c + QPointF(-arm, arm));
    cross.lineTo(c + QPointF(arm, -arm));
    cross.setLineWidth(1.5);
    cross.setLineCapStyle(BezierPath::LineCap::Round);
    cross.stroke(painter, Color::calibratedWhite(0.15));
}

// ---------------------------------------------------------------------------------------------

const ActionTable& QZAboutWindowController::staticActionTable()
{
    // Inherits WindowController's actions and adds the close action.
    static const ActionTable table = ActionTableBuilder<QZAboutWindowController>(&WindowController::staticActionTable())
                                         .action(kCloseAction, &QZAboutWindowController::closeWindowButtonClicked)
                                         .build();
    return table;
}

QZAboutWindowController::QZAboutWindowController(QZAboutInfo info) : m_info(std::move(info)) {}

QZAboutWindowController::~QZAboutWindowController() = default;

QZAboutWindowController* QZAboutWindowController::sharedController()
{
    // Null while no panel has been shown, and again after a close has released the controller.
    return shared().get();
}

void QZAboutWindowController::showAboutWindow()
{
    // An existing controller is reused, so repeated calls only bring the same panel to the front.
    if (!shared())
        shared() = std::make_unique<QZAboutWindowController>();
    shared()->window()->makeKeyAndOrderFront();
}

// The form: the icon on top, name and version under it, the credits, the copyright and the
// panel's close button at the bottom.
void QZAboutWindowController::loadWindow()
{
    // This position is used only when there is no main screen.
    QRectF frame(QPointF(200, 200), kContentSize);
    if (const std::optional<Screen> screen = Screen::mainScreen()) {
        const QRectF visible = screen->visibleFrame();
        // Centres the panel horizontally and puts its centre at 60% of the visible height. For a
        // visible frame of 0,0,1440,900 the centre is (720, 540), so the origin is (570, 360).
        frame.moveCenter(QPointF(visible.center().x(), visible.y() + visible.height() * 0.6));
        // The origin is rounded to whole points; the size stays 300 by 360.
        frame = QRectF(std::round(frame.x()), std::round(frame.y()), frame.width(), frame.height());
    }
    auto window = std::make_unique<QZAboutWindow>(frame);
    auto* content = new View(QRectF(QPointF(0, 0), kContentSize));
    content->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    // The 112-point icon at x 94 is centred: 94 plus 56 gives 150, half of the 300-point width.
    m_iconView = new QZSimpleImageView(QRectF(94, 228, 112, 112));
    content->addSubview(m_iconView);
    m_nameLabel = makeLabel(QRectF(20, 194, 260, 26), Font::boldSystemFont(18.0), SystemColors::label());
    content->addSubview(m_nameLabel);
    m_versionLabel = makeLabel(QRectF(20, 172, 260, 17), Font::systemFont(Font::smallSystemFontSize()),
                               SystemColors::secondaryLabel());
    content->addSubview(m_versionLabel);
    m_creditsLabel = makeLabel(QRectF(20, 78, 260, 86), Font::systemFont(10.0), SystemColors::secondaryLabel());
    // The credits may run to several lines, so they wrap at word boundaries within the
    // 86-point-high area.
    m_creditsLabel->setLineBreakMode(LineBreakMode::WordWrap);
    content->addSubview(m_creditsLabel);
    m_copyrightLabel = makeLabel(QRectF(20, 52, 260, 16), Font::systemFont(10.0), SystemColors::secondaryLabel());
    content->addSubview(m_copyrightLabel);
    // The 90-wide button at x 105 is centred as well: 105 plus 45 gives 150.
    m_closeButton = new Button(Button::Type::Push, QRectF(105, 12, 90, 28));
    m_closeButton->setTarget(this);
    m_closeButton->setAction(kCloseAction);
    content->addSubview(m_closeButton);
    window->setContentView(content);
    setWindow(std::move(window));
}

void QZAboutWindowController::windowDidLoad()
{
    // This runs only after loadWindow has set the window, so the window and content view are taken
    // as present.
    Window* window = windowIfLoaded();
    View* content = window->contentView();
    // The window itself is clear, so this rounded, clipped background layer is the panel's visible
    // shape.
    LayerRef layer = Layer::make();
    layer->setCornerRadius(kCornerRadius);
    layer->setMasksToBounds(true);
    layer->setBackgroundColor(SystemColors::windowBackground());
    content->setLayer(layer);
    content->setWantsLayer(true);

    // The icon's superview is the content view built in loadWindow.
    View* holder = m_iconView->superview();
    m_windowCloseButton = new QZWindowCloseButton();
    const QRectF s = holder->bounds();
    const double w = m_windowCloseButton->frame().width(), h = m_windowCloseButton->frame().height();
    // Centres the button on the centre of the corner arc. With radius 12 and a 14-point button,
    // ceil(7) is 7 and the inset is 5, so the origin is (5, 360 - 14 - 5 = 341): the top-left
    // corner.
    const double inset = kCornerRadius - std::ceil(w / 2.0);
    m_windowCloseButton->setFrameOrigin(QPointF(s.x() + inset, s.y() + s.height() - h - inset));
    // Keeps the button's distance to the left and top edges fixed if the content is resized.
    m_windowCloseButton->setAutoresizingMask(ViewMaxXMargin | ViewMinYMargin);
    m_windowCloseButton->setTarget(this);
    m_windowCloseButton->setAction(kCloseAction);
    holder->addSubview(m_windowCloseButton);

    m_iconView->setImage(QZApplicationIcon());
    m_nameLabel->setStringValue(m_info.name);
    // Reads as "version (build)", for example "0 (0)" when the build set neither macro.
    m_versionLabel->setStringValue(QStringLiteral("%1 (%2)").arg(m_info.shortVersion, m_info.bundleVersion));
    m_copyrightLabel->setStringValue(m_info.copyright);
    if (const std::optional<AttributedString> credits = QZAttributedStringFromHTMLFile(m_info.creditsPath))
        m_creditsLabel->setAttributedStringValue(*credits);
    else
        m_creditsLabel->setHidden(true);
    m_closeButton->setTitle(localized(QStringLiteral("UI:Button:Close")));
}

void QZAboutWindowController::closeWindowButtonClicked(const ActionArgument&)
{
    // Closing only hides the panel; the controller stays in shared() until the steps below.
    if (Window* window = windowIfLoaded())
        window->close();
    // Only the shared controller releases itself; a controller constructed separately just closes
    // its window.
    if (shared().get() != this)
        return;
    // Released after the current event: the click that got here is still on the stack.
    MainQueue::async([controller = std::shared_ptr<QZAboutWindowController>(std::move(shared()))] {});
}
