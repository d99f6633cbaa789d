/*
 * Builds and runs a modal alert. Each added button stands for a response code counted from
 * AlertFirstButtonReturn, and clicking it ends the session with that code. layout() builds the
 * content lazily: icon, texts, accessory, suppression box and button row. It runs again only after
 * a button or the accessory changes. The alert then runs either as a sheet on a window or
 * application-modal, and its window maps unmodified Return, Enter and Escape to buttons.
 */
#include "platform/ui/Alert.h"

#include "platform/core/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace platform {

// The alert's window: Return and Escape press its buttons before anything else sees them.
class Alert::AlertWindow : public Window {
public:
    explicit AlertWindow(Alert& alert) : Window(QRectF(0, 0, 420, 140)), m_alert(alert)
    {
        setStyleMask(WindowStyleTitled);
    }

    bool performKeyEquivalent(const Event& event) override
    {
        // Only unmodified keys count, so Return or Escape with Command, Control or Option reaches
        // the normal key-equivalent path.
        if (event.type() == EventType::KeyDown && !(event.modifierFlags() & (CommandKeyMask | ControlKeyMask | OptionKeyMask))) {
            const char16_t key = event.character();
            if (key == KeyCharacter::Return || key == KeyCharacter::Enter || key == KeyCharacter::Escape) {
                if (QPushButton* button = m_alert.buttonForKey(key == KeyCharacter::Escape))
                    button->click();
                return true; // Escape without a Cancel button does nothing
            }
        }
        return Window::performKeyEquivalent(event);
    }

    // The alert never becomes the main window, so the window behind it keeps that role.
    bool canBecomeMainWindow() const override { return false; }

private:
    Alert& m_alert;
};

Alert::Alert() : m_window(std::make_unique<AlertWindow>(*this)) {}

Alert::~Alert() = default;

QPushButton* Alert::addButtonWithTitle(const QString& title)
{
    auto* button = new QPushButton(title, m_window->contentView());
    // Codes follow the order of adding: the third button added gets AlertFirstButtonReturn + 2.
    // m_buttons keeps entries for destroyed buttons, so codes stay stable.
    const long response = AlertFirstButtonReturn + static_cast<long>(m_buttons.size());
    QObject::connect(button, &QPushButton::clicked, button, [this, response] { respond(response); });
    m_buttons.emplace_back(button);
    m_laidOut = false;
    return button;
}

std::vector<QPushButton*> Alert::buttons() const
{
    std::vector<QPushButton*> list;
    // Destroyed buttons leave null pointers behind and are skipped.
    for (const QPointer<QPushButton>& button : m_buttons)
        if (button)
            list.push_back(button.data());
    return list;
}

QCheckBox* Alert::suppressionButton()
{
    // Created on first use and owned by the content view.
    if (!m_suppression)
        m_suppression = new QCheckBox(localized(QStringLiteral("Alert:Do not show this message again")), m_window->contentView());
    return m_suppression.data();
}

void Alert::setAccessoryView(QWidget* view)
{
    // Replacing the accessory deletes the previous one, unless the same view is passed again.
    if (m_accessory && m_accessory != view)
        delete m_accessory.data();
    m_accessory = view;
    if (view)
        view->setParent(m_window->contentView());
    m_laidOut = false;
}

void Alert::setEscapeButton(QPushButton* button)
{
    m_escapeButton = button;
}

QPushButton* Alert::buttonForKey(bool cancel) const
{
    const std::vector<QPushButton*> list = buttons();
    if (!cancel)
        return list.empty() ? nullptr : list.front();
    // An explicit escape button wins; otherwise the button titled with the localized Cancel
    // serves; failing both, none.
    if (m_escapeButton)
        return m_escapeButton;
    const QString cancelTitle = localized(QStringLiteral("Cancel"));
    for (QPushButton* button : list)
        if (button->text() == cancelTitle)
            return button;
    return nullptr;
}

namespace {

QPixmap iconPixmap(const Image& icon, AlertStyle style)
{
    if (!icon.isNull())
        return QPixmap::fromImage(icon.bitmap()).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Any style other than Critical or Informational gets the warning icon.
    const QStyle::StandardPixmap standard = style == AlertStyle::Critical        ? QStyle::SP_MessageBoxCritical
                                            : style == AlertStyle::Informational ? QStyle::SP_MessageBoxInformation
                                                                                 : QStyle::SP_MessageBoxWarning;
    return QApplication::style()->standardIcon(standard).pixmap(64, 64);
}

} // namespace

void Alert::layout()
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    if (buttons().empty())
        addButtonWithTitle(localized(QStringLiteral("OK")));
    // Adding the default OK button clears m_laidOut, so it is set again here.
    m_laidOut = true;
    View* content = m_window->contentView();
    // The old layout and the old labels are removed so a relayout does not stack copies; buttons,
    // the accessory and the suppression box are kept.
    delete content->layout();
    for (QObject* child : content->children())
        if (auto* label = qobject_cast<QLabel*>(child))
            delete label;

    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(20, 20, 20, 16);
    columns->setSpacing(16);
    auto* icon = new QLabel(content);
    icon->setPixmap(iconPixmap(m_icon, m_style));
    icon->setAlignment(Qt::AlignTop);
    columns->addWidget(icon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(8);
    // Texts may carry outside words (a peer's name, a file's): never read as markup.
    auto* message = new QLabel(m_messageText, content);
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    message->setWordWrap(true);
    texts->addWidget(message);
    if (!m_informativeText.isEmpty()) {
        auto* informative = new QLabel(m_informativeText, content);
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        texts->addWidget(informative);
    }
    if (m_accessory)
        texts->addWidget(m_accessory.data());
    if (m_showsSuppressionButton)
        texts->addWidget(suppressionButton());
    else if (m_suppression)
        m_suppression->hide();
    texts->addSpacing(8);
    // The first button sits at the right, the others to its left, as the desktop orders them.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const std::vector<QPushButton*> list = buttons();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)->setMinimumWidth(88);
        row->addWidget(*it);
    }
    // layout() added an OK button when there were none, so front() has a button; the first button
    // answers Return.
    list.front()->setDefault(true);
    texts->addLayout(row);
    columns->addLayout(texts, 1);

    const QSize hint = columns->sizeHint().expandedTo(QSize(420, 120));
    // Word-wrapped labels give a height for the width, and the larger of the two heights keeps the
    // wrapped text visible.
    const int height = columns->hasHeightForWidth() ? std::max(hint.height(), columns->heightForWidth(hint.width())) : hint.height();
    m_window->setContentSize(QSizeF(hint.width(), height));
}

Window* Alert::window()
{
    return m_window.get();
}

bool Alert::isRunning() const
{
    return m_session.isRunning();
}

void Alert::beginSheetModalForWindow(Window& window, Completion completion)
{
    layout();
    m_session.beginSheet(*m_window, window, std::move(completion));
}

long Alert::runModal()
{
    layout();
    if (const std::optional<QRectF> centred = [&]() -> std::optional<QRectF> {
            Window* main = nullptr;
            // A main window that differs from this alert wins over the key window, since the loop
            // keeps the last match.
            for (Window* candidate : {Application::shared().keyWindow(), Application::shared().mainWindow()})
                if (candidate && candidate != m_window.get())
                    main = candidate;
            if (!main)
                return std::nullopt;
            const QRectF parent = main->frame();
            const QSizeF size = m_window->frame().size();
            // Centres the alert on that window: a parent centred at (500, 400) and a 420×140 alert
            // give an origin of (290, 330).
            return QRectF(parent.center().x() - size.width() / 2, parent.center().y() - size.height() / 2, size.width(), size.height());
        }())
        m_window->setFrame(*centred);
    return m_session.runModal(*m_window);
}

void Alert::respond(long response)
{
    // Ends the session with the clicked button's code.
    m_session.end(response);
}

} // namespace platform
