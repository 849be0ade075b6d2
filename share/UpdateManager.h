#pragma once
// The update check: at start the store's lookup service is asked, over HTTPS
// with verified certificates, which version of the app it offers; when that
// version is newer than the installed one, the user is offered once per run to
// open the app's store page.
//
// The fetch, the reading of the answer and the comparison run on a thread of
// their own, so start-up never waits for them. The fetch gives up after a
// timeout and refuses an answer over kMaxAnswerBytes; any failure (offline,
// refused, a redirect loop, a bad certificate, a non-JSON, empty or huge
// answer, a version that cannot be read) ends the check silently. Versions are
// compared by their dot-separated numbers, so 2.10.1 is newer than 2.9 and an
// older store version never prompts.
#include "platform/kit/screens/AlertView.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QThread;

class UpdateManager : public QObject, public kit::AlertViewDelegate
{
    Q_OBJECT
public:
    // How a check ended.
    enum class Outcome {
        NotConfigured, // no lookup host, store host or store identifier
        FetchFailed,   // no connection, TLS failure, HTTP error, redirect loop
        TimedOut,
        TooLarge,
        Unreadable,    // not JSON, or no version text in it
        NotNewer,
        AlreadyPrompted,
        Prompted,
        Interrupted,
    };
    Q_ENUM(Outcome)

    static constexpr int kTimeoutMs = 5000;
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    static constexpr int kMaxRedirects = 3;

    // The process's instance, made on first use.
    static UpdateManager& defaultManager();

    UpdateManager();
    // Stops a check still under way and waits for its thread.
    ~UpdateManager() override;

    // Starts a check on a new background thread, unless one is under way.
    // Returns at once.
    void fresh();
    // The background work: fetch, read the version, compare.
    void parseHtml();
    // Compares the store's version with the installed one and queues the
    // prompt onto the main thread when the store's is newer (once per run).
    Outcome checkVersion(const QString& storeVersion);
    // Shows the prompt (main thread).
    void alert();
    void clickedButtonAtIndex(kit::AlertView* alert, int index) override;

    bool alerted() const { return m_alerted.load(); }
    kit::AlertView* currentAlert() const { return m_alert && m_alert->isVisible() ? m_alert.data() : nullptr; }

    // The store's version in a lookup answer: the "version" text of the first
    // entry of "results" (or of the document itself). Empty when the answer is
    // not a JSON object or holds no such text.
    static QString storeVersion(const QByteArray& answer);

    // The version compared against; QCoreApplication's applicationVersion
    // unless set.
    void setInstalledVersion(const QString& version) { m_installedVersion = version; }
    QString installedVersion() const;
    // Certificates trusted besides the system's (a test's own authority).
    // Verification stays on.
    void setExtraCaCertificates(const QList<QSslCertificate>& certificates) { m_extraCa = certificates; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Whether a check is under way; waits up to ms for it to end (the main
    // event loop keeps running meanwhile). True when none is under way.
    bool isChecking() const;
    bool waitForCheck(int ms);

signals:
    // On the main thread, when a check has ended.
    void checkFinished(UpdateManager::Outcome outcome);

private:
    Outcome fetchAndCompare();
    void stop();

    std::atomic<bool> m_alerted{false};
    QString m_installedVersion;
    QList<QSslCertificate> m_extraCa;
    int m_timeoutMs = kTimeoutMs;
    std::unique_ptr<QThread> m_thread;
    QPointer<kit::AlertView> m_alert;
    // Read by the background thread: set before it starts, not changed while it runs.
    QUrl m_lookupUrl;
};
