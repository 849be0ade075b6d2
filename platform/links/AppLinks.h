#pragma once
// The parts of the Facebook sharer and of the WeChat SDK that the app's start
// and URL routing use. Their implementations install themselves here; until
// one is installed, the lookups return nullptr and the app goes without.
#include <QUrl>

namespace links {

// The Facebook sharer's session: its return URLs and the app's activation.
class FacebookSession
{
public:
    virtual ~FacebookSession() = default;
    // A URL on the "fb<app id>" scheme; true when it was handled.
    virtual bool handleOpenUrl(const QUrl& url) = 0;
    virtual void handleDidBecomeActive() {}
    virtual void handleWillTerminate() {}
};

// WeChat's answer to a request of ours.
struct ChatResponse
{
    enum class Kind { SendMessage, Other };
    Kind kind = Kind::Other;
    int errorCode = 0; // 0 success, -2 cancelled by the user, any other a failure
};

class ChatResponseDelegate
{
public:
    virtual ~ChatResponseDelegate() = default;
    virtual void onChatResponse(const ChatResponse& response) = 0;
};

// The WeChat SDK: registration under the app's WeChat identifier, and the
// URLs on which WeChat returns, whose answers go to the delegate.
class ChatService
{
public:
    virtual ~ChatService() = default;
    virtual bool registerApp(const QString& appId) = 0;
    virtual bool handleOpenUrl(const QUrl& url, ChatResponseDelegate* delegate) = 0;
};

// The installed implementations (not owned); nullptr to remove.
void setFacebookSession(FacebookSession* session);
FacebookSession* facebookSession();
void setChatService(ChatService* service);
ChatService* chatService();

} // namespace links
