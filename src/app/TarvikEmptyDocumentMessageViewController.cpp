// The interface "EmptyDocumentMessage", laid out in code (y up): the title at the top, the
// message under it, the link or the progress ring at the bottom.
#include "src/app/TarvikEmptyDocumentMessageViewController.h"

#include "src/app/AppLinks.h"

#include "framework/controls/QZHyperLinkTextField.h"
#include "framework/controls/QZLinkOpener.h"
#include "framework/controls/QZTextAttributesManager.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Localization.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Autoresizing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

using namespace platform;

namespace {

using MessageView = TarvikEmptyDocumentMessageViewController;

// Heights of the title row, the message block and the link row, and the side of the square
// progress ring, all in the root's units.
constexpr double kMessageTitleHeight = 44.0;
constexpr double kMessageHeight = 120.0;
constexpr double kMessageLinkHeight = 20.0;
constexpr double kMessageProgressSize = 48.0;

// Makes an empty label with the given frame and line breaking and adds it to parent; parent keeps
// it, and the raw pointer is handed back for the caller's QPointer.
TextField* makeMessageLabel(View& parent, const QRectF& frame, LineBreakMode lineBreak)
{
    auto* label = TextField::labelWithString(QString());
    label->setFrame(frame);
    label->setLineBreakMode(lineBreak);
    // The flexible lower margin keeps the label at a fixed distance from the root's top when the
    // root's height changes, since y grows upward here.
    label->setAutoresizingMask(ViewMinYMargin);
    parent.addSubview(label);
    return label;
}

} // namespace

// Built once; it maps the "linkClicked:" action name to linkClicked and falls back to Responder's
// table for anything else.
const ActionTable& MessageView::staticActionTable()
{
    static const ActionTable table =
        ActionTableBuilder<MessageView>(&Responder::staticActionTable()).action(QStringLiteral("linkClicked:"), &MessageView::linkClicked).build();
    return table;
}

// The title attributes are 28-point bold with tail truncation, and the message attributes are
// 15-point with word wrap; loadView sets matching fonts on the labels.
MessageView::TarvikEmptyDocumentMessageViewController(int mode)
    : m_mode(mode),
      m_titleAttributes(QZTextAttributesManager::attributesWithFontSize(28, true, headingTextColor(), TextAlignment::Left,
                                                                         LineBreakMode::TruncateTail, Color())),
      m_messageAttributes(QZTextAttributesManager::attributesWithFontSize(15, false, messageTextColor(), TextAlignment::Left,
                                                                           LineBreakMode::WordWrap, Color()))
{
}

MessageView::~TarvikEmptyDocumentMessageViewController()
{
    // The link label lives in the view tree and may outlive this controller, so its target is
    // cleared to keep a late click from reaching a deleted object.
    if (m_linkLabel)
        m_linkLabel->setTarget(nullptr);
}

Color MessageView::headingTextColor()
{
    return Color::calibratedWhite(0.1, 1.0);
}

Color MessageView::messageTextColor()
{
    return Color::calibratedWhite(0.1, 1.0);
}

QString MessageView::supportedDevicesAddress(const AppLinks& links)
{
    const QString faq = links.faqPage();
    // Appends the "#devices" fragment to the FAQ address; an empty FAQ address stays empty, which
    // hides the link and makes linkClicked do nothing.
    return faq.isEmpty() ? QString() : faq + QStringLiteral("#devices");
}

void MessageView::loadView()
{
    auto* root = new View(QRectF(0, 0, kWidth, kHeight));
    // With kHeight 250 the title starts at y 206, the message block at 206 - 8 - 120 = 78, and the
    // link row sits 4 above the bottom.
    const double titleY = kHeight - kMessageTitleHeight;
    m_titleLabel = makeMessageLabel(*root, QRectF(0, titleY, kWidth, kMessageTitleHeight), LineBreakMode::TruncateTail);
    // The cell lays its text out by its own font: it must be the attributes' size.
    m_titleLabel->setFont(Font::boldSystemFont(28));
    m_messageLabel = makeMessageLabel(*root, QRectF(0, titleY - 8 - kMessageHeight, kWidth, kMessageHeight), LineBreakMode::WordWrap);
    m_messageLabel->setFont(Font::systemFont(15));
    m_linkLabel = new QZHyperLinkTextField(QRectF(0, 4, kWidth, kMessageLinkHeight));
    m_linkLabel->setLinkFont(Font::systemFont(14));
    m_linkLabel->setTarget(this);
    m_linkLabel->setAction(QStringLiteral("linkClicked:"));
    root->addSubview(m_linkLabel);
    // Centred horizontally and in the space below the title: x = (400 - 48) / 2 = 176 and y = (206
    // - 48) / 2 = 79.
    m_progressView = new QZUIProgressView(
        QRectF((kWidth - kMessageProgressSize) * 0.5, (titleY - kMessageProgressSize) * 0.5, kMessageProgressSize, kMessageProgressSize));
    root->addSubview(m_progressView);
    setView(root);
}

void MessageView::viewDidLoad()
{
    QZViewController::viewDidLoad();
    updateTexts();
    // The link appears only on the sync page, and only when an address can be built.
    const bool linked = m_mode == Sync && !supportedDevicesAddress(AppLinks::fromBuildConfiguration()).isEmpty();
    m_linkLabel->setHidden(!linked);
    if (linked) {
        m_linkLabel->setStringValue(localized(QStringLiteral("UI:OSX:Welcome:Text:Supported Devices")));
        // Called after the text is set, so the field sets itself up with its final string.
        m_linkLabel->awakeFromNib();
    }
    const bool progress = m_mode == Progress;
    m_progressView->setHidden(!progress);
    if (progress)
        m_progressView->setIndeterminate(true, true);
}

void MessageView::setAuxiliaryButtonText(const QString& text)
{
    m_auxiliaryButtonText = text;
    // Before loading, only the text is stored; viewDidLoad's updateTexts picks it up later.
    if (isViewLoaded())
        updateTexts();
}

void MessageView::updateTexts()
{
    std::optional<QString> title;
    std::optional<QString> message;
    switch (m_mode) {
    case Welcome:
        title = localized(QStringLiteral("UI:OSX:Welcome:Title:Welcome"));
        // With an upgrade button title the page offers both that button and the new-file button;
        // without one it names only the continue button.
        message = m_auxiliaryButtonText.isEmpty()
                      ? localizedFormat(QStringLiteral("UI:OSX:Welcome:Text:Thanks"),
                                        localized(QStringLiteral("UI:OSX:Welcome:Button:Continue")))
                      : localizedFormat(QStringLiteral("UI:OSX:Welcome:Text:Upgradeable"), m_auxiliaryButtonText,
                                        localized(QStringLiteral("UI:OSX:Welcome:Button:NewFile")));
        break;
    case Sync:
        title = localized(QStringLiteral("UI:OSX:Welcome:Title:Sync"));
        message = localizedFormat(QStringLiteral("UI:OSX:Welcome:Text:Sync"), localized(QStringLiteral("UI:OSX:Welcome:Button:Sync")));
        break;
    case Progress:
        title = localized(QStringLiteral("UI:OSX:Welcome:Title:Progress"));
        break;
    case Done:
        title = localized(QStringLiteral("UI:OSX:Welcome:Title:Done"));
        message = localized(QStringLiteral("UI:OSX:Welcome:Text:Done"));
        break;
    default:
        break;
    }
    // An unset title hides the label, as for an unknown mode; the progress page leaves the message
    // unset, so setMessage hides it.
    m_titleLabel->setHidden(!title);
    if (title)
        m_titleLabel->setAttributedStringValue(AttributedString(*title, m_titleAttributes));
    setMessage(message);
}

void MessageView::setMessage(const std::optional<QString>& message)
{
    // Forces the view to load so the label exists even when this is called before the page is
    // shown.
    view();
    m_messageLabel->setHidden(!message);
    if (message)
        m_messageLabel->setAttributedStringValue(AttributedString(*message, m_messageAttributes));
}

void MessageView::linkClicked(const ActionArgument&)
{
    // The address is built again at click time from the build configuration, not cached from
    // viewDidLoad.
    const QString address = supportedDevicesAddress(AppLinks::fromBuildConfiguration());
    if (!address.isEmpty())
        QZLinkOpener::openLink(address);
}
