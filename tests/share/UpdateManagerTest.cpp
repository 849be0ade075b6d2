// The update check against a lookup service on loopback, over TLS with a
// certificate made for the test: what the answer says and how it comes
// decides whether the prompt appears. Every check is bounded in time.
#include "platform/kit/controls/Button.h"
#include "share/UpdateManager.h"
#include "tests/share/ShareTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using Outcome = UpdateManager::Outcome;

// A self-signed certificate for 127.0.0.1, made once for the suite.
struct TestCertificate
{
    // Both members are non-null whenever the optional holds a value, since the loader gives up if
    // either one fails to parse.
    QSslCertificate certificate;
    QSslKey key;
};

// The function-local static runs the lambda on the first call only and keeps its result, a failure
// included, so openssl is never started twice. Callers share one object that lives until the
// program ends. Dereferencing it relies on the fixture's SetUp having skipped the test when it is
// empty.
const std::optional<TestCertificate>& testCertificate()
{
    static const std::optional<TestCertificate> made = []() -> std::optional<TestCertificate> {
        // The directory is deleted when the lambda returns, so both files must be read into memory
        // before that.
        QTemporaryDir dir;
        const QString keyPath = dir.filePath(QStringLiteral("key.pem"));
        const QString certPath = dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        // The client connects to a literal address, so the certificate needs the IP entry in
        // subjectAltName to pass host verification. The -nodes option leaves the key unencrypted,
        // which lets it be read back without a passphrase.
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                       QStringLiteral("-out"), certPath});
        // waitForFinished also returns false when the program cannot be started, so a machine
        // without openssl ends here and not in a crash.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return std::nullopt;
        QFile certFile(certPath);
        QFile keyFile(keyPath);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return std::nullopt;
        // The key algorithm has to be named when parsing and must match the "ec" asked of openssl
        // above; a mismatch would give a null key.
        TestCertificate made{QSslCertificate(certFile.readAll()), QSslKey(keyFile.readAll(), QSsl::Ec)};
        if (made.certificate.isNull() || made.key.isNull())
            return std::nullopt;
        return made;
    }();
    return made;
}

// The length is computed from the body, so even broken JSON travels as a complete HTTP response
// and fails only when it is parsed. Each line in extraHeaders must bring its own CRLF, because the
// blank line that ends the headers follows directly.
QByteArray httpAnswer(const QByteArray& body, int status = 200, const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// The version is pasted in without JSON escaping, so it must not contain quotes or backslashes.
QByteArray lookupAnswer(const char* version)
{
    return QByteArray("{\"resultCount\":1,\"results\":[{\"trackName\":\"Sunvale\",\"version\":\"") + version +
           "\",\"price\":0.0}]}";
}

// Answers each request with what respond() returns for it; an empty answer
// leaves the client waiting.
class LookupServer : public QObject
{
public:
    using Responder = std::function<QByteArray(const QByteArray& request)>;

    // Without tls the server speaks plain HTTP and answers whatever arrives
    // first, a TLS greeting included.
    explicit LookupServer(Responder respond, bool tls = true) : m_respond(std::move(respond)), m_tls(tls)
    {
        // QSslServer hands out a connection only once its handshake has succeeded. A client that
        // rejects the certificate therefore never reaches serve(), and the request count stays at
        // zero.
        if (tls) {
            auto* server = new QSslServer(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(testCertificate()->certificate);
            config.setPrivateKey(testCertificate()->key);
            // This concerns client certificates only: the server asks for none. The client's own
            // verification of the server is not affected.
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(config);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // Port 0 lets the system choose a free port, so several servers can run side by side;
        // host() reads the chosen port back.
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server->serverPort()); }
    // Counts requests that were received, whether or not they got an answer.
    int requests = 0;
    QByteArray lastRequest;
    // Whether the connection stays open after the answer (a trickling server).
    bool keepOpen = false;

private:
    // Collects the bytes of one connection until a request is complete, then answers it. The
    // handlers run in the thread that created the server, so nothing is answered unless that
    // thread processes events.
    void serve(QTcpSocket* socket)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Buffers are kept per socket because a request may arrive in several pieces and
            // connections may overlap.
            QByteArray& buffer = m_buffers[socket];
            buffer += socket->readAll();
            // Over TLS the blank line marks the end of the request headers. A plain server must
            // not wait for it, since a TLS greeting would not be expected to contain one and the
            // client would hang.
            if (m_tls && !buffer.contains("\r\n\r\n"))
                return;
            ++requests;
            lastRequest = buffer;
            const QByteArray answer = m_respond(buffer);
            // Cleared even when no answer follows, so that a further request on the same
            // connection starts from nothing.
            buffer.clear();
            // The socket stays open here, which leaves the client with neither data nor a close to
            // react to.
            if (answer.isEmpty())
                return;
            socket->write(answer);
            socket->flush();
            // disconnectFromHost sends what is still queued before it closes. For an answer
            // without Content-Length, this close is what tells the client that the body is
            // complete.
            if (!keepOpen)
                socket->disconnectFromHost();
        });
        // Deletion is deferred because the socket is still emitting its signal when this runs.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    Responder m_respond;
    bool m_tls;
    // Owned through the QObject parent, so it needs no delete; the base type covers both the TLS
    // and the plain server.
    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

class UpdateManagerTest : public ::testing::Test
{
protected:
    // A skip in SetUp keeps the test body from running, which is why the tests and LookupServer
    // can dereference the certificate without checking it again.
    void SetUp() override
    {
        if (!testCertificate())
            GTEST_SKIP() << "no test certificate could be made (openssl missing?)";
    }

    // Runs one check against host with the installed version; the outcome.
    Outcome check(UpdateManager& manager, const QString& host, const QString& installed = QStringLiteral("1.0.1"),
                  bool trustTestCertificate = true)
    {
        // The current settings are shared by the whole process, so each check replaces them before
        // it starts, and nothing here puts the earlier ones back.
        services::ServiceSettings settings = sharetest::configuredServices();
        settings.lookupHost = host;
        services::ServiceSettings::setCurrent(settings);
        manager.setInstalledVersion(installed);
        if (trustTestCertificate)
            manager.setExtraCaCertificates({testCertificate()->certificate});
        // The spy must be attached before fresh(), because the signal can be emitted during that
        // very call, as it is when no lookup is configured.
        QSignalSpy finished(&manager, &UpdateManager::checkFinished);
        manager.fresh();
        EXPECT_TRUE(manager.waitForCheck(8000)) << "the check did not end";
        // The signal may still be on its way when the wait returns. Up to 50 rounds of at most 10
        // ms each give it about half a second to arrive.
        for (int i = 0; i < 50 && finished.isEmpty(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(finished.size(), 1);
        QCoreApplication::processEvents(); // the queued prompt
        // Interrupted stands for a signal that never came. No test here expects it, so a lost
        // signal shows as a wrong outcome and not as a read from an empty list.
        return finished.isEmpty() ? Outcome::Interrupted : finished.front().front().value<Outcome>();
    }

    // Serves one fixed answer to one check. Pass a manager to look at its alert afterwards;
    // otherwise a local one is used and is gone, prompt included, on return.
    Outcome checkAnswer(const QByteArray& answer, const QString& installed = QStringLiteral("1.0.1"),
                        UpdateManager* manager = nullptr)
    {
        LookupServer server([answer](const QByteArray&) { return answer; });
        UpdateManager own;
        return check(manager ? *manager : own, server.host(), installed);
    }

    sharetest::Environment env;
};

TEST_F(UpdateManagerTest, PromptsOnlyWhenTheStoreVersionIsNumericallyNewer)
{
    struct Case {
        const char* store;
        const char* installed;
        Outcome outcome;
    };
    // Parts are compared as numbers: 2.10.1 beats 2.9 because 10 is greater than 9, although a
    // text comparison would order them the other way. A missing part adds nothing, so 1.0 is not
    // newer than 1.0.0.
    const Case cases[] = {
        {"1.0.1", "1.0.1", Outcome::NotNewer}, {"1.0.1", "1.0.2", Outcome::NotNewer},
        {"1.0.1", "1.0.0", Outcome::Prompted}, {"2.10.1", "2.9", Outcome::Prompted},
        {"2.9", "2.10.1", Outcome::NotNewer},  {"1.0", "1.0.0", Outcome::NotNewer},
    };
    for (const Case& c : cases) {
        // Each case needs its own manager, since one that has already prompted would report
        // AlreadyPrompted for the next newer version.
        UpdateManager manager;
        EXPECT_EQ(checkAnswer(httpAnswer(lookupAnswer(c.store)), QString::fromLatin1(c.installed), &manager),
                  c.outcome)
            << c.store << " in the store, " << c.installed << " installed";
        EXPECT_EQ(manager.currentAlert() != nullptr, c.outcome == Outcome::Prompted) << c.store;
        EXPECT_EQ(manager.alerted(), c.outcome == Outcome::Prompted) << c.store;
    }
}

TEST_F(UpdateManagerTest, AsksTheLookupPathAndUpdateOpensTheStorePageOncePerRun)
{
    // Catches the store address that the Update button opens, so the test can compare it.
    sharetest::UrlCatcher urls;
    LookupServer server([](const QByteArray&) { return httpAnswer(lookupAnswer("3.0")); });
    UpdateManager manager;
    EXPECT_EQ(check(manager, server.host()), Outcome::Prompted);
    // Matching through the CRLF fixes the whole request line, so an extra query parameter would
    // fail the test too.
    EXPECT_TRUE(server.lastRequest.startsWith("GET /lookup?id=123456789 HTTP/1.1\r\n")) << server.lastRequest.left(60).constData();
    kit::AlertView* alert = manager.currentAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), QStringLiteral("There is a new version"));
    EXPECT_EQ(alert->message(), QStringLiteral("Would you like to update to the latest version?"));
    alert->buttonAtIndex(1)->sendActions(kit::TouchUpInside);
    // An assertion and not an expectation, because front() on an empty list would be undefined.
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.front().toString(), QStringLiteral("https://store.example/app/id123456789?mt=8"));

    // A second check in the same run still finds the newer version, but
    // prompts no more.
    EXPECT_EQ(check(manager, server.host()), Outcome::AlreadyPrompted);
    // Two requests show that the second check did fetch, and that AlreadyPrompted was decided from
    // its answer.
    EXPECT_EQ(server.requests, 2);
}

TEST_F(UpdateManagerTest, UnreadableAnswersEndTheCheckSilently)
{
    // All of these arrive with status 200 and a correct length, so only their content can fail the
    // check. Among them, a version given as a JSON number is refused, and so is "2.x", whose
    // second part is not a number.
    const QByteArray answers[] = {
        httpAnswer(""),
        httpAnswer("<html><body>Not here</body></html>"),
        httpAnswer("{\"resultCount\":0,\"results\":[]}"),
        httpAnswer("{\"results\":[{\"version\":2.0}]}"),
        httpAnswer("{\"results\":[{\"version\":\"2.x\"}]}"),
        httpAnswer("{\"results\":[{\"version\":\"9.9\""), // cut short
        httpAnswer("[\"version\",\"9.9\"]"),
        httpAnswer("{\"results\":[{\"version\":\"\"}]}"),
    };
    for (const QByteArray& answer : answers) {
        UpdateManager manager;
        EXPECT_EQ(checkAnswer(answer, QStringLiteral("1.0.1"), &manager), Outcome::Unreadable) << answer.constData();
        EXPECT_EQ(manager.currentAlert(), nullptr);
    }
}

TEST_F(UpdateManagerTest, HugeAnswersAreRefusedWithOrWithoutALength)
{
    // The padding alone fills the cap, so the text around it pushes the body over. It is valid
    // JSON with a newer version and would prompt if the size were not checked.
    QByteArray big = "{\"results\":[{\"version\":\"9.0\",\"padding\":\"";
    big += QByteArray(int(UpdateManager::kMaxAnswerBytes), 'x');
    big += "\"}]}";
    EXPECT_EQ(checkAnswer(httpAnswer(big)), Outcome::TooLarge);
    // Without Content-Length the body ends when the connection closes.
    const QByteArray unannounced = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + big;
    EXPECT_EQ(checkAnswer(unannounced), Outcome::TooLarge);
    // An answer just under the cap is read.
    QByteArray fits = "{\"results\":[{\"version\":\"9.0\",\"padding\":\"";
    // The 4 is the length of the closing characters added next. With a cap of 1000 and the 40
    // characters already there, 956 are padded, and 40 + 956 + 4 gives 1000. The body thus has
    // exactly the largest size that is accepted.
    fits += QByteArray(int(UpdateManager::kMaxAnswerBytes) - fits.size() - 4, 'x');
    fits += "\"}]}";
    ASSERT_EQ(fits.size(), UpdateManager::kMaxAnswerBytes);
    EXPECT_EQ(checkAnswer(httpAnswer(fits)), Outcome::Prompted);
}

TEST_F(UpdateManagerTest, ASlowServerIsGivenUpAfterTheTimeout)
{
    // Headers, then silence: the answer never completes.
    LookupServer silent([](const QByteArray&) {
        // The header promises 100 bytes but only 11 follow, so the client has to go on waiting for
        // the rest.
        return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"results\":");
    });
    // Without this the server would close after the partial body, and the fetch could end early
    // instead of running into the timeout.
    silent.keepOpen = true;
    UpdateManager manager;
    // Far below the 8 seconds that check() waits, so the manager's own timeout is what ends the
    // check.
    manager.setTimeoutMs(300);
    EXPECT_EQ(check(manager, silent.host()), Outcome::TimedOut);
    EXPECT_EQ(manager.currentAlert(), nullptr);

    // No answer at all.
    LookupServer mute([](const QByteArray&) { return QByteArray(); });
    UpdateManager other;
    other.setTimeoutMs(300);
    EXPECT_EQ(check(other, mute.host()), Outcome::TimedOut);
}

TEST_F(UpdateManagerTest, FailedFetchesEndTheCheckSilently)
{
    // A redirect to itself, for ever.
    std::unique_ptr<LookupServer> loop;
    // The answer must name the server's own port, which is known only after construction. The
    // pointer is captured by reference and read when a request arrives, by which time it is set.
    loop = std::make_unique<LookupServer>([&loop](const QByteArray&) {
        return httpAnswer("", 302, "Location: https://" + loop->host().toLatin1() + "/lookup?id=123456789\r\n");
    });
    UpdateManager redirected;
    EXPECT_EQ(check(redirected, loop->host()), Outcome::FetchFailed);
    // The first request plus kMaxRedirects followed ones make kMaxRedirects + 1; the bound leaves
    // room for one more.
    EXPECT_LE(loop->requests, UpdateManager::kMaxRedirects + 2);

    // A redirect to plain HTTP is not followed.
    LookupServer downgrade([](const QByteArray&) {
        return httpAnswer("", 301, "Location: http://127.0.0.1:9/lookup?id=123456789\r\n");
    });
    UpdateManager downgraded;
    EXPECT_EQ(check(downgraded, downgrade.host()), Outcome::FetchFailed);

    // The body alone would prompt, so this shows that the status is enough to reject an answer.
    LookupServer failing([](const QByteArray&) { return httpAnswer(lookupAnswer("9.0"), 500); });
    UpdateManager serverError;
    EXPECT_EQ(check(serverError, failing.host()), Outcome::FetchFailed);

    // A port nobody listens on: the connection is refused.
    QString closedHost;
    {
        // The probe borrows a free port and closes it at the end of the block, leaving a port
        // number that was valid a moment ago and now has no listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedHost = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    }
    UpdateManager refused;
    EXPECT_EQ(check(refused, closedHost), Outcome::FetchFailed);
    EXPECT_EQ(refused.currentAlert(), nullptr);
}

TEST_F(UpdateManagerTest, CertificatesAreVerifiedAndPlainHttpIsNotSpoken)
{
    // Both servers offer a version that would prompt, so a missing prompt can only come from the
    // connection.
    const auto newer = [](const QByteArray&) { return httpAnswer(lookupAnswer("9.0")); };
    // The same server with a valid answer, but its certificate is not trusted.
    LookupServer untrusted(newer);
    UpdateManager manager;
    EXPECT_EQ(check(manager, untrusted.host(), QStringLiteral("1.0"), false), Outcome::FetchFailed);
    // The client breaks off during the handshake, so not even the request path has reached the
    // server.
    EXPECT_EQ(untrusted.requests, 0);

    // A server answering in plain HTTP: the TLS handshake fails on its answer.
    LookupServer plain(newer, false);
    UpdateManager plainManager;
    EXPECT_EQ(check(plainManager, plain.host()), Outcome::FetchFailed);
    // The one counted request is the client's TLS greeting, which the plain server takes as a
    // request and answers in clear text.
    EXPECT_EQ(plain.requests, 1);
    EXPECT_FALSE(plain.lastRequest.startsWith("GET")) << "a plain request was sent";
}

TEST_F(UpdateManagerTest, WithoutLookupConfigurationNothingIsFetched)
{
    UpdateManager manager;
    services::ServiceSettings::setCurrent(services::ServiceSettings());
    // The result is expected from within fresh() itself, so the count can be asserted without
    // processing events.
    QSignalSpy finished(&manager, &UpdateManager::checkFinished);
    manager.fresh();
    EXPECT_FALSE(manager.isChecking());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().value<Outcome>(), Outcome::NotConfigured);
}

TEST_F(UpdateManagerTest, DestroyingTheManagerStopsACheckUnderWay)
{
    // A server that stays silent keeps the check running until the manager is destroyed. The
    // check() helper is no use here because it waits for the end.
    LookupServer mute([](const QByteArray&) { return QByteArray(); });
    services::ServiceSettings settings = sharetest::configuredServices();
    settings.lookupHost = mute.host();
    services::ServiceSettings::setCurrent(settings);
    auto manager = std::make_unique<UpdateManager>();
    manager->setExtraCaCertificates({testCertificate()->certificate});
    manager->fresh();
    EXPECT_TRUE(manager->isChecking());
    // Stopping interrupts the fetch instead of sitting out its timeout.
    QElapsedTimer stopping;
    stopping.start();
    manager.reset();
    // The default timeout was left in place, so finishing at least a second before it shows that
    // destruction did not wait for it.
    EXPECT_LT(stopping.elapsed(), UpdateManager::kTimeoutMs - 1000);
}

} // namespace
