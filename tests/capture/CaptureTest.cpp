// Taking and picking photos, the switches between capture mode and edit mode, and
// what bad input and failed captures leave behind.
#include "tests/capture/CaptureFixture.h"

#include "edit/capture/CropController.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/screens/Popover.h"
#include "resources/UiImage.h"
#include "share/ShareViewController.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <numbers>

using capturetest::CaptureFixture;
using capturetest::smoothGradient;
using capturetest::solid;

namespace {

// Picks the variant for the current device's scale, so it has to be called after makeScreen has
// set the device.
QImage imageFor(const char* name)
{
    return uiImage(QString::fromLatin1(name), kit::Device::scale());
}

// Button images are compared with the control image of that name (both null while
// an image is missing from the resources).
bool sameImage(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Brought to one pixel format first, because QImage treats the same picture in two formats as
    // different.
    return a.convertToFormat(QImage::Format_RGBA8888) == b.convertToFormat(QImage::Format_RGBA8888);
}

// For an even side this is the pixel just past the middle, 160 of 320. The image must not be
// empty, as it then has no such pixel.
QColor centreOf(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Compares channel by channel and ignores alpha. The tolerance absorbs the small shifts of the
// cache's JPEG and of scaling.
bool near(QColor a, QColor b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// --- Taking a photo ---------------------------------------------------------------------

TEST_F(CaptureFixture, PhoneTakesTheCentredSquareOfTheWholeFrameIntoEditMode)
{
    makeScreen("phone");
    // As the opacity control does: the preview then shows the photo alone.
    controller->preview().lightFilter()->setOpacity(0);
    // Renders again so that the new opacity reaches the preview before the photo is taken.
    controller->preview().lightPicture()->processImage();
    settle();
    const QImage still = smoothGradient(480, 640);
    camera->setStill(still);

    // Sent without settle(), unlike tapTake, so the state between the tap and the arrival of the
    // still can be checked.
    take()->sendActions(kit::TouchUpInside);
    // Capturing: both buttons selected, accept and discard on the bar, the
    // indicator up, the camera on a pass-through stage instead of the crop.
    EXPECT_TRUE(take()->isSelected());
    EXPECT_TRUE(album()->isSelected());
    EXPECT_TRUE(sameImage(take()->imageForState(kit::StateNormal), imageFor("Yes.png")));
    EXPECT_TRUE(sameImage(album()->imageForState(kit::StateNormal), imageFor("No.png")));
    EXPECT_TRUE(indicatorBusy());
    EXPECT_EQ(kit::ActivityIndicator::shared()->text(), QStringLiteral("Processing..."));
    EXPECT_FALSE(cameraFeedsPreview());
    // An ASSERT, because the next line takes the first element.
    ASSERT_EQ(camera->targets().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<gpu::PassThroughStage>(camera->targets().front()), nullptr);

    settle(); // the still arrives
    EXPECT_FALSE(camera->isRunning());
    EXPECT_TRUE(camera->targets().empty());
    EXPECT_TRUE(cached().isNull()); // not before the 0.01 s hand-over
    // Just past the 0.01 s wait, after which the still is handed on and edit mode begins.
    clock.advance(0.011);
    settle();

    EXPECT_FALSE(indicatorBusy());
    EXPECT_TRUE(controller->isEditMode());
    ASSERT_TRUE(controller->preview().photoPicture());
    // The preview works on a 320 point square while the cache keeps the photo at its full 480
    // pixels.
    EXPECT_EQ(controller->preview().photoPicture()->outputSize(), QSize(320, 320));
    EXPECT_TRUE(controller->capture().lastImage().isNull());
    // The whole 480 x 640 frame's middle square, not the preview's crop of it.
    const QImage photo = cached();
    ASSERT_EQ(photo.size(), QSize(480, 480));
    // The middle square of a 640 high frame starts at (640 - 480) / 2 = 80. Up to 6 levels of
    // difference are allowed for the JPEG the photo is cached as.
    EXPECT_LE(testsupport::maxChannelDifference(photo, still.copy(0, 80, 480, 480)), 6);
    // One new preview frame, of the photo.
    const QImage frame = controller->preview().captureView()->currentFrame();
    EXPECT_EQ(frame.size(), QSize(320, 320));
    // The square is cut around the still's centre, so the middle pixel stays the same through the
    // cut and the scaling to 320.
    EXPECT_TRUE(near(centreOf(frame), centreOf(still)));
    EXPECT_EQ(adRequests, 1);
    // On phones the request is made for the top of the navigation stack; the tablet test below
    // expects the main controller itself.
    EXPECT_EQ(adHost, navigation->topController());
}

// Calls the cutting function directly, without a screen or a camera, so that large and odd still
// sizes can be checked exactly and without JPEG loss.
TEST_F(CaptureFixture, TabletCutsTheDByDBlockOfTheStill)
{
    // 4000 x 3000: a = ceil(4000 * 0.65234375) = 2610, ceil(3000 * 0.86979167) = 2610;
    // 641 x 480: a = ceil(418.15) = 419, ceil(417.5) = 418, so d = floor(418.5 + 0.5) = 419.
    struct Case {
        QSize still;
        int side;
    } cases[] = {{{4000, 3000}, 2610}, {{1024, 768}, 668}, {{641, 480}, 419}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.still.width());
        const QImage still = smoothGradient(c.still.width(), c.still.height());
        const QImage topLeft = CaptureFlow::squareOfStill(still, 2, false);
        const QImage bottomRight = CaptureFlow::squareOfStill(still, 2, true);
        ASSERT_EQ(topLeft.size(), QSize(c.side, c.side));
        EXPECT_TRUE(sameImage(topLeft, still.copy(0, 0, c.side, c.side)));
        // The second corner is measured from the far edges: for the 641 x 480 still and a side of
        // 419 the square starts at (222, 61).
        EXPECT_TRUE(sameImage(bottomRight, still.copy(c.still.width() - c.side, c.still.height() - c.side, c.side, c.side)));
    }
    // A 16:9 frame would give a square taller than the frame: it is kept inside.
    EXPECT_EQ(CaptureFlow::squareOfStill(smoothGradient(1920, 1080), 2, false).size(), QSize(1080, 1080));
    // Phones: the centred square, whatever the scale the still came with.
    QImage hd = smoothGradient(300, 400);
    // At a ratio of 2 this still counts as 150 x 200 in logical units. The square has to be cut in
    // pixels, 300 wide, and come out with a ratio of 1, or later size calculations would be off by
    // half.
    hd.setDevicePixelRatio(2);
    const QImage phone = CaptureFlow::squareOfStill(hd, 0, false);
    EXPECT_EQ(phone.size(), QSize(300, 300));
    EXPECT_EQ(phone.devicePixelRatio(), 1.0);
}

// Three photos separate the two conditions: the turned-stills setting off in LandscapeLeft, on in
// LandscapeLeft, and on in LandscapeRight. The bottom-right square is expected for the second
// alone.
TEST_F(CaptureFixture, TabletInLandscapeLeftTakesBottomRightOnlyForCamerasWhoseStillsAreTurned)
{
    makeScreen("tablet");
    const QImage still = smoothGradient(1024, 768);
    controller->willAnimateRotationToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.3);

    // Our cameras' stills match their preview: the top-left square, as previewed.
    takePhoto(still);
    // The side is 1024 * 0.65234375 = 668. The two candidate squares lie 356 columns apart, about
    // 89 levels of red in this gradient, so a tolerance of 6 cannot mistake one for the other.
    EXPECT_LE(testsupport::maxChannelDifference(cached(), still.copy(0, 0, 668, 668)), 6);
    EXPECT_TRUE(take()->isSelected());

    take()->sendActions(kit::TouchUpInside); // tablet, edit mode: back to capture mode
    EXPECT_FALSE(controller->isEditMode());
    // Set between two photos with the orientation unchanged, so the setting alone accounts for the
    // other corner.
    controller->capture().setStillsTurnedInLandscapeLeft(true);
    takePhoto(still);
    // The bottom-right square starts at (356, 100).
    EXPECT_LE(testsupport::maxChannelDifference(cached(), still.copy(1024 - 668, 768 - 668, 668, 668)), 6);

    take()->sendActions(kit::TouchUpInside);
    // The setting stays on here; the change of orientation alone has to bring back the top-left
    // square.
    controller->willAnimateRotationToInterfaceOrientation(InterfaceOrientation::LandscapeRight, 0.3);
    takePhoto(still);
    EXPECT_LE(testsupport::maxChannelDifference(cached(), still.copy(0, 0, 668, 668)), 6);
    // On tablets the album button is not touched by taking a photo.
    EXPECT_FALSE(album()->isSelected());
    EXPECT_EQ(adHost, controller.get());
}

// Two plain colours tell the photos apart: the cache must stay red through the return to capture
// mode and the next capture, and turn blue only at the hand-over.
TEST_F(CaptureFixture, CachedPhotoIsReplacedOnlyWhenTheNextPhotoEntersEditMode)
{
    makeScreen("phone");
    takePhoto(solid(480, 640, QColor(200, 30, 30)));
    ASSERT_TRUE(controller->isEditMode());

    album()->sendActions(kit::TouchUpInside); // phone, edit mode: back to capture mode
    EXPECT_FALSE(controller->isEditMode());
    EXPECT_FALSE(controller->preview().photoPicture());
    EXPECT_TRUE(camera->isRunning());
    EXPECT_FALSE(camera->isPaused());
    EXPECT_TRUE(cameraFeedsPreview());
    EXPECT_FALSE(album()->isSelected());
    EXPECT_TRUE(sameImage(take()->imageForState(kit::StateNormal), imageFor("Take.png")));
    EXPECT_TRUE(sameImage(album()->imageForState(kit::StateNormal), imageFor("Album.png")));
    // Leaving edit mode clears the preview but not the cache, which still holds the discarded
    // photo.
    EXPECT_TRUE(near(centreOf(cached()), QColor(200, 30, 30)));

    camera->setStill(solid(480, 640, QColor(30, 30, 200)));
    tapTake();
    // The still has arrived, but the hand-over waits for the clock. Until then a failure could
    // still leave the earlier photo in place.
    EXPECT_TRUE(near(centreOf(cached()), QColor(200, 30, 30))); // still the first
    clock.advance(0.011);
    settle();
    EXPECT_TRUE(near(centreOf(cached()), QColor(30, 30, 200)));
}

TEST_F(CaptureFixture, PhoneTakeInEditModeStopsTheCameraAndPushesTheShareScreen)
{
    makeScreen("phone");
    takePhoto(smoothGradient(480, 640));
    camera->start(); // whatever runs is stopped on the way to sharing

    take()->sendActions(kit::TouchUpInside);
    EXPECT_FALSE(camera->isRunning());
    // The main screen and the share screen on top of it.
    ASSERT_EQ(navigation->count(), 2);
    auto* share = dynamic_cast<ShareViewController*>(navigation->topController());
    ASSERT_TRUE(share);
    // The share screen brings its own top bar and back button.
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The main screen stays in edit mode behind it.
    EXPECT_TRUE(controller->isEditMode());
    EXPECT_TRUE(controller->preview().photoPicture());

    share->backButton()->sendActions(kit::TouchUpInside);
    // Gives the pop time to finish before the stack is counted.
    clock.advance(1.0);
    EXPECT_EQ(navigation->count(), 1);
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(controller->isEditMode());
    // Coming back from sharing returns to the photo, so the camera stays off until the user goes
    // back to capture mode.
    EXPECT_FALSE(camera->isRunning());
}

TEST_F(CaptureFixture, FailedCaptureAlertsAndReturnsToCaptureModeWithTheCameraRunning)
{
    makeScreen("phone");
    // Puts a known photo into the cache first; without it the last check could not show that a
    // failed capture keeps the old one.
    takePhoto(solid(480, 640, QColor(200, 30, 30)));
    album()->sendActions(kit::TouchUpInside);
    ASSERT_FALSE(controller->isEditMode());

    // No still set and no frame pushed: the camera reports an error.
    camera->setStill(QImage());
    tapTake();
    // Well past the 0.01 s hand-over, so a late switch into edit mode would show up in the checks
    // below.
    clock.advance(0.5);
    settle();
    EXPECT_FALSE(indicatorBusy());
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().front()->title(), QStringLiteral("The photo could not be taken."));
    EXPECT_FALSE(controller->isEditMode());
    EXPECT_FALSE(album()->isSelected());
    EXPECT_TRUE(sameImage(take()->imageForState(kit::StateNormal), imageFor("Take.png")));
    EXPECT_TRUE(camera->isRunning());
    EXPECT_TRUE(cameraFeedsPreview());
    // The capture state has to be cleared along with the buttons and the indicator, since the
    // screen is meant to be usable again.
    EXPECT_FALSE(controller->capture().isCapturing());
    EXPECT_TRUE(near(centreOf(cached()), QColor(200, 30, 30))); // the last photo is kept
}

TEST_F(CaptureFixture, WithoutACameraTheTakeButtonOnlyAlertsAndTheAlbumStillOpens)
{
    makeScreen("phone", /*withCamera=*/false);
    take()->sendActions(kit::TouchUpInside);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().front()->title(), QStringLiteral("No camera is available."));
    // With no camera the capture does not begin, so no button may be left selected and no
    // indicator left up.
    EXPECT_FALSE(take()->isSelected());
    EXPECT_FALSE(album()->isSelected());
    EXPECT_FALSE(indicatorBusy());
    closeAlerts();

    album()->sendActions(kit::TouchUpInside);
    auto* picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    // A square picture goes past the crop screen, so the hand-over wait is all that lies between
    // the pick and edit mode.
    controller->didPick(picker, solid(500, 500, Qt::green), QStringLiteral("green.png"));
    clock.advance(0.011);
    settle();
    EXPECT_TRUE(controller->isEditMode());
    EXPECT_EQ(controller->presentedController(), nullptr);
    // Back to capture mode with no camera to restart.
    album()->sendActions(kit::TouchUpInside);
    EXPECT_FALSE(controller->isEditMode());
}

TEST_F(CaptureFixture, WithoutACameraCaptureModeShowsNoStalePhotoAndLightsShowOnAPhoto)
{
    makeScreen("phone", /*withCamera=*/false);
    PreviewView* preview = controller->preview().captureView();
    kit::View* lights = controller->lightConsoles().lightConsoleView();
    // The light buttons carry their number plus 199 as tag: light 5 is tag 204 and light 7 is tag
    // 206.
    auto light = [&](int n) { return qobject_cast<kit::Button*>(lights->viewWithTag(199 + n)); };
    ASSERT_TRUE(light(5) && light(7));
    // Nothing to show yet: the preview says why instead of staying black.
    EXPECT_FALSE(preview->showsFrames());
    EXPECT_FALSE(preview->placeholder().isEmpty());

    album()->sendActions(kit::TouchUpInside);
    auto* picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    controller->didPick(picker, solid(500, 500, QColor(20, 20, 20)), QStringLiteral("dark.png"));
    clock.advance(0.011);
    settle();
    ASSERT_TRUE(controller->isEditMode());
    EXPECT_TRUE(preview->showsFrames());
    // Kept as the reference for two later comparisons: with another light on the same photo, and
    // with the next photo after the light was changed in between.
    const QImage withFirstLight = preview->currentFrame();
    ASSERT_FALSE(withFirstLight.isNull());
    controller->lightControls().changeLightEffect(light(5));
    settle();
    EXPECT_FALSE(sameImage(preview->currentFrame(), withFirstLight)); // the new light shows on the photo

    // Back to capture mode: the photo leaves the preview, and a later render of
    // it (one still on its way) cannot bring it back.
    album()->sendActions(kit::TouchUpInside);
    ASSERT_FALSE(controller->isEditMode());
    EXPECT_TRUE(preview->currentFrame().isNull());
    EXPECT_FALSE(preview->showsFrames());
    // Changing the light and forcing a render stands in for a frame that finishes late. The
    // preview must stay empty, while the choice itself is remembered.
    controller->lightControls().changeLightEffect(light(7));
    controller->preview().lightPicture()->processImage();
    settle();
    EXPECT_TRUE(preview->currentFrame().isNull());
    EXPECT_EQ(controller->lightConsoles().btnLastLight(), light(7));
    // The number is stored although nothing was drawn, which lets the next photo start with light
    // 7.
    EXPECT_EQ(controller->preview().imageInfo().light(), 7);

    // The next photo shows with the light chosen meanwhile.
    album()->sendActions(kit::TouchUpInside);
    picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    controller->didPick(picker, solid(500, 500, QColor(20, 20, 20)), QStringLiteral("dark.png"));
    clock.advance(0.011);
    settle();
    ASSERT_TRUE(controller->isEditMode());
    ASSERT_FALSE(preview->currentFrame().isNull());
    // Same picture as before but under light 7, so an equal frame would mean the choice made in
    // capture mode was lost.
    EXPECT_FALSE(sameImage(preview->currentFrame(), withFirstLight));
}

TEST_F(CaptureFixture, WithoutACameraThePreviewsMessageIsAButtonThatPicksAPhotoAsTheAlbumDoes)
{
    // One test walks through three devices, so each round builds its own screen and takes it down
    // at the end instead of leaving that to the fixture.
    for (const char* device : {"phone", "phone-tall", "tablet"}) {
        SCOPED_TRACE(device);
        makeScreen(device, /*withCamera=*/false);
        PreviewView* preview = controller->preview().captureView();
        EXPECT_EQ(preview->placeholder(), QStringLiteral("No camera found. Pick a photo to start."));
        kit::Button* button = preview->placeholderButton();
        ASSERT_NE(button, nullptr);
        // The whole message sits inside its button, and the button inside the preview.
        EXPECT_TRUE(button->frame().contains(preview->placeholderTextRect()));
        EXPECT_TRUE(preview->bounds().contains(button->frame()));

        // A real tap on it, through the window, as on the album button.
        const QPointF centre = button->convertRectToView(button->bounds(), nullptr).center();
        // Goes through the window's dispatcher and not sendActions, so it also proves that nothing
        // lies over the button and that it can be hit.
        window->dispatcher()->touchDown(centre);
        clock.advance(0.05);
        window->dispatcher()->touchUp(centre);
        clock.advance(0.5);
        kit::PhotoPicker* picker = nullptr;
        // Tablets show the picker in a popover and select the album button; phones present it over
        // the main screen.
        if (kit::Device::isTablet()) {
            ASSERT_NE(controller->capture().popover(), nullptr);
            EXPECT_TRUE(album()->isSelected());
            picker = dynamic_cast<kit::PhotoPicker*>(controller->capture().popover()->contentController());
        } else {
            picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
        }
        ASSERT_NE(picker, nullptr);

        // Once a photo is in, the message and its button are gone.
        controller->didPick(picker, solid(400, 400, Qt::darkGreen), QStringLiteral("green.png"));
        clock.advance(0.011);
        settle();
        EXPECT_TRUE(preview->showsFrames());
        EXPECT_EQ(preview->placeholderButton(), nullptr);
        // A popover still open is dismissed before the screen is torn down, the order the
        // fixture's own TearDown keeps.
        if (controller->capture().popover())
            controller->capture().popoverControllerDidDismissPopover(nullptr);
        tearDown(4);
    }
}

TEST_F(CaptureFixture, AlbumOpensThePickerEvenWithoutAPicturesFolder)
{
    // A fresh account: no Pictures folder. The picker opens, says there are no
    // photos and offers a file from anywhere.
    kit::PhotoLibrary::setFolder(library->path() + QStringLiteral("/no-such-folder"));
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        makeScreen(device);
        album()->sendActions(kit::TouchUpInside);
        // The content of the popover on tablets, the presented controller on phones, or null if
        // neither opened; the cast below then gives null and the ASSERT stops the test.
        kit::ScreenController* shown = kit::Device::isTablet()
                                           ? (controller->capture().popover()
                                                  ? controller->capture().popover()->contentController()
                                                  : nullptr)
                                           : controller->presentedController();
        auto* picker = dynamic_cast<kit::PhotoPicker*>(shown);
        ASSERT_NE(picker, nullptr);
        picker->grid()->view();
        // The folder is read on a worker thread.
        QElapsedTimer waited;
        waited.start();
        // The test clock does not drive the worker thread, so this waits in real time and handles
        // events so that the result can be delivered. After 20 seconds it gives up, and the ASSERT
        // below reports it.
        while (picker->grid()->isScanning() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_FALSE(picker->grid()->isScanning());
        EXPECT_FALSE(picker->grid()->openFileButton()->isHidden());
        if (controller->capture().popover())
            controller->capture().popoverControllerDidDismissPopover(nullptr);
        tearDown(4);
    }
}

// --- Picking a photo ----------------------------------------------------------------------

TEST_F(CaptureFixture, SquarePickSkipsTheCropScreenAndOneMorePixelDoesNot)
{
    makeScreen("phone");
    album()->sendActions(kit::TouchUpInside);
    auto* picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->pickerDelegate(), controller.get());

    controller->didPick(picker, smoothGradient(1000, 1001), QStringLiteral("tall.jpg"));
    // The picker is itself a navigation stack, and the crop screen is its second entry.
    ASSERT_EQ(picker->count(), 2);
    auto* crop = dynamic_cast<CropController*>(picker->topController());
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->image().size(), QSize(1000, 1001));
    EXPECT_FALSE(indicatorBusy());
    EXPECT_FALSE(controller->isEditMode());
    // Takes the crop screen off again so that the same picker can deliver the second picture.
    picker->pop(false);

    controller->didPick(picker, smoothGradient(1000, 1000), QStringLiteral("square.jpg"));
    EXPECT_EQ(picker->count(), 1);
    EXPECT_TRUE(indicatorBusy()); // shown first; the photo follows 0.01 s later
    EXPECT_FALSE(controller->isEditMode());
    // The two steps lie on either side of the 0.01 s wait: nothing yet after 0.005 s, the photo in
    // place after 0.011 s.
    clock.advance(0.005);
    EXPECT_FALSE(controller->isEditMode());
    clock.advance(0.006);
    settle();
    EXPECT_TRUE(controller->isEditMode());
    EXPECT_FALSE(indicatorBusy());
    EXPECT_EQ(controller->presentedController(), nullptr);
    EXPECT_FALSE(camera->isRunning());
    EXPECT_FALSE(cameraFeedsPreview());
    EXPECT_EQ(cached().size(), QSize(1000, 1000));
    // In edit mode on a phone the album button is the discard button, hence selected and with the
    // other image.
    EXPECT_TRUE(album()->isSelected());
    EXPECT_TRUE(sameImage(album()->imageForState(kit::StateNormal), imageFor("No.png")));
}

TEST_F(CaptureFixture, CroppedPickEntersEditModeAndDismissesThePicker)
{
    makeScreen("phone-tall");
    album()->sendActions(kit::TouchUpInside);
    auto* picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    const QImage photo = smoothGradient(640, 480);
    controller->didPick(picker, photo, QStringLiteral("wide.jpg"));
    auto* crop = dynamic_cast<CropController*>(picker->topController());
    ASSERT_NE(crop, nullptr);
    crop->acceptButton()->sendActions(kit::TouchUpInside);
    clock.advance(0.011);
    settle();
    EXPECT_TRUE(controller->isEditMode());
    EXPECT_EQ(controller->presentedController(), nullptr);
    // Accepting without moving the picture keeps the centred square: 640 - 480 leaves 160 columns,
    // 80 of them on the left.
    EXPECT_LE(testsupport::maxChannelDifference(cached(), photo.copy(80, 0, 480, 480)), 6);
}

TEST_F(CaptureFixture, CancellingThePickerOrTheCropScreenChangesNothing)
{
    makeScreen("phone");
    album()->sendActions(kit::TouchUpInside);
    auto* picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    // Cancelled before anything was picked. The second half cancels one step later, from the crop
    // screen.
    picker->cancel();
    EXPECT_EQ(controller->presentedController(), nullptr);
    EXPECT_FALSE(controller->isEditMode());
    EXPECT_TRUE(camera->isRunning());

    album()->sendActions(kit::TouchUpInside);
    picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    controller->didPick(picker, smoothGradient(640, 480), QStringLiteral("wide.jpg"));
    auto* crop = dynamic_cast<CropController*>(picker->topController());
    ASSERT_NE(crop, nullptr);
    crop->cancelButton()->sendActions(kit::TouchUpInside);
    // Cancel on the crop screen closes the whole picker and does not step back to the grid.
    EXPECT_EQ(controller->presentedController(), nullptr);
    EXPECT_FALSE(controller->isEditMode());
    EXPECT_FALSE(album()->isSelected());
    EXPECT_TRUE(cameraFeedsPreview());
    EXPECT_TRUE(cached().isNull());
}

TEST_F(CaptureFixture, TabletPickerOpensInAPopoverFromTheAlbumButton)
{
    makeScreen("tablet");
    album()->sendActions(kit::TouchUpInside);
    ASSERT_TRUE(controller->capture().popover());
    EXPECT_TRUE(controller->capture().popover()->isVisible());
    EXPECT_TRUE(album()->isSelected());
    EXPECT_EQ(controller->presentedController(), nullptr);
    // The arrow points at the album button.
    const QRectF button = album()->convertRectToView(album()->bounds(), nullptr);
    const QRectF bubble = controller->capture().popover()->bubbleFrame();
    // The bubble may open on any side of the button, so it is enough that it lies wholly beyond
    // one edge, with one point of slack.
    EXPECT_TRUE(bubble.bottom() <= button.top() + 1 || bubble.top() >= button.bottom() - 1 ||
                bubble.left() >= button.right() - 1 || bubble.right() <= button.left() + 1);

    // Tapping outside closes it and deselects the button.
    const QPointF outside(1000, 20);
    // Guards the tap: if the bubble covered this point, the touch would land in the picker and
    // show nothing about closing.
    ASSERT_FALSE(bubble.contains(outside));
    window->dispatcher()->touchDown(outside);
    clock.advance(0.05);
    window->dispatcher()->touchUp(outside);
    clock.advance(1.0);
    EXPECT_FALSE(controller->capture().popover());
    EXPECT_FALSE(album()->isSelected());
    EXPECT_TRUE(camera->isRunning());
}

TEST_F(CaptureFixture, TabletPickInEditModeReplacesThePhotoAndKeepsTheLightAndFilter)
{
    makeScreen("tablet");
    takePhoto(smoothGradient(1024, 768));
    ASSERT_TRUE(controller->isEditMode());
    // A reference, so the checks after the pick read the live state and not a copy made before it.
    ImageInfo& info = controller->preview().imageInfo();
    info.setLight(12);
    info.setHue(1.4f);
    info.setOpacity(0.6f);
    info.setRotate(float(std::numbers::pi / 2));
    info.setHorizontalFlip(true);
    info.setIsPortrait(false);
    info.setFilter(7);
    // The filter holds hue and opacity of its own, so both it and the stored state get the values
    // and both are checked afterwards.
    controller->preview().lightFilter()->setHue(1.4f);
    controller->preview().lightFilter()->setOpacity(0.6f);
    // Held to compare the pointer later: the new photo must go into the existing light picture and
    // not cause a new one to be made.
    const auto lightPicture = controller->preview().lightPicture();

    album()->sendActions(kit::TouchUpInside); // tablet, edit mode: the picker again
    ASSERT_TRUE(controller->capture().popover());
    auto* picker = dynamic_cast<kit::PhotoPicker*>(controller->capture().popover()->contentController());
    ASSERT_NE(picker, nullptr);
    controller->didPick(picker, solid(900, 900, QColor(20, 160, 40)), QStringLiteral("green.jpg"));
    clock.advance(0.011);
    settle();

    EXPECT_TRUE(controller->isEditMode());
    EXPECT_FALSE(controller->capture().popover());
    EXPECT_FALSE(album()->isSelected());
    EXPECT_TRUE(near(centreOf(cached()), QColor(20, 160, 40)));
    EXPECT_EQ(info.light(), 12);
    EXPECT_FLOAT_EQ(info.hue(), 1.4f);
    EXPECT_FLOAT_EQ(info.opacity(), 0.6f);
    EXPECT_FLOAT_EQ(info.rotate(), float(std::numbers::pi / 2));
    EXPECT_TRUE(info.horizontalFlip());
    // Not set above, so it shows that the two flips are kept apart.
    EXPECT_FALSE(info.verticalFlip());
    EXPECT_FALSE(info.isPortrait());
    EXPECT_EQ(info.filter(), 7);
    EXPECT_FLOAT_EQ(controller->preview().lightFilter()->hue(), 1.4f);
    EXPECT_FLOAT_EQ(controller->preview().lightFilter()->opacity(), 0.6f);
    EXPECT_EQ(controller->preview().lightPicture(), lightPicture);
    // Only the new photo feeds the filter, beside the camera's crop stage.
    EXPECT_EQ(controller->preview().photoFilter()->connectionsAt(0), 2);
    // One request for the camera photo and one for the pick that replaced it.
    EXPECT_EQ(adRequests, 2);
}

// --- Bad input ---------------------------------------------------------------------------

TEST_F(CaptureFixture, FilesThatCannotBeUsedAlertWithTheirNameAndReasonAndChangeNothing)
{
    makeScreen("phone");
    // Leaves a red photo in the cache, against which each refused file is checked.
    takePhoto(solid(480, 640, QColor(200, 30, 30)));
    ASSERT_TRUE(controller->isEditMode());
    album()->sendActions(kit::TouchUpInside);
    ASSERT_FALSE(controller->isEditMode());

    const QString corrupt = library->filePath(QStringLiteral("broken.jpg"));
    {
        QByteArray bytes = imageio::encodeJpeg(smoothGradient(400, 300), 90);
        // Keeps the start of the JPEG and loses the rest, so it is recognised as a picture and
        // fails only while decoding, unlike the text file below.
        bytes.truncate(bytes.size() / 3);
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString empty = library->filePath(QStringLiteral("empty.png"));
    // Opening for writing creates the file with no content; the temporary QFile closes it at the
    // end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    // An ordinary picture that becomes too large through the lowered limit: 400 * 300 = 120000
    // pixels are 0.12 megapixels, and 1000 pixels are 0.001.
    const QString huge = writeFile(QStringLiteral("huge.png"), smoothGradient(400, 300), "PNG");
    const QString text = library->filePath(QStringLiteral("notes.jpg"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }

    // A small picture with a sparse 64 GiB tail: refused before it is read.
    const QString endless = writeFile(QStringLiteral("endless.jpg"), smoothGradient(40, 30));
    // Moves only the end of the file, so on file systems with sparse files it takes hardly any
    // space. The shift needs the 64-bit type, as 64 << 30 does not fit into an int.
    ASSERT_TRUE(QFile(endless).resize(qint64(64) << 30));

    const qint64 limit = imageio::pixelLimit();
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {corrupt, QStringLiteral("The picture is damaged or incomplete.")},
        {empty, QStringLiteral("The file is empty.")},
        {huge, QStringLiteral("The picture is too large: 0.12 megapixels, the limit is 0.001.")},
        {text, QStringLiteral("The file is not a picture.")},
        {endless, QStringLiteral("The file is too large.")},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.toStdString());
        // The limit is global, so it is lowered for the one file that needs it and put back once
        // that file has been handled.
        imageio::setPixelLimit(path == huge ? 1000 : limit);
        // True means that the opening has begun, not that the file is good; the reason for a
        // refusal follows after the wait.
        ASSERT_TRUE(controller->openPhotoFile(path));
        EXPECT_TRUE(indicatorBusy());
        clock.advance(0.011);
        settle();
        imageio::setPixelLimit(limit);
        EXPECT_FALSE(indicatorBusy());
        ASSERT_EQ(alerts().size(), 1);
        EXPECT_EQ(alerts().front()->title(), QStringLiteral("This photo can't be opened."));
        // The file name without its folder, a line break, then the reason. As std::string both
        // sides print readably when they differ.
        EXPECT_EQ(alerts().front()->message().toStdString(), (QFileInfo(path).fileName() + QLatin1Char('\n') + reason).toStdString());
        closeAlerts();
        EXPECT_FALSE(controller->isEditMode());
        EXPECT_TRUE(camera->isRunning());
        EXPECT_EQ(controller->presentedController(), nullptr);
        EXPECT_TRUE(near(centreOf(cached()), QColor(200, 30, 30)));
    }

    // The same through the picker, which reports the file it could not decode and
    // stays open for another choice.
    album()->sendActions(kit::TouchUpInside);
    auto* picker = dynamic_cast<kit::PhotoPicker*>(controller->presentedController());
    ASSERT_NE(picker, nullptr);
    controller->didFailToPick(picker, corrupt, QStringLiteral("The picture is damaged or incomplete."));
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().front()->message(), QStringLiteral("broken.jpg\nThe picture is damaged or incomplete."));
    // The alert lies over the picker, which must still be presented afterwards.
    EXPECT_EQ(controller->presentedController(), picker);
    closeAlerts();
    // And an empty image handed over as a pick.
    controller->didPick(picker, QImage(), QStringLiteral("blank.png"));
    ASSERT_EQ(alerts().size(), 1);
    // Nothing was decoded here, so there is no reason to add and the message is the name alone.
    EXPECT_EQ(alerts().front()->message(), QStringLiteral("blank.png"));
    EXPECT_FALSE(controller->isEditMode());
    EXPECT_TRUE(near(centreOf(cached()), QColor(200, 30, 30)));
}

// --- Desktop imports ----------------------------------------------------------------------

TEST_F(CaptureFixture, DroppedFileGoesThroughTheCropScreenIntoEditMode)
{
    makeScreen("phone");
    controller->acceptPhotoDrops(window.get());
    const QImage photo = smoothGradient(640, 480);
    const QString path = writeFile(QStringLiteral("dropped.png"), photo, "PNG");

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Qt sends drag and drop events for a scrolling view to its viewport, so that is where they
    // are sent here.
    QWidget* viewport = window->viewport();
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    // In a real drag Qt delivers no drop unless the enter was accepted first.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(indicatorBusy());
    clock.advance(0.011);
    settle();

    // No picker was open, so the crop screen has to come with a navigation stack of its own.
    auto* stack = dynamic_cast<kit::NavigationController*>(controller->presentedController());
    ASSERT_NE(stack, nullptr);
    auto* crop = dynamic_cast<CropController*>(stack->topController());
    ASSERT_NE(crop, nullptr);
    EXPECT_FALSE(indicatorBusy());
    EXPECT_EQ(crop->cropView()->frame().y(), 62); // laid out as inside the picker
    crop->btnOKClicked();
    clock.advance(0.011);
    settle();
    EXPECT_TRUE(controller->isEditMode());
    EXPECT_EQ(controller->presentedController(), nullptr);
    EXPECT_LE(testsupport::maxChannelDifference(cached(), photo.copy(80, 0, 480, 480)), 6);

    // Something that is not a file is left alone.
    album()->sendActions(kit::TouchUpInside); // back to capture mode
    QMimeData textOnly;
    textOnly.setText(QStringLiteral("hello"));
    QDropEvent other(QPointF(100, 100), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &other);
    // Much longer than the 0.01 s a file would take, so an import started by mistake would be
    // seen.
    clock.advance(0.5);
    settle();
    EXPECT_FALSE(indicatorBusy());
    EXPECT_EQ(controller->presentedController(), nullptr);
    EXPECT_FALSE(controller->isEditMode());
}

TEST_F(CaptureFixture, TabletOpensAFileFromTheCommandLineInThePopoverWhenNotSquare)
{
    makeScreen("tablet");
    const QString wide = writeFile(QStringLiteral("wide.jpg"), smoothGradient(800, 600));
    ASSERT_TRUE(controller->openPhotoFile(wide));
    // The first opening still waits for the clock, and a second one is refused until that is done.
    EXPECT_FALSE(controller->openPhotoFile(wide)); // one at a time
    clock.advance(0.011);
    settle();
    ASSERT_TRUE(controller->capture().popover());
    EXPECT_TRUE(album()->isSelected());
    auto* stack = dynamic_cast<kit::NavigationController*>(controller->capture().popover()->contentController());
    ASSERT_NE(stack, nullptr);
    auto* crop = dynamic_cast<CropController*>(stack->topController());
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->cropView()->frame().y(), 44 + 23);
    crop->cancelButton()->sendActions(kit::TouchUpInside);
    // The popover was opened just for this crop, so cancelling closes it and deselects the album
    // button.
    EXPECT_FALSE(controller->capture().popover());
    EXPECT_FALSE(album()->isSelected());
    EXPECT_FALSE(controller->isEditMode());

    const QString square = writeFile(QStringLiteral("square.png"), solid(700, 700, QColor(250, 200, 10)), "PNG");
    // Accepted again now that the earlier opening has ended. A square picture needs no crop and so
    // no popover.
    ASSERT_TRUE(controller->openPhotoFile(square));
    clock.advance(0.011);
    settle();
    EXPECT_TRUE(controller->isEditMode());
    EXPECT_TRUE(near(centreOf(cached()), QColor(250, 200, 10)));
}

TEST_F(CaptureFixture, AnOpenedPhotosCameraDataStaysWithTheEditStateAndAStillHasNone)
{
    makeScreen("phone");
    // A JPEG with an EXIF block (just its orientation: normal).
    QByteArray jpeg = imageio::encodeJpeg(solid(300, 300, QColor(10, 120, 200)), 90);
    const char tiff[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2a, 0, 8, 0, 0, 0, 1, 0,
                         0x12, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    QByteArray app1("\xff\xe1", 2);
    // A JPEG segment's length counts its own two bytes but not the marker: 32 + 2 = 34, written
    // high byte first as 0 and 34.
    const int length = int(sizeof(tiff)) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xff)).append(tiff, sizeof(tiff));
    // Offset 2 is right behind the two-byte start marker of the JPEG, where readers expect this
    // segment.
    jpeg.insert(2, app1);
    const QString path = library->filePath(QStringLiteral("tagged.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    ASSERT_TRUE(controller->openPhotoFile(path));
    clock.advance(0.011);
    settle();
    ASSERT_TRUE(controller->isEditMode());
    // Not empty means the block survived the opening and now belongs to the edit state.
    EXPECT_FALSE(controller->preview().imageInfo().exif().isEmpty());

    album()->sendActions(kit::TouchUpInside); // back to capture mode
    takePhoto(solid(480, 640, QColor(200, 30, 30)));
    ASSERT_TRUE(controller->isEditMode());
    // The still replaces the photo and must clear its block too, or the new picture would carry
    // the camera data of the old one.
    EXPECT_TRUE(controller->preview().imageInfo().exif().isEmpty());
}
