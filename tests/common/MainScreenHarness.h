#pragma once
// The main screen on an emulated device, built the way the app builds it, for
// the suites and the capture benchmark.
#include "app/ViewController.h"
#include "captions/CaptionManager.h"
#include "edit/PreviewChain.h"
#include "edit/capture/CaptureFlow.h"
#include "edit/light/LightConsoles.h"
#include "edit/light/LightControls.h"
#include "platform/gpu/CameraSource.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/screens/NavigationController.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace screenharness {

// Makes the named device ("phone", "phone-tall", "tablet") the current one and
// its scale the display scale; `scale` and `systemVersion` replace the device's
// own where given.
void useDevice(const QString& name, std::optional<qreal> scale = std::nullopt,
               std::optional<double> systemVersion = std::nullopt);

// The alerts shown over root, newest last.
QList<kit::AlertView*> visibleAlerts(kit::View* root);
// Dismisses each of them with its first button.
void closeAlerts(kit::View* root);

// Lets the pipeline finish and posted completions run, `rounds` times over.
void settle(int rounds);

// The controller of a main screen for the current device with `camera` as its
// camera (none when null), its view loaded: the whole screen is built.
std::shared_ptr<ViewController> loadMainScreen(std::shared_ptr<gpu::CameraSource> camera);

// A main screen in a window of the current device: on phones the root of a
// navigation stack with a hidden bar, on tablets the window's root. Declared in
// the order that tears it down safely: the window goes first, the controller last.
struct MainScreen {
    // Builds the screen with `camera` as its camera (none when null) and loads
    // its view. The window is not shown.
    void build(std::shared_ptr<gpu::CameraSource> camera);
    // Takes the screen down in that order, lets the pipeline settle `rounds`
    // times and removes the photo cache file the screen may have written.
    void tearDown(int rounds);

    std::shared_ptr<ViewController> controller;
    std::shared_ptr<kit::NavigationController> navigation; // phones only
    std::unique_ptr<kit::Window> window;
};

// The main screen shown in a window of the named device at `scale`, with a
// hand-driven camera and animations finished at once; for the benchmarks.
struct ShownMainScreen : MainScreen {
    ShownMainScreen(const QString& device, qreal scale);
    ~ShownMainScreen();
    ShownMainScreen(const ShownMainScreen&) = delete;
    ShownMainScreen& operator=(const ShownMainScreen&) = delete;

    static void settle() { screenharness::settle(3); }

    std::shared_ptr<gpu::ManualCameraSource> camera;
};

} // namespace screenharness
