/*
 * Builds the store's HTTPS addresses, and reads and orders version numbers. The address functions
 * check the identifier first, then share one helper for scheme, host, port and path, and add a
 * query only to a valid result, so a failure reaches the caller as an invalid URL. The version
 * functions stand apart from these: text is parsed into numbers, and only parsed numbers are
 * compared.
 */
#include "platform/store/StorePages.h"

#include <QUrlQuery>

namespace store {

namespace {

QUrl httpsUrl(const QString& host, const QString& path)
{
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The port has to be split off because setHost takes the name alone. "name:8443" gives host
    // "name" and port 8443, while "name:" or "name:x" fails the number conversion and gives an
    // empty URL.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (!ok)
            return {};
        url.setHost(host.left(colon));
        url.setPort(port);
    } else {
        url.setHost(host);
    }
    url.setPath(path);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

} // namespace

QUrl appPageUrl(const QString& host, const QString& storeId)
{
    if (storeId.isEmpty())
        return {};
    QUrl url = httpsUrl(host, QStringLiteral("/app/id") + storeId);
    if (url.isValid())
        url.setQuery(QStringLiteral("mt=8"));
    return url;
}

QUrl reviewPageUrl(const QString& host, const QString& storeId, double systemVersion)
{
    if (systemVersion >= 6.0)
        return appPageUrl(host, storeId);
    if (storeId.isEmpty())
        return {};
    QUrl url = httpsUrl(host, QStringLiteral("/WebObjects/MZStore.woa/wa/viewContentsUserReviews"));
    if (url.isValid()) {
        // "Purple+Software" is sent as it stands: the '+' is the value's own.
        url.setQuery(QStringLiteral("id=%1&type=Purple+Software&mt=8").arg(storeId), QUrl::StrictMode);
    }
    return url;
}

QUrl lookupUrl(const QString& host, const QString& storeId)
{
    if (storeId.isEmpty())
        return {};
    QUrl url = httpsUrl(host, QStringLiteral("/lookup"));
    if (url.isValid()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("id"), storeId);
        url.setQuery(query);
    }
    return url;
}

std::optional<QList<quint32>> parseVersion(const QString& text)
{
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    QList<quint32> numbers;
    for (const QStringView part : QStringView(text).split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return std::nullopt;
        quint64 value = 0;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + quint64(c.unicode() - '0');
            // Checked after every digit, so value is at most 4294967295 before the next
            // multiplication and cannot wrap in 64 bits. "4294967295" is accepted and "4294967296"
            // refused.
            if (value > 0xffffffffULL)
                return std::nullopt;
        }
        numbers.append(quint32(value));
    }
    return numbers;
}

int compareVersions(const QList<quint32>& a, const QList<quint32>& b)
{
    // Running to the longer length lets extra components decide: 1.2 against 1.2.1 compares 0 with
    // 1 in the third place and gives -1.
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 x = i < a.size() ? a.at(i) : 0;
        const quint32 y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isNewerVersion(const QString& candidate, const QString& installed)
{
    const auto a = parseVersion(candidate);
    const auto b = parseVersion(installed);
    return a && b && compareVersions(*a, *b) > 0;
}

} // namespace store
