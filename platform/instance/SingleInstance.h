#pragma once
// One instance per user session. The first start listens on a local socket in
// the private runtime directory; a later start connects, hands over its items
// (absolute file paths or URLs) and exits. A socket left behind by an instance
// that crashed is found dead (nothing answers) and replaced; a lock file beside
// it keeps two starts at the same moment from both becoming the first.
//
// The socket is private to the user: its directory has mode 0700 and the
// socket itself is for the user only. A message is a JSON array of strings on
// one line, at most kMaxMessageBytes; the running instance answers "ok".
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalSocket;

namespace instance {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Role {
        Primary,   // no other instance: this one listens
        Secondary, // the items went to the running instance
        Alone,     // neither (no private directory, or the socket cannot be made)
    };

    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    static constexpr int kConnectTimeoutMs = 1000;

    // socketPath: the socket's full path.
    explicit SingleInstance(const QString& socketPath);
    ~SingleInstance() override;

    // The socket of this user session and settings: in the private temporary
    // directory, named after the display and the configuration directory, so
    // that sessions on other displays or with other settings stay apart.
    // Empty when there is no private directory.
    static QString defaultSocketPath();

    // Hands items to a running instance (Secondary), or becomes the one that
    // runs (Primary).
    Role start(const QStringList& items);
    Role role() const { return m_role; }
    QString socketPath() const { return m_path; }

    // Sends items to the instance listening on socketPath; true once it
    // answered.
    static bool send(const QString& socketPath, const QStringList& items, int timeoutMs = kConnectTimeoutMs);

signals:
    // In the running instance, for every hand-over (items may be empty: a
    // start with nothing to open, which asks to raise the window).
    void received(const QStringList& items);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_path;
    Role m_role = Role::Alone;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace instance
