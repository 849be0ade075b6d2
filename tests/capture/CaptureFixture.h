#pragma once
// A main screen in a window on an emulated device, with a hand-driven camera, a
// photo library in a scratch folder and the test clock.
#include "app/ViewController.h"
#include "edit/ImageFilter.h"
#include "platform/gpu/Pipeline.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/PhotoLibrary.h"
#include "platform/kit/screens/PhotoPicker.h"
#include "tests/common/MainScreenHarness.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace capturetest {

// Red grows with x, green with y, blue is flat: smooth enough to survive the
// cache's JPEG nearly unchanged, and every block of it is told apart.
inline QImage smoothGradient(int width, int height)
{
    QImage img(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x + 0] = uchar(width > 1 ? x * 255 / (width - 1) : 0);
            row[4 * x + 1] = uchar(height > 1 ? y * 255 / (height - 1) : 0);
            row[4 * x + 2] = 128;
            row[4 * x + 3] = 255;
        }
    }
    return img;
}

inline QImage solid(int width, int height, QColor color)
{
    QImage img(width, height, QImage::Format_RGBX8888);
    img.fill(color);
    return img;
}

class CaptureFixture : public ::testing::Test, protected screenharness::MainScreen
{
protected:
    void SetUp() override
    {
        kit::Animation::setFinishImmediatelyForTests(true);
        savedDevice = kit::Device::current();
        library = std::make_unique<QTemporaryDir>();
        kit::PhotoLibrary::setFolder(library->path());
        QFile::remove(ImageInfo::cacheFilePath());
        CaptureFlow::setFetchAdHook([this](kit::ScreenController* host) {
            ++adRequests;
            adHost = host;
        });
    }

    void TearDown() override
    {
        closeAlerts();
        kit::ActivityIndicator::shared()->hide();
        CaptureFlow::setFetchAdHook({});
        CaptureFlow::setShareScreenFactory({});
        if (controller && controller->capture().popover())
            controller->capture().popoverControllerDidDismissPopover(nullptr);
        tearDown(4);
        kit::PhotoLibrary::setFolder(QString());
        kit::Device::setCurrent(savedDevice);
        ImageFilter::setDisplayScale(1);
        kit::Animation::setFinishImmediatelyForTests(false);
    }

    // Builds the main screen for a device ("phone", "phone-tall", "tablet"): on
    // phones the root of a navigation stack with a hidden bar, on tablets the
    // window's root.
    void makeScreen(const char* device, bool withCamera = true, std::optional<qreal> scale = {},
                    std::optional<double> systemVersion = {})
    {
        screenharness::useDevice(QString::fromLatin1(device), scale, systemVersion);
        if (withCamera)
            camera = std::make_shared<gpu::ManualCameraSource>();
        build(camera);
        settle();
    }

    // Lets the pipeline finish and posted completions run.
    static void settle() { screenharness::settle(4); }

    kit::Button* album() const { return qobject_cast<kit::Button*>(controller->captureBar()->viewWithTag(10)); }
    kit::Button* take() const { return controller->capture().btnTake(); }

    // Taps the take button and lets the still arrive; the hand-over to the crop
    // waits for the clock.
    void tapTake()
    {
        take()->sendActions(kit::TouchUpInside);
        settle();
    }

    // Takes a photo all the way into edit mode.
    void takePhoto(const QImage& still)
    {
        camera->setStill(still);
        tapTake();
        clock.advance(0.011);
        settle();
    }

    bool cameraFeedsPreview() const
    {
        for (const auto& t : camera->targets())
            if (t == controller->preview().cropFilter())
                return true;
        return false;
    }

    // The alerts in the window, newest last.
    QList<kit::AlertView*> alerts() const { return screenharness::visibleAlerts(window->rootView()); }
    void closeAlerts()
    {
        if (window)
            screenharness::closeAlerts(window->rootView());
    }

    bool indicatorBusy() const
    {
        return kit::ActivityIndicator::shared()->mode() == kit::ActivityIndicator::Mode::Busy;
    }

    QImage cached() const { return controller->preview().imageInfo().image(); }

    QString writeFile(const QString& name, const QImage& image, const char* format = "JPG")
    {
        const QString path = library->filePath(name);
        image.save(path, format, 95);
        return path;
    }

    kit::TestClock clock;
    kit::DeviceProfile savedDevice;
    std::unique_ptr<QTemporaryDir> library;
    std::shared_ptr<gpu::ManualCameraSource> camera;
    int adRequests = 0;
    kit::ScreenController* adHost = nullptr;
};

} // namespace capturetest
