/*
 * Keeps one pointer per service, null until a setter installs an object; the getters hand back
 * that pointer, which callers must test.
 */
#include "platform/links/AppLinks.h"

namespace links {

namespace {
FacebookSession* g_facebook = nullptr;
ChatService* g_chat = nullptr;
} // namespace

void setFacebookSession(FacebookSession* session)
{
    g_facebook = session;
}

FacebookSession* facebookSession()
{
    return g_facebook;
}

void setChatService(ChatService* service)
{
    g_chat = service;
}

ChatService* chatService()
{
    return g_chat;
}

} // namespace links
