// The share hub: which targets are listed, what each target is handed, the
// picture composed once and reused, and the store pages.
#include "tests/share/ShareFixture.h"

#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ScrollView.h"

#include <QFile>

#include <QImage>
#include <QUrlQuery>

using namespace sharetest;
namespace tags = sharetags;

namespace {

// One state of the device and its apps, with the tags expected for it in display order.
struct ListingCase {
    const char* name;
    double systemVersion;
    bool facebook, twitter, instagram, weChat;
    QList<int> expected;
};

// ShareFixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ListingTest : public ShareFixture, public ::testing::WithParamInterface<ListingCase>
{
};

} // namespace

TEST_P(ListingTest, ListsTheTargetsTheDesktopOffersInTableOrder)
{
    const ListingCase& c = GetParam();
    // The version, the accounts and the installed apps are all set before the core is built, so
    // the listing sees one consistent state.
    screenharness::useDevice(QStringLiteral("phone"), std::nullopt, c.systemVersion);
    if (c.facebook)
        accounts->available.insert(int(social::Service::Facebook));
    if (c.twitter)
        accounts->available.insert(int(social::Service::Twitter));
    sharers->instagram = c.instagram;
    weChatInstalled = c.weChat;

    ShareCore core(host.get(), &delegate);
    const ShareCore::ShareIcons icons = core.getShareIcons();
    EXPECT_EQ(icons.tags, c.expected);
    // The three lists run in parallel: the same index in each describes one target, so unequal
    // lengths would pair a name with the wrong tag.
    ASSERT_EQ(icons.images.size(), icons.tags.size());
    ASSERT_EQ(icons.names.size(), icons.tags.size());
    EXPECT_EQ(icons.names.first(), QStringLiteral("Albums"));
    EXPECT_EQ(icons.images.last(), QStringLiteral("ShareSendTo.png"));
    EXPECT_EQ(icons.names.last(), QStringLiteral("Open In..."));
    // Below 6 both Facebook and Twitter are listed without any account, so there is nothing to
    // ask.
    if (c.systemVersion < 6) {
        EXPECT_EQ(accounts->asked, 0) << "below 6 the accounts are not asked";
    }
}

// Albums, Mail, Copy, Print and Open In appear in every case, and the optional targets fall
// between Print and Open In. An installed WeChat adds two entries, one for each scene. The last
// case runs at 6.0, the lowest version at which the accounts decide.
INSTANTIATE_TEST_SUITE_P(
    Targets, ListingTest,
    ::testing::Values(
        ListingCase{"Desktop", 7.0, false, false, false, false,
                    {tags::kAlbums, tags::kMail, tags::kCopy, tags::kPrint, tags::kOpenIn}},
        ListingCase{"BelowSixWithoutAccounts", 5.1, false, false, false, false,
                    {tags::kAlbums, tags::kMail, tags::kCopy, tags::kPrint, tags::kFacebook, tags::kTwitter,
                     tags::kOpenIn}},
        ListingCase{"FacebookAccountOnly", 7.0, true, false, false, false,
                    {tags::kAlbums, tags::kMail, tags::kCopy, tags::kPrint, tags::kFacebook, tags::kOpenIn}},
        ListingCase{"WeChatBothScenesSideBySide", 7.0, false, false, false, true,
                    {tags::kAlbums, tags::kMail, tags::kCopy, tags::kPrint, tags::kWeiXin, tags::kMoments,
                     tags::kOpenIn}},
        ListingCase{"Everything", 6.0, true, true, true, true,
                    {tags::kAlbums, tags::kMail, tags::kCopy, tags::kPrint, tags::kFacebook, tags::kTwitter,
                     tags::kInstagram, tags::kWeiXin, tags::kMoments, tags::kOpenIn}}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return std::string(info.param.name); });

// --- Hand-over ---------------------------------------------------------------------------------

TEST_F(ShareFixture, EachTargetGetsThePictureWithItsText)
{
    // The mail link below is built from these two values, in the same form as the store's app
    // page.
    ShareSettings settings;
    settings.storeHost = QStringLiteral("store.example");
    settings.appStoreId = QStringLiteral("123456789");
    ShareCore core(host.get(), &delegate);
    core.setSettings(settings);

    struct Case {
        int tag;
        sharing::SharerKind kind;
        bool withText;
    };
    // Albums and Copy take the bare picture; the other targets also get the title.
    const Case cases[] = {
        {tags::kAlbums, sharing::SharerKind::Album, false},   {tags::kCopy, sharing::SharerKind::Copy, false},
        {tags::kPrint, sharing::SharerKind::Print, true},     {tags::kFacebook, sharing::SharerKind::Facebook, true},
        {tags::kTwitter, sharing::SharerKind::Twitter, true}, {tags::kInstagram, sharing::SharerKind::Instagram, true},
        {tags::kMail, sharing::SharerKind::Mail, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Emptied in each round, so a count of one proves that this click led to exactly one
        // hand-over.
        sharers->shares.clear();
        core.btnShareClicked(c.tag);
        finishShare();
        ASSERT_EQ(sharers->shares.size(), 1);
        const RecordingSharers::Share& s = sharers->shares.first();
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.item.image, delegate.picture);
        EXPECT_EQ(s.item.title, c.withText ? QStringLiteral("Created by #Sunvale#") : QString());
        if (c.kind == sharing::SharerKind::Mail) {
            EXPECT_EQ(s.item.link, QUrl(QStringLiteral("https://store.example/app/id123456789?mt=8")));
        }
        if (c.kind == sharing::SharerKind::Album) {
            EXPECT_EQ(s.item.exif, QByteArrayLiteral("exif"));
            // Calling an empty std::function throws, so the test stops here if no writer was
            // passed.
            ASSERT_TRUE(s.item.writeRecipe);
            // The writer has to lead back to the delegate with the path unchanged; the fake notes
            // it, and the next line finds it there.
            EXPECT_TRUE(s.item.writeRecipe(QStringLiteral("x.sunvale.json"), nullptr));
            EXPECT_EQ(delegate.recipes, QStringList{QStringLiteral("x.sunvale.json")});
        }
    }
    // Unused tags hand nothing to anyone.
    sharers->shares.clear();
    // Time is moved on after each click as well, because a share begun by mistake would be
    // recorded only after the delay and the trip to the pool.
    for (int tag : {154, 156, 162}) {
        core.btnShareClicked(tag);
        finishShare();
    }
    EXPECT_TRUE(sharers->shares.isEmpty());
    EXPECT_TRUE(weChatOpened.isEmpty());
}

TEST_F(ShareFixture, TheIndicatorIsUpBeforeTheCompositionStarts)
{
    ShareCore core(host.get(), &delegate);
    core.btnShareClicked(tags::kAlbums);
    // Checked straight after the click, with the clock still standing: the indicator is put up by
    // the click itself and not by the delayed fetch.
    EXPECT_EQ(kit::ActivityIndicator::shared()->mode(), kit::ActivityIndicator::Mode::Busy);
    EXPECT_EQ(kit::ActivityIndicator::shared()->text(), QStringLiteral("Processing..."));
    EXPECT_EQ(delegate.composed, 0);
    // Still within the delay. finishShare() adds 0.011, which makes 0.016 in total and takes the
    // clock past it.
    clock.advance(0.005);
    EXPECT_EQ(delegate.composed, 0);
    finishShare();
    EXPECT_EQ(delegate.composed, 1);
    EXPECT_FALSE(kit::ActivityIndicator::shared()->isShowing());
    EXPECT_EQ(sharers->shares.size(), 1);
}

TEST_F(ShareFixture, AMissingPhotoIsSaidAndNothingIsShared)
{
    // Covers both ways to the picture: with async the error comes back from the pool, without it
    // straight from getShareImage(). The user has to see the same message either way.
    for (bool async : {true, false}) {
        SCOPED_TRACE(async);
        delegate.async = async;
        delegate.picture = QImage();
        delegate.error = QStringLiteral("The original photo is no longer available. Please take or pick it again.");
        ShareCore core(host.get(), &delegate);
        core.btnShareClicked(tags::kAlbums);
        finishShare();
        EXPECT_TRUE(sharers->shares.isEmpty());
        // A failed composition leaves no stored result, so it cannot be mistaken for a finished
        // picture later.
        EXPECT_TRUE(core.result().isNull());
        ASSERT_EQ(alerts().size(), 1);
        EXPECT_EQ(alerts().first()->message(), delegate.error);
        // Without this the second round would find the first round's alert as well and count two.
        closeAlerts();
    }
}

TEST_F(ShareFixture, OneVisitOfTheShareScreenComposesThePictureOnce)
{
    auto screen = std::make_shared<ShareViewController>(&delegate);
    for (int tag : {tags::kAlbums, tags::kCopy}) {
        // Goes through the real buttons, which carry the share tags as view tags, so their
        // connection to the core is tested too.
        auto* button = qobject_cast<kit::Button*>(screen->scrollView()->viewWithTag(tag));
        ASSERT_TRUE(button);
        button->sendActions(kit::TouchUpInside);
        finishShare();
    }
    // Two shares but one composition: the second is served from the picture kept by the first.
    EXPECT_EQ(delegate.composed, 1);
    ASSERT_EQ(sharers->shares.size(), 2);
    EXPECT_EQ(sharers->shares[0].kind, sharing::SharerKind::Album);
    EXPECT_EQ(sharers->shares[1].kind, sharing::SharerKind::Copy);
    EXPECT_EQ(sharers->shares[1].item.image, delegate.picture);

    // A new visit composes anew.
    auto next = std::make_shared<ShareViewController>(&delegate);
    // The first screen is still alive here, so the picture is kept for each screen's own core and
    // is not shared between them.
    next->core()->btnShareClicked(tags::kAlbums);
    finishShare();
    EXPECT_EQ(delegate.composed, 2);
}

TEST_F(ShareFixture, TheHubIsTheSharersRootWhileItLives)
{
    {
        // The inner block ends the core's life: construction registers the host as the sharers'
        // root, and destruction has to take it back so that no stale pointer stays behind.
        ShareCore core(host.get(), &delegate);
        EXPECT_EQ(sharers->rootController(), host.get());
    }
    EXPECT_EQ(sharers->rootController(), nullptr);
}

TEST_F(ShareFixture, AShareScreenClosedDuringTheCompositionDropsIt)
{
    auto screen = std::make_shared<ShareViewController>(&delegate);
    screen->core()->btnShareClicked(tags::kAlbums);
    // finishShare() would not do here, as it also delivers the answer. Without processed events
    // the answer cannot have arrived yet, even if the pool is already done.
    clock.advance(0.011); // the composition is on the pool
    screen->btnReturnClicked();
    // Now the late answer gets its chance to arrive, after the screen was closed, and it must not
    // lead to a share.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sharers->shares.isEmpty());
    // The normal end of the share was never reached, so closing the screen has to take the
    // indicator down as well.
    EXPECT_FALSE(kit::ActivityIndicator::shared()->isShowing());
}

// --- WeChat ------------------------------------------------------------------------------------

TEST_F(ShareFixture, WeChatGetsAThumbnailOfExactly90PixelsAndTheScene)
{
    weChatInstalled = true;
    ShareCore core(host.get(), &delegate); // a 300 x 200 picture
    for (int tag : {tags::kWeiXin, tags::kMoments}) {
        SCOPED_TRACE(tag);
        weChatOpened.clear();
        core.btnShareClicked(tag);
        finishShare();
        ASSERT_EQ(weChatOpened.size(), 1);
        const QUrl url = weChatOpened.first();
        EXPECT_EQ(url.scheme(), QStringLiteral("weixin"));
        EXPECT_EQ(url.path(), QStringLiteral("/wx0123456789abcdef/sendreq/"));
        const QUrlQuery query(url);
        // The two tags differ only in the scene: 0 for kWeiXin and 1 for kMoments.
        const int scene = tag == tags::kWeiXin ? 0 : 1;
        EXPECT_EQ(query.queryItemValue(QStringLiteral("scene")).toInt(), scene);

        // The URL carries only the path of a file; the pictures themselves are in that file, in
        // the form decodeMessage() reads.
        QFile file(query.queryItemValue(QStringLiteral("message")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        wechat::SendMessageToWXReq request;
        ASSERT_TRUE(wechat::WXApi::decodeMessage(file.readAll(), &request));
        // The scene is given twice, in the URL and inside the message, and both have to agree.
        EXPECT_EQ(request.scene, scene);
        EXPECT_FALSE(request.bText);
        // Fitting 300 x 200 into 90 pixels would give 90 x 60, so the thumbnail has to be made
        // square, while the picture sent along keeps its full size.
        EXPECT_EQ(QImage::fromData(request.message.thumbData).size(), QSize(90, 90));
        EXPECT_EQ(QImage::fromData(request.message.mediaObject.imageData).size(), QSize(300, 200));
    }
    // Success is for the app to say when WeChat answers, not the hub.
    EXPECT_EQ(sendFinished, 0);
}

TEST_F(ShareFixture, WeChatGoneByTheTimeOfTheShareIsSaid)
{
    weChatInstalled = false;
    ShareCore core(host.get(), &delegate);
    // The tag is clicked directly, as when WeChat disappears after the icons were listed. The
    // check at the time of the share then has to catch it and tell the user.
    core.btnShareClicked(tags::kWeiXin);
    finishShare();
    EXPECT_TRUE(weChatOpened.isEmpty());
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_EQ(alerts().first()->message(), QStringLiteral("WeChat could not be reached."));
}

TEST(WeChatMessage, RefusesWhatIsNotAMessage)
{
    wechat::SendMessageToWXReq request;
    request.scene = 1;
    // Plain filler bytes suffice, since decoding is expected to restore the fields without reading
    // them as pictures.
    request.message.thumbData = QByteArray(100, 'a');
    request.message.mediaObject.imageData = QByteArray(1000, 'b');
    QByteArray bytes = wechat::WXApi::encodeMessage(request);
    wechat::SendMessageToWXReq back;
    // The intact message has to decode first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(wechat::WXApi::decodeMessage(bytes, &back));
    EXPECT_EQ(back.message.mediaObject.imageData, request.message.mediaObject.imageData);
    // Ten bytes short, the message has to be refused as a whole instead of yielding a shortened
    // picture.
    EXPECT_FALSE(wechat::WXApi::decodeMessage(bytes.left(bytes.size() - 10), &back));
    EXPECT_FALSE(wechat::WXApi::decodeMessage(QByteArray("not a message at all"), &back));
}

TEST(WeChatResponse, OnlyTheAppsOwnReturnUrlIsAnAnswer)
{
    struct Recorder : wechat::WXApiDelegate {
        void onResp(const wechat::SendMessageToWXResp& r) override { codes.append(r.errCode); }
        QList<int> codes;
    } recorder;
    // The registered id doubles as the URL scheme by which an answer is recognised.
    ASSERT_TRUE(wechat::WXApi::registerApp(QStringLiteral("wx0123456789abcdef")));
    EXPECT_TRUE(wechat::WXApi::handleOpenURL(QUrl(QStringLiteral("wx0123456789abcdef://sendresp/?errCode=0")), &recorder));
    // An error code still counts as an answer: true means that the URL was meant for this app, not
    // that the share succeeded.
    EXPECT_TRUE(wechat::WXApi::handleOpenURL(QUrl(QStringLiteral("wx0123456789abcdef://sendresp/?errCode=-2")), &recorder));
    EXPECT_FALSE(wechat::WXApi::handleOpenURL(QUrl(QStringLiteral("wxother://sendresp/?errCode=0")), &recorder));
    EXPECT_FALSE(wechat::WXApi::handleOpenURL(QUrl(QStringLiteral("fb123://authorize")), &recorder));
    // The two refused URLs must not have reached the delegate, so only the first two codes are
    // there, in order.
    EXPECT_EQ(recorder.codes, (QList<int>{0, -2}));
}

// --- Store pages ---------------------------------------------------------------------------------

TEST_F(ShareFixture, PromotionsOpenTheirStorePagesAndMirthalHasAnEditionPerDevice)
{
    QList<QUrl> opened;
    // The opener is static and captures the local list by reference, so it has to be reset before
    // the test returns.
    ShareCore::setUrlOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    ShareSettings s;
    s.storeHost = QStringLiteral("store.example");
    s.vantorelId = QStringLiteral("111111111");
    s.mirthalPhoneId = QStringLiteral("444444444");
    s.mirthalTabletId = QStringLiteral("555555555");
    ShareCore core(host.get(), &delegate);
    core.setSettings(s);
    core.btnVantorelClicked();
    core.btnQuorrishClicked(); // no identifier: nothing opens
    core.btnMirthalClicked();
    // The same core is used before and after the change of device, so the edition has to be chosen
    // at the click and not when the core is built.
    screenharness::useDevice(QStringLiteral("tablet"));
    core.btnMirthalClicked();
    ShareCore::setUrlOpener({});
    // Four clicks, three pages: the one without an identifier leaves no entry, and the others keep
    // the order of the clicks.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://store.example/app/id111111111?mt=8")),
                                   QUrl(QStringLiteral("https://store.example/app/id444444444?mt=8")),
                                   QUrl(QStringLiteral("https://store.example/app/id555555555?mt=8"))}));
}
