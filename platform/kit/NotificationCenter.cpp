/*
 * Delivers named notifications to handlers held in one list, whose order is the calling order.
 * post() moves to the application's thread if needed, purges registrations whose QObject has died,
 * collects the matching tokens and then calls each handler by token. Nothing locks the list, so
 * adding and removing observers belongs on that thread as well.
 */
#include "platform/kit/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

namespace kit {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const void* observer, const QString& name,
                                                          const void* sender, Handler handler)
{
    const Token token = m_nextToken++;
    m_entries.append({token, observer, name, sender, std::move(handler), false, nullptr});
    return token;
}

NotificationCenter::Token NotificationCenter::addObserver(QObject* observer, const QString& name,
                                                          const void* sender, Handler handler)
{
    const Token token = m_nextToken++;
    // The flag records that there was an object to watch: a null guard alone can't tell a
    // destroyed observer from one never given.
    m_entries.append({token, observer, name, sender, std::move(handler), observer != nullptr, observer});
    return token;
}

void NotificationCenter::removeObserver(const void* observer)
{
    m_entries.removeIf([observer](const Entry& e) { return e.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, const QString& name, const void* sender)
{
    m_entries.removeIf([&](const Entry& e) {
        // An empty name or null sender here also matches registrations made for a particular name
        // or sender.
        return e.observer == observer && (name.isEmpty() || e.name == name) && (!sender || e.sender == sender);
    });
}

void NotificationCenter::removeToken(Token token)
{
    m_entries.removeIf([token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const QString& name, const void* sender, const QVariantMap& userInfo)
{
    post(Notification{name, sender, userInfo});
}

void NotificationCenter::post(const Notification& notification)
{
    QCoreApplication* app = QCoreApplication::instance();
    // The queued call carries its own copy of the notification, but sender stays a bare pointer.
    if (app && QThread::currentThread() != app->thread()) {
        // Observers run on the main thread only.
        QMetaObject::invokeMethod(app, [this, notification] { post(notification); }, Qt::QueuedConnection);
        return;
    }
    // Drop registrations whose observer object is gone.
    m_entries.removeIf([](const Entry& e) { return e.guarded && !e.guard; });
    // Tokens are collected before the first call, so an observer added by a handler first hears
    // the next post.
    QList<Token> matching;
    for (const Entry& e : m_entries) {
        if ((e.name.isEmpty() || e.name == notification.name) && (!e.sender || e.sender == notification.sender))
            matching.append(e.token);
    }
    // Observers may add or remove registrations while being called: each one
    // is looked up again and skipped when it is gone.
    for (Token token : matching) {
        // A copy keeps the handler alive even if it removes its own registration while running.
        Handler handler;
        for (const Entry& e : m_entries) {
            if (e.token == token && (!e.guarded || e.guard)) {
                handler = e.handler;
                break;
            }
        }
        if (handler)
            handler(notification);
    }
}

} // namespace kit
