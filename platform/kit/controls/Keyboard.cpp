/*
 * Tracks one keyboard for the whole process and announces its changes of frame. Showing, hiding
 * and a new input method rectangle follow the same path: take the frame before, change the shared
 * state, take the frame after, then post both. A rectangle from the input method takes precedence
 * over the emulated height. The first show with an application running also starts listening to
 * the input method.
 */
#include "platform/kit/controls/Keyboard.h"

#include "platform/kit/NotificationCenter.h"
#include "platform/kit/WindowHost.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QVariantMap>

namespace kit {

namespace {

// The window size stays after hiding, so frame() can still place the hidden keyboard. The host is
// a QPointer and turns null when that window is deleted.
struct State {
    bool visible = false;
    QSizeF window;
    qreal height = 0;
    // The input method's virtual keyboard in the logical pixels of the
    // editing window (host); empty when none.
    QRectF inputMethodRect;
    QPointer<WindowHost> host;
    bool listening = false;
};

State& state()
{
    static State s;
    return s;
}

// The input method's rectangle (logical pixels of the host's top-level window)
// in window points.
QRectF toWindowPoints(const QRectF& windowPixels, WindowHost* host)
{
    // With no host to convert through, the rectangle is taken as window points already.
    if (!host)
        return windowPixels;
    const QWidget* window = host->window();
    const QWidget* viewport = host->viewport();
    // Both corners are mapped rather than the size, as the conversion may scale; normalized() puts
    // swapped corners right.
    const QPointF topLeft = host->viewportToWindow(viewport->mapFrom(window, windowPixels.topLeft()));
    const QPointF bottomRight = host->viewportToWindow(viewport->mapFrom(window, windowPixels.bottomRight()));
    return QRectF(topLeft, bottomRight).normalized();
}

QRectF virtualFrame(const State& s)
{
    return s.inputMethodRect.isEmpty() ? QRectF() : toWindowPoints(s.inputMethodRect, s.host);
}

QRectF shownFrame(const State& s, const QSizeF& window)
{
    const QRectF frame = virtualFrame(s);
    if (!frame.isEmpty())
        return frame;
    // An emulated height of 216 in a 320 by 480 window gives y = 264; a height of 0 gives an empty
    // strip at y = 480.
    return QRectF(0, window.height() - s.height, window.width(), s.height);
}

QRectF hiddenFrame(const State& s, const QSizeF& window)
{
    const QRectF shown = shownFrame(s, window);
    // Keeps the shown size and x and moves only y to the window's bottom edge, so the change reads
    // as a vertical slide.
    return QRectF(shown.x(), window.height(), shown.width(), shown.height());
}

QVariantMap frames(const QRectF& begin, const QRectF& end)
{
    QVariantMap info;
    info.insert(kKeyboardFrameBeginKey, begin);
    info.insert(kKeyboardFrameEndKey, end);
    info.insert(kKeyboardAnimationDurationKey, Keyboard::kAnimationDuration);
    return info;
}

void postAll(bool showing, const QRectF& begin, const QRectF& end)
{
    const QVariantMap info = frames(begin, end);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    center.post(showing ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr, info);
    center.post(kKeyboardDidChangeFrameNotification, nullptr, info);
    center.post(showing ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, nullptr, info);
}

void listenToInputMethod()
{
    State& s = state();
    // Without an application the flag stays false, so a later show tries again; once connected,
    // further calls do nothing.
    if (s.listening || !qGuiApp)
        return;
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im)
        return;
    s.listening = true;
    QObject::connect(im, &QInputMethod::keyboardRectangleChanged, im,
                     [im] { Keyboard::setInputMethodKeyboardRect(im->keyboardRectangle()); });
}

} // namespace

bool Keyboard::isVisible()
{
    return state().visible;
}

QRectF Keyboard::frame()
{
    const State& s = state();
    return s.visible ? shownFrame(s, s.window) : hiddenFrame(s, s.window);
}

qreal Keyboard::emulatedHeight()
{
    return state().height;
}

void Keyboard::setEmulatedHeight(qreal height)
{
    // Posts nothing, even with the keyboard up; the new height counts from the next time a frame
    // is worked out.
    state().height = height < 0 ? 0 : height;
}

QRectF Keyboard::virtualKeyboardFrame()
{
    return virtualFrame(state());
}

void Keyboard::setInputMethodKeyboardRect(const QRectF& windowPixels)
{
    State& s = state();
    // Every empty rectangle becomes the same one, so going from one empty rectangle to another is
    // no change.
    const QRectF rect = windowPixels.isEmpty() ? QRectF() : windowPixels;
    if (rect == s.inputMethodRect)
        return;
    // Has to be taken before the new rectangle is stored. While the keyboard is hidden the
    // rectangle is only kept, for the next show.
    const QRectF begin = shownFrame(s, s.window);
    s.inputMethodRect = rect;
    if (!s.visible)
        return;
    const QRectF end = shownFrame(s, s.window);
    if (begin == end)
        return;
    const QVariantMap info = frames(begin, end);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    center.post(kKeyboardDidChangeFrameNotification, nullptr, info);
}

void Keyboard::show(const QSizeF& window, WindowHost* host)
{
    listenToInputMethod();
    State& s = state();
    // Set before the early return, so editing that moves to another window of equal size still
    // updates the host. A null host leaves the last one in place.
    if (host)
        s.host = host;
    if (s.visible && s.window == window)
        return;
    // If already up at another size, it starts from the old frame: turning 320 by 480 into 480 by
    // 320 at height 216 moves y from 264 to 104.
    const QRectF begin = s.visible ? shownFrame(s, s.window) : hiddenFrame(s, window);
    // State changes before posting, so an observer of will-show already sees isVisible() as true.
    s.visible = true;
    s.window = window;
    postAll(true, begin, shownFrame(s, window));
}

void Keyboard::hide()
{
    State& s = state();
    // A second hide posts nothing.
    if (!s.visible)
        return;
    s.visible = false;
    postAll(false, shownFrame(s, s.window), hiddenFrame(s, s.window));
}

} // namespace kit
