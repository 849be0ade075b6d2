#pragma once
// A modal alert over the window: a title, a message and a row or column of
// buttons over a dimmed window. Button indexes follow the phone toolkit: the
// cancel button (when there is one) is 0, the other buttons follow from 1 in
// the order given (from 0 without a cancel button). Pressing a button tells
// the delegate and the handler its index and closes the alert.
//
// The alert is a view: show() puts it in the window, which owns it from then
// on; it deletes itself after it closes. An alert never shown is its
// creator's to delete.
#include "platform/kit/View.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kit {

class AlertView;
class Button;
class Label;

// Every operation is optional.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView*, int index) { Q_UNUSED(index); }
    // After the alert has gone from the screen.
    virtual void didDismissWithButtonIndex(AlertView*, int index) { Q_UNUSED(index); }
};

class AlertView : public View
{
    Q_OBJECT
public:
    AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
              const QString& cancelButtonTitle, const QStringList& otherButtonTitles = {});
    ~AlertView() override;

    // Shows a new alert in the key window and returns it.
    static AlertView* show(const QString& title, const QString& message, const QString& cancelButtonTitle,
                           const QStringList& otherButtonTitles = {},
                           std::function<void(AlertView*, int index)> handler = {});

    QString title() const { return m_titleText; }
    QString message() const { return m_messageText; }
    AlertViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(AlertViewDelegate* delegate) { m_delegate = delegate; }
    // Called after the delegate's clickedButtonAtIndex.
    void setHandler(std::function<void(AlertView*, int index)> handler) { m_handler = std::move(handler); }

    int numberOfButtons() const { return int(m_titles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    // -1 without a cancel button.
    int cancelButtonIndex() const { return m_hasCancel ? 0 : -1; }
    int firstOtherButtonIndex() const { return m_titles.size() > (m_hasCancel ? 1 : 0) ? (m_hasCancel ? 1 : 0) : -1; }
    // The button for an index (for tests and keyboard shortcuts).
    Button* buttonAtIndex(int index) const { return m_buttons.value(index); }
    View* box() const { return m_box; }

    // Into near's window (the key window without near).
    void show(View* near = nullptr);
    bool isVisible() const { return m_visible; }
    // Closes the alert as if that button was pressed, without telling the
    // delegate of a click (only of the dismissal).
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The button Return presses: the first of the other buttons, or the
    // cancel button when the alert has no other (-1 without buttons).
    int defaultButtonIndex() const;
    // Keys while the alert is up: Escape presses the cancel button (when
    // there is one), Return or Enter the default button. True when the key
    // pressed a button.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    // The alert shown on top in `root` (a window's root view), or none.
    static AlertView* topmostVisible(View* root);

    static constexpr qreal kWidth = 270.0;
    static constexpr qreal kButtonHeight = 44.0;
    static constexpr double kFadeDuration = 0.2;

    void layoutSubviews() override;

private:
    void buttonPressed(int index);
    void close(int index, bool animated);
    void layoutBox();

    QString m_titleText;
    QString m_messageText;
    AlertViewDelegate* m_delegate = nullptr;
    std::function<void(AlertView*, int)> m_handler;
    QStringList m_titles;
    bool m_hasCancel = false;
    bool m_visible = false;
    bool m_closing = false;
    View* m_box = nullptr;
    Label* m_title = nullptr;
    Label* m_message = nullptr;
    QList<Button*> m_buttons;
    class AlertLines* m_lines = nullptr;
};

} // namespace kit
