/*
 * Turns key presses into focus moves, button presses and slider steps over the views below a root.
 * A move rebuilds the list of usable controls from the live view tree, picks the neighbour of the
 * current one and hands it to focus, which scrolls it into sight and then places the ring.
 * Pressing and stepping test the focused control afresh, since it may have been hidden or disabled
 * after it got the focus. Root, focused control and ring are QPointers, so each turns null when
 * its view is deleted.
 */
#include "platform/kit/controls/FocusChain.h"

#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Control.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"

#include <algorithm>

namespace kit {

namespace {

// The ring stands this far outside the control, in the accent colour, so it
// reads on white consoles and on thumbnails alike.
constexpr qreal kRingOutset = 3.0;
constexpr qreal kRingWidth = 2.0;
const QColor kRingColour(254, 112, 34);

// Climbs from the view to root and tests both ends as well. Running out of superviews before
// meeting root gives false, so a control moved out of the root's tree, or a null root, is refused.
bool shownUpTo(const View* view, const View* root)
{
    for (const View* v = view; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0.0 || !v->isUserInteractionEnabled())
            return false;
        if (v == root)
            return true;
    }
    return false;
}

bool takesPart(const Control* control)
{
    if (!control->isEnabled() || control->bounds().isEmpty())
        return false;
    return qobject_cast<const Button*>(control) || qobject_cast<const Slider*>(control);
}

// Depth-first, each view before its subviews. A hidden, transparent or untouchable child cuts off
// its whole subtree, and a control is not searched even when it takes no part itself.
void collect(View* view, View* root, QList<Control*>& found)
{
    for (View* child : view->subviews()) {
        if (child->isHidden() || child->alpha() <= 0.0 || !child->isUserInteractionEnabled())
            continue;
        if (auto* control = qobject_cast<Control*>(child)) {
            if (takesPart(control) && shownUpTo(control, root))
                found.append(control);
            continue; // a control's own parts are not controls of their own
        }
        collect(child, root, found);
    }
}

} // namespace

FocusChain::FocusChain() = default;

// The ring sits in the view tree beside the focused control, so it has to be taken out here or it
// would outlast the chain.
FocusChain::~FocusChain()
{
    if (m_ring)
        m_ring->discard();
}

QList<Control*> FocusChain::focusableControls(View* root)
{
    QList<Control*> found;
    // collect tests only children, so the root's own state has to be checked here. The root is
    // never in the list itself.
    if (root && !root->isHidden() && root->alpha() > 0.0 && root->isUserInteractionEnabled())
        collect(root, root, found);
    return found;
}

void FocusChain::setRoot(View* root)
{
    if (root == m_root)
        return;
    // The ring still stands in the old root's tree, so it goes before the root changes.
    clear();
    m_root = root;
}

void FocusChain::clear()
{
    m_focused = nullptr;
    if (m_ring)
        m_ring->discard();
    m_ring = nullptr;
}

bool FocusChain::focusNext()
{
    return moveFocus(+1);
}

bool FocusChain::focusPrevious()
{
    return moveFocus(-1);
}

bool FocusChain::moveFocus(int direction)
{
    const QList<Control*> controls = focusableControls(m_root);
    if (controls.isEmpty()) {
        clear();
        return false;
    }
    // Gives -1 also when the focused control has since been hidden, disabled or removed; the move
    // then starts again from one end.
    const qsizetype at = m_focused ? controls.indexOf(m_focused.data()) : -1;
    qsizetype next = 0;
    // Adding the size keeps the index from going negative: with 3 controls, back from 0 gives (0 -
    // 1 + 3) % 3 = 2, and forward from 2 gives (2 + 1 + 3) % 3 = 0.
    if (at < 0)
        next = direction > 0 ? 0 : controls.size() - 1;
    else
        next = (at + direction + controls.size()) % controls.size();
    focus(controls.at(next));
    return true;
}

void FocusChain::focus(Control* control)
{
    m_focused = control;
    // Thumbnails in a scroll view may lie outside its window.
    for (View* v = control->superview(); v && v != m_root; v = v->superview()) {
        // Only the nearest enclosing scroll view is scrolled; the control's bounds are first
        // converted to its coordinates.
        if (auto* scroll = qobject_cast<ScrollView*>(v)) {
            scroll->scrollRectToVisible(control->convertRectToView(control->bounds(), scroll), false);
            break;
        }
    }
    placeRing();
}

// The ring is a sibling of the control, so both frames share one coordinate system and the ring
// moves along when their parent scrolls.
void FocusChain::placeRing()
{
    if (!m_focused || !m_focused->superview()) {
        clear();
        return;
    }
    View* parent = m_focused->superview();
    // A new ring is needed when the focus enters another parent, or when the old ring was deleted
    // along with its parent.
    if (!m_ring || m_ring->superview() != parent) {
        if (m_ring)
            m_ring->discard();
        m_ring = new View();
        // The ring covers the control, so it must let touches through to it.
        m_ring->setUserInteractionEnabled(false);
        m_ring->setBackgroundColor(Qt::transparent);
        m_ring->setBorderColor(kRingColour);
        m_ring->setBorderWidth(kRingWidth);
        m_ring->setCornerRadius(4);
        parent->addSubview(m_ring);
    } else {
        parent->bringSubviewToFront(m_ring);
    }
    // A 100 by 40 control at (10, 20) gets a ring of 106 by 46 at (7, 17).
    m_ring->setFrame(m_focused->frame().adjusted(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset));
}

bool FocusChain::activate()
{
    auto* button = qobject_cast<Button*>(m_focused.data());
    if (!button || !shownUpTo(button, m_root) || !button->isEnabled())
        return false;
    // The action may delete this chain or the button, so both are tested before any member is used
    // again.
    QPointer<FocusChain> self(this);
    button->sendActions(TouchUpInside);
    // The action may have changed the screen under the ring.
    if (self && m_focused)
        placeRing();
    return true;
}

bool FocusChain::step(int direction, bool large)
{
    auto* slider = qobject_cast<Slider*>(m_focused.data());
    if (!slider || !shownUpTo(slider, m_root) || !slider->isEnabled() || direction == 0)
        return false;
    const float range = slider->maximumValue() - slider->minimumValue();
    // For a range of 0 to 200 a plain step is 2 and a large one 20, negative for a negative
    // direction.
    const float delta = range * (large ? 0.1f : 0.01f) * (direction > 0 ? 1.0f : -1.0f);
    const float before = slider->value();
    slider->setValue(before + delta);
    // Actions go out only if the slider really took a different value; the key counts as used
    // either way.
    if (slider->value() != before)
        slider->sendActions(ValueChanged);
    return true;
}

bool FocusChain::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Qt sets the keypad modifier on keypad keys, so Enter there would otherwise be refused below
    // as a modified key.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    const bool shift = mods & Qt::ShiftModifier;
    if (mods & ~Qt::ShiftModifier)
        return false;
    switch (key) {
    case Qt::Key_Tab:
        return shift ? focusPrevious() : focusNext();
    // Qt usually reports Shift+Tab as this key of its own.
    case Qt::Key_Backtab:
        return focusPrevious();
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !shift && activate();
    case Qt::Key_Left:
    case Qt::Key_Down:
        return step(-1, shift);
    case Qt::Key_Right:
    case Qt::Key_Up:
        return step(+1, shift);
    default:
        return false;
    }
}

} // namespace kit
