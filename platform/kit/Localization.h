#pragma once
// The one lookup of user-visible texts, keyed by the English text: Qt's
// translation system in the context "Sunvale". Without a translation the
// English text comes back unchanged.
#include <QLocale>
#include <QString>

// Marks a text that is written in one place (a table, a constant) and passed
// through localized() in another, so that the catalogue check finds it. It
// stands for the literal itself.
#define SUNVALE_TEXT(english) english

namespace kit {

constexpr const char* kTranslationContext = "Sunvale";

QString localized(const char* english);
QString localized(const QString& english);

// Installs ":/translations/sunvale_<locale>.qm" (for example sunvale_de.qm)
// when the resource exists; true when a translation was installed. Replaces a
// translation installed earlier by this function.
bool loadTranslations(const QLocale& locale = QLocale());

} // namespace kit
