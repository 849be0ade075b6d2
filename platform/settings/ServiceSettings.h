#pragma once
// The identifiers and credentials of the outside services: the store, the
// Facebook and WeChat applications, the link shortener and the ad units.
//
// They are build settings, compiled in from CMake cache variables; each can be
// overridden at run time in the settings file (~/.config/sunvale/sunvale.ini),
// section [services], keys as in kKeys below. A key present in the file wins,
// even when empty (which turns the service off).
//
// Empty means not configured: whatever needs the value stays hidden or says
// so. A value of the wrong form (a store identifier that is not digits, a host
// with a scheme or a path) counts as empty. None of these values is ever
// logged, printed or shown; describe() names the configured keys only.
#include <QString>
#include <QStringList>

namespace services {

struct ServiceSettings
{
    QString storeId;            // the app's store identifier, digits
    QString storeHost;          // host[:port] of the store's web pages
    QString lookupHost;         // host[:port] of the store's version lookup
    QString facebookAppId;      // digits
    QString weChatAppId;        // letters and digits; also WeChat's return scheme
    QString shortenerLogin;
    QString shortenerKey;
    QString adBannerUnit;
    QString adInterstitialUnit;

    // The keys of the [services] section, in the order of the fields.
    static const QStringList& keys();
    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value);

    // The build's values.
    static ServiceSettings builtIn();
    // The build's values with the [services] section of an INI file over them;
    // then every value of the wrong form is emptied.
    static ServiceSettings load(const QString& iniFile);
    // Empties the values of the wrong form.
    void sanitize();

    // The process's values: load(settingsFile()) on first use unless set.
    static const ServiceSettings& current();
    static void setCurrent(const ServiceSettings& settings);
    // ~/.config/sunvale/sunvale.ini (the XDG config directory's).
    static QString settingsFile();

    // "storeId, lookupHost configured" style: the names of non-empty keys.
    QString describe() const;

    friend bool operator==(const ServiceSettings&, const ServiceSettings&) = default;
};

// A plain host name or IPv4 address, optionally with ":port" (1 to 65535):
// no scheme, user, path, query or spaces.
bool isPlainHost(const QString& host);
// One or more ASCII digits.
bool isDigits(const QString& text);

} // namespace services
