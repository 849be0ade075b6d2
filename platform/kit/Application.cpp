/*
 * Reads the launch options, keeps the one application object and fills its window. The Application
 * constructor parses the arguments and, if they are valid, makes the chosen device current. The
 * window is built from that device on the first call of window(), so the device has to be set
 * before then. Screens then hand their controller and content view to setRootController().
 */
#include "platform/kit/Application.h"

#include "platform/kit/Localization.h"
#include "platform/kit/View.h"

#include <QGuiApplication>
#include <QScreen>

namespace kit {

namespace {

// Set by the constructor and cleared by the destructor of the same object; instance() gives null
// outside that span.
Application* g_application = nullptr;

// "--name value" or "--name=value"; advances i past what it consumed.
bool takeOption(const QStringList& args, qsizetype& i, const QString& name, QString* value, bool* missing)
{
    const QString& arg = args.at(i);
    if (arg == name) {
        // A name at the very end has no value. It still counts as a match, so the caller reports
        // the missing value instead of passing the option on as an unknown argument.
        if (i + 1 >= args.size()) {
            *missing = true;
            return true;
        }
        *value = args.at(++i);
        return true;
    }
    // Including the equals sign in the prefix keeps longer names apart: "--scale=2" gives "2",
    // while "--scaled" does not match.
    if (arg.startsWith(name + QLatin1Char('='))) {
        *value = arg.mid(name.size() + 1);
        return true;
    }
    return false;
}

} // namespace

std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, qreal monitorScale, QString* message)
{
    // Stores the text if the caller wants one and gives the empty result, so that each failed
    // check can return in one statement.
    auto error = [message](const QString& text) -> std::optional<LaunchOptions> {
        if (message)
            *message = text;
        return std::nullopt;
    };
    LaunchOptions options;
    // Dereferencing is fine here because "tablet" is one of the names Device::named() knows.
    options.device = *Device::named(QStringLiteral("tablet"));
    // A monitor ratio below 1 is raised to 1, while one such as 1.5 is kept, although --scale
    // itself accepts just 1 and 2.
    options.device.scale = monitorScale >= 1.0 ? monitorScale : 1.0;
    if (!arguments.isEmpty())
        options.remaining << arguments.first();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString value;
        bool missing = false;
        if (takeOption(arguments, i, QStringLiteral("--device"), &value, &missing)) {
            if (missing)
                return error(QStringLiteral("--device needs one of: ") + Device::names().join(QStringLiteral(", ")));
            const auto device = Device::named(value);
            if (!device)
                return error(QStringLiteral("unknown device \"%1\" (expected %2)")
                                 .arg(value, Device::names().join(QStringLiteral(", "))));
            // A named profile comes with scale 1 and version 7.0. Carrying both values over makes
            // the order of options irrelevant: "--scale 2 --device phone" keeps scale 2.
            const qreal scale = options.device.scale;
            const double version = options.device.systemVersion;
            options.device = *device;
            options.device.scale = scale;
            options.device.systemVersion = version;
        } else if (takeOption(arguments, i, QStringLiteral("--scale"), &value, &missing)) {
            bool ok = false;
            const int scale = value.toInt(&ok);
            if (missing || !ok || (scale != 1 && scale != 2))
                return error(QStringLiteral("--scale must be 1 or 2"));
            options.device.scale = scale;
            options.scaleGiven = true;
        } else if (takeOption(arguments, i, QStringLiteral("--system-version"), &value, &missing)) {
            bool ok = false;
            const double version = value.toDouble(&ok);
            if (missing || !ok || version <= 0 || version > 100)
                return error(QStringLiteral("--system-version must be a version number such as 6.1 or 7.0"));
            options.device.systemVersion = version;
        } else {
            options.remaining << arguments.at(i);
        }
    }
    return options;
}

// --- Window ------------------------------------------------------------------------------------

Window::Window(const DeviceProfile& device, QWidget* parent)
    : WindowHost(device.screenSize, device.scale, parent), m_device(device)
{
    setWindowTitle(QStringLiteral("Sunvale"));
    rootView()->setBackgroundColor(Qt::black);
}

Window::~Window() = default;

void Window::setRootController(QObject* controller, View* contentView)
{
    // Setting the same view again skips the removal; a different one must leave first, or both
    // would sit in the root view.
    if (m_contentView && m_contentView != contentView)
        m_contentView->removeFromSuperview(); // the controller owns its view
    m_rootController = controller;
    m_contentView = contentView;
    if (contentView) {
        // The transform is cleared first so that the frame is applied to an untransformed view.
        contentView->setTransform(QTransform());
        contentView->setFrame(rootView()->bounds());
        contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        rootView()->addSubview(contentView);
    }
}

// --- Application ---------------------------------------------------------------------------------

Application::Application(const QStringList& arguments)
{
    qreal monitorScale = 1.0;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        monitorScale = screen->devicePixelRatio();
    const auto options = parseLaunchOptions(arguments, monitorScale, &m_error);
    // On a parse error the current device stays as it was, and isValid() and errorMessage() tell
    // the caller.
    if (options) {
        m_options = *options;
        m_valid = true;
        Device::setCurrent(m_options.device);
    }
    loadTranslations();
    g_application = this;
}

Application::~Application()
{
    // A later Application may have taken over the pointer, so only the registered one clears it.
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::instance()
{
    return g_application;
}

Window* Application::window()
{
    if (!m_window)
        m_window = std::make_unique<Window>(Device::current());
    return m_window.get();
}

void Application::show()
{
    window()->show();
}

} // namespace kit
