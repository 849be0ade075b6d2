/*
 * Sets up an emulated device, builds a main screen on it and takes it down again. useDevice comes
 * first, because the window and the screen are made for whatever device is current. loadMainScreen
 * and MainScreen::build share makeController, which differs for them in the step that places the
 * controller in a window. Work on the pipeline finishes later, so callers use settle before they
 * look at results.
 */
#include "tests/common/MainScreenHarness.h"

#include "edit/ImageFilter.h"
#include "edit/ImageInfo.h"
#include "platform/gpu/Pipeline.h"
#include "platform/kit/Animation.h"
#include "platform/kit/screens/ScreenController.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>

namespace screenharness {

namespace {

// Makes the controller with `camera` as its camera, lets `place` put it where it
// is shown, then loads its view. The camera is only asked for while the view loads.
std::shared_ptr<ViewController> makeController(std::shared_ptr<gpu::CameraSource> camera,
                                               const std::function<void(const std::shared_ptr<ViewController>&)>& place)
{
    // Set before `place` runs, so the camera is available even if showing the controller already
    // loads its view.
    PreviewChain::setCameraFactory([camera] { return camera; });
    auto controller = std::make_shared<ViewController>();
    if (place)
        place(controller);
    controller->view();
    // Clearing the factory drops its hold on the camera and keeps a later controller from getting
    // it.
    PreviewChain::setCameraFactory({});
    return controller;
}

} // namespace

void useDevice(const QString& name, std::optional<qreal> scale, std::optional<double> systemVersion)
{
    // A copy, so the replaced values stay out of the named profile. The name must be a known one,
    // as the result is dereferenced at once.
    kit::DeviceProfile profile = *kit::Device::named(name);
    if (scale)
        profile.scale = *scale;
    if (systemVersion)
        profile.systemVersion = *systemVersion;
    kit::Device::setCurrent(profile);
    ImageFilter::setDisplayScale(profile.scale);
}

QList<kit::AlertView*> visibleAlerts(kit::View* root)
{
    QList<kit::AlertView*> found;
    for (kit::View* v : root->subviews())
        if (auto* a = qobject_cast<kit::AlertView*>(v); a && a->isVisible())
            found.append(a);
    return found;
}

void closeAlerts(kit::View* root)
{
    // The list is complete before the first alert is dismissed, so changes to root's subviews
    // don't disturb the loop.
    for (kit::AlertView* a : visibleAlerts(root))
        a->dismissWithClickedButtonIndex(0, false);
}

void settle(int rounds)
{
    // A completion handled here may queue new pipeline work, which takes another round to finish.
    for (int i = 0; i < rounds; ++i) {
        gpu::Pipeline::shared().waitUntilIdle();
        QCoreApplication::processEvents();
    }
}

std::shared_ptr<ViewController> loadMainScreen(std::shared_ptr<gpu::CameraSource> camera)
{
    return makeController(std::move(camera), {});
}

void MainScreen::build(std::shared_ptr<gpu::CameraSource> camera)
{
    // The member `controller` is assigned after this function returns, so the placing step must
    // use `made`.
    controller = makeController(std::move(camera), [this](const std::shared_ptr<ViewController>& made) {
        window = std::make_unique<kit::Window>(kit::Device::current());
        if (kit::Device::isPhone()) {
            navigation = std::make_shared<kit::NavigationController>(made);
            navigation->setNavigationBarHidden(true);
            kit::showAsRoot(window.get(), navigation);
        } else {
            kit::showAsRoot(window.get(), made);
        }
    });
}

void MainScreen::tearDown(int rounds)
{
    window.reset();
    navigation.reset();
    controller.reset();
    settle(rounds);
    // Removed after settling, so that work still in flight has finished before the file goes.
    QFile::remove(ImageInfo::cacheFilePath());
}

ShownMainScreen::ShownMainScreen(const QString& device, qreal scale)
{
    kit::Animation::setFinishImmediatelyForTests(true);
    useDevice(device, scale);
    camera = std::make_shared<gpu::ManualCameraSource>();
    build(camera);
    window->show();
    settle();
}

ShownMainScreen::~ShownMainScreen()
{
    // Runs while animations still finish at once; the flag is put back afterwards.
    tearDown(3);
    kit::Animation::setFinishImmediatelyForTests(false);
}

} // namespace screenharness
