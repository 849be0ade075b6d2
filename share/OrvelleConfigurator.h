#pragma once
// The app's answers to the sharing layer's configuration: its name, its store
// page, the Facebook application and the link shortener's account, from the
// service settings; the Facebook and Twitter forms' bar tints.
#include "platform/settings/SharingConfigurator.h"

class OrvelleConfigurator : public services::SharingConfigurator
{
public:
    OrvelleConfigurator() = default;

    QString appName() const override;
    // The store page over HTTPS; empty while the store is not configured.
    QString appUrl() const override;
    QString facebookAppId() const override;
    QString facebookLocalAppId() const override { return {}; }
    QVariant forceLegacyFacebookPosting() const override { return QVariant(false); }
    QString shortenerLogin() const override;
    QString shortenerKey() const override;
    std::optional<QColor> barTintForSharer(services::SharerKind kind) const override;
};
