#pragma once
// The per-user settings store: QSettings in an INI file in the XDG config
// directory ("Sunvale/Sunvale.conf" there). A missing key reads as 0, false or
// an empty string. Values are written to disk by synchronize() and when the
// store is destroyed.
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace kit {

class UserDefaults
{
public:
    static UserDefaults& standard();
    // Points the standard store at file (tests use a scratch file); an empty
    // path goes back to the default location. Unsaved values of the previous
    // store are written first.
    static void setStandardFile(const QString& file);
    static QString defaultFile();

    explicit UserDefaults(const QString& file);
    ~UserDefaults();

    QString file() const;
    bool contains(const QString& key) const;

    int integerForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QVariant objectForKey(const QString& key) const;

    void setInteger(int value, const QString& key);
    void setBool(bool value, const QString& key);
    void setDouble(double value, const QString& key);
    void setString(const QString& value, const QString& key);
    void setObject(const QVariant& value, const QString& key);
    void removeObject(const QString& key);

    // Writes pending changes and reads changes made by others; false on error.
    bool synchronize();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kit
