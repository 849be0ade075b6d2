#pragma once
// The system's social accounts. A desktop has none of the phone's built-in
// Facebook, Twitter or Instagram services, so the desktop's accounts report
// every service unavailable; tests put accounts in their place that report
// them available.
#include <QImage>
#include <QString>

#include <memory>

namespace social {

enum class Service { Facebook, Twitter, Instagram };

class Accounts
{
public:
    virtual ~Accounts() = default;
    // Whether the service can take a post here.
    virtual bool isAvailable(Service service) const;
    // Posts the picture with its text; true when it went through.
    virtual bool post(Service service, const QImage& image, const QString& text);

    static Accounts& current();
    // Replaces the process's accounts; null puts the desktop's back.
    static void setCurrent(std::shared_ptr<Accounts> accounts);
};

// The service's name for the user ("Facebook", "Twitter", "Instagram").
QString serviceName(Service service);

} // namespace social
