#pragma once
// What makes the emulated device a desktop application: its identity (window
// class, desktop entry name, icon), a window the user can resize whose size is
// kept for the next start, and quitting from the keyboard or on a signal
// through the same path as closing the window.
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

class QApplication;
class QObject;

namespace kit {
class Window;
class WindowHost;
struct LaunchOptions;
} // namespace kit

namespace desktop {

// Names the application after its desktop entry (the window class on X11, the
// application id on Wayland) and gives its windows the icon. Call once, right
// after the QApplication is made and before any window exists.
void applyIdentity();

// The stored window size (logical pixels), or an invalid size when none is.
QSize storedWindowSize();
bool storedWindowMaximized();

// The size a window opens at: the stored one, no smaller than `minimum` and no
// larger than `available` (the screen's free area, when known); the natural
// size when nothing usable is stored.
QSize restoredWindowSize(const QSize& stored, const QSize& natural, const QSize& minimum, const QRect& available);

// The scale pictures are made at: 2 when a window of `windowSize` shows a screen
// of `points` at clearly more than one pixel per point (on a monitor of
// `monitorRatio`), otherwise `deviceScale`.
qreal imageScaleFor(const QSize& windowSize, const QSizeF& points, qreal monitorRatio, qreal deviceScale);

// Before the window is made: unless --scale was given, picks the picture scale
// the stored window size calls for and makes it the device's.
void chooseImageScale(const kit::LaunchOptions& options);

// While the app runs, keeps the picture scale with the window: made larger than
// the threshold of imageScaleFor, the device's scale becomes 2 and the screen's
// pictures are drawn from their sharper forms (text and captions are made
// again at it); made small again, it goes back to `baseScale`. Nothing changes
// when --scale was given, since the user chose the scale.
void followWindowScale(kit::WindowHost* window, qreal baseScale);

// Opens the window at its stored size (clamped to the screen), letterboxed in
// the theme's grey, and stores its size, and whether it is maximized, when the
// application quits; the teardown deadline of exitPromptly starts right after,
// so nothing another quit handler waits for can hold the process.
void setUpWindow(kit::Window* window);

// Ctrl+Q, SIGTERM and SIGINT close the window, as its close button does, so
// settings are written on the way out.
void installQuitPaths(kit::Window* window);

// When the application is about to quit: writes the settings and starts the
// teardown deadline of exitPromptly, then calls `stop` (stopping the camera,
// which may hang in a driver). Whatever stop takes, the process ends within
// the deadline.
void stopWhenQuitting(QObject* context, std::function<void()> stop);

// After the event loop has ended with `status`: writes the settings and the
// output, then gives the rest of the teardown (camera and worker threads, the
// media framework) a bounded time before the process ends with `status`
// regardless, so closing the window ends the process at once. Returns status.
int exitPromptly(int status);

// A command-line argument as a file to open: a plain path as it is, a file URL
// (as a desktop passes with %U) as its local path, any other URL as empty (it
// is not a file).
QString fileArgument(const QString& argument);

} // namespace desktop
