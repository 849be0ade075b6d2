#include "platform/social/SocialAccounts.h"

namespace social {

namespace {
std::shared_ptr<Accounts>& slot()
{
    static std::shared_ptr<Accounts> accounts = std::make_shared<Accounts>();
    return accounts;
}
} // namespace

bool Accounts::isAvailable(Service) const
{
    return false;
}

bool Accounts::post(Service, const QImage&, const QString&)
{
    return false;
}

Accounts& Accounts::current()
{
    return *slot();
}

void Accounts::setCurrent(std::shared_ptr<Accounts> accounts)
{
    // Null restores the refusing base object, so current() always has something to dereference.
    slot() = accounts ? std::move(accounts) : std::make_shared<Accounts>();
}

QString serviceName(Service service)
{
    switch (service) {
    case Service::Facebook:
        return QStringLiteral("Facebook");
    case Service::Twitter:
        return QStringLiteral("Twitter");
    case Service::Instagram:
        return QStringLiteral("Instagram");
    }
    return {};
}

} // namespace social
