#pragma once
// Process-wide notifications by name, with an optional sender and user info.
// Observers are called on the main thread, in the order they registered; a
// post from another thread is delivered on the main thread later.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kit {

struct Notification
{
    QString name;
    const void* sender = nullptr;
    QVariantMap userInfo;
};

class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = quint64;

    static NotificationCenter& defaultCenter();

    // observer identifies the registration for removeObserver(observer).
    // An empty name matches every notification; sender nullptr matches any.
    // With a QObject observer the registration ends when it is destroyed.
    Token addObserver(const void* observer, const QString& name, const void* sender, Handler handler);
    Token addObserver(QObject* observer, const QString& name, const void* sender, Handler handler);

    // Every registration of observer.
    void removeObserver(const void* observer);
    // Registrations of observer for name (empty: any) and sender (nullptr: any).
    void removeObserver(const void* observer, const QString& name, const void* sender);
    void removeToken(Token token);

    void post(const QString& name, const void* sender = nullptr, const QVariantMap& userInfo = {});
    void post(const Notification& notification);

    int observerCount() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        Token token;
        const void* observer;
        QString name;
        const void* sender;
        Handler handler;
        bool guarded;
        QPointer<QObject> guard;
    };
    QList<Entry> m_entries;
    Token m_nextToken = 1;
};

} // namespace kit
