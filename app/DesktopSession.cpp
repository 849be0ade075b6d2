#include "app/DesktopSession.h"

#include "edit/ImageFilter.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/UserDefaults.h"
#include "platform/kit/View.h"
#include "resources/desktop/AppIcon.h"

#include <QApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QSocketNotifier>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace desktop {

namespace {

const QString kSizeKey = QStringLiteral("window/size");
const QString kMaximizedKey = QStringLiteral("window/maximized");

// Above this many pixels per point the pictures are made at twice the scale; a
// window a few pixels over its natural size (a window manager's rounding) stays
// at one.
constexpr qreal kDoubleScaleFrom = 1.1;

// What the teardown after the event loop may take. Nothing that must last is
// left to it (settings, the recent fonts and the photo cache are on disk by
// then); a camera driver or media framework that takes longer to let go is cut
// short.
constexpr std::chrono::milliseconds kTeardownBudget{200};

int g_signalPipe[2] = {-1, -1};

// The scale before a large stored window raised it, and whether the window may
// change it (not when --scale was given).
struct ScaleChoice
{
    bool chosen = false;
    bool follows = true;
    qreal base = 1.0;
};
ScaleChoice g_scaleChoice;

std::atomic<int> g_exitStatus{0};
std::once_flag g_deadlineStarted;

// From here the process has kTeardownBudget to end by itself, with what must
// last already written.
void startQuitDeadline()
{
    kit::UserDefaults::standard().synchronize();
    std::fflush(stdout);
    std::fflush(stderr);
    std::call_once(g_deadlineStarted, [] {
        std::thread([] {
            std::this_thread::sleep_for(kTeardownBudget);
            std::_Exit(g_exitStatus.load());
        }).detach();
    });
}

class ScaleFollower : public QObject
{
public:
    ScaleFollower(kit::WindowHost* window, qreal base) : QObject(window), m_window(window), m_base(base)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Resize)
            follow(static_cast<QResizeEvent*>(event)->size());
        return false;
    }

private:
    void follow(const QSize& size)
    {
        kit::DeviceProfile device = kit::Device::current();
        const qreal scale = imageScaleFor(size, m_window->pointSize(), m_window->devicePixelRatioF(), m_base);
        if (scale == device.scale)
            return;
        device.scale = scale;
        kit::Device::setCurrent(device);
        // The next photo opened is prepared for the screen at this scale.
        ImageFilter::setDisplayScale(scale);
        // Everything made at the old scale is drawn again at the next paint.
        m_window->viewport()->update();
    }

    kit::WindowHost* m_window;
    qreal m_base;
};

void onQuitSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe calls here; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

void applyIdentity()
{
    const QString id = applicationId();
    QGuiApplication::setDesktopFileName(id);
    QApplication::setWindowIcon(applicationIcon());
    // On X11 the window class is the application name when the first native
    // window is made, and stays so for every later window. The name also
    // chooses folders (settings, data), so it is the id only while a window
    // that is never shown is made.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(id);
        {
            QWindow probe;
            probe.create();
        }
        QCoreApplication::setApplicationName(name);
    }
}

QSize storedWindowSize()
{
    const QVariant value = kit::UserDefaults::standard().objectForKey(kSizeKey);
    return value.canConvert<QSize>() ? value.toSize() : QSize();
}

bool storedWindowMaximized()
{
    return kit::UserDefaults::standard().boolForKey(kMaximizedKey);
}

QSize restoredWindowSize(const QSize& stored, const QSize& natural, const QSize& minimum, const QRect& available)
{
    if (!stored.isValid() || stored.isEmpty())
        return natural;
    QSize size = stored.expandedTo(minimum);
    if (available.isValid() && !available.isEmpty())
        size = size.boundedTo(available.size());
    return size;
}

qreal imageScaleFor(const QSize& windowSize, const QSizeF& points, qreal monitorRatio, qreal deviceScale)
{
    if (!windowSize.isValid() || windowSize.isEmpty() || points.isEmpty() || deviceScale >= 2)
        return deviceScale;
    const qreal ratio = monitorRatio > 0 ? monitorRatio : 1.0;
    const qreal effective = std::min(windowSize.width() / points.width(), windowSize.height() / points.height()) * ratio;
    return effective > kDoubleScaleFrom ? 2.0 : deviceScale;
}

void chooseImageScale(const kit::LaunchOptions& options)
{
    if (options.scaleGiven) {
        g_scaleChoice = {true, false, kit::Device::scale()};
        return;
    }
    QSize size = storedWindowSize();
    if (storedWindowMaximized()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            size = screen->availableSize();
    }
    qreal ratio = 1.0;
    QRect available;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        ratio = screen->devicePixelRatio();
        available = screen->availableGeometry();
    }
    if (available.isValid())
        size = size.boundedTo(available.size());
    kit::DeviceProfile device = kit::Device::current();
    g_scaleChoice = {true, true, device.scale};
    const qreal scale = imageScaleFor(size, device.screenSize, ratio, device.scale);
    if (scale != device.scale) {
        device.scale = scale;
        kit::Device::setCurrent(device);
    }
}

void followWindowScale(kit::WindowHost* window, qreal baseScale)
{
    if (window)
        new ScaleFollower(window, baseScale);
}

void setUpWindow(kit::Window* window)
{
    if (!window)
        return;
    if (!g_scaleChoice.chosen || g_scaleChoice.follows)
        followWindowScale(window, g_scaleChoice.chosen ? g_scaleChoice.base : kit::Device::scale());
    window->setLetterboxColor(ui::letterboxGrey());
    QRect available;
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        available = screen->availableGeometry();
    const QSize natural = window->naturalSize();
    window->resize(restoredWindowSize(storedWindowSize(), natural, window->minimumWindowSize(), available));
    if (storedWindowMaximized())
        window->setWindowState(window->windowState() | Qt::WindowMaximized);

    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] {
        kit::UserDefaults& defaults = kit::UserDefaults::standard();
        const bool maximized = window->isMaximized() || window->isFullScreen();
        const QSize size = maximized ? window->normalGeometry().size() : window->size();
        if (size.isValid() && !size.isEmpty())
            defaults.setObject(size, kSizeKey);
        defaults.setBool(maximized, kMaximizedKey);
        // With the settings on disk, whatever else quitting waits for (the
        // camera, a network fetch) is bounded from here.
        startQuitDeadline();
    });
}

void installQuitPaths(kit::Window* window)
{
    if (!window)
        return;
    auto* quit = new QShortcut(QKeySequence::Quit, window);
    quit->setContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QShortcut::activated, window, &QWidget::close);

    if (g_signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char bytes[16];
        while (::read(g_signalPipe[1], bytes, sizeof bytes) > 0) {
        }
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

void stopWhenQuitting(QObject* context, std::function<void()> stop)
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, context, [stop = std::move(stop)] {
        // A camera driver or media framework can take seconds to let go; the
        // deadline runs before it is asked, so it cannot hold the quit.
        startQuitDeadline();
        stop();
    });
}

int exitPromptly(int status)
{
    g_exitStatus = status;
    startQuitDeadline();
    return status;
}

QString fileArgument(const QString& argument)
{
    // A desktop's %U passes file:///path; a sharing service's return URL is
    // scheme://... and is no file, whatever a folder here may be called.
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        return url.isLocalFile() ? url.toLocalFile() : QString();
    }
    static const QRegularExpression otherUrl(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return otherUrl.match(argument).hasMatch() ? QString() : argument;
}

} // namespace desktop
