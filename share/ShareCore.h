#pragma once
// The share hub behind the phone's share screen and the tablet's share
// console: it lists the targets the desktop offers, gets the finished picture
// from its delegate, hands it to the chosen target, and opens the store pages
// of the maker's other apps.
//
// The picture is composed off the main thread (the activity indicator shows
// "Processing..." meanwhile and the screen keeps answering) and kept until
// clear(), so one visit of the share screen composes it once however many
// targets are chosen.
#include "platform/kit/screens/AlertView.h"
#include "platform/kit/screens/ScreenController.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class ShareDelegate;
struct ShareImageResult;

namespace kit {
class Control;
} // namespace kit

// Share target tags: on the buttons of both surfaces and in shareTag.
namespace sharetags {
constexpr int kFacebook = 150;
constexpr int kTwitter = 151;
constexpr int kAlbums = 152;
constexpr int kMail = 153;
constexpr int kCopy = 155;
constexpr int kWeiXin = 157;
constexpr int kMoments = 158;
constexpr int kPrint = 159;
constexpr int kInstagram = 160;
constexpr int kOpenIn = 161;
} // namespace sharetags

// The store identifiers and the store's host, as build settings give them.
// An empty identifier leaves its store page unopened.
struct ShareSettings {
    QString storeHost;       // the store's web pages, e.g. "store.example"
    QString appStoreId;      // this app
    QString vantorelId;
    QString quorrishId;
    QString belmaricId;
    QString mirthalPhoneId;
    QString mirthalTabletId;
};

class ShareCore : public QObject
{
    Q_OBJECT
public:
    // initWithHost: forms, menus and store pages are presented from `host`;
    // `delegate` supplies the picture and must outlive the shares it starts.
    ShareCore(kit::ScreenController* host, ShareDelegate* delegate);
    ~ShareCore() override;

    struct ShareIcons {
        QStringList images;
        QStringList names; // localised
        QList<int> tags;
    };
    // The targets the desktop offers now, in their order.
    ShareIcons getShareIcons() const;

    // A target button's action: its tag chooses the target.
    void btnShareClicked(kit::Control* sender);
    void btnShareClicked(int tag);

    // The steps of a share.
    void fetchImage();
    void shareImage();
    void shareToWeChat(const QImage& image, int scene);
    void OpenIn(const QImage& image);
    // The "Temp" folder of the private temporary directory, made when missing;
    // empty when there is none.
    static QString getDircPath();

    // Store pages.
    void btnADClicked(const QString& storeId);
    void btnVantorelClicked();
    void btnQuorrishClicked();
    void btnBelmaricClicked();
    void btnMirthalClicked();

    // Forgets the picture: the next share composes a new one.
    void clear();

    void documentInteractionControllerDidDismissOpenInMenu();
    void productViewControllerDidFinish() {}

    // --- State ----------------------------------------------------------------------
    kit::ScreenController* host() const { return m_host; }
    const QImage& result() const { return m_result; }
    int shareTag() const { return m_shareTag; }
    bool isFetching() const { return m_fetching; }
    // The "Open In" menu while it is up.
    kit::AlertView* dic() const { return m_dic; }

    // --- Texts and links --------------------------------------------------------------
    static QString shareText();
    QUrl appStoreLink() const;
    // The store's web page for an identifier; empty without host or identifier.
    static QUrl storeLink(const QString& host, const QString& storeId);

    // The settings new hubs take, and this hub's.
    static void setDefaultSettings(const ShareSettings& settings);
    static ShareSettings defaultSettings();
    void setSettings(const ShareSettings& settings) { m_settings = settings; }
    const ShareSettings& settings() const { return m_settings; }

    // How store pages are opened (tests); null puts the desktop's back.
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);

signals:
    // After the picture of a share arrived (or failed to), before it is handed on.
    void imageFetched();

private:
    void fetched(ShareImageResult result);

    QPointer<kit::ScreenController> m_host;
    ShareDelegate* m_delegate = nullptr;
    QImage m_result;
    int m_shareTag = sharetags::kAlbums;
    QPointer<kit::AlertView> m_dic;
    bool m_fetching = false;
    ShareSettings m_settings;
};
