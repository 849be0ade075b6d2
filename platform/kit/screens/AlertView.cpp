/*
 * Shows a box with a title, a message and buttons over a dimmed host and reports which button was
 * chosen. The constructor builds the parts, show attaches and fades in the view, and taps and keys
 * both lead to buttonPressed, which informs the delegate and the handler and then calls close.
 * m_visible and m_closing guard these entry points, so input is ignored before showing and during
 * the fade out. A button's index is its place in m_titles, not its place on screen.
 */
#include "platform/kit/screens/AlertView.h"

#include "platform/kit/Animation.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/screens/Overlay.h"

#include <QPainter>

#include <algorithm>

namespace kit {

namespace {

constexpr qreal kPadding = 16.0;
constexpr qreal kTop = 20.0;
const QColor kTint(0, 122, 255);

} // namespace

// The hairlines between the text and the buttons and between buttons.
class AlertLines : public View
{
public:
    AlertLines()
    {
        setUserInteractionEnabled(false);
        setOpaque(false);
    }
    // In the coordinates of the box, whose origin this view shares. Whoever changes the list must
    // also call setNeedsDisplay, as layoutBox does.
    QList<QLineF> lines;
    void draw(QPainter* painter, const QRectF&) override
    {
        painter->setPen(QPen(QColor(0, 0, 0, 50), 0.5));
        for (const QLineF& l : lines)
            painter->drawLine(l);
    }
};

AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : View(QRectF(0, 0, 320, 480)), m_titleText(title), m_messageText(message), m_delegate(delegate)
{
    setBackgroundColor(QColor(0, 0, 0, 100));
    // The cancel button, if there is one, takes index 0. Empty titles are skipped and use up no
    // index: cancel "No" with others "" and "Yes" makes "Yes" index 1.
    m_hasCancel = !cancelButtonTitle.isEmpty();
    if (m_hasCancel)
        m_titles.append(cancelButtonTitle);
    for (const QString& t : otherButtonTitles) {
        if (!t.isEmpty())
            m_titles.append(t);
    }

    m_box = new View(QRectF(0, 0, kWidth, 100));
    m_box->setBackgroundColor(QColor(248, 248, 248, 250));
    m_box->setCornerRadius(8);
    m_box->setClipsToBounds(true);
    addSubview(m_box);

    m_title = new Label;
    QFont titleFont;
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setNumberOfLines(0);
    m_title->setLineBreakMode(LineBreakMode::WordWrap);
    m_title->setTextAlignment(TextAlignment::Center);
    m_title->setText(title);
    m_box->addSubview(m_title);

    m_message = new Label;
    QFont messageFont;
    messageFont.setPixelSize(13);
    m_message->setFont(messageFont);
    m_message->setNumberOfLines(0);
    m_message->setLineBreakMode(LineBreakMode::WordWrap);
    m_message->setTextAlignment(TextAlignment::Center);
    m_message->setText(message);
    m_box->addSubview(m_message);

    m_lines = new AlertLines;
    m_box->addSubview(m_lines);

    for (int i = 0; i < m_titles.size(); ++i) {
        auto* button = new Button;
        QFont font;
        font.setPixelSize(17);
        font.setBold(m_hasCancel && i == 0);
        button->setTitleFont(font);
        button->setTitle(m_titles[i]);
        button->setTitleColor(kTint);
        QImage pressed(1, 1, QImage::Format_ARGB32_Premultiplied);
        pressed.fill(QColor(0, 0, 0, 30));
        button->setBackgroundImage(pressed, StateHighlighted);
        // i is captured by value, so each button keeps reporting its own index wherever layoutBox
        // places it.
        button->addTarget(TouchUpInside, [this, i](Control*) { buttonPressed(i); });
        m_box->addSubview(button);
        m_buttons.append(button);
    }
    layoutBox();
}

AlertView::~AlertView() = default;

AlertView* AlertView::show(const QString& title, const QString& message, const QString& cancelButtonTitle,
                           const QStringList& otherButtonTitles, std::function<void(AlertView*, int)> handler)
{
    auto* alert = new AlertView(title, message, nullptr, cancelButtonTitle, otherButtonTitles);
    alert->setHandler(std::move(handler));
    alert->show(nullptr);
    // An alert that did not become visible is deleted here, so callers have to expect null.
    if (!alert->isVisible()) {
        delete alert;
        return nullptr;
    }
    return alert;
}

void AlertView::show(View* near)
{
    if (m_visible)
        return;
    View* host = overlayHost(near);
    if (!host)
        return;
    host->addSubview(this);
    setFrame(host->bounds());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Runs after setFrame because the box is centred within the new bounds.
    layoutBox();
    m_visible = true;
    // Set outside the animation, so that only the change to 1 is animated.
    setAlpha(0);
    Animation::begin(QStringLiteral("ShowAlert"));
    Animation::setDuration(kFadeDuration);
    setAlpha(1);
    Animation::commit();
}

void AlertView::layoutSubviews()
{
    layoutBox();
}

// Stacks title, message and buttons from the top, with y as the running height, and then centres
// the box using the final y. An empty title or message takes no height, and the gap of 4 appears
// only when both have text.
void AlertView::layoutBox()
{
    const qreal textWidth = kWidth - 2 * kPadding;
    qreal y = kTop;
    const QSizeF titleSize = m_titleText.isEmpty() ? QSizeF() : m_title->textSize(textWidth);
    m_title->setFrame(QRectF(kPadding, y, textWidth, titleSize.height()));
    y += titleSize.height();
    if (!m_titleText.isEmpty() && !m_messageText.isEmpty())
        y += 4;
    const QSizeF messageSize = m_messageText.isEmpty() ? QSizeF() : m_message->textSize(textWidth);
    m_message->setFrame(QRectF(kPadding, y, textWidth, messageSize.height()));
    y += messageSize.height() + kTop;

    QList<QLineF> lines;
    if (m_buttons.size() == 2) {
        // Side by side, cancel (index 0) on the left.
        lines.append(QLineF(0, y, kWidth, y));
        lines.append(QLineF(kWidth / 2, y, kWidth / 2, y + kButtonHeight));
        m_buttons[0]->setFrame(QRectF(0, y, kWidth / 2, kButtonHeight));
        m_buttons[1]->setFrame(QRectF(kWidth / 2, y, kWidth / 2, kButtonHeight));
        y += kButtonHeight;
    } else {
        // One per row; the cancel button last.
        QList<int> order;
        // With a cancel button and three others the order is 1, 2, 3, 0. With a cancel button
        // alone the loop adds nothing and the order is just 0.
        for (int i = m_hasCancel ? 1 : 0; i < m_buttons.size(); ++i)
            order.append(i);
        if (m_hasCancel)
            order.append(0);
        for (int i : order) {
            lines.append(QLineF(0, y, kWidth, y));
            m_buttons[i]->setFrame(QRectF(0, y, kWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    m_lines->setFrame(QRectF(0, 0, kWidth, y));
    m_lines->lines = lines;
    m_lines->setNeedsDisplay();
    const QRectF b = bounds();
    m_box->setFrame(QRectF(b.center().x() - kWidth / 2, b.center().y() - y / 2, kWidth, y));
}

void AlertView::buttonPressed(int index)
{
    if (!m_visible || m_closing)
        return;
    // The delegate or the handler may delete the alert, so it is tested again before each further
    // use.
    QPointer<AlertView> self(this);
    if (m_delegate)
        m_delegate->clickedButtonAtIndex(this, index);
    if (self && m_handler)
        m_handler(this, index);
    if (self)
        close(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!m_visible || m_closing)
        return;
    close(index, animated);
}

void AlertView::close(int index, bool animated)
{
    // Set before the fade starts: from here on taps, keys and dismiss calls are refused, and
    // topmostVisible passes this alert over.
    m_closing = true;
    setUserInteractionEnabled(false);
    QPointer<AlertView> self(this);
    // Captures a QPointer rather than this, because the alert may be deleted before the animation
    // ends.
    auto gone = [self, index](bool) {
        if (!self)
            return;
        self->m_visible = false;
        // Read before discard, so the last call does not depend on the alert's members after it
        // has been given up.
        AlertViewDelegate* delegate = self->m_delegate;
        self->discard();
        if (delegate)
            delegate->didDismissWithButtonIndex(self, index);
    };
    if (!animated) {
        gone(true);
        return;
    }
    Animation::begin(QStringLiteral("HideAlert"));
    Animation::setDuration(kFadeDuration);
    Animation::setCompletion(gone);
    setAlpha(0);
    Animation::commit();
}

int AlertView::defaultButtonIndex() const
{
    const int other = firstOtherButtonIndex();
    return other >= 0 ? other : cancelButtonIndex();
}

bool AlertView::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad Enter arrives with KeypadModifier, so that one is let through; a key with Shift or
    // Ctrl is refused.
    if (!m_visible || m_closing || (modifiers & ~Qt::KeypadModifier))
        return false;
    int index = -1;
    if (key == Qt::Key_Escape)
        index = cancelButtonIndex();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        index = defaultButtonIndex();
    // Without a matching button, such as Escape on an alert that cannot be cancelled, false tells
    // the caller the key was not used.
    if (index < 0 || index >= m_buttons.size())
        return false;
    // Takes the same path as a tap, so the delegate and the handler cannot tell the two apart.
    buttonPressed(index);
    return true;
}

AlertView* AlertView::topmostVisible(View* root)
{
    if (!root)
        return nullptr;
    const QList<View*> views = root->subviews();
    // Walks from the end because later subviews lie above earlier ones. Only direct subviews of
    // root are looked at.
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        auto* alert = qobject_cast<AlertView*>(*it);
        if (alert && alert->isVisible() && !alert->m_closing)
            return alert;
    }
    return nullptr;
}

} // namespace kit
