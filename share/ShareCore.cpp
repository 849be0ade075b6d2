/*
 * Takes a share from a button's tag to the chosen target. A press records the tag and either
 * shares the kept picture or has the delegate compose one, on a worker thread when the delegate
 * can split off the work; each way of composing ends in fetched(), which stores the picture and
 * calls shareImage() to dispatch on the tag. WeChat and "Open In" do their encoding in a second
 * background step, while the other targets go to the shared sharers object. The store pages are a
 * separate path that needs only the settings.
 */
#include "share/ShareCore.h"

#include "edit/ImageFilter.h"
#include "edit/ImageInfo.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/Url.h"
#include "platform/kit/controls/Control.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/sharing/Background.h"
#include "platform/sharing/DesktopApps.h"
#include "platform/sharing/Sharers.h"
#include "platform/social/SocialAccounts.h"
#include "platform/storage/Directories.h"
#include "platform/wechat/WXApi.h"
#include "share/ShareDelegate.h"

#include <QDir>
#include <QUrlQuery>

namespace {

// Between showing the activity indicator and starting the composition, so the
// indicator is drawn first.
constexpr double kFetchDelay = 0.01;

// One slot for the process. A hub copies it when constructed, so changing the defaults later
// reaches only hubs made afterwards; an existing one is changed through setSettings().
ShareSettings& defaultSettingsSlot()
{
    static ShareSettings settings;
    return settings;
}

// Empty by default, in which case btnADClicked() falls back to kit::openUrl().
std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

void alert(const QString& message)
{
    kit::AlertView::show(kit::localized("Alert"), message, kit::localized("OK"));
}

struct Target {
    int tag;
    const char* image;
    const char* name;
};

// The order here is the order of the buttons on both surfaces. A new entry also needs a case in
// shareImage(), where an unknown tag does nothing, and one in getShareIcons() if it depends on
// what is installed.
constexpr Target kTargets[] = {
    {sharetags::kAlbums, "ShareAlbums.png", SUNVALE_TEXT("Albums")},
    {sharetags::kMail, "ShareMail.png", SUNVALE_TEXT("Mail")},
    {sharetags::kCopy, "ShareCopy.png", SUNVALE_TEXT("Copy")},
    {sharetags::kPrint, "SharePrint.png", SUNVALE_TEXT("Print")},
    {sharetags::kFacebook, "ShareFacebook.png", SUNVALE_TEXT("Facebook")},
    {sharetags::kTwitter, "ShareTwitter.png", SUNVALE_TEXT("Twitter")},
    {sharetags::kInstagram, "ShareInstagram.png", SUNVALE_TEXT("Instagram")},
    {sharetags::kWeiXin, "ShareWeiXin.png", SUNVALE_TEXT("WeiXin")},
    {sharetags::kMoments, "ShareMoments.png", SUNVALE_TEXT("Moments")},
    {sharetags::kOpenIn, "ShareSendTo.png", SUNVALE_TEXT("Open In...")},
};

} // namespace

ShareCore::ShareCore(kit::ScreenController* host, ShareDelegate* delegate)
    : m_host(host)
    , m_delegate(delegate)
    , m_settings(defaultSettingsSlot())
{
    // The sharers object is shared by the process, so the hub built last decides which screen the
    // forms are presented from.
    sharing::Sharers::shared().setRootController(host);
}

ShareCore::~ShareCore()
{
    // Cleared only while it still names this hub's host: a newer hub may have put its own there,
    // and that one must stay.
    if (sharing::Sharers::shared().rootController() == m_host)
        sharing::Sharers::shared().setRootController(nullptr);
    // A composition still running is dropped with the hub; so is its indicator.
    if (m_fetching)
        kit::ActivityIndicator::shared()->hide();
}

// --- Settings, texts and links ---------------------------------------------------------------

void ShareCore::setDefaultSettings(const ShareSettings& settings)
{
    defaultSettingsSlot() = settings;
}

ShareSettings ShareCore::defaultSettings()
{
    return defaultSettingsSlot();
}

void ShareCore::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener() = std::move(opener);
}

QString ShareCore::shareText()
{
    return kit::localized("Created by #Sunvale#");
}

// An identifier of 123 gives the path /app/id123 on the given host. The result is empty when
// either part is missing or the pieces do not form a valid URL, so callers need to test only for
// an empty URL.
QUrl ShareCore::storeLink(const QString& host, const QString& storeId)
{
    if (host.isEmpty() || storeId.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/app/id") + storeId);
    url.setQuery(QStringLiteral("mt=8"));
    return url.isValid() ? url : QUrl();
}

QUrl ShareCore::appStoreLink() const
{
    return storeLink(m_settings.storeHost, m_settings.appStoreId);
}

// --- Targets ------------------------------------------------------------------------------------

ShareCore::ShareIcons ShareCore::getShareIcons() const
{
    // Below system version 6.0 Facebook and Twitter are listed without asking for an account; from
    // 6.0 on each needs its service to be available.
    const bool beforeSix = kit::Device::systemVersion() < 6.0;
    const social::Accounts& accounts = social::Accounts::current();
    const bool weChat = wechat::WXApi::isWXAppInstalled();
    ShareIcons icons;
    // The three lists are filled together, so one index means the same target in each. On version
    // 6.0 or later, with no social account, no Instagram and no WeChat, five of the ten remain:
    // Albums, Mail, Copy, Print and Open In.
    for (const Target& t : kTargets) {
        bool listed = true;
        switch (t.tag) {
        case sharetags::kFacebook:
            listed = beforeSix || accounts.isAvailable(social::Service::Facebook);
            break;
        case sharetags::kTwitter:
            listed = beforeSix || accounts.isAvailable(social::Service::Twitter);
            break;
        case sharetags::kInstagram:
            listed = sharing::Sharers::shared().canShare(sharing::SharerKind::Instagram);
            break;
        case sharetags::kWeiXin:
        case sharetags::kMoments:
            listed = weChat;
            break;
        default:
            break;
        }
        if (!listed)
            continue;
        icons.images << QString::fromLatin1(t.image);
        icons.names << kit::localized(t.name);
        icons.tags << t.tag;
    }
    return icons;
}

// --- A share -----------------------------------------------------------------------------------

void ShareCore::btnShareClicked(kit::Control* sender)
{
    if (sender)
        btnShareClicked(sender->tag());
}

void ShareCore::btnShareClicked(int tag)
{
    // A composition under way serves the target chosen last.
    m_shareTag = tag;
    // A picture kept from an earlier share goes out at once, with no composition and no indicator.
    if (!m_result.isNull()) {
        shareImage();
        return;
    }
    // The tag was already replaced above, so pressing Mail and then Copy during one composition
    // gives a single share, to Copy.
    if (m_fetching)
        return;
    // Set before the delay rather than when the work starts, so a second press within the delay
    // cannot queue another composition.
    m_fetching = true;
    kit::ActivityIndicator::shared()->show(kit::localized("Processing..."));
    kit::RunLoop::after(kFetchDelay, [this] { fetchImage(); }, this);
}

void ShareCore::fetchImage()
{
    // Set again because this step is public and can be entered without btnShareClicked().
    m_fetching = true;
    if (!m_delegate) {
        // Even without a delegate the share ends in fetched(), which clears the flag and hides the
        // indicator; the null picture then stops it there.
        fetched(ShareImageResult{});
        return;
    }
    // Called here, on the main thread, so the delegate can take its inputs before the work moves
    // away. An empty function means it cannot split the work, and the picture is composed in
    // place, blocking this thread until it is done.
    std::function<ShareImageResult()> work = m_delegate->prepareShareImage();
    if (!work) {
        fetched(m_delegate->getShareImage());
        return;
    }
    sharing::runInBackground<ShareImageResult>(this, std::move(work),
                                               [this](ShareImageResult result) { fetched(std::move(result)); });
}

// The common end of a composition. The flag and the indicator are reset before the signal, so a
// listener finds isFetching() false, but result() does not hold the new picture yet. On failure
// m_result is left untouched; if it was null, the next press composes again.
void ShareCore::fetched(ShareImageResult result)
{
    m_fetching = false;
    kit::ActivityIndicator::shared()->hide();
    emit imageFetched();
    if (result.image.isNull()) {
        // The reason, when there is one, is the user's to know; nothing is shared.
        if (!result.error.isEmpty())
            alert(result.error);
        return;
    }
    m_result = std::move(result.image);
    shareImage();
}

void ShareCore::shareImage()
{
    if (m_result.isNull())
        return;
    sharing::Sharers& sharers = sharing::Sharers::shared();
    sharing::ShareItem item;
    item.image = m_result;
    // Each target gets only the fields set in its case: a title for the four grouped ones, camera
    // data and a recipe writer for Albums, a title and store link for Mail, the bare picture for
    // Copy.
    switch (m_shareTag) {
    case sharetags::kFacebook:
    case sharetags::kTwitter:
    case sharetags::kPrint:
    case sharetags::kInstagram: {
        item.title = shareText();
        // Instagram is the fallback of this chain, so a tag added to the case group needs its own
        // test here or it is shared as Instagram.
        const sharing::SharerKind kind = m_shareTag == sharetags::kFacebook  ? sharing::SharerKind::Facebook
                                         : m_shareTag == sharetags::kTwitter ? sharing::SharerKind::Twitter
                                         : m_shareTag == sharetags::kPrint   ? sharing::SharerKind::Print
                                                                             : sharing::SharerKind::Instagram;
        sharers.share(kind, item);
        break;
    }
    case sharetags::kAlbums: {
        if (m_delegate) {
            item.exif = m_delegate->shareExif();
            const ShareDelegate* delegate = m_delegate;
            // The recipe is passed as a function because its path is chosen by whoever calls it,
            // not here. It holds the plain delegate pointer, so the delegate must live until the
            // album share is finished.
            item.writeRecipe = [delegate](const QString& path, QString* error) {
                return delegate->writeRecipe(path, error);
            };
        }
        sharers.share(sharing::SharerKind::Album, item);
        break;
    }
    case sharetags::kCopy:
        sharers.share(sharing::SharerKind::Copy, item);
        break;
    case sharetags::kMail:
        item.title = shareText();
        // Empty when the store host or this app's identifier is not configured.
        item.link = appStoreLink();
        sharers.share(sharing::SharerKind::Mail, item);
        break;
    case sharetags::kWeiXin:
        shareToWeChat(m_result, wechat::WXSceneSession);
        break;
    case sharetags::kMoments:
        shareToWeChat(m_result, wechat::WXSceneTimeline);
        break;
    case sharetags::kOpenIn:
        OpenIn(m_result);
        break;
    default:
        break;
    }
}

// Builds the message on a worker and sends it from the completion step. The worker gets its own
// QImage, which shares the pixels, and does not touch the hub, so clear() meanwhile has no effect
// on it.
void ShareCore::shareToWeChat(const QImage& image, int scene)
{
    if (image.isNull())
        return;
    kit::ActivityIndicator::shared()->show(kit::localized("Processing..."));
    sharing::runInBackground<wechat::SendMessageToWXReq>(
        this,
        [image, scene] {
            wechat::SendMessageToWXReq request;
            // The thumbnail is stretched to exactly 90 x 90 pixels, whatever the
            // picture's aspect.
            QImage picture = image;
            // Changes only the local copy; the full picture encoded below keeps its own ratio.
            picture.setDevicePixelRatio(1);
            request.message.thumbData = imageio::encodeJpeg(ImageFilter::resize(picture, QSizeF(90, 90)), 80);
            request.message.mediaObject.imageData = imageio::encodeJpeg(image, 80);
            request.bText = false;
            request.scene = scene;
            return request;
        },
        [](wechat::SendMessageToWXReq request) {
            kit::ActivityIndicator::shared()->hide();
            // The answer comes back later through the app's return URL.
            if (!wechat::WXApi::sendReq(request))
                alert(kit::localized("WeChat could not be reached."));
        });
}

// mkpath also succeeds when the folder already exists, so an empty result means there is no
// temporary directory or it could not be made. OpenIn() calls this on its worker thread, which
// works because it is static and uses no hub state.
QString ShareCore::getDircPath()
{
    const QString temp = ImageInfo::getTempDirectory();
    if (temp.isEmpty() || !QDir().mkpath(temp))
        return {};
    return temp;
}

void ShareCore::OpenIn(const QImage& image)
{
    if (image.isNull())
        return;
    // Two failures are told apart here: an empty path means the file was not written, while a path
    // with no apps means nothing handles JPEG.
    struct Prepared {
        QString path;
        QList<sharing::DesktopApp> apps;
    };
    kit::ActivityIndicator::shared()->show(kit::localized("Processing..."));
    sharing::runInBackground<Prepared>(
        this,
        [image] {
            Prepared prepared;
            const QString folder = getDircPath();
            if (folder.isEmpty())
                return prepared;
            // The name is fixed, so a later "Open In" replaces the file instead of adding another
            // one.
            const QString path = folder + QStringLiteral("/TempOpenIn.jpg");
            const QByteArray jpeg = imageio::encodeJpeg(image, 100);
            if (jpeg.isEmpty() || !storage::writeFileAtomically(path, jpeg))
                return prepared;
            prepared.path = path;
            prepared.apps = sharing::desktopapps::appsFor(QStringLiteral("image/jpeg"));
            return prepared;
        },
        [this](Prepared prepared) {
            kit::ActivityIndicator::shared()->hide();
            if (prepared.path.isEmpty()) {
                alert(kit::localized("The picture could not be prepared."));
                return;
            }
            if (prepared.apps.isEmpty()) {
                m_dic = nullptr;
                kit::AlertView::show(kit::localized("Alert"), kit::localized("No compatible apps installed"),
                                     kit::localized("OK"));
                return;
            }
            QStringList names;
            for (const sharing::DesktopApp& app : prepared.apps)
                names << app.name;
            // The menu's answer may come after the hub is gone. Only the reset of m_dic needs the
            // hub and is guarded by this pointer; the launch works from the copied list and path.
            QPointer<ShareCore> self(this);
            const QList<sharing::DesktopApp> apps = prepared.apps;
            const QString path = prepared.path;
            m_dic = kit::AlertView::show(kit::localized("Open In..."), QString(), kit::localized("Cancel"), names,
                                         [self, apps, path](kit::AlertView*, int index) {
                                             if (self)
                                                 self->documentInteractionControllerDidDismissOpenInMenu();
                                             // Index 0 is Cancel and the apps start at 1. With
                                             // three apps 1 to 3 are accepted, and index 2
                                             // launches apps.at(1).
                                             if (index < 1 || index > apps.size())
                                                 return;
                                             const sharing::DesktopApp& app = apps.at(index - 1);
                                             if (!sharing::desktopapps::launch(app, path))
                                                 alert(kit::localized("%1 could not be started.").arg(app.name));
                                         });
        });
}

void ShareCore::documentInteractionControllerDidDismissOpenInMenu()
{
    m_dic = nullptr;
}

// --- Store pages --------------------------------------------------------------------------------

void ShareCore::btnADClicked(const QString& storeId)
{
    // The desktop has no store sheet inside the app: the store's web page opens
    // in the browser.
    const QUrl url = storeLink(m_settings.storeHost, storeId);
    if (url.isEmpty())
        return;
    // A replaced opener takes the URL instead of the browser, and its answer is not used.
    if (urlOpener())
        urlOpener()(url);
    else
        kit::openUrl(url);
}

void ShareCore::btnVantorelClicked()
{
    btnADClicked(m_settings.vantorelId);
}

void ShareCore::btnQuorrishClicked()
{
    btnADClicked(m_settings.quorrishId);
}

void ShareCore::btnBelmaricClicked()
{
    btnADClicked(m_settings.belmaricId);
}

void ShareCore::btnMirthalClicked()
{
    // This app has separate identifiers for tablet and phone, so the device decides which page
    // opens.
    btnADClicked(kit::Device::isTablet() ? m_settings.mirthalTabletId : m_settings.mirthalPhoneId);
}

// Drops only the kept picture. The chosen tag stays, and a composition already running goes on and
// stores its picture when it arrives.
void ShareCore::clear()
{
    m_result = QImage();
}
