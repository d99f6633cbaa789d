#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Menu.h"

#include <vector>

class QCompleter;
class QLineEdit;

namespace platform {

class TokenField;

// Posted by a token field (the object) after the user deleted tokens; the user info holds the
// deleted represented objects (a list) under TokenFieldDeletedObjectsKey.
inline const QString TokenFieldDidDeleteTokensNotification = QStringLiteral("TokenFieldDidDeleteTokensNotification");
inline const QString TokenFieldDeletedObjectsKey = QStringLiteral("TokenFieldDeletedObjectsKey");

// What a token field asks about its tokens; every method has a default.
class TokenFieldDelegate : public virtual Weakable {
public:
    virtual QStringList completionsForSubstring(TokenField&, const QString& /*substring*/, int /*tokenIndex*/) { return {}; }
    virtual QVariant representedObjectForEditingString(TokenField&, const QString& text) { return text; }
    virtual QString displayStringForRepresentedObject(TokenField&, const QVariant& object) { return object.toString(); }
    virtual QString editingStringForRepresentedObject(TokenField& field, const QVariant& object)
    {
        return displayStringForRepresentedObject(field, object);
    }
    virtual bool hasMenuForRepresentedObject(TokenField&, const QVariant&) { return false; }
    virtual std::shared_ptr<Menu> menuForRepresentedObject(TokenField&, const QVariant&) { return nullptr; }
    // The objects to add at `index`; fewer refuses some.
    virtual QVariantList shouldAddObjects(TokenField&, const QVariantList& objects, int /*index*/) { return objects; }
};

// Text turned into tokens: typed text becomes a token at a tokenizing character (or
// Return); each token keeps the object it represents and shows the delegate's display
// string. Its value is the list of represented objects.
// A click selects a token and sends the action, a double click sends the double action (or,
// without one, puts the token back into the editor); Delete removes the selected tokens.
// With tokens not editable nothing can be typed or edited, only selected and deleted.
class TokenField : public Control {
public:
    // The horizontal space around a token's text is a multiple of this.
    static constexpr double BaseTokenPadding = 2.0;

    explicit TokenField(const QRectF& frame = QRectF());

    bool isFlipped() const override { return true; }
    TokenFieldDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(TokenFieldDelegate* delegate) { m_delegate = delegate; }
    const QString& tokenizingCharacterSet() const { return m_tokenizing; }
    void setTokenizingCharacterSet(const QString& characters) { m_tokenizing = characters; }
    const QString& doubleAction() const { return m_doubleAction; }
    void setDoubleAction(const QString& action) { m_doubleAction = action; }
    bool tokensEditable() const { return m_tokensEditable; }
    void setTokensEditable(bool editable);
    // Looks: the space around a token's text in BaseTokenPadding units, the corner radius as
    // a share of the token's height.
    double tokenPaddingFactor() const { return m_paddingFactor; }
    void setTokenPaddingFactor(double factor);
    double tokenCornerRadiusFactor() const { return m_cornerRadiusFactor; }
    void setTokenCornerRadiusFactor(double factor);

    int numberOfTokens() const { return static_cast<int>(m_tokens.size()); }
    QVariantList representedObjects() const;
    QStringList displayStrings() const;
    void setRepresentedObjects(const QVariantList& objects);
    QLineEdit* lineEditor() const { return m_edit; }

    // Typed text: tokens are made at every tokenizing character; the rest stays in the editor.
    void typeText(const QString& text);
    // Makes a token of the text in the editor (Return, focus loss).
    void tokenizeEditingText();
    // The delegate's completions for the text being typed.
    QStringList completionsForEditingText();
    // The token's menu, from the delegate; null when it has none.
    std::shared_ptr<Menu> menuForTokenAtIndex(int index);
    // Puts the token's editing string back into the editor for changing.
    void editTokenAtIndex(int index);
    int tokenIndexAtPoint(QPointF point) const;
    QRectF tokenFrameAtIndex(int index) const;

    // Selection; a new value clears it.
    QVariantList selectedRepresentedObjects() const;
    QList<int> selectedTokenIndexes() const;
    void selectTokenAtIndex(int index, bool extendingSelection = false);
    void deselectAllTokens();
    // What Delete does: removes the selected tokens and tells who listens which they were.
    void deleteSelectedTokens();

    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void keyDown(const Event& event) override;
    bool acceptsFirstResponder() const override { return true; }

protected:
    void objectValueDidChange() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Token {
        QVariant representedObject;
        QString displayString;
        QRectF frame;
        bool selected = false;
    };
    void addTokens(const QStringList& texts);
    void layoutTokens();
    void valueChangedByUser();

    WeakPtr<TokenFieldDelegate> m_delegate;
    QString m_tokenizing = QStringLiteral(",");
    QString m_doubleAction;
    bool m_tokensEditable = true;
    double m_paddingFactor = 3.0;
    double m_cornerRadiusFactor = 0.5;
    std::vector<Token> m_tokens;
    QLineEdit* m_edit = nullptr;
    QCompleter* m_completer = nullptr;
    bool m_syncing = false;
};

} // namespace platform
