#pragma once
// The on-screen keyboard of a phone, as far as screens see it: notifications
// when it appears, disappears or changes frame. On the desktop typing goes
// through the physical keyboard and the system's input methods, so nothing
// covers the window: the keyboard "appears" with a height of zero at the
// window's bottom edge unless an emulated height is set.
//
// Notifications (posted through NotificationCenter, no sender) carry in their
// user info the frames before and after (QRectF, window points) under
// kKeyboardFrameBeginKey and kKeyboardFrameEndKey and the animation duration
// (double, seconds) under kKeyboardAnimationDurationKey. Showing posts
// will-change-frame, will-show, did-change-frame, did-show; hiding posts
// will-change-frame, will-hide, did-change-frame, did-hide, in that order and
// at once.
#include <QRectF>
#include <QSizeF>

namespace kit {

class WindowHost;

inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "KeyboardDidChangeFrameNotification";
inline constexpr const char* kKeyboardFrameBeginKey = "KeyboardFrameBegin";
inline constexpr const char* kKeyboardFrameEndKey = "KeyboardFrameEnd";
inline constexpr const char* kKeyboardAnimationDurationKey = "KeyboardAnimationDuration";

class Keyboard
{
public:
    static bool isVisible();
    // Window points; when hidden, the frame just below the window.
    static QRectF frame();

    // Height of the keyboard the notifications describe; 0 by default (the
    // desktop has no keyboard on the screen). A phone layout can be
    // previewed with 216 (portrait phone) or 352 (landscape tablet).
    static qreal emulatedHeight();
    static void setEmulatedHeight(qreal height);

    static constexpr double kAnimationDuration = 0.25;

    // Called by text views becoming or resigning first responder; window is
    // the size of the window the editing happens in, host that window when
    // the view is shown in one (a virtual keyboard's rectangle is given in its
    // coordinates).
    static void show(const QSizeF& window, WindowHost* host = nullptr);
    static void hide();

    // A virtual keyboard's rectangle as the input method reports it: in the
    // logical pixels of the editing window (the last host given to show()),
    // empty when none is shown. Called on QInputMethod's
    // keyboardRectangleChanged once a text view has brought up the keyboard;
    // tests call it directly, as the offscreen platform has no virtual keyboard.
    static void setInputMethodKeyboardRect(const QRectF& windowPixels);
    // The virtual keyboard's frame in window points; empty when none.
    static QRectF virtualKeyboardFrame();
};

} // namespace kit
