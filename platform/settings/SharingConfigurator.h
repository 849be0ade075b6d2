#pragma once
// The sharing layer's configuration: the app's identity and the services'
// credentials, answered by an object the app installs at start. Each answer
// not overridden keeps the default here (empty, or false).
#include <QColor>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace services {

// The sharers that may ask for a form bar tint.
enum class SharerKind { Facebook, Twitter, Mail, PhotoAlbum, Pasteboard, Print, Instagram, WeChat, OpenIn };

class SharingConfigurator
{
public:
    virtual ~SharingConfigurator();

    virtual QString appName() const { return {}; }
    // The app's store page, put into posts.
    virtual QString appUrl() const { return {}; }
    virtual QString facebookAppId() const { return {}; }
    virtual QString facebookLocalAppId() const { return {}; }
    // Whether Facebook posts take the path of older systems (a boxed boolean).
    virtual QVariant forceLegacyFacebookPosting() const { return QVariant(false); }
    virtual QString shortenerLogin() const { return {}; }
    virtual QString shortenerKey() const { return {}; }
    // The tint of a sharer form's bar; nothing for the default.
    virtual std::optional<QColor> barTintForSharer(SharerKind kind) const
    {
        Q_UNUSED(kind);
        return std::nullopt;
    }

    // The configuration in use; a plain default one until one is set.
    static const SharingConfigurator& shared();
    static void setShared(std::shared_ptr<SharingConfigurator> configurator);
    // The answer by key: "appName", "appURL", "facebookAppID",
    // "facebookLocalAppID", "forceLegacyFacebookPosting", "shortenerLogin",
    // "shortenerKey". Invalid for any other key.
    static QVariant configurationValue(const QString& key);
};

} // namespace services
