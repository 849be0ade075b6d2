/*
 * Holds the service identifiers and credentials and guards their form. load() starts from
 * builtIn(), lays the file's [services] values over it by key and ends with sanitize(), so
 * malformed values come out empty. current() does this once, under a mutex, and keeps the outcome
 * for the process unless setCurrent() supplies another. Access by key goes through field(), whose
 * table must stay in step with keys().
 */
#include "platform/settings/ServiceSettings.h"

#include "platform/settings/BuiltInServices.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include <optional>

namespace services {

namespace {

// Position is the only link between a key and its field: "lookupHost" is at index 2 in keys() and
// so reaches fields[2]. A new setting goes into both lists at the same place. An unknown key gives
// nullptr.
QString* field(ServiceSettings& s, const QString& key)
{
    static const QStringList& names = ServiceSettings::keys();
    QString* const fields[] = {&s.storeId,       &s.storeHost,      &s.lookupHost,
                               &s.facebookAppId, &s.weChatAppId,    &s.shortenerLogin,
                               &s.shortenerKey,  &s.adBannerUnit,   &s.adInterstitialUnit};
    const qsizetype index = names.indexOf(key);
    return index < 0 ? nullptr : fields[index];
}

QMutex& currentMutex()
{
    static QMutex mutex;
    return mutex;
}

// An empty optional means nothing has been loaded or set yet. Touch it only while holding
// currentMutex().
std::optional<ServiceSettings>& currentSettings()
{
    static std::optional<ServiceSettings> settings;
    return settings;
}

// Identifiers and credentials are single tokens: printable ASCII, no spaces.
bool isToken(const QString& text)
{
    static const QRegularExpression token(QStringLiteral("^[\\x21-\\x7e]+$"));
    return token.match(text).hasMatch();
}

} // namespace

const QStringList& ServiceSettings::keys()
{
    static const QStringList names = {
        QStringLiteral("storeId"),        QStringLiteral("storeHost"),      QStringLiteral("lookupHost"),
        QStringLiteral("facebookAppId"),  QStringLiteral("weChatAppId"),    QStringLiteral("shortenerLogin"),
        QStringLiteral("shortenerKey"),   QStringLiteral("adBannerUnit"),   QStringLiteral("adInterstitialUnit")};
    return names;
}

QString ServiceSettings::value(const QString& key) const
{
    // The const_cast lets field() serve both reading and writing; the pointer is only read here.
    // An unknown key looks the same as an unconfigured one.
    QString* f = field(const_cast<ServiceSettings&>(*this), key);
    return f ? *f : QString();
}

void ServiceSettings::setValue(const QString& key, const QString& value)
{
    if (QString* f = field(*this, key))
        *f = value;
}

ServiceSettings ServiceSettings::builtIn()
{
    ServiceSettings s;
    s.storeId = QString::fromUtf8(builtin::kStoreId);
    s.storeHost = QString::fromUtf8(builtin::kStoreHost);
    s.lookupHost = QString::fromUtf8(builtin::kLookupHost);
    s.facebookAppId = QString::fromUtf8(builtin::kFacebookAppId);
    s.weChatAppId = QString::fromUtf8(builtin::kWeChatAppId);
    s.shortenerLogin = QString::fromUtf8(builtin::kShortenerLogin);
    s.shortenerKey = QString::fromUtf8(builtin::kShortenerKey);
    s.adBannerUnit = QString::fromUtf8(builtin::kAdBannerUnit);
    s.adInterstitialUnit = QString::fromUtf8(builtin::kAdInterstitialUnit);
    return s;
}

ServiceSettings ServiceSettings::load(const QString& iniFile)
{
    ServiceSettings s = builtIn();
    if (!iniFile.isEmpty() && QFile::exists(iniFile)) {
        QSettings file(iniFile, QSettings::IniFormat);
        file.beginGroup(QStringLiteral("services"));
        for (const QString& key : keys()) {
            // contains() tells a missing key, which keeps the build's value, from an empty one,
            // which replaces it.
            if (file.contains(key))
                s.setValue(key, file.value(key).toString().trimmed());
        }
        file.endGroup();
    }
    // Runs after the overlay, so the build's values are checked too. A bad override does not fall
    // back: with "123" built in and "12a" in the file, storeId ends up empty.
    s.sanitize();
    return s;
}

void ServiceSettings::sanitize()
{
    if (!isDigits(storeId))
        storeId.clear();
    if (!isDigits(facebookAppId))
        facebookAppId.clear();
    if (!isPlainHost(storeHost))
        storeHost.clear();
    if (!isPlainHost(lookupHost))
        lookupHost.clear();
    // WeChat's identifier is also a URL scheme: a letter, then letters and digits.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    if (!scheme.match(weChatAppId).hasMatch())
        weChatAppId.clear();
    for (QString* token : {&shortenerLogin, &shortenerKey, &adBannerUnit, &adInterstitialUnit}) {
        if (!isToken(*token))
            token->clear();
    }
}

const ServiceSettings& ServiceSettings::current()
{
    // The lock is held through load(), so two threads asking first cannot both load. The mutex is
    // not recursive: load() must never call current() or setCurrent().
    QMutexLocker lock(&currentMutex());
    std::optional<ServiceSettings>& settings = currentSettings();
    if (!settings)
        settings = load(settingsFile());
    return *settings;
}

void ServiceSettings::setCurrent(const ServiceSettings& settings)
{
    // The values are stored as given, without sanitize(). Calling this before the first current()
    // keeps the file from being read.
    QMutexLocker lock(&currentMutex());
    currentSettings() = settings;
}

QString ServiceSettings::settingsFile()
{
    // The same file as the limits and privacy settings.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("sunvale"), QStringLiteral("sunvale"))
        .fileName();
}

QString ServiceSettings::describe() const
{
    QStringList configured;
    for (const QString& key : keys()) {
        if (!value(key).isEmpty())
            configured << key;
    }
    return configured.isEmpty() ? QStringLiteral("no service configured")
                                : configured.join(QStringLiteral(", ")) + QStringLiteral(" configured");
}

bool isPlainHost(const QString& host)
{
    // Each label has 1 to 63 characters (1 + 61 + 1) and neither starts nor ends with a hyphen.
    // Group 6 holds the port's digits; adding a group before it shifts that number.
    static const QRegularExpression form(QStringLiteral(
        "^([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*(:([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(host);
    // 253 is the longest host name and 6 the longest port suffix, as in ":65535".
    if (!match.hasMatch() || host.size() > 253 + 6)
        return false;
    if (match.capturedLength(6) > 0) {
        // At most five digits get here, so toInt() cannot overflow. "example.org:70000" fits the
        // pattern and is refused by the range.
        const int port = match.captured(6).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    return true;
}

bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    // Compares with '0' and '9' because QChar::isDigit() would also accept the digits of other
    // scripts.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace services
