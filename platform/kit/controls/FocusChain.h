#pragma once
// Keyboard focus over the controls of one view: Tab and Shift+Tab move a
// visible ring from one button or slider to the next, in the order they are
// drawn; Space or Return presses the button under the ring, the arrow keys
// move the slider under it. Only controls the user could touch take part:
// shown (not hidden, not transparent, up to the chain's view), enabled and
// taking touches. A control inside a scroll view is scrolled into sight when
// the ring reaches it.
#include "platform/kit/View.h"
#include "platform/kit/controls/Control.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace kit {

class FocusChain : public QObject
{
    Q_OBJECT
public:
    FocusChain();
    ~FocusChain() override;

    // The controls that take part, inside `root`, in drawing order.
    static QList<Control*> focusableControls(View* root);

    // The view whose controls the ring moves over; a new one drops the focus.
    void setRoot(View* root);
    View* root() const { return m_root; }
    // The control under the ring, or none.
    Control* focused() const { return m_focused; }
    // Drops the focus and takes the ring away.
    void clear();

    // The next or previous control, wrapping round; the first Tab goes to the
    // first control, the first Shift+Tab to the last. False when there is none.
    bool focusNext();
    bool focusPrevious();
    // Space or Return: presses the focused button as a tap would (its
    // touch-up-inside actions). False when no button has the focus.
    bool activate();
    // An arrow on the focused slider: `direction` +1 or -1 steps of a
    // hundredth of its range (a tenth with `large`), value-changed sent as a
    // drag sends it. False when no slider has the focus.
    bool step(int direction, bool large);

    // Tab, Shift+Tab, Space, Return and the arrows as above. True when the
    // key was used.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // The ring, while a control has the focus.
    View* ring() const { return m_ring; }

private:
    bool moveFocus(int direction);
    void focus(Control* control);
    void placeRing();

    QPointer<View> m_root;
    QPointer<Control> m_focused;
    QPointer<View> m_ring;
};

} // namespace kit
