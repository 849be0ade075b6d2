#pragma once
// Multi-line text editing: a QGraphicsTextItem inside the view, so typing goes
// through Qt's keyboard handling and the system's input methods (composition,
// dead keys, IME). One text view at a time is the first responder; becoming
// it brings up the keyboard (see Keyboard.h), resigning the last one hides it.
#include "platform/kit/View.h"
#include "platform/kit/controls/TextBlock.h"

#include <QFont>
#include <QString>

#include <functional>

class QGraphicsTextItem;
class QKeyEvent;

namespace kit {

class TextView;

// Every operation is optional.
class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual void didBeginEditing(TextView*) {}
    // The user changed the text (not called for setText).
    virtual void didChange(TextView*) {}
    virtual void didEndEditing(TextView*) {}
};

class TextView : public View
{
    Q_OBJECT
public:
    explicit TextView(const QRectF& frame = QRectF());
    ~TextView() override;

    QString text() const;
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    TextViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate* delegate) { m_delegate = delegate; }
    // Also called on every change the user makes, after the delegate.
    void setTextChangedHandler(std::function<void(TextView*)> handler) { m_changed = std::move(handler); }
    // Offered every key press before editing sees it; returning true takes
    // the key (a shortcut of the view's owner). Pasting inserts the
    // clipboard's plain text.
    void setKeyPressHandler(std::function<bool(QKeyEvent*)> handler) { m_keyPressHandler = std::move(handler); }

    // Takes the keyboard focus; false when not editable.
    bool becomeFirstResponder();
    void resignFirstResponder();
    bool isFirstResponder() const { return s_firstResponder == this; }
    static TextView* firstResponder() { return s_firstResponder; }

    // The editing item, for input from tests and for cursor control.
    QGraphicsTextItem* textItem() const { return m_item; }

    // Space between the bounds and the text.
    static constexpr qreal kTextInset = 8.0;

    void layoutSubviews() override;
    bool acceptsNativeMouseEvents() const override { return m_editable; }
    void touchesEnded(const TouchSet& touches) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void applyFormat();
    void contentsChanged();
    void keepCursorVisible();
    void endEditing();
    QSizeF windowSize() const;

    QGraphicsTextItem* m_item = nullptr;
    QFont m_font;
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    bool m_settingText = false;
    TextViewDelegate* m_delegate = nullptr;
    std::function<void(TextView*)> m_changed;
    std::function<bool(QKeyEvent*)> m_keyPressHandler;
    static TextView* s_firstResponder;
};

} // namespace kit
