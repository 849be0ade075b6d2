/*
 * Decides, under a lock file, whether this process hands its items to a listener or becomes the
 * listener. start() first plays the client through send(), which blocks with timeouts, and listens
 * only when that fails. After that the server side runs on signals from the event loop: accept()
 * wires up the pending connections, and readFrom() parses one JSON line, replies and emits
 * received().
 */
#include "platform/instance/SingleInstance.h"

#include "platform/storage/Directories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace instance {

namespace {

// Counted from accepting the connection, not from its last byte, so a client that sends slowly
// gains no extra time.
constexpr int kIdleTimeoutMs = 5000;

} // namespace

SingleInstance::SingleInstance(const QString& socketPath) : m_path(socketPath) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close(); // removes the socket file
}

QString SingleInstance::defaultSocketPath()
{
    const QString dir = storage::temporaryDirectory();
    if (dir.isEmpty())
        return {};
    // The newlines keep neighbouring values apart, so that "a" with "bc" and "ab" with "c" hash
    // differently.
    QByteArray session = qgetenv("WAYLAND_DISPLAY") + '\n' + qgetenv("DISPLAY") + '\n';
    session += QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(session, QCryptographicHash::Sha256).toHex().left(12);
    return dir + QStringLiteral("/instance-") + QString::fromLatin1(hash);
}

SingleInstance::Role SingleInstance::start(const QStringList& items)
{
    m_role = Role::Alone;
    if (m_path.isEmpty())
        return m_role;
    // Only one start at a time decides; a lock left by a crashed start is
    // taken over (QLockFile checks whether its process still lives).
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Zero turns off expiry by age, so a slow start keeps its lock while its process lives.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(2 * kConnectTimeoutMs))
        return m_role;

    if (QFileInfo::exists(m_path) && send(m_path, items)) {
        m_role = Role::Secondary;
        return m_role;
    }
    // Nothing answers: a socket there is stale.
    QLocalServer::removeServer(m_path);
    // Held locally until listen() succeeds: on failure the server is destroyed here and the role
    // stays Alone with m_server null.
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_path))
        return m_role;
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::accept);
    m_server = std::move(server);
    m_role = Role::Primary;
    return m_role;
}

bool SingleInstance::send(const QString& socketPath, const QStringList& items, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message = QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact);
    if (message.size() + 1 > kMaxMessageBytes)
        return false;
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The reply may come in pieces, and each wait gets the full timeout anew, so the total can
    // exceed timeoutMs. More than 16 bytes cannot be the three-byte reply and end the call.
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.read(16);
        if (answer.size() > 16)
            return false;
    }
    return answer == "ok\n";
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A client that never finishes its message is dropped.
        QTimer::singleShot(kIdleTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    // The message stays in the socket's buffer until its line is complete.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() >= kMaxMessageBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessageBytes);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        socket->abort();
        return;
    }
    QStringList items;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString()) {
            socket->abort();
            return;
        }
        items << value.toString();
    }
    // The reply goes out before received() is emitted, so the sender, which waits only a limited
    // time, is not held up by what the slots do.
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    emit received(items);
}

} // namespace instance
