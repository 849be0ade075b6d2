#pragma once
// The application window of the emulated device, and start-up options:
//   --device phone|phone-tall|tablet   (default tablet)
//   --scale 1|2                        (default: the monitor's pixel ratio)
//   --system-version V                 (default 7.0)
#include "platform/kit/Device.h"
#include "platform/kit/WindowHost.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kit {

class View;

struct LaunchOptions
{
    DeviceProfile device;
    bool scaleGiven = false; // --scale was on the command line
    QStringList remaining; // arguments not consumed (the program name first)
};

// Parses the options out of arguments (arguments[0] is the program name).
// monitorScale is the default scale. On an error, message says what is wrong
// and nothing is returned.
std::optional<LaunchOptions> parseLaunchOptions(const QStringList& arguments, qreal monitorScale,
                                                QString* message = nullptr);

// A window of the device's screen size in points at the device's scale. The
// status bar is hidden (nothing is drawn for it). Screens set their root
// controller on it; the window keeps a guarded pointer, not ownership.
class Window : public WindowHost
{
    Q_OBJECT
public:
    explicit Window(const DeviceProfile& device, QWidget* parent = nullptr);
    ~Window() override;

    const DeviceProfile& device() const { return m_device; }
    bool isStatusBarHidden() const { return true; }

    QObject* rootController() const { return m_rootController; }
    // contentView becomes the window's only content, filling it (or nothing).
    void setRootController(QObject* controller, View* contentView);
    View* contentView() const { return m_contentView; }

private:
    DeviceProfile m_device;
    QPointer<QObject> m_rootController;
    QPointer<View> m_contentView;
};

class Application
{
public:
    // Parses the launch options from QCoreApplication's arguments, makes the
    // device current and loads translations. Call after QApplication exists.
    explicit Application(const QStringList& arguments);
    ~Application();

    static Application* instance();

    bool isValid() const { return m_valid; }
    QString errorMessage() const { return m_error; }
    const LaunchOptions& options() const { return m_options; }

    // The window, made on first use. keyWindow() is the same window.
    Window* window();
    Window* keyWindow() { return window(); }
    void show();

private:
    bool m_valid = false;
    QString m_error;
    LaunchOptions m_options;
    std::unique_ptr<Window> m_window;
};

} // namespace kit
