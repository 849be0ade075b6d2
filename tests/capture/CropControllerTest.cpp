/*
 * Drives CropController through a real navigation stack and window, then checks its layout, the
 * displayed photo and the square it hands to its delegate. A test picks a device, calls show() to
 * build and push the screen, acts on buttons, the scroll view or synthetic touches, and moves a
 * test clock forward so that delayed work runs. Results land in a recording delegate, and gradient
 * photos let a pixel's colour tell which column was cropped. Device, display scale and animation
 * mode are process-wide, so the fixture sets them before each test and puts them back afterwards.
 */
#include "edit/capture/CropController.h"

#include "edit/ImageFilter.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Application.h"
#include "platform/kit/Device.h"
#include "platform/kit/EventDispatcher.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/PhotoPicker.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stores each result instead of reacting to it, so a crop delivered twice shows up as a size of 2.
// It never hides the activity indicator; tests that need it gone must do that themselves.
struct RecordingDelegate : CropControllerDelegate
{
    void cropControllerDidFinish(const QImage& image) override { finished.push_back(image); }
    void cropControllerDidCancel() override { ++cancelled; }
    std::vector<QImage> finished;
    int cancelled = 0;
};

// Red says which column of a 640-wide gradient a pixel came from (x * 255 / 639).
double columnOf(int red, int width) { return red * (width - 1) / 255.0; }

class CropFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Animations end at once, so layout can be checked straight after a push.
        kit::Animation::setFinishImmediatelyForTests(true);
        saved = kit::Device::current();
        // With scale 1 the displayed copy has as many pixels as points.
        ImageFilter::setDisplayScale(1);
    }
    void TearDown() override
    {
        // The indicator is shared by all tests and may still be up after an accepted crop. It is
        // hidden while the window it was shown in still exists.
        kit::ActivityIndicator::shared()->hide();
        window.reset();
        navigation.reset();
        kit::Device::setCurrent(saved);
        ImageFilter::setDisplayScale(1);
        kit::Animation::setFinishImmediatelyForTests(false);
    }

    // Call this before show(), which builds the window from the current device. The name must be a
    // known one, because the lookup result is dereferenced unchecked.
    void useDevice(const char* name, double version = 7.0)
    {
        kit::DeviceProfile profile = *kit::Device::named(QString::fromLatin1(name));
        profile.systemVersion = version;
        kit::Device::setCurrent(profile);
    }

    // Shows the crop screen on a navigation stack, as the picker does.
    std::shared_ptr<CropController> show(const QImage& photo, QSizeF popoverContent = QSizeF())
    {
        auto root = std::make_shared<kit::ScreenController>();
        // A default QSizeF counts as empty, which leaves the preferred sizes alone. Otherwise the
        // first screen and the stack get the same size, so the result doesn't depend on which of
        // the two the controller reads.
        if (!popoverContent.isEmpty())
            root->setPreferredContentSize(popoverContent);
        navigation = std::make_shared<kit::NavigationController>(root);
        if (!popoverContent.isEmpty())
            navigation->setPreferredContentSize(popoverContent);
        // In a window, where the activity indicator and alerts go.
        window = std::make_unique<kit::Window>(kit::Device::current());
        kit::showAsRoot(window.get(), navigation);
        auto crop = std::make_shared<CropController>(photo, delegate);
        navigation->push(crop, false);
        // The dispatcher belongs to the window, so this pointer is good only until the window is
        // replaced or reset. Each show() fetches it again.
        input = window->dispatcher();
        return crop;
    }

    kit::TestClock clock;
    kit::DeviceProfile saved;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<kit::NavigationController> navigation;
    std::unique_ptr<kit::Window> window;
    kit::EventDispatcher* input = nullptr;
};

TEST_F(CropFixture, WindowSitsBetweenNavigationBarAndBottomBarOnEachDevice)
{
    // The expected heights add up from the top: navigation bar, shade, window, shade, bottom bar.
    // For the phone that is 44 + 18 + 320 + 18 + 80 = 480, for the tall phone 44 + 52.5 + 320 +
    // 52.5 + 99 = 568.
    struct Case {
        const char* device;
        int uiType;
        qreal windowY;   // top of the 320-point window
        qreal margin;    // c: the shades' height
        QRectF bar;      // bottom bar, in the screen's view
        QRectF cancel;   // in the bar
        QRectF accept;   // in the bar
    };
    // The tablet's numbers count from under the navigation bar (44 points), which
    // our stack lays over the screen: c = (490 - 44 - 80 - 320) / 2 = 23.
    const Case cases[] = {
        {"phone", 0, 62, 18, QRectF(0, 400, 320, 80), QRectF(47.5, 25, 30, 30), QRectF(125, 5, 70, 70)},
        {"phone-tall", 1, 96.5, 52.5, QRectF(0, 469, 320, 99), QRectF(47.5, 34.5, 30, 30), QRectF(125, 14.5, 70, 70)},
        {"tablet", 2, 44 + 23, 23, QRectF(0, 44 + 356, 320, 90), QRectF(47.5, 25, 30, 30), QRectF(125, 5, 70, 70)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The device changes on each pass, so it must be set before show() replaces the previous
        // stack and window.
        useDevice(c.device);
        auto crop = show(testsupport::gradientImage(640, 480), c.uiType == 2 ? kit::PhotoPicker::kPopoverContentSize : QSizeF());
        EXPECT_EQ(crop->uiType(), c.uiType);
        EXPECT_EQ(crop->title(), QStringLiteral("Crop"));
        EXPECT_EQ(crop->cropView()->frame(), QRectF(0, c.windowY, 320, 320));
        EXPECT_EQ(crop->topShade()->frame(), QRectF(0, c.windowY - c.margin, 320, c.margin));
        EXPECT_EQ(crop->bottomShade()->frame(), QRectF(0, c.windowY + 320, 320, c.margin));
        EXPECT_EQ(crop->topShade()->backgroundColor(), QColor(0, 0, 0, 128));
        EXPECT_EQ(crop->bottomBar()->frame(), c.bar);
        EXPECT_EQ(crop->bottomBar()->backgroundColor(), QColor(220, 220, 220));
        EXPECT_EQ(crop->cancelButton()->frame(), c.cancel);
        EXPECT_EQ(crop->acceptButton()->frame(), c.accept);
        EXPECT_TRUE(crop->acceptButton()->showsTouchWhenHighlighted());
        // Unclipped, the photo stays visible beyond the square window, where the half-transparent
        // shades dim it.
        EXPECT_FALSE(crop->cropView()->clipsToBounds());
        EXPECT_DOUBLE_EQ(crop->cropView()->maximumZoomScale(), 5.0);
        EXPECT_DOUBLE_EQ(crop->cropView()->minimumZoomScale(), 1.0);
    }
}

TEST_F(CropFixture, TabletBeforeVersion7TakesThePopoverSizeOfTheFirstScreen)
{
    // The stack is built by hand because show() would give both controllers the same size. With
    // 530 and 490 the result tells which was read: 490 would put the window at 44 + 23 instead of
    // 44 + 43.
    useDevice("tablet", 6.1);
    auto root = std::make_shared<kit::ScreenController>();
    root->setPreferredContentSize(QSizeF(320, 530)); // c = (530 - 44 - 80 - 320) / 2 = 43
    navigation = std::make_shared<kit::NavigationController>(root);
    navigation->setPreferredContentSize(QSizeF(320, 490)); // not used before version 7
    // No window asks for the stack's view here, so the test does it before the push.
    navigation->view();
    auto crop = std::make_shared<CropController>(testsupport::gradientImage(640, 480), delegate);
    navigation->push(crop, false);
    EXPECT_EQ(crop->cropView()->frame(), QRectF(0, 44 + 43, 320, 320));
    EXPECT_EQ(crop->preferredContentSize(), QSizeF(320, 530));
}

// 640 x 480: shown at 427 x 320 with the window on the centre (offset 53.5); accepted
// at once it gives the 480-pixel square starting at x = 53.5 * 640 / 427 ~ 80.2.
TEST_F(CropFixture, LandscapePhotoAcceptedAtOnceGivesTheCentredFullHeightSquare)
{
    useDevice("phone");
    const QImage photo = testsupport::gradientImage(640, 480);
    auto crop = show(photo);
    // Height is the short side: 640 * 320 / 480 = 426.67, which becomes 427.
    EXPECT_EQ(crop->displaySize(), QSizeF(427, 320));
    EXPECT_EQ(crop->imageView()->frame(), QRectF(0, 0, 427, 320));
    EXPECT_EQ(crop->cropView()->contentSize(), QSizeF(427, 320));
    EXPECT_EQ(crop->cropView()->contentOffset(), QPointF(53.5, 0));

    // Goes through the button to cover its wiring, the indicator and the delay. Tests that call
    // didFinish() directly get the result without moving the clock.
    crop->acceptButton()->sendActions(kit::TouchUpInside);
    // The indicator is drawn before the slow work: nothing is cropped yet.
    EXPECT_EQ(kit::ActivityIndicator::shared()->mode(), kit::ActivityIndicator::Mode::Busy);
    EXPECT_EQ(kit::ActivityIndicator::shared()->text(), QStringLiteral("Processing..."));
    EXPECT_TRUE(delegate->finished.empty());
    clock.advance(0.011);

    // Must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(delegate->finished.size(), 1u);
    const QImage square = delegate->finished.front();
    EXPECT_EQ(square.size(), QSize(480, 480));
    EXPECT_EQ(square.devicePixelRatio(), 1.0);
    // Red is x * 255 / 639 truncated: a column to within 2.5, far from the 53.5 a
    // crop in display points would give.
    EXPECT_NEAR(columnOf(qRed(square.pixel(0, 0)), 640), 80.2, 3.0);
    // A difference of zero shows the square is copied from the photo's own pixels, not rescaled
    // from the displayed copy.
    EXPECT_EQ(testsupport::maxChannelDifference(square, photo.copy(80, 0, 480, 480)), 0);
    EXPECT_TRUE(crop->image().isNull());
    EXPECT_EQ(delegate->cancelled, 0);
}

TEST_F(CropFixture, PortraitPhotoStartsOnTheMiddleRows)
{
    useDevice("phone-tall");
    const QImage photo = testsupport::gradientImage(480, 640);
    auto crop = show(photo);
    EXPECT_EQ(crop->displaySize(), QSizeF(320, 427));
    // In photo rows this is 53.5 * 480 / 320 = 80.25, hence the copy from row 80 below.
    EXPECT_EQ(crop->cropView()->contentOffset(), QPointF(0, 53.5));
    crop->didFinish();
    ASSERT_EQ(delegate->finished.size(), 1u);
    EXPECT_EQ(testsupport::maxChannelDifference(delegate->finished.front(), photo.copy(0, 80, 480, 480)), 0);
}

TEST_F(CropFixture, ZoomTwoHalvesTheSquareAroundTheSameCentre)
{
    useDevice("phone");
    const QImage photo = testsupport::gradientImage(640, 480);
    auto crop = show(photo);
    crop->cropView()->setZoomScale(2.0);
    EXPECT_EQ(crop->cropView()->contentSize(), QSizeF(854, 640));
    // The zoomed image view stays at the content's origin (re-centred: no margin).
    EXPECT_EQ(crop->imageView()->center(), QPointF(427, 320));
    crop->didFinish();
    ASSERT_EQ(delegate->finished.size(), 1u);
    const QImage square = delegate->finished.front();
    EXPECT_EQ(square.size(), QSize(240, 240)); // floor(320 / 854 * 640 + 0.5)
    // The window's centre stayed on the photo's centre (320, 240).
    const QRect expected = CropController::cropRect(QSizeF(640, 480), crop->cropView()->contentOffset(), 854);
    // The tolerance is needed because QRect::center() works in whole numbers. The offset (267,
    // 160) gives a square at (200, 120) with side 240, whose centre comes out as (319, 239).
    EXPECT_NEAR(expected.center().x(), 320, 1.0);
    EXPECT_NEAR(expected.center().y(), 240, 1.0);
    EXPECT_EQ(testsupport::maxChannelDifference(square, photo.copy(expected)), 0);
}

TEST_F(CropFixture, WheelZoomStopsAtFiveAndPanningMovesTheSquare)
{
    useDevice("phone");
    auto crop = show(testsupport::gradientImage(640, 480));
    const QPointF windowCentre = crop->cropView()->frame().center();
    // Two pinches ask for 3 * 3 = 9, well past the limit of 5. The first clock step lets the
    // synthetic gesture end, the second gives the zoom time to settle.
    input->syntheticPinch(windowCentre, 3.0);
    input->syntheticPinch(windowCentre, 3.0);
    clock.advance(kit::EventDispatcher::kSyntheticGestureEnd + 0.05);
    clock.advance(1.0);
    EXPECT_NEAR(crop->cropView()->zoomScale(), 5.0, 1e-9);
    EXPECT_NEAR(crop->cropView()->contentSize().width(), 427 * 5.0, 1e-6);

    // Asks for 5 * 0.01 = 0.05, far below the minimum, so the zoom must come back to 1.
    input->syntheticPinch(windowCentre, 0.01);
    clock.advance(kit::EventDispatcher::kSyntheticGestureEnd + 0.05);
    clock.advance(1.0);
    EXPECT_NEAR(crop->cropView()->zoomScale(), 1.0, 1e-9);

    // Drag the photo left as far as it goes: the square ends at the right edge.
    const QPointF from = windowCentre;
    input->touchDown(from);
    for (int i = 1; i <= 20; ++i) {
        clock.advance(0.02);
        input->touchMove(from - QPointF(10.0 * i, 0));
    }
    // Holding the finger still before lifting it lets its speed die away, so the release adds no
    // fling.
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.2);
        input->touchMove(from - QPointF(200, 0));
    }
    input->touchUp(from - QPointF(200, 0));
    clock.advance(2.0);
    // The largest offset is 427 - 320 = 107. The 200-point drag overshoots it, and the two seconds
    // after the release let the content bounce back.
    EXPECT_NEAR(crop->cropView()->contentOffset().x(), 107, 1e-6);
    crop->didFinish();
    ASSERT_EQ(delegate->finished.size(), 1u);
    // 107 * 640 / 427 is about 160, so the square's last column is 160 + 479 = 639, the photo's
    // last, where red is 639 * 255 / 639 = 255.
    EXPECT_EQ(qRed(delegate->finished.front().pixel(479, 0)), 255);
}

TEST_F(CropFixture, ImageViewIsRecentredWhenSmallerThanTheWindow)
{
    useDevice("phone");
    auto crop = show(testsupport::gradientImage(640, 480));
    kit::ScrollView* scroll = crop->cropView();
    EXPECT_EQ(crop->viewForZoomingInScrollView(scroll), crop->imageView());
    // The photo covers the window at minimum zoom, so a smaller content size has to be forced. The
    // margins are (320 - 200) / 2 = 60 and (320 - 100) / 2 = 110, added to half the content size.
    scroll->setContentSize(QSizeF(200, 100));
    crop->scrollViewDidZoom(scroll);
    EXPECT_EQ(crop->imageView()->center(), QPointF(100 + 60, 50 + 110));

    kit::ScrollView empty(QRectF(0, 0, 320, 320));
    EXPECT_EQ(crop->viewForZoomingInScrollView(&empty), nullptr);
}

TEST_F(CropFixture, CancelReportsOnlyTheCancellation)
{
    useDevice("phone");
    auto crop = show(testsupport::gradientImage(640, 480));
    crop->cancelButton()->sendActions(kit::TouchUpInside);
    // Far longer than the accept button's delay, so a crop wrongly started by cancelling would
    // have been recorded by now.
    clock.advance(1.0);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_TRUE(delegate->finished.empty());
}

TEST_F(CropFixture, SecondTapOnAcceptBeforeTheCropRunsIsIgnored)
{
    useDevice("phone");
    auto crop = show(testsupport::gradientImage(640, 480));
    // Both calls come before the clock moves, so the second arrives while the first crop is still
    // pending.
    crop->btnOKClicked();
    crop->btnOKClicked();
    clock.advance(0.5);
    EXPECT_EQ(delegate->finished.size(), 1u);
    kit::ActivityIndicator::shared()->hide(); // as the delegate does with the result
    crop->btnOKClicked(); // the photo is gone: nothing to crop, no indicator put up
    clock.advance(0.5);
    EXPECT_EQ(delegate->finished.size(), 1u);
    EXPECT_FALSE(kit::ActivityIndicator::shared()->isShowing());
}

TEST_F(CropFixture, VeryNarrowPhotoIsShownWithoutAHugeStretchedCopy)
{
    useDevice("phone");
    const QImage photo = testsupport::gradientImage(10, 4000);
    auto crop = show(photo);
    // Covering the window takes 320 x 128000 points; the view shows the photo itself.
    EXPECT_EQ(crop->displaySize(), QSizeF(320, 128000));
    // A copy at display size would need 320 * 128000 * 4 bytes, about 164 MB.
    EXPECT_EQ(crop->imageView()->image().size(), QSize(10, 4000));
    crop->didFinish();
    ASSERT_EQ(delegate->finished.size(), 1u);
    // The window spans the full displayed width, so the side is 320 / 320 * 10 = 10 photo pixels.
    EXPECT_EQ(delegate->finished.front().size(), QSize(10, 10));
}

TEST_F(CropFixture, HighDensityDisplayShowsThePhotoAtTwicePixelsSameCrop)
{
    useDevice("phone");
    // Set before show(), so that the displayed copy is made at the new scale.
    ImageFilter::setDisplayScale(2);
    const QImage photo = testsupport::gradientImage(640, 480);
    auto crop = show(photo);
    EXPECT_EQ(crop->displaySize(), QSizeF(427, 320));
    EXPECT_EQ(crop->imageView()->image().size(), QSize(854, 640));
    crop->didFinish();
    ASSERT_EQ(delegate->finished.size(), 1u);
    // Only the displayed copy depends on the scale; the crop still equals the one taken at scale
    // 1.
    EXPECT_EQ(testsupport::maxChannelDifference(delegate->finished.front(), photo.copy(80, 0, 480, 480)), 0);
}

TEST(CropRect, KeepsTheSquareInsideThePhotoWhileItBouncesPastAnEdge)
{
    // Offsets past both ends (a crop taken mid-bounce) are pulled back inside.
    EXPECT_EQ(CropController::cropRect(QSizeF(640, 480), QPointF(-30, -10), 427), QRect(0, 0, 480, 480));
    // 140 * 640 / 427 is about 210, but a 480-pixel square can start no further right than 640 -
    // 480 = 160. It fills the full height, so y can only be 0.
    EXPECT_EQ(CropController::cropRect(QSizeF(640, 480), QPointF(140, 5), 427), QRect(160, 0, 480, 480));
    // An empty photo size gives a null rectangle.
    EXPECT_TRUE(CropController::cropRect(QSizeF(), QPointF(), 427).isNull());
}

} // namespace
