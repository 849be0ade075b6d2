/*
 * Runs one version check at a time on a worker thread and reports how it ended through
 * checkFinished. fresh() works out the addresses on the calling thread and starts parseHtml();
 * that leads through fetchAndCompare() and storeVersion() to checkVersion(), and the prompt and
 * the outcome come back as queued calls. The worker reads the lookup address, timeout, extra
 * certificates and installed version without a lock, so set them before fresh() and leave them
 * alone while isChecking() is true.
 */
#include "share/UpdateManager.h"

#include "platform/kit/Localization.h"
#include "platform/kit/Url.h"
#include "platform/settings/ServiceSettings.h"
#include "platform/store/StorePages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

QUrl appPage()
{
    const services::ServiceSettings& settings = services::ServiceSettings::current();
    return store::appPageUrl(settings.storeHost, settings.storeId);
}

} // namespace

UpdateManager& UpdateManager::defaultManager()
{
    // The instance is never deleted, so its destructor does not run at exit; the aboutToQuit
    // connection made in the constructor is what ends its thread.
    static UpdateManager* instance = new UpdateManager; // lives for the process
    return *instance;
}

UpdateManager::UpdateManager()
{
    // A check still running when the application quits is stopped before the
    // application object goes away.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &UpdateManager::stop);
}

UpdateManager::~UpdateManager()
{
    // The worker uses this object's members, so it has to be finished before they are destroyed.
    // The alert may outlive the manager and must not call back into it.
    stop();
    if (m_alert)
        m_alert->setDelegate(nullptr);
}

void UpdateManager::stop()
{
    if (!m_thread)
        return;
    // The flag is raised before the loop is ended, so the fetch finds it set when it wakes and
    // returns Interrupted. The wait has no time limit; a QThread must not be destroyed while it
    // runs.
    m_thread->requestInterruption();
    m_thread->quit(); // ends the fetch's event loop, also before it has started
    m_thread->wait();
    m_thread.reset();
}

QString UpdateManager::installedVersion() const
{
    return m_installedVersion.isEmpty() ? QCoreApplication::applicationVersion() : m_installedVersion;
}

void UpdateManager::fresh()
{
    if (isChecking())
        return;
    // The thread object of an ended check is kept until here; wait() covers the moment between its
    // last work and its real end.
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    const services::ServiceSettings& settings = services::ServiceSettings::current();
    m_lookupUrl = store::lookupUrl(settings.lookupHost, settings.storeId);
    // Without a store page the prompt would lead nowhere, so both addresses are needed. This
    // outcome is emitted inside fresh() itself, so listeners must be connected before the call.
    if (!m_lookupUrl.isValid() || !appPage().isValid()) {
        emit checkFinished(Outcome::NotConfigured);
        return;
    }
    m_thread.reset(QThread::create([this] { parseHtml(); }));
    m_thread->setObjectName(QStringLiteral("update-check"));
    m_thread->start(QThread::LowPriority);
}

void UpdateManager::parseHtml()
{
    const Outcome outcome = fetchAndCompare();
    // Delivered on the main thread; dropped if the manager is gone by then.
    QMetaObject::invokeMethod(this, [this, outcome] { emit checkFinished(outcome); }, Qt::QueuedConnection);
}

UpdateManager::Outcome UpdateManager::fetchAndCompare()
{
    if (m_lookupUrl.scheme() != QLatin1String("https"))
        return Outcome::NotConfigured;

    // The network objects, timer and loop are all made here because they belong to the thread that
    // creates them, and only the local loop below delivers their events.
    QNetworkAccessManager network;
    network.setStrictTransportSecurityEnabled(true);
    QNetworkRequest request(m_lookupUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(m_timeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraCa.isEmpty())
        tls.addCaCertificates(m_extraCa);
    request.setSslConfiguration(tls);

    QEventLoop loop;
    QNetworkReply* reply = network.get(request);
    // The reply is also a child of network; owner is declared later, so it deletes the reply first
    // and the parent does not delete it again.
    std::unique_ptr<QNetworkReply> owner(reply);
    QByteArray answer;
    std::optional<Outcome> early; // why the fetch was given up
    bool ended = false;

    // The first reason wins. ended is set before abort(), because abort() emits finished at once
    // and that handler must then do nothing.
    auto giveUp = [&](Outcome why) {
        if (ended)
            return;
        ended = true;
        early = why;
        reply->abort();
        loop.quit();
    };
    // The whole exchange, not just each silence, is bounded.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { giveUp(Outcome::TimedOut); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxAnswerBytes)
            giveUp(Outcome::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Reads at most one byte past the limit, which tells a full answer from an oversized one:
        // with 1048000 bytes held, at most 577 more are taken.
        answer += reply->read(kMaxAnswerBytes + 1 - answer.size());
        if (answer.size() > kMaxAnswerBytes)
            giveUp(Outcome::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        if (!ended) {
            ended = true;
            loop.quit();
        }
    });
    deadline.start(m_timeoutMs);
    // Tested on both sides of the loop: stop() may come during the setup, and later its quit()
    // ends the loop with the reply unfinished.
    if (QThread::currentThread()->isInterruptionRequested())
        return Outcome::Interrupted;
    loop.exec();
    if (QThread::currentThread()->isInterruptionRequested())
        return Outcome::Interrupted;
    // Must come before the error test: abort() leaves OperationCanceledError, which would turn
    // TooLarge into TimedOut.
    if (early)
        return *early;
    if (!reply->isFinished())
        return Outcome::Interrupted;
    if (reply->error() != QNetworkReply::NoError) {
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                              reply->error() == QNetworkReply::TimeoutError;
        return timedOut ? Outcome::TimedOut : Outcome::FetchFailed;
    }
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return Outcome::FetchFailed;
    answer += reply->read(kMaxAnswerBytes + 1 - answer.size());
    if (answer.size() > kMaxAnswerBytes)
        return Outcome::TooLarge;

    const QString version = storeVersion(answer);
    if (version.isEmpty())
        return Outcome::Unreadable;
    return checkVersion(version);
}

QString UpdateManager::storeVersion(const QByteArray& answer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject root = document.object();
    QJsonObject entry = root;
    const QJsonValue results = root.value(QLatin1String("results"));
    if (results.isArray()) {
        // An empty array yields an undefined value here, so it ends as an empty version too.
        const QJsonValue first = results.toArray().at(0);
        if (!first.isObject())
            return {};
        entry = first.toObject();
    }
    const QJsonValue version = entry.value(QLatin1String("version"));
    return version.isString() ? version.toString() : QString();
}

UpdateManager::Outcome UpdateManager::checkVersion(const QString& storeVersion)
{
    if (!store::parseVersion(storeVersion))
        return Outcome::Unreadable;
    if (!store::isNewerVersion(storeVersion, installedVersion()))
        return Outcome::NotNewer;
    // exchange() tests and marks in one step. It comes after the comparison, so a check that finds
    // nothing newer does not use up the prompt.
    if (m_alerted.exchange(true))
        return Outcome::AlreadyPrompted;
    // Queued before parseHtml() queues the outcome, so the prompt is shown before
    // checkFinished(Prompted) arrives.
    QMetaObject::invokeMethod(this, [this] { alert(); }, Qt::QueuedConnection);
    return Outcome::Prompted;
}

void UpdateManager::alert()
{
    auto* view = new kit::AlertView(kit::localized("There is a new version"),
                                    kit::localized("Would you like to update to the latest version?"), this,
                                    kit::localized("Cancel"), {kit::localized("Update")});
    m_alert = view;
    view->show();
}

void UpdateManager::clickedButtonAtIndex(kit::AlertView*, int index)
{
    // Index 1 is the Update button; any other index leaves the store page closed.
    if (index != 1)
        return;
    const QUrl page = appPage();
    if (page.isValid())
        kit::openUrl(page);
}

bool UpdateManager::isChecking() const
{
    return m_thread && m_thread->isRunning();
}

bool UpdateManager::waitForCheck(int ms)
{
    QDeadlineTimer deadline(ms);
    while (isChecking() && !deadline.hasExpired()) {
        // Events are processed in short slices so the caller's thread stays responsive, and the
        // sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // Let the queued outcome and prompt arrive.
    QCoreApplication::processEvents();
    return !isChecking();
}
