// The WeChat stand-in as the chat service the app's start and URL routing use.
#include "platform/links/AppLinks.h"
#include "platform/wechat/WXApi.h"

namespace wechat {

namespace {

// Translates the WXApi response into the app's own response type, so the receiver needs no WXApi
// types.
class ResponseRelay : public WXApiDelegate
{
public:
    explicit ResponseRelay(links::ChatResponseDelegate* to) : m_to(to) {}
    void onResp(const SendMessageToWXResp& resp) override
    {
        // The relay passed on is never null, so a missing receiver has to be caught here.
        if (!m_to)
            return;
        links::ChatResponse response;
        response.kind = links::ChatResponse::Kind::SendMessage;
        response.errorCode = resp.errCode;
        m_to->onChatResponse(response);
    }

private:
    links::ChatResponseDelegate* m_to;
};

class WXChatService : public links::ChatService
{
public:
    bool registerApp(const QString& appId) override { return WXApi::registerApp(appId); }
    bool handleOpenUrl(const QUrl& url, links::ChatResponseDelegate* delegate) override
    {
        // A local is enough because handleOpenURL calls onResp before it returns and keeps no
        // pointer to the relay.
        ResponseRelay relay(delegate);
        return WXApi::handleOpenURL(url, &relay);
    }
};

} // namespace

void installChatService()
{
    static WXChatService service;
    links::setChatService(&service);
}

} // namespace wechat
