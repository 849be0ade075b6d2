#pragma once
// A stand-in for the WeChat SDK on the desktop, over the "weixin" URL scheme.
//
// WeChat counts as installed when the desktop has a handler for weixin: URLs
// (`xdg-mime query default x-scheme-handler/weixin`). Sending writes the
// message into the app's private temporary folder and opens
//   weixin://app/APPID/sendreq/?scene=N&message=FILE
// with the handler. The handler answers by opening the app's return URL
//   wxAPPID://sendresp/?errCode=CODE
// which handleOpenURL turns into a response.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

namespace wechat {

// A picture as the message's media object.
struct WXImageObject {
    QByteArray imageData; // JPEG
};

struct WXMediaMessage {
    QByteArray thumbData; // JPEG of the 90 x 90 thumbnail
    WXImageObject mediaObject;
};

enum WXScene { WXSceneSession = 0, WXSceneTimeline = 1 };

struct SendMessageToWXReq {
    bool bText = false;
    WXMediaMessage message;
    int scene = WXSceneSession;
};

enum WXErrCode { WXSuccess = 0, WXErrCodeCommon = -1, WXErrCodeUserCancel = -2, WXErrCodeSentFail = -3 };

struct SendMessageToWXResp {
    int errCode = WXErrCodeCommon;
};

class WXApiDelegate
{
public:
    virtual ~WXApiDelegate() = default;
    virtual void onResp(const SendMessageToWXResp& resp) = 0;
};

class WXApi
{
public:
    WXApi() = delete;

    // Remembers the app's identifier (18 characters); false for an empty one.
    static bool registerApp(const QString& appId);
    static QString appId();

    static bool isWXAppInstalled();

    // Hands the request to WeChat; false when WeChat is not there, the app is
    // not registered or the message could not be handed over.
    static bool sendReq(const SendMessageToWXReq& request);

    // The answer WeChat sent back to the app's return URL; false for a URL
    // that is not one.
    static bool handleOpenURL(const QUrl& url, WXApiDelegate* delegate);

    // Stand-ins for the desktop's URL handling (tests): asking whether a
    // handler exists, and opening a URL with it. Null puts the desktop's back.
    static void setUrlHandling(std::function<bool(const QUrl&)> canOpen, std::function<bool(const QUrl&)> open);

    // The message file format: a small header naming the parts, then the
    // thumbnail and the picture.
    static QByteArray encodeMessage(const SendMessageToWXReq& request);
    static bool decodeMessage(const QByteArray& bytes, SendMessageToWXReq* request);
};

// Installs the stand-in as the app's chat service (links::chatService()), so
// the start registers the app with it and WeChat's return URLs reach it.
void installChatService();

} // namespace wechat
