#pragma once
// A main screen on an emulated device with a hand-driven camera.
#include "app/ViewController.h"
#include "edit/ImageFilter.h"
#include "platform/gpu/Pipeline.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"
#include "tests/common/MainScreenHarness.h"

#include <QCoreApplication>
#include <QImage>
#include <memory>

namespace apptest {

inline void useDevice(const QString& name, qreal scale = 1.0, double systemVersion = 7.0)
{
    screenharness::useDevice(name, scale, systemVersion);
}

// Lets the pipeline finish and the preview receive what it rendered.
inline void settle()
{
    screenharness::settle(3);
}

struct Screen {
    std::shared_ptr<ViewController> controller;
    std::shared_ptr<gpu::ManualCameraSource> camera;

    ViewController* operator->() const { return controller.get(); }
};

// Loads a main screen for the device with a manual camera (or none). The
// controller's view is loaded, so the whole screen is built.
inline Screen makeScreen(const QString& device, qreal scale = 1.0, bool withCamera = true, bool hasFlash = false)
{
    useDevice(device, scale);
    Screen screen;
    if (withCamera) {
        screen.camera = std::make_shared<gpu::ManualCameraSource>();
        screen.camera->setHasFlash(hasFlash);
    }
    screen.controller = screenharness::loadMainScreen(screen.camera);
    settle();
    return screen;
}

inline QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(color);
    return image;
}

} // namespace apptest
