/*
 * Answers whether the desktop names a handler for a URL's scheme by running a helper process and
 * blocking until it ends, and passes valid URLs on for opening. The two functions share no state,
 * so neither has to be called before the other.
 */
#include "platform/kit/Url.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace kit {

bool canOpenUrl(const QUrl& url, int timeoutMs)
{
    const QString scheme = url.scheme().toLower();
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    if (scheme.isEmpty() || !plain.match(scheme).hasMatch())
        return false;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("x-scheme-handler/") + scheme});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // One deadline covers both waits: if starting takes 200 of 1500 ms, about 1300 ms are left for
    // finishing. The floors of 1 matter because Qt takes a negative timeout as waiting without
    // end.
    const QDeadlineTimer deadline(std::max(1, timeoutMs));
    process.start();
    if (!process.waitForStarted(int(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    if (!process.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())))) {
        process.kill();
        process.waitForFinished(500);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

bool openUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace kit
