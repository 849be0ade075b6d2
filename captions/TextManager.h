#pragma once
// The text entry panel: a title bar (Cancel, the title "Edit Text", OK) and a
// multi-line text view below it, which slide down from above the host view's
// top edge; the text view reaches down to just above the on-screen keyboard.
// On tablets a dark view dims the screen behind them. OK hands the text to the
// delegate; OK and Cancel slide the panel away and tell the delegate that the
// panel closed.
//
// Ownership: the owner keeps the panel in a std::shared_ptr and drops it in
// clearTextManager(). The panel keeps itself alive until its hide animation
// has ended and clearResource() has removed its views and its notification
// registration. The panel does not own its delegate; it stops calling a
// delegate that has been destroyed.
//
// Keys while the text view has the focus: Escape is Cancel, Ctrl+Return and
// Ctrl+Enter are OK, Return alone starts a new line.
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/TextView.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>

class TextManager;

// Every operation is optional.
class TextManagerDelegate
{
public:
    TextManagerDelegate() = default;
    // A copy is another delegate with a lifetime of its own.
    TextManagerDelegate(const TextManagerDelegate&) {}
    TextManagerDelegate& operator=(const TextManagerDelegate&) { return *this; }
    virtual ~TextManagerDelegate() = default;

    // The user pressed OK; read the panel's text().
    virtual void inputCompleted(TextManager* panel) { (void)panel; }
    // The panel is closing (OK or Cancel): drop the reference to it.
    virtual void clearTextManager() {}
    // Where the panel puts its views; read once, when the panel is created.
    virtual kit::View* hostView() { return nullptr; }

private:
    friend class TextManager;
    // Expires with the delegate, so that a panel outliving it stops calling it.
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

class TextManager : public std::enable_shared_from_this<TextManager>
{
    struct Passkey {};

public:
    // Rectangles (x, y, width, height) in host view coordinates; the buttons
    // and the title in title bar coordinates.
    struct Layout {
        QRectF titleBarHidden;
        QRectF titleBarShown;
        QRectF cancelButton;
        QRectF okButton;
        QRectF titleLabel;
        QRectF textViewHidden;
        QRectF defaultKeyboardFrame;
        qreal keyboardGap; // between the text view's bottom and the keyboard
    };
    // By device class: 0 a phone at most 480 points tall, 1 a taller phone,
    // 2 a tablet.
    static const Layout& layout(int uiType);

    static constexpr double kAnimationDuration = 0.25;

    // Stores the delegate and the initial text, takes the delegate's host view,
    // registers for the keyboard's frame changes and builds the views off
    // screen.
    static std::shared_ptr<TextManager> initWithText(const QString& text, TextManagerDelegate* delegate);
    TextManager(Passkey, const QString& text, TextManagerDelegate* delegate);
    ~TextManager();
    TextManager(const TextManager&) = delete;
    TextManager& operator=(const TextManager&) = delete;

    // Slides the panel in with the default keyboard frame of the device class
    // and gives the text view the focus (which brings up the keyboard).
    void show();
    // show() after seconds on the run loop, unless the panel is gone by then.
    void showAfter(double seconds);
    // The animated layouts ("showKeyboard" and "hideKeyboard"); seconds.
    void showWithKeyboard(double duration);
    void hideWithKeyboard(double duration);
    // Handler of the keyboard's did-change-frame notification: lays the panel
    // out for the keyboard's end frame (the default frame when the keyboard
    // covers nothing, as on a desktop without a virtual keyboard).
    void keyboardWillShow(const kit::Notification& notification);
    // OK: the delegate's inputCompleted, then exit().
    void btnCompleteClicked();
    // Cancel: drops the focus, slides the panel away (clearResource() at the
    // animation's end) and tells the delegate through clearTextManager().
    void exit();
    // Removes the views from the host view and stops observing notifications.
    void clearResource();

    // What the text view holds now (once the views are gone, what it held last).
    QString text() const;

    TextManagerDelegate* delegate() const;
    QString initialText() const { return m_text; }
    int uiType() const { return m_uiType; }
    QRectF keyboardFrame() const { return m_keyboardFrame; }
    bool isClosing() const { return m_closing; }
    // Gone (null) once clearResource() has run.
    kit::View* hostView() const { return m_hostView; }
    kit::View* titleBar() const { return m_titleBar; }
    kit::TextView* textView() const { return m_textView; }
    kit::Button* cancelButton() const { return m_cancelButton; }
    kit::Button* okButton() const { return m_okButton; }
    kit::Label* titleLabel() const { return m_titleLabel; }
    // Tablets only.
    kit::View* bgImageView() const { return m_bgImageView; }

private:
    void setUI();
    void setBGUI();
    void setTitleUI();
    void setInputUI();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void removeViews();

    QString m_text;
    QString m_lastText;
    TextManagerDelegate* m_delegate = nullptr;
    std::weak_ptr<const int> m_delegateLifetime;
    int m_uiType = 0;
    QRectF m_keyboardFrame;
    bool m_observing = false;
    bool m_closing = false;
    QPointer<kit::View> m_hostView;
    QPointer<kit::View> m_bgImageView;
    QPointer<kit::View> m_titleBar;
    QPointer<kit::Button> m_cancelButton;
    QPointer<kit::Button> m_okButton;
    QPointer<kit::Label> m_titleLabel;
    QPointer<kit::TextView> m_textView;
};
