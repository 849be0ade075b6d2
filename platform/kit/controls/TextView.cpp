/*
 * Puts an editable QGraphicsTextItem inside a view and keeps its Qt focus, the shared first
 * responder and the keyboard in step. EditorItem receives the input events and calls back into the
 * view when it is focused, gets a key or may have moved its cursor. Changes to the document arrive
 * in contentsChanged, which scrolls and then reports them, unless m_settingText marks them as made
 * by code. Focus changes go through becomeFirstResponder and resignFirstResponder, which set
 * s_firstResponder before they call out to a delegate.
 */
#include "platform/kit/controls/TextView.h"

#include "platform/kit/Device.h"
#include "platform/kit/Touch.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/Keyboard.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace kit {

// Shared by all text views and null while none is being edited. It owns nothing; a view that is
// destroyed while it holds this role clears it.
TextView* TextView::s_firstResponder = nullptr;

namespace {

// The editing item; tells its view after anything that can move the cursor.
class EditorItem : public QGraphicsTextItem
{
public:
    EditorItem(QGraphicsItem* parent, std::function<void()> cursorMoved, std::function<void()> focused,
               std::function<bool(QKeyEvent*)> keyPress)
        : QGraphicsTextItem(parent), m_cursorMoved(std::move(cursorMoved)), m_focused(std::move(focused)),
          m_keyPress(std::move(keyPress))
    {
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QGraphicsTextItem::focusInEvent(event);
        // A click on the text gives the item focus directly.
        m_focused();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // A key taken by the handler changes nothing in the text, so the cursor callback is
        // skipped as well.
        if (m_keyPress(event)) {
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            // The view holds plain text: a rich clipboard would bring its own
            // fonts and colours into the document.
            event->accept();
            pastePlainText();
        } else {
            QGraphicsTextItem::keyPressEvent(event);
        }
        // Arrow keys move the cursor without changing the document, so contentsChanged would not
        // scroll for them; this call does.
        m_cursorMoved();
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        QGraphicsTextItem::inputMethodEvent(event);
        m_cursorMoved();
    }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // Focus alone does not tell: an inactive window hands it out later.
        m_focused();
        QGraphicsTextItem::mousePressEvent(event);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        QGraphicsTextItem::mouseReleaseEvent(event);
        m_cursorMoved();
    }

private:
    void pastePlainText()
    {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        // This path bypasses the item's own paste, so it has to check for itself that the text may
        // be edited.
        if (!mime || !mime->hasText() || !(textInteractionFlags() & Qt::TextEditable))
            return;
        // textCursor returns a copy. insertText replaces its selection, if there is one, and the
        // copy must be set back for the item's cursor to follow.
        QTextCursor cursor = textCursor();
        cursor.insertText(mime->text());
        setTextCursor(cursor);
    }

    std::function<void()> m_cursorMoved;
    std::function<void()> m_focused;
    std::function<bool(QKeyEvent*)> m_keyPress;
};

} // namespace

TextView::TextView(const QRectF& frame) : View(frame)
{
    setBackgroundColor(Qt::white);
    setClipsToBounds(true);
    // Clicks in the empty part below the text come to the view itself.
    setAcceptedMouseButtons(Qt::LeftButton);
    m_font.setPixelSize(12);
    // The last function looks up m_keyPressHandler at each key press, so a handler set or replaced
    // later takes effect without touching the item.
    m_item = new EditorItem(
        this, [this] { keepCursorVisible(); },
        [this] {
            if (m_editable)
                becomeFirstResponder();
        },
        [this](QKeyEvent* event) { return m_keyPressHandler && m_keyPressHandler(event); });
    m_item->setTextInteractionFlags(Qt::TextEditorInteraction);
    // With no document margin, kTextInset is the only space around the text, as the sums in
    // keepCursorVisible expect.
    m_item->document()->setDocumentMargin(0);
    QObject::connect(m_item->document(), &QTextDocument::contentsChanged, this, [this] { contentsChanged(); });
    applyFormat();
    layoutSubviews();
}

TextView::~TextView()
{
    // The role is dropped without endEditing, so the delegate gets no didEndEditing from a view
    // that is being destroyed.
    if (s_firstResponder == this) {
        s_firstResponder = nullptr;
        Keyboard::hide();
    }
}

QString TextView::text() const
{
    return m_item->toPlainText();
}

void TextView::setText(const QString& text)
{
    // Stays set across both calls, because replacing the text and formatting it each signal a
    // change. applyFormat puts back the value it found, so it does not clear the flag early.
    m_settingText = true;
    m_item->setPlainText(text);
    applyFormat();
    m_settingText = false;
    QTextCursor cursor = m_item->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_item->setTextCursor(cursor);
}

void TextView::setFont(const QFont& font)
{
    m_font = font;
    applyFormat();
}

void TextView::setTextColor(const QColor& color)
{
    m_textColor = color;
    applyFormat();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    applyFormat();
}

void TextView::setEditable(bool editable)
{
    // Set before resigning: if the delegate tries to start editing again from didEndEditing,
    // becomeFirstResponder already refuses.
    m_editable = editable;
    m_item->setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    if (!editable)
        resignFirstResponder();
}

void TextView::applyFormat()
{
    // Format changes signal contentsChanged too and must not be reported as typing. The old value
    // is saved because setText calls this with the flag already set.
    const bool wasSetting = m_settingText;
    m_settingText = true;
    m_item->setFont(m_font);
    m_item->setDefaultTextColor(m_textColor);
    QTextOption option = m_item->document()->defaultTextOption();
    option.setAlignment(m_alignment == TextAlignment::Center  ? Qt::AlignHCenter
                        : m_alignment == TextAlignment::Right ? Qt::AlignRight
                                                              : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_item->document()->setDefaultTextOption(option);
    // Text typed before the format changed takes it too.
    QTextCursor all(m_item->document());
    // This cursor is separate from the item's own, so the user's cursor and selection stay as they
    // are.
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(m_font);
    format.setForeground(m_textColor);
    all.mergeCharFormat(format);
    QTextBlockFormat block;
    block.setAlignment(option.alignment());
    all.mergeBlockFormat(block);
    m_settingText = wasSetting;
    setNeedsLayout();
}

void TextView::layoutSubviews()
{
    const QRectF b = bounds();
    // A negative width would turn wrapping off in Qt. A view without a size would give 0 - 16, so
    // the width is held at 1 or more.
    m_item->setTextWidth(std::max<qreal>(1, b.width() - 2 * kTextInset));
    // An item still at y 0 is taken as not placed yet and gets the top inset. Another y is a
    // scroll position and is kept.
    m_item->setPos(b.left() + kTextInset, m_item->pos().y() == 0 ? b.top() + kTextInset : m_item->pos().y());
    keepCursorVisible();
}

void TextView::contentsChanged()
{
    // Comes before the flag check, so text set by code is scrolled as well.
    keepCursorVisible();
    if (m_settingText)
        return;
    // The delegate may delete the view, so the pointer is tested before m_changed is read.
    QPointer<TextView> self(this);
    if (m_delegate)
        m_delegate->didChange(this);
    if (self && m_changed)
        m_changed(this);
}

void TextView::keepCursorVisible()
{
    // The text item does not scroll: move it so the cursor's line shows.
    const QRectF b = bounds();
    const QTextCursor cursor = m_item->textCursor();
    const QTextBlock block = cursor.block();
    QTextLayout* layout = block.layout();
    qreal lineTop = 0;
    qreal lineHeight = QFontMetricsF(m_font).height();
    if (layout) {
        const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
        if (line.isValid()) {
            // line.y() counts from the top of its own paragraph, so the paragraph's position in
            // the document is added.
            lineTop = layout->position().y() + line.y();
            lineHeight = line.height();
        } else {
            lineTop = layout->position().y();
        }
    }
    const qreal top = b.top() + kTextInset;
    const qreal textHeight = m_item->document()->size().height();
    qreal y = m_item->pos().y();
    // The bottom test below runs second, so in a view lower than one line the line's bottom edge
    // wins.
    if (y + lineTop < b.top())
        y = b.top() - lineTop;
    if (y + lineTop + lineHeight > b.bottom() - kTextInset)
        y = b.bottom() - kTextInset - lineTop - lineHeight;
    // Never further down than the top inset, nor leave space below short text.
    y = std::min(y, top);
    // Text that fits goes back to the top, also after deleting has shortened it: in a view 100
    // high that is text of up to 84.
    if (textHeight + 2 * kTextInset <= b.height())
        y = top;
    if (y != m_item->pos().y())
        m_item->setPos(b.left() + kTextInset, y);
}

QSizeF TextView::windowSize() const
{
    if (WindowHost* h = host())
        return h->pointSize();
    return Device::screenSize();
}

bool TextView::becomeFirstResponder()
{
    if (!m_editable)
        return false;
    if (s_firstResponder == this)
        return true;
    // Focus moves from one text view to another: the keyboard stays.
    TextView* previous = s_firstResponder;
    // Set before the old view ends editing, so its delegate already sees the new first responder.
    // endEditing leaves the keyboard alone, which is why it does not flicker away here.
    s_firstResponder = this;
    if (previous)
        previous->endEditing();
    // Giving the item focus calls back into this method through focusInEvent. That inner call
    // returns at once because s_firstResponder is already this view.
    m_item->setFocus(Qt::OtherFocusReason);
    if (WindowHost* h = host())
        h->setFocus(Qt::OtherFocusReason);
    // didBeginEditing may delete the view or move the focus elsewhere; in both cases the keyboard
    // must not be shown for it.
    QPointer<TextView> self(this);
    if (m_delegate)
        m_delegate->didBeginEditing(this);
    if (self && s_firstResponder == this)
        Keyboard::show(windowSize(), host());
    return true;
}

void TextView::resignFirstResponder()
{
    if (s_firstResponder != this)
        return;
    // Cleared first, so that a view which becomes first responder during didEndEditing is not
    // overwritten and the check below can see it.
    s_firstResponder = nullptr;
    endEditing();
    // The delegate may have given the focus to another text view.
    if (!s_firstResponder)
        Keyboard::hide();
}

// Shared by resigning and by handing over to another view. It leaves s_firstResponder and the
// keyboard to the caller, as the two cases treat them differently.
void TextView::endEditing()
{
    m_item->clearFocus();
    if (m_delegate)
        m_delegate->didEndEditing(this);
}

void TextView::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A click below the text: start editing at its end.
    if (!m_editable) {
        // An ignored press is passed on by the scene to the item underneath.
        event->ignore();
        return;
    }
    event->accept();
    becomeFirstResponder();
    QTextCursor cursor = m_item->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_item->setTextCursor(cursor);
}

void TextView::touchesEnded(const TouchSet& touches)
{
    // A tap in the text area (outside the text itself) starts editing too.
    if (m_editable && touches.anyTouch())
        becomeFirstResponder();
}

} // namespace kit
