// One instance per session: a later start hands its items to the running one;
// a socket or lock left behind by a crashed instance does not block a start.
#include "platform/instance/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using instance::SingleInstance;

// Runs fn on another thread (a later start is another process; its blocking
// hand-over must not stall the running instance's event loop) and keeps the
// event loop turning until it returns.
template <typename Fn>
auto onAnotherThread(Fn fn)
{
    auto result = std::async(std::launch::async, fn);
    QDeadlineTimer deadline(10000);
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return result.get();
}

SingleInstance::Role startElsewhere(const QString& path, const QStringList& items)
{
    return onAnotherThread([path, items] { return SingleInstance(path).start(items); });
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("instance-test")); }
    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsItemsToTheRunningOne)
{
    SingleInstance running(path());
    ASSERT_EQ(running.start({}), SingleInstance::Role::Primary);
    QSignalSpy received(&running, &SingleInstance::received);

    const QStringList items = {QStringLiteral("/photos/beach \"sunset\"\n1.jpg"),
                               QStringLiteral("fb112233445566778://authorize#access_token=x")};
    EXPECT_EQ(startElsewhere(path(), items), SingleInstance::Role::Secondary);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().front().toStringList(), items);

    // A start with nothing to open still reaches it (to raise the window).
    EXPECT_EQ(startElsewhere(path(), {}), SingleInstance::Role::Secondary);
    ASSERT_EQ(received.size(), 2);
    EXPECT_TRUE(received.at(1).front().toStringList().isEmpty());
}

TEST_F(SingleInstanceTest, AStaleSocketFromACrashedInstanceIsReplaced)
{
    // A socket file nobody listens on, as a crash leaves it.
    const QByteArray native = QFile::encodeName(path());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(native.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path()));

    SingleInstance running(path());
    EXPECT_EQ(running.start({QStringLiteral("/a.jpg")}), SingleInstance::Role::Primary);
    QSignalSpy received(&running, &SingleInstance::received);
    EXPECT_EQ(startElsewhere(path(), {QStringLiteral("/b.jpg")}), SingleInstance::Role::Secondary);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().front().toStringList(), QStringList{QStringLiteral("/b.jpg")});
}

TEST_F(SingleInstanceTest, ALockLeftByADeadStartIsTakenOver)
{
    // The lock file's form: pid, application name, host name.
    QFile lock(path() + QStringLiteral(".lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(0x7ffffff0) + "\nsunvale\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    SingleInstance running(path());
    EXPECT_EQ(running.start({}), SingleInstance::Role::Primary);
}

TEST_F(SingleInstanceTest, GarbageFromAClientIsDroppedAndTheNextHandOverStillWorks)
{
    SingleInstance running(path());
    ASSERT_EQ(running.start({}), SingleInstance::Role::Primary);
    QSignalSpy received(&running, &SingleInstance::received);
    for (const QByteArray& junk : {QByteArray("not json\n"), QByteArray("[1,2]\n"),
                                   QByteArray(int(SingleInstance::kMaxMessageBytes) + 10, 'x')}) {
        const bool answered = onAnotherThread([this, junk] {
            QLocalSocket socket;
            socket.connectToServer(path());
            if (!socket.waitForConnected(1000))
                return true;
            socket.write(junk);
            socket.waitForBytesWritten(1000);
            return socket.waitForReadyRead(300) && socket.readAll().startsWith("ok");
        });
        EXPECT_FALSE(answered) << junk.left(20).constData();
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(startElsewhere(path(), {QStringLiteral("/c.jpg")}), SingleInstance::Role::Secondary);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(SingleInstanceTest, WithoutAPrivateDirectoryTheAppRunsAlone)
{
    EXPECT_EQ(SingleInstance(QString()).start({}), SingleInstance::Role::Alone);
    // A path where no socket can be made: not a reason to exit either.
    EXPECT_EQ(SingleInstance(m_dir.filePath(QStringLiteral("missing/dir/socket"))).start({}),
              SingleInstance::Role::Alone);
}

} // namespace
