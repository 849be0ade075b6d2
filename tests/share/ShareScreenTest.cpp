// The phone's share screen and the tablet's share console: the target grid,
// the promotion rows and their heading, the banner, and the main screen's
// wiring of both.
#include "tests/share/ShareFixture.h"

#include "app/ViewController.h"
#include "edit/ScreenStyle.h"
#include "edit/capture/CaptureFlow.h"
#include "platform/gpu/CameraSource.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/screens/NavigationController.h"
#include "captions/CaptionManager.h"
#include "share/ADCenter.h"
#include "share/ShareConsole.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace sharetest;
namespace tags = sharetags;

namespace {

// The buttons directly in `parent` whose tag is 0 (promotion rows), top to bottom.
QList<kit::Button*> untaggedButtons(kit::View* parent)
{
    // Nothing here sorts: the buttons come out in the order subviews() gives them, so promos[0] is
    // the top row as long as the rows are added from the top down.
    QList<kit::Button*> found;
    for (kit::View* v : parent->subviews())
        if (auto* b = qobject_cast<kit::Button*>(v); b && b->tag() == 0)
            found.append(b);
    return found;
}

} // namespace

TEST_F(ShareFixture, PhoneGridHeadingAndRowsFollowTheTargetCount)
{
    struct Case {
        bool weChat, facebook, twitter, instagram;
        int targets, rows;
        qreal headingY;
    };
    // Four targets fill a row, so 5 and 8 targets take two rows and 9 and 10 take three. The
    // heading follows at 11 + 73 per row: 11 + 2 * 73 = 157 and 11 + 3 * 73 = 230. Going from 8 to
    // 9 is the step where the heading has to move.
    const Case cases[] = {
        {false, false, false, false, 5, 2, 157},
        {true, true, false, false, 8, 2, 157},
        {true, true, true, false, 9, 3, 230},
        {true, true, true, true, 10, 3, 230},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targets);
        weChatInstalled = c.weChat;
        accounts->available.clear();
        if (c.facebook)
            accounts->available.insert(int(social::Service::Facebook));
        if (c.twitter)
            accounts->available.insert(int(social::Service::Twitter));
        sharers->instagram = c.instagram;
        ShareViewController screen(&delegate);
        EXPECT_EQ(screen.row(), c.rows);
        ASSERT_TRUE(screen.promoteLabel());
        EXPECT_EQ(screen.promoteLabel()->frame(), QRectF(8, c.headingY, 200, 30));
        EXPECT_EQ(screen.promoteLabel()->text(), QStringLiteral("Our Other Apps"));
        // The last target sits in its column and row.
        const ShareCore::ShareIcons icons = screen.core()->getShareIcons();
        ASSERT_EQ(icons.tags.size(), c.targets);
        // Targets count from 0 here: with 9 of them the last is 8, in column 8 % 4 = 0 and row 8 /
        // 4 = 2, so its button is at x 34 and y 11 + 2 * 73 = 157.
        const int last = c.targets - 1;
        kit::View* lastButton = screen.scrollView()->viewWithTag(icons.tags.last());
        ASSERT_TRUE(lastButton);
        EXPECT_EQ(lastButton->frame(), QRectF(34 + 70 * (last % 4), 11 + 73 * (last / 4), 42, 42));
        // Four rows, 134 points apart, under the heading; the content ends below them.
        const QList<kit::Button*> promos = untaggedButtons(screen.scrollView());
        ASSERT_EQ(promos.size(), 4);
        // The heading is 30 high, so 35 leaves a gap of 5 under it. With the heading at 157 the
        // first row is at 192, the last at 192 + 402 = 594, and the content ends at 728, 10 points
        // under the last row's bottom edge at 718.
        EXPECT_EQ(promos.first()->frame(), QRectF(32, c.headingY + 35, 256, 124));
        EXPECT_EQ(promos.last()->frame().y(), c.headingY + 35 + 3 * 134);
        EXPECT_EQ(screen.scrollView()->contentSize(), QSizeF(320, c.headingY + 35 + 4 * 134));
    }
}

TEST_F(ShareFixture, InstalledAppsAreNotPromotedAndWithoutRowsTheHeadingGoes)
{
    installed = {QStringLiteral("oxbrinvantorel"), QStringLiteral("oxbrindorvane")};
    {
        ShareViewController screen(&delegate);
        const QList<kit::Button*> promos = untaggedButtons(screen.scrollView());
        ASSERT_EQ(promos.size(), 2);
        EXPECT_EQ(promos[0]->currentImage().size(), ui::image("Quorrish.jpg").size());
        // The rows left over close up: the distance stays at one step of 134, where a hole for a
        // hidden row between them would make it 268.
        EXPECT_EQ(promos[1]->frame().y() - promos[0]->frame().y(), 134);
        EXPECT_TRUE(screen.promoteLabel());
    }
    installed = {QStringLiteral("oxbrinvantorel"), QStringLiteral("oxbrinquorrishpro"),
                 QStringLiteral("oxbrindorvane"), QStringLiteral("oxbrinmirthal")};
    ShareViewController screen(&delegate);
    EXPECT_TRUE(untaggedButtons(screen.scrollView()).isEmpty());
    EXPECT_FALSE(screen.promoteLabel());
    // A null promoteLabel() alone doesn't prove that the heading is gone, since a label could
    // still sit in the scroll view, so its subviews are searched for the text as well.
    for (kit::View* v : screen.scrollView()->subviews()) {
        if (auto* label = qobject_cast<kit::Label*>(v)) {
            EXPECT_NE(label->text(), QStringLiteral("Our Other Apps"));
        }
    }
}

TEST_F(ShareFixture, PromotionRowButtonsOpenTheirStorePages)
{
    QList<QUrl> opened;
    // The opener keeps a reference to `opened`, a local, so it has to be taken out again before
    // this test returns.
    ShareCore::setUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    ShareSettings s;
    s.storeHost = QStringLiteral("store.example");
    s.vantorelId = QStringLiteral("111111111");
    s.quorrishId = QStringLiteral("222222222");
    s.belmaricId = QStringLiteral("333333333");
    s.mirthalPhoneId = QStringLiteral("444444444");
    ShareCore::setDefaultSettings(s);
    ShareViewController screen(&delegate);
    for (kit::Button* b : untaggedButtons(screen.scrollView()))
        b->sendActions(kit::TouchUpInside);
    // Opener and settings are static and would carry over into later tests. They are reset before
    // the assertions, because a failed ASSERT leaves the function at once.
    ShareCore::setUrlOpener({});
    ShareCore::setDefaultSettings({});
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[2].path(), QStringLiteral("/app/id333333333"));
    EXPECT_EQ(opened[3].path(), QStringLiteral("/app/id444444444"));
}

TEST_F(ShareFixture, PhoneLayoutByScreenHeight)
{
    for (const char* device : {"phone", "phone-tall"}) {
        SCOPED_TRACE(device);
        screenharness::useDevice(QString::fromLatin1(device));
        ShareViewController screen(&delegate);
        const bool tall = QByteArray(device) == "phone-tall";
        EXPECT_EQ(screen.uiType(), tall ? 1 : 0);
        EXPECT_EQ(screen.view()->frame(), QRectF(0, 0, 320, tall ? 568 : 480));
        EXPECT_EQ(screen.topBar()->frame(), QRectF(0, 0, 320, tall ? 50 : 40));
        EXPECT_EQ(screen.scrollView()->frame(), QRectF(0, tall ? 50 : 40, 320, tall ? 518 : 440));
        EXPECT_EQ(screen.titleLabel()->text(), QStringLiteral("Save & Share"));
    }
}

TEST_F(ShareFixture, TheBannerGoesUnderTheTopBarWhenOrOnceItIsThere)
{
    kit::View* banner = nullptr;
    // The source reads `banner` when it is called, so the same source gives null while the first
    // screen is built and the real view from then on.
    ShareViewController::setBannerSource([&banner] { return banner; });
    auto shelf = std::make_unique<kit::View>(QRectF(0, 0, 320, 480)); // where the banner was before

    ShareViewController before(&delegate);
    EXPECT_EQ(before.scrollView()->frame(), QRectF(0, 40, 320, 440));
    banner = new kit::View(QRectF(0, 0, 300, 50));
    shelf->addSubview(banner);
    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(kADReceivedNotification));
    EXPECT_EQ(banner->superview(), before.view());
    // Centred across the 320 points, (320 - 300) / 2 = 10, and right under the bar at 40. The
    // scroll view gives up the banner's 50 points: its top goes from 40 to 90 and its height from
    // 440 to 390.
    EXPECT_EQ(banner->frame(), QRectF(10, 40, 300, 50));
    EXPECT_EQ(before.scrollView()->frame(), QRectF(0, 90, 320, 390));
    // A second notification moves nothing further.
    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(kADReceivedNotification));
    EXPECT_EQ(before.scrollView()->frame(), QRectF(0, 90, 320, 390));

    // A screen opened afterwards takes the one banner at once.
    screenharness::useDevice(QStringLiteral("phone-tall"));
    // The first screen is still alive and holds the banner, so this also checks that the view
    // moves from one screen to the next. Under the taller bar the grid starts at 50 + 50 = 100 and
    // keeps 568 - 100 = 468.
    ShareViewController after(&delegate);
    EXPECT_EQ(banner->superview(), after.view());
    EXPECT_EQ(banner->frame(), QRectF(10, 50, 300, 50));
    EXPECT_EQ(after.scrollView()->frame(), QRectF(0, 100, 320, 468));
    // `after` is destroyed later than this, so the banner is taken out of its view before it is
    // deleted.
    banner->removeFromSuperview();
    delete banner;
}

// --- Tablet console ------------------------------------------------------------------------------

TEST_F(ShareFixture, TabletConsoleGridSeparatorAndStrip)
{
    screenharness::useDevice(QStringLiteral("tablet"));
    weChatInstalled = true; // 7 targets: three rows of three
    auto main = std::make_unique<kit::View>(QRectF(0, 0, 1024, 768));
    ShareConsole console(main.get(), host.get(), &delegate, [] { return true; });
    EXPECT_EQ(console.view()->frame(), QRectF(668, 0, 356, 718));
    EXPECT_EQ(console.view()->superview(), main.get());
    EXPECT_EQ(console.rows(), 3);
    kit::View* openIn = console.view()->viewWithTag(tags::kOpenIn);
    ASSERT_TRUE(openIn);
    EXPECT_EQ(openIn->frame(), QRectF(35, 15 + 2 * 102, 72, 72)); // the seventh, first column
    // The heading's y: three rows of 102 plus 20 is 326. The strip then starts at 361 and is 683 -
    // 326 = 357 high, which brings its bottom to 718, the console's own height.
    const qreal e = 3 * 102 + 18 + 2;
    ASSERT_TRUE(console.promoteLabel());
    EXPECT_EQ(console.promoteLabel()->frame(), QRectF(8, e, 200, 30));
    EXPECT_EQ(console.promoteStrip()->frame(), QRectF(0, e + 35, 356, 683 - e));
    EXPECT_EQ(console.promoteStrip()->frame().bottom(), 718);
    const QList<kit::Button*> promos = untaggedButtons(console.promoteStrip());
    ASSERT_EQ(promos.size(), 4);
    EXPECT_EQ(promos[1]->frame(), QRectF(50, 144, 256, 124));
    // Rows repeat every 144 points in the strip, so four need 576. That is more than the strip's
    // 357, and the rest is reached by scrolling.
    EXPECT_EQ(console.promoteStrip()->contentSize(), QSizeF(350, 4 * 144));
}

TEST_F(ShareFixture, TabletSharesComposeAnewEachTimeAndNotInCaptureMode)
{
    screenharness::useDevice(QStringLiteral("tablet"));
    bool editMode = false;
    // No main view is given, so the console's view has no parent and the test owns it through
    // `owner`. The lambda looks at `editMode` when it is called, so flipping the flag later works
    // on this same console.
    ShareConsole console(nullptr, host.get(), &delegate, [&editMode] { return editMode; });
    std::unique_ptr<kit::View> owner(console.view());
    auto* albums = qobject_cast<kit::Button*>(console.view()->viewWithTag(tags::kAlbums));
    ASSERT_TRUE(albums);
    albums->sendActions(kit::TouchUpInside);
    // The share is given time to finish even though none is expected, so one started by mistake
    // would be counted below.
    finishShare();
    EXPECT_EQ(delegate.composed, 0);
    EXPECT_FALSE(kit::ActivityIndicator::shared()->isShowing());

    editMode = true;
    albums->sendActions(kit::TouchUpInside);
    finishShare();
    albums->sendActions(kit::TouchUpInside);
    finishShare();
    // Two presses give two compositions: the first picture isn't kept for the second share.
    EXPECT_EQ(delegate.composed, 2);
    EXPECT_EQ(sharers->shares.size(), 2);
}

// --- The main screen's wiring --------------------------------------------------------------------

TEST_F(ShareFixture, MainScreenShowsTheConsoleOnTabletsAndPushesTheScreenOnPhones)
{
    {
        screenharness::useDevice(QStringLiteral("tablet"));
        screenharness::MainScreen main;
        main.build(nullptr);
        main.controller->btnShareClicked();
        ASSERT_TRUE(main.controller->shareConsole());
        EXPECT_EQ(main.controller->shareConsoleView(), main.controller->shareConsole()->view());
        ASSERT_TRUE(main.controller->core());
        EXPECT_EQ(main.controller->core()->host(), main.controller.get());
        // Capture mode: the console's targets do nothing.
        auto* albums = qobject_cast<kit::Button*>(main.controller->shareConsoleView()->viewWithTag(tags::kAlbums));
        ASSERT_TRUE(albums);
        albums->sendActions(kit::TouchUpInside);
        finishShare();
        EXPECT_TRUE(sharers->shares.isEmpty());
        main.tearDown(3);
    }
    {
        screenharness::useDevice(QStringLiteral("phone"));
        screenharness::MainScreen main;
        main.build(nullptr);
        QImage photo(640, 640, QImage::Format_RGB32);
        photo.fill(QColor(90, 90, 90));
        main.controller->capture().chooseImage(photo);
        screenharness::settle(3);
        ASSERT_TRUE(main.controller->isEditMode());
        // Once a photo is being edited, the take button leads to the share screen, which is then
        // the navigation's top controller.
        main.controller->capture().btnTake()->sendActions(kit::TouchUpInside);
        auto* screen = dynamic_cast<ShareViewController*>(main.navigation->topController());
        ASSERT_TRUE(screen);
        screen->core()->btnShareClicked(tags::kAlbums);
        finishShare();
        ASSERT_EQ(sharers->shares.size(), 1);
        // The picture is the main screen's, at the photo's own size.
        EXPECT_EQ(sharers->shares.first().item.image.size(), main.controller->preview().imageInfo().image().size());
        screen->btnReturnClicked();
        clock.advance(1.0);
        EXPECT_EQ(main.navigation->count(), 1);
        CaptureFlow::setShareScreenFactory({});
        main.tearDown(3);
    }
}

TEST_F(ShareFixture, ThePictureComposedOnThePoolIsTheOneComposedHere)
{
    screenharness::useDevice(QStringLiteral("tablet"));
    screenharness::MainScreen main;
    main.build(nullptr);
    QImage photo(1336, 1336, QImage::Format_RGB32);
    // Red follows x and green follows y, so a picture that is shifted, flipped or scaled
    // differently would not compare equal.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    main.controller->capture().chooseImage(photo);
    screenharness::settle(3);
    ASSERT_TRUE(main.controller->isEditMode());
    main.controller->captions().addNewText(QStringLiteral("Sunvale"));
    const ShareImageResult here = main.controller->getShareImage();
    ASSERT_TRUE(here) << qPrintable(here.error);
    std::function<ShareImageResult()> work = main.controller->prepareShareImage();
    ASSERT_TRUE(work);
    // prepareShareImage() runs on this thread and the function it returns runs on the pool.
    // result() blocks this thread without handling events, so that function must not wait for the
    // main thread to do anything.
    QFuture<ShareImageResult> pooled = QtConcurrent::run(work);
    const ShareImageResult there = pooled.result();
    ASSERT_TRUE(there) << qPrintable(there.error);
    EXPECT_EQ(there.image.convertToFormat(QImage::Format_RGB32), here.image.convertToFormat(QImage::Format_RGB32));
    main.tearDown(3);
}
