/*
 * Keeps a vector of Token records (represented object, display string, laid-out frame, selected
 * flag) that objectValueDidChange rebuilds from the control's object value. The tokens are never
 * changed directly: typing, editing and deleting build a new list of objects and set it as the
 * value. Typed text enters through a child QLineEdit. The textEdited handler passes it to
 * typeText, which splits it at tokenizing characters, and addTokens asks the delegate to turn each
 * piece into an object. layoutTokens places the token frames in rows with the editor after them,
 * and drawRect paints those frames. m_syncing is set around each programmatic change to the
 * editor, so the textEdited handler skips it.
 */
#include "platform/ui/TokenField.h"

#include "platform/core/NotificationCenter.h"
#include "platform/graphics/SystemColors.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include <QCompleter>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QStringListModel>

namespace platform {

namespace {
constexpr double TokenSpacing = 3.0;
constexpr double MinimumEditorWidth = 40.0;
} // namespace

TokenField::TokenField(const QRectF& frame) : Control(frame)
{
    // The editor sits after the tokens rather than filling the field, so it is not hosted.
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    // The model is a QStringListModel owned by the editor; completionsForEditingText casts the
    // completer's model back to that type, so it must stay one.
    m_completer = new QCompleter(new QStringListModel(m_edit), m_edit);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_edit->setCompleter(m_completer);
    // The editor is cleared first because typeText appends the new text to what the editor holds;
    // without that the text would be doubled. With "," as the set, an edit giving "a,b" adds the
    // token "a" and leaves "b" in the editor.
    QObject::connect(m_edit, &QLineEdit::textEdited, m_edit, [this](const QString& text) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_edit->clear();
        m_syncing = false;
        typeText(text);
        completionsForEditingText();
    });
    // Return or focus loss turns whatever is left in the editor into one more token.
    QObject::connect(m_edit, &QLineEdit::editingFinished, m_edit, [this] { tokenizeEditingText(); });
    // With no tokens yet, this puts the editor at the top-left inset of the field.
    layoutTokens();
}

QVariantList TokenField::representedObjects() const
{
    QVariantList objects;
    for (const Token& token : m_tokens)
        objects.append(token.representedObject);
    return objects;
}

QStringList TokenField::displayStrings() const
{
    QStringList strings;
    for (const Token& token : m_tokens)
        strings.append(token.displayString);
    return strings;
}

void TokenField::setRepresentedObjects(const QVariantList& objects)
{
    setObjectValue(objects);
}

void TokenField::objectValueDidChange()
{
    m_tokens.clear();
    // A value that is not a list gives no tokens. Every rebuilt token starts unselected, so a new
    // value clears the selection.
    for (const QVariant& object : objectValue().toList()) {
        const QString display = m_delegate ? m_delegate->displayStringForRepresentedObject(*this, object) : object.toString();
        // The frame stays empty until layoutTokens below assigns it.
        m_tokens.push_back({object, display, {}});
    }
    layoutTokens();
}

void TokenField::setTokensEditable(bool editable)
{
    m_tokensEditable = editable;
    // completionsForEditingText checks the editor's visibility, so hiding it here also stops the
    // completion popup.
    m_edit->setVisible(editable);
    layoutTokens();
}

void TokenField::setTokenPaddingFactor(double factor)
{
    // Padding changes token widths and so the wrapping, which is why this relays out; the corner
    // radius only needs a redraw.
    m_paddingFactor = factor;
    layoutTokens();
}

void TokenField::setTokenCornerRadiusFactor(double factor)
{
    m_cornerRadiusFactor = factor;
    setNeedsDisplay();
}

void TokenField::typeText(const QString& text)
{
    if (!m_tokensEditable)
        return;
    // Each tokenizing character ends one piece. With editor "ab", text "c,d," and set ",", the
    // pieces are "abc" and "d" and the editor is left empty. Consecutive separators give empty
    // pieces, which addTokens drops.
    QString pending = m_edit->text() + text;
    QStringList complete;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pending.size(); ++i)
        if (m_tokenizing.contains(pending.at(i))) {
            complete.append(pending.mid(start, i - start));
            start = i + 1;
        }
    m_syncing = true;
    // The unfinished remainder goes back into the editor before addTokens changes the value and
    // reports it.
    m_edit->setText(pending.mid(start));
    m_syncing = false;
    addTokens(complete);
}

void TokenField::tokenizeEditingText()
{
    if (!m_tokensEditable)
        return;
    const QString text = m_edit->text();
    // Blank or whitespace-only text stays in the editor and makes no token.
    if (text.trimmed().isEmpty())
        return;
    m_syncing = true;
    m_edit->clear();
    m_syncing = false;
    // The whole text becomes a single token; tokenizing characters in it are not split here.
    addTokens({text});
}

void TokenField::addTokens(const QStringList& texts)
{
    QVariantList objects;
    for (const QString& text : texts) {
        const QString trimmed = text.trimmed();
        // Without a delegate, the trimmed string itself is the represented object.
        if (!trimmed.isEmpty())
            objects.append(m_delegate ? m_delegate->representedObjectForEditingString(*this, trimmed) : QVariant(trimmed));
    }
    if (objects.isEmpty())
        return;
    // The index passed is the current token count, because new objects are always appended at the
    // end.
    if (m_delegate)
        objects = m_delegate->shouldAddObjects(*this, objects, numberOfTokens());
    QVariantList all = representedObjects();
    all.append(objects);
    setObjectValue(all);
    valueChangedByUser();
}

QStringList TokenField::completionsForEditingText()
{
    const QString substring = m_edit->text();
    const QStringList completions =
        m_delegate && !substring.isEmpty() ? m_delegate->completionsForSubstring(*this, substring, numberOfTokens()) : QStringList();
    // The model is replaced even with an empty list, so stale suggestions disappear. The popup
    // only opens when there is something to show.
    static_cast<QStringListModel*>(m_completer->model())->setStringList(completions);
    if (!completions.isEmpty() && m_edit->isVisible()) {
        m_completer->setCompletionPrefix(substring);
        m_completer->complete();
    }
    return completions;
}

std::shared_ptr<Menu> TokenField::menuForTokenAtIndex(int index)
{
    // Out-of-range indexes and a missing delegate answer null. The delegate is only asked for a
    // menu after it says it has one.
    if (index < 0 || index >= numberOfTokens() || !m_delegate)
        return nullptr;
    const QVariant& object = m_tokens[index].representedObject;
    return m_delegate->hasMenuForRepresentedObject(*this, object) ? m_delegate->menuForRepresentedObject(*this, object) : nullptr;
}

void TokenField::editTokenAtIndex(int index)
{
    if (!m_tokensEditable || index < 0 || index >= numberOfTokens())
        return;
    // This is a copy, not a reference, because setObjectValue rebuilds m_tokens and the token
    // would be gone.
    const QVariant object = m_tokens[index].representedObject;
    QVariantList all = representedObjects();
    all.removeAt(index);
    setObjectValue(all);
    m_syncing = true;
    m_edit->setText(m_delegate ? m_delegate->editingStringForRepresentedObject(*this, object) : object.toString());
    m_syncing = false;
    m_edit->setFocus();
    valueChangedByUser();
}

int TokenField::tokenIndexAtPoint(QPointF point) const
{
    // Returns the first token whose frame holds the point, in token order, or -1 over empty space.
    for (int i = 0; i < numberOfTokens(); ++i)
        if (m_tokens[i].frame.contains(point))
            return i;
    return -1;
}

QRectF TokenField::tokenFrameAtIndex(int index) const
{
    return index >= 0 && index < numberOfTokens() ? m_tokens[index].frame : QRectF();
}

QVariantList TokenField::selectedRepresentedObjects() const
{
    QVariantList objects;
    for (const Token& token : m_tokens)
        if (token.selected)
            objects.append(token.representedObject);
    return objects;
}

QList<int> TokenField::selectedTokenIndexes() const
{
    QList<int> indexes;
    for (int i = 0; i < numberOfTokens(); ++i)
        if (m_tokens[i].selected)
            indexes.append(i);
    return indexes;
}

void TokenField::selectTokenAtIndex(int index, bool extendingSelection)
{
    // An out-of-range index still clears the selection when not extending, so
    // selectTokenAtIndex(-1) deselects every token.
    if (!extendingSelection)
        deselectAllTokens();
    if (index >= 0 && index < numberOfTokens())
        m_tokens[index].selected = true;
    setNeedsDisplay();
}

void TokenField::deselectAllTokens()
{
    for (Token& token : m_tokens)
        token.selected = false;
    setNeedsDisplay();
}

void TokenField::deleteSelectedTokens()
{
    QVariantList kept;
    QVariantList deleted;
    // Splits the objects into kept and deleted, keeping their order.
    for (const Token& token : m_tokens)
        (token.selected ? deleted : kept).append(token.representedObject);
    if (deleted.isEmpty())
        return;
    setObjectValue(kept);
    // Deleting is no selection: the value goes to the binding without the action.
    userChangedValue(kept, false);
    postNotification(TokenFieldDidDeleteTokensNotification, {{TokenFieldDeletedObjectsKey, deleted}});
}

void TokenField::valueChangedByUser()
{
    // Reports the whole list of represented objects after the change, not just the added or
    // removed ones.
    userChangedValue(representedObjects());
}

void TokenField::resizeEvent(QResizeEvent* event)
{
    Control::resizeEvent(event);
    // A new width changes where rows wrap.
    layoutTokens();
}

void TokenField::layoutTokens()
{
    // Each token is the font height plus 2 tall and its text width plus 2 × BaseTokenPadding ×
    // factor wide. With factor 3, text 30 wide gives 42. The field is 2 in from each edge, with
    // TokenSpacing between tokens and rows.
    const QFontMetricsF metrics(font().toQFont());
    const double height = metrics.height() + 2;
    double x = 2;
    double y = 2;
    for (Token& token : m_tokens) {
        const double width = metrics.horizontalAdvance(token.displayString) + 2 * BaseTokenPadding * m_paddingFactor;
        // A token wraps only if it is not first in its row (x > 2), so a token wider than the
        // field gets a row of its own and overflows.
        if (x > 2 && x + width > bounds().width() - 2) {
            x = 2;
            y += height + TokenSpacing;
        }
        token.frame = QRectF(x, y, width, height);
        x += width + TokenSpacing;
    }
    // The editor needs at least MinimumEditorWidth. With width 100 and two 42-wide tokens, x ends
    // at 92 and 132 > 100, so the editor moves to a new row at x = 2 with width 96.
    if (x + MinimumEditorWidth > bounds().width() && x > 2) {
        x = 2;
        y += height + TokenSpacing;
    }
    m_edit->setGeometry(QRectF(x, y, std::max(MinimumEditorWidth, bounds().width() - x - 2), height).toRect());
    setNeedsDisplay();
}

void TokenField::drawRect(QPainter& painter, const QRectF&)
{
    painter.fillRect(bounds(), SystemColors::textBackground().toQColor());
    painter.setPen(SystemColors::controlShadow().toQColor());
    // The half-pixel inset puts the 1-pixel border on pixel centres inside the bounds.
    painter.drawRect(bounds().adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font().toQFont());
    for (const Token& token : m_tokens) {
        painter.setPen(token.selected ? QColor(60, 110, 210) : QColor(140, 170, 230));
        painter.setBrush(token.selected ? QColor(90, 140, 230) : QColor(222, 231, 248));
        // Radius is a share of the height, so the default 0.5 gives fully rounded ends.
        const double radius = token.frame.height() * m_cornerRadiusFactor;
        painter.drawRoundedRect(token.frame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.setPen(token.selected ? QColor(Qt::white) : SystemColors::controlText().toQColor());
        painter.drawText(token.frame, Qt::AlignCenter, token.displayString);
    }
}

void TokenField::mouseDown(const Event& event)
{
    // The window location is converted into this field's coordinates, where the token frames live.
    const QPointF point = convertPointFromView(event.locationInWindow(), nullptr);
    const int index = tokenIndexAtPoint(point);
    // A click on empty space clears the selection and takes focus: the editor if tokens are
    // editable, otherwise the field itself.
    if (index < 0) {
        deselectAllTokens();
        if (m_tokensEditable)
            m_edit->setFocus();
        else if (window())
            window()->makeFirstResponder(this);
        return;
    }
    // The first click of a double click already selected the token and sent the action. The double
    // action is used only when one is set and the field is enabled; otherwise the token goes back
    // into the editor.
    if (event.clickCount() >= 2) {
        if (!m_doubleAction.isEmpty() && isEnabled())
            Application::shared().sendAction(m_doubleAction, target(), this);
        else
            editTokenAtIndex(index);
        return;
    }
    // Shift or Command adds the token to the selection instead of replacing it.
    const bool extending = event.modifierFlags() & (ShiftKeyMask | CommandKeyMask);
    selectTokenAtIndex(index, extending);
    if (window())
        window()->makeFirstResponder(this);
    sendAction();
    // The menu pops up at the token's bottom-left corner; the field is flipped, so bottom is the
    // larger y.
    if (std::shared_ptr<Menu> menu = menuForTokenAtIndex(index))
        menu->popUpMenuPositioningItem(nullptr, QPointF(m_tokens[index].frame.left(), m_tokens[index].frame.bottom()), this);
}

void TokenField::keyDown(const Event& event)
{
    const char16_t character = event.character();
    // Delete keys only remove tokens while some are selected; otherwise the key goes on to
    // Control, for example into the editor.
    if ((character == KeyCharacter::Backspace || character == FunctionKey::Delete) && !selectedTokenIndexes().isEmpty()) {
        deleteSelectedTokens();
        return;
    }
    Control::keyDown(event);
}

} // namespace platform
