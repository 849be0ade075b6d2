/*
 * Looks up user-visible texts through Qt's translators, with the English text as both key and
 * fallback, and swaps the one translator that loadTranslations() keeps.
 */
#include "platform/kit/Localization.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace kit {

QString localized(const char* english)
{
    if (!english || !*english)
        return QString::fromUtf8(english ? english : "");
    return QCoreApplication::translate(kTranslationContext, english);
}

QString localized(const QString& english)
{
    if (english.isEmpty())
        return english;
    const QByteArray utf8 = english.toUtf8();
    return QCoreApplication::translate(kTranslationContext, utf8.constData());
}

bool loadTranslations(const QLocale& locale)
{
    static std::unique_ptr<QTranslator> installed;
    // The old translator goes before the new one loads, so a failed load leaves none from here.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(locale, QStringLiteral("sunvale"), QStringLiteral("_"), QStringLiteral(":/translations")))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    // Qt keeps only a pointer, so the translator must stay owned here while installed.
    installed = std::move(translator);
    return true;
}

} // namespace kit
