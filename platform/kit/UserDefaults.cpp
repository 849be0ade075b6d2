/*
 * Keeps typed settings in a QSettings INI file, with one lazily created store shared by the
 * process and further stores for files of their own. Getters and setters go straight to the
 * QSettings object, and most getters leave type conversion to QVariant. The shared store picks its
 * file when standard() first needs it; setStandardFile() drops the store, so the next call picks
 * again.
 */
#include "platform/kit/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kit {

namespace {

std::unique_ptr<UserDefaults>& standardStore()
{
    static std::unique_ptr<UserDefaults> store;
    return store;
}

QString& standardFileOverride()
{
    static QString file;
    return file;
}

} // namespace

QString UserDefaults::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Sunvale/Sunvale.conf");
}

UserDefaults& UserDefaults::standard()
{
    auto& store = standardStore();
    if (!store) {
        const QString file = standardFileOverride().isEmpty() ? defaultFile() : standardFileOverride();
        store = std::make_unique<UserDefaults>(file);
    }
    return *store;
}

void UserDefaults::setStandardFile(const QString& file)
{
    auto& store = standardStore();
    if (store)
        store->synchronize();
    // References handed out by standard() before this point are dangling afterwards, so callers
    // have to fetch the store again.
    store.reset();
    standardFileOverride() = file;
}

UserDefaults::UserDefaults(const QString& file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    m_settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
}

UserDefaults::~UserDefaults()
{
    m_settings->sync();
}

QString UserDefaults::file() const
{
    return m_settings->fileName();
}

bool UserDefaults::contains(const QString& key) const
{
    return m_settings->contains(key);
}

int UserDefaults::integerForKey(const QString& key) const
{
    return m_settings->value(key).toInt();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    // A value loaded from the INI file is text, and QVariant would count any text except an empty
    // one, "0" and "false" as true. Here "yes" and "0.5" are true, while "no", "off" and "0.0" are
    // false. A value that is still a real bool or number takes the plain conversion at the end.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("yes"))
            return true;
        bool ok = false;
        const double n = s.toDouble(&ok);
        return ok && n != 0;
    }
    return v.toBool();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return m_settings->value(key).toDouble();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    return m_settings->value(key).toString();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    return m_settings->value(key);
}

void UserDefaults::setInteger(int value, const QString& key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setBool(bool value, const QString& key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setDouble(double value, const QString& key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setString(const QString& value, const QString& key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::removeObject(const QString& key)
{
    m_settings->remove(key);
}

bool UserDefaults::synchronize()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace kit
