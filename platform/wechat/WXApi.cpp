/*
 * Exchanges messages with WeChat through a file and two URLs. registerApp must come first: the
 * identifier it stores in the shared state goes into the outgoing URL and is the scheme by which
 * the answer is recognised. sendReq writes the encoded message to disk, then opens a URL that
 * carries the file's path. The answer arrives later and separately through handleOpenURL, which
 * passes its code to the delegate. The same state holds the replaceable functions for finding and
 * opening a URL handler.
 */
#include "platform/wechat/WXApi.h"

#include "platform/kit/Url.h"
#include "platform/sharing/DesktopApps.h"
#include "platform/storage/Directories.h"

#include <QDataStream>
#include <QDir>
#include <QIODevice>
#include <QUrlQuery>

namespace wechat {

namespace {

struct State {
    QString appId;
    std::function<bool(const QUrl&)> canOpen;
    std::function<bool(const QUrl&)> open;
};

State& state()
{
    static State s;
    return s;
}

bool canOpen(const QUrl& url)
{
    return state().canOpen ? state().canOpen(url) : kit::canOpenUrl(url);
}

bool open(const QUrl& url)
{
    return state().open ? state().open(url) : sharing::desktopapps::openWithSchemeHandler(url);
}

constexpr quint32 kMagic = 0x57584d31; // "WXM1"
// Far above any picture the app makes.
constexpr quint32 kLargestPart = 512u << 20;

} // namespace

bool WXApi::registerApp(const QString& appId)
{
    if (appId.isEmpty())
        return false;
    state().appId = appId;
    return true;
}

QString WXApi::appId()
{
    return state().appId;
}

bool WXApi::isWXAppInstalled()
{
    return canOpen(QUrl(QStringLiteral("weixin://app")));
}

void WXApi::setUrlHandling(std::function<bool(const QUrl&)> canOpenFn, std::function<bool(const QUrl&)> openFn)
{
    state().canOpen = std::move(canOpenFn);
    state().open = std::move(openFn);
}

QByteArray WXApi::encodeMessage(const SendMessageToWXReq& request)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the byte layout whatever Qt the program is built with. decodeMessage must set the same
    // version and read the fields in this same order.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << qint32(request.scene) << request.bText << request.message.thumbData
        << request.message.mediaObject.imageData;
    return bytes;
}

bool WXApi::decodeMessage(const QByteArray& bytes, SendMessageToWXReq* request)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 scene = 0;
    bool text = false;
    in >> magic >> scene >> text;
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return false;
    // Sizes come first in the stream; refuse absurd ones before reading.
    SendMessageToWXReq r;
    for (QByteArray* part : {&r.message.thumbData, &r.message.mediaObject.imageData}) {
        // The length is only peeked at: the stream goes back to this position afterwards, because
        // reading the QByteArray expects its length prefix again.
        const qint64 at = in.device() ? in.device()->pos() : 0;
        quint32 size = 0;
        in >> size;
        // 0xffffffff is how QDataStream marks a null QByteArray, so it passes although it exceeds
        // the limit of 536870912 bytes.
        if (in.status() != QDataStream::Ok || (size != 0xffffffffu && size > kLargestPart))
            return false;
        in.device()->seek(at);
        in >> *part;
        if (in.status() != QDataStream::Ok)
            return false;
    }
    r.bText = text;
    r.scene = scene;
    // Assigned only after every part was read, so a failed decode leaves the caller's request
    // unchanged. With null the bytes are merely checked.
    if (request)
        *request = std::move(r);
    return true;
}

bool WXApi::sendReq(const SendMessageToWXReq& request)
{
    if (state().appId.isEmpty() || !isWXAppInstalled())
        return false;
    const QString temp = storage::temporaryDirectory();
    if (temp.isEmpty())
        return false;
    const QString folder = temp + QStringLiteral("/WeChat");
    if (!QDir().mkpath(folder))
        return false;
    // The name is fixed, so each send replaces the message before it.
    const QString path = folder + QStringLiteral("/message.wxm");
    if (!storage::writeFileAtomically(path, encodeMessage(request)))
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("weixin"));
    url.setHost(QStringLiteral("app"));
    url.setPath(QLatin1Char('/') + state().appId + QStringLiteral("/sendreq/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("scene"), QString::number(request.scene));
    query.addQueryItem(QStringLiteral("message"), path);
    url.setQuery(query);
    return open(url);
}

bool WXApi::handleOpenURL(const QUrl& url, WXApiDelegate* delegate)
{
    // QUrl stores schemes in lower case, so an identifier with capitals would never match in a
    // case-sensitive comparison.
    if (state().appId.isEmpty() || url.scheme().compare(state().appId, Qt::CaseInsensitive) != 0)
        return false;
    if (url.host() != QLatin1String("sendresp"))
        return false;
    bool ok = false;
    const int code = QUrlQuery(url).queryItemValue(QStringLiteral("errCode")).toInt(&ok);
    SendMessageToWXResp resp;
    // A failed toInt yields 0, which equals WXSuccess, so a missing or unreadable code is turned
    // into the common error, -1, instead.
    resp.errCode = ok ? code : WXErrCodeCommon;
    if (delegate)
        delegate->onResp(resp);
    return true;
}

} // namespace wechat
