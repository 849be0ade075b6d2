#include "platform/kit/controls/Keyboard.h"

#include "platform/kit/NotificationCenter.h"

#include <QVariantMap>

namespace kit {

namespace {

struct State {
    bool visible = false;
    QSizeF window;
    qreal height = 0;
};

State& state()
{
    static State s;
    return s;
}

QRectF shownFrame(const QSizeF& window, qreal height)
{
    return QRectF(0, window.height() - height, window.width(), height);
}

QRectF hiddenFrame(const QSizeF& window, qreal height)
{
    return QRectF(0, window.height(), window.width(), height);
}

void postAll(bool showing, const QRectF& begin, const QRectF& end)
{
    QVariantMap info;
    info.insert(kKeyboardFrameBeginKey, begin);
    info.insert(kKeyboardFrameEndKey, end);
    info.insert(kKeyboardAnimationDurationKey, Keyboard::kAnimationDuration);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.post(kKeyboardWillChangeFrameNotification, nullptr, info);
    center.post(showing ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, nullptr, info);
    center.post(kKeyboardDidChangeFrameNotification, nullptr, info);
    center.post(showing ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, nullptr, info);
}

} // namespace

bool Keyboard::isVisible()
{
    return state().visible;
}

QRectF Keyboard::frame()
{
    const State& s = state();
    return s.visible ? shownFrame(s.window, s.height) : hiddenFrame(s.window, s.height);
}

qreal Keyboard::emulatedHeight()
{
    return state().height;
}

void Keyboard::setEmulatedHeight(qreal height)
{
    state().height = height < 0 ? 0 : height;
}

void Keyboard::show(const QSizeF& window)
{
    State& s = state();
    if (s.visible && s.window == window)
        return;
    const QRectF begin = s.visible ? shownFrame(s.window, s.height) : hiddenFrame(window, s.height);
    s.visible = true;
    s.window = window;
    postAll(true, begin, shownFrame(window, s.height));
}

void Keyboard::hide()
{
    State& s = state();
    if (!s.visible)
        return;
    s.visible = false;
    postAll(false, shownFrame(s.window, s.height), hiddenFrame(s.window, s.height));
}

} // namespace kit
