// The catalogues against the sources of this checkout, and the translations as
// the running program gets them.
#include "platform/kit/Localization.h"
#include "tests/kit/core/Printers.h"
#include "tools/l10n/TextScan.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace {

// Two kinds of check share these tests: some read the source tree, the catalogues and the desktop
// entry as files, others ask for translated texts at run time. The source scan is done once and
// shared through sourceScan(), while each test that needs the catalogues reads them again. Loading
// a translation outlasts the call that does it, so those tests share a fixture that ends with US
// English, and the environment cases each run in a separate process. The last tests write small
// catalogues to a temporary directory to pin down what counts as translated and what survives
// writing and reading.
const QString kRoot = QStringLiteral(SUNVALE_SOURCE_DIR);

// Keeps a failure message on one line: A, a line break and B come out as "A\nB" with a visible
// backslash and n. Quotes inside the text are not escaped.
std::string quoted(const QString& text)
{
    QString t = text;
    t.replace(u'\n', QStringLiteral("\\n"));
    return (u'"' + t + u'"').toStdString();
}

// Every text of the sources, found once for the whole suite.
const l10n::ScanResult& sourceScan()
{
    // The scan runs on the first call, whichever test makes it, so the tests work in any order or
    // filtered. The reference stays valid until the program ends.
    static const l10n::ScanResult scan = l10n::scanTree(kRoot);
    return scan;
}

TEST(Catalogues, TheSourcesScanCleanAndPassOnlyMarkedTexts)
{
    const l10n::ScanResult& scan = sourceScan();
    EXPECT_TRUE(scan.errors.isEmpty()) << scan.errors.join(u'\n').toStdString();
    // A sanity floor: a wrong root or a broken scanner would find nothing.
    ASSERT_FALSE(scan.texts.empty());
    // The scanner cannot read a text that is passed in a variable, so such a text could lack a
    // translation unnoticed. Each call gets its own failure, so one run shows them all.
    for (const l10n::NonLiteralCall& call : l10n::unreviewedCalls(scan))
        ADD_FAILURE() << call.file.toStdString() << ":" << call.line << ": localized(" << call.argument.toStdString()
                      << ") passes a text that is not a literal: mark the texts it can be with SUNVALE_TEXT where "
                         "they are written and list the call in tools/l10n/TextScan.cpp";
}

TEST(Catalogues, EveryTextHasAFinishedTranslationInEveryLanguage)
{
    const QStringList texts = l10n::distinctTexts(sourceScan());
    for (const QString& language : l10n::languages()) {
        const l10n::Catalogue catalogue = l10n::readCatalogue(l10n::cataloguePath(kRoot, language));
        // An unreadable catalogue ends the whole test, so the languages after it are not checked
        // in that run.
        ASSERT_TRUE(catalogue.error.isEmpty()) << catalogue.error.toStdString();
        for (const QString& text : l10n::missingTexts(texts, catalogue))
            ADD_FAILURE() << language.toStdString() << ": no translation of " << quoted(text)
                          << " (tools/l10n-missing.sh lists them all)";
    }
}

TEST(Catalogues, TranslationsKeepThePlaceholders)
{
    for (const QString& language : l10n::languages()) {
        const l10n::Catalogue catalogue = l10n::readCatalogue(l10n::cataloguePath(kRoot, language));
        ASSERT_TRUE(catalogue.error.isEmpty()) << catalogue.error.toStdString();
        for (const auto& [source, entry] : catalogue.entries) {
            // An empty translation has no placeholders to compare and would fail for a source such
            // as "Line %1". Unfinished translations that do have text are still compared.
            if (entry.translation.isEmpty())
                continue;
            EXPECT_EQ(l10n::placeholders(entry.translation), l10n::placeholders(source))
                << language.toStdString() << ": " << quoted(source) << " -> " << quoted(entry.translation);
        }
    }
}

// The launcher shows the entry's names and comment in the desktop's language.
TEST(Catalogues, TheDesktopEntryHasEveryLanguage)
{
    QFile file(kRoot + QStringLiteral("/resources/desktop/org.sunvale.Sunvale.desktop.in"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Looking up an absent key with [] gives an empty string, which the checks for missing names
    // and comments rely on.
    std::map<QString, QString> keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Splits at the first equals sign, so a value may contain more of them. Lines without one,
        // such as group headers, are skipped; groups are therefore not told apart, and a key
        // repeated in a later group replaces the earlier value.
        if (equals > 0)
            keys[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
    }
    for (const QString& language : l10n::languages()) {
        const QString name = keys[QStringLiteral("Name[%1]").arg(language)];
        const QString comment = keys[QStringLiteral("Comment[%1]").arg(language)];
        const QString generic = keys[QStringLiteral("GenericName[%1]").arg(language)];
        EXPECT_FALSE(name.isEmpty()) << "Name[" << language.toStdString() << "] is missing";
        EXPECT_NE(generic, keys[QStringLiteral("GenericName")]) << "GenericName[" << language.toStdString() << "]";
        // A name may be the same as in English, but a comment has to be present and also differ
        // from the plain key.
        EXPECT_FALSE(comment.isEmpty()) << "Comment[" << language.toStdString() << "] is missing";
        EXPECT_NE(comment, keys[QStringLiteral("Comment")]) << "Comment[" << language.toStdString() << "] is English";
    }
}

class LoadedTranslations : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so a language loaded there does not leak
    // into later tests of the same process.
    void TearDown() override { kit::loadTranslations(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(LoadedTranslations, GermanTextsComeOutInGerman)
{
    ASSERT_TRUE(kit::loadTranslations(QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_EQ(kit::localized("Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(kit::localized(QStringLiteral("Undo")), QStringLiteral("Rückgängig"));
    // A text with a placeholder still takes its argument after translation.
    const QString removed = kit::localized("Remove the filter \u201C%1\u201D?").arg(QStringLiteral("Beach"));
    EXPECT_TRUE(removed.contains(QStringLiteral("Beach"))) << removed.toStdString();
    // Finding "Beach" alone would also succeed for the untranslated sentence; differing from the
    // filled-in English shows that the catalogue was used.
    EXPECT_NE(removed, QStringLiteral("Remove the filter \u201CBeach\u201D?"));
    // A text no catalogue knows stays English.
    EXPECT_EQ(kit::localized("Not a text of the program"), QStringLiteral("Not a text of the program"));
}

TEST_F(LoadedTranslations, EveryLanguageIsEmbeddedAndChosenFromTheLocale)
{
    const struct {
        QLocale locale;
        const char* cancel;
    } cases[] = {
        {QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China), "取消"},
        {QLocale(QLocale::German, QLocale::Austria), "Abbrechen"}, // a region without its own catalogue
        {QLocale(QLocale::French, QLocale::France), "Annuler"},
        {QLocale(QLocale::Spanish, QLocale::Mexico), "Cancelar"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "キャンセル"},
    };
    // Nothing is reset between the cases, so each load also has to replace the catalogue of the
    // case before it.
    for (const auto& c : cases) {
        EXPECT_TRUE(kit::loadTranslations(c.locale)) << c.locale.name().toStdString();
        EXPECT_EQ(kit::localized("Cancel"), QString::fromUtf8(c.cancel)) << c.locale.name().toStdString();
    }
    // A language without a catalogue takes the earlier one away: English again.
    EXPECT_FALSE(kit::loadTranslations(QLocale(QLocale::Zulu, QLocale::SouthAfrica)));
    // Japanese was loaded last, so a catalogue left in place would give "キャンセル" here.
    EXPECT_EQ(kit::localized("Cancel"), QStringLiteral("Cancel"));
}

// The applications load the translation of the system's locale: LC_ALL over LANG,
// and LANGUAGE's list of languages over both.
TEST(SystemLocale, ChoosesTheCatalogueFromTheEnvironment)
{
    // An empty string means the variable is not set. In the fourth case "ja:de" names Japanese
    // first, so it wins over the German LANG; the last two cases expect the source text.
    const struct {
        const char* lcAll;
        const char* lang;
        const char* language;
        const char* cancel;
    } cases[] = {
        {"", "de_DE.UTF-8", "", "Abbrechen"},
        {"", "zh_CN.UTF-8", "", "取消"},
        {"fr_FR.UTF-8", "de_DE.UTF-8", "", "Annuler"},
        {"", "de_DE.UTF-8", "ja:de", "キャンセル"},
        {"", "C", "", "Cancel"},
        {"", "pt_BR.UTF-8", "", "Cancel"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The settings of the machine running the test must not take part. LC_MESSAGES would
        // override LANG, and no case sets it, so it is only removed.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        const auto set = [&](const char* name, const char* value) {
            if (*value)
                env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        };
        set("LC_ALL", c.lcAll);
        set("LANG", c.lang);
        set("LANGUAGE", c.language);
        QProcess probe;
        // The environment has to be complete and handed over before the start; later changes would
        // not reach the probe.
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(SUNVALE_LOCALE_PROBE), {});
        // False when the probe could not start or ran longer than 30 seconds, which also ends the
        // remaining cases.
        ASSERT_TRUE(probe.waitForFinished(30000)) << probe.errorString().toStdString();
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QString::fromUtf8(c.cancel))
            << "LC_ALL=" << c.lcAll << " LANG=" << c.lang << " LANGUAGE=" << c.language;
    }
}

TEST(CatalogueFile, UnfinishedVanishedAndOtherContextsDoNotCount)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sunvale_xx.ts"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="xx">
<context><name>Sunvale</name>
  <message><source>Done</source><translation>Fertig</translation></message>
  <message><source>Half</source><translation type="unfinished">Halb</translation></message>
  <message><source>Gone</source><translation type="vanished">Weg</translation></message>
  <message><source>Empty</source><translation></translation></message>
</context>
<context><name>camera</name>
  <message><source>Elsewhere</source><translation>Anderswo</translation></message>
</context>
</TS>
)");
    file.close();
    const l10n::Catalogue catalogue = l10n::readCatalogue(path);
    ASSERT_TRUE(catalogue.error.isEmpty()) << catalogue.error.toStdString();
    // The file name and the language attribute both say "xx", so this does not show which of them
    // the reader uses.
    EXPECT_EQ(catalogue.language, QStringLiteral("xx"));
    const QStringList texts = {"Done", "Half", "Gone", "Empty", "Elsewhere", "New"};
    // Only "Done" counts as translated. "Half" is unfinished, "Gone" vanished, "Empty" has no
    // text, "Elsewhere" belongs to another context and "New" is not in the file. The result keeps
    // the order of the texts passed in.
    EXPECT_EQ(l10n::missingTexts(texts, catalogue), QStringList({"Half", "Gone", "Empty", "Elsewhere", "New"}));
}

TEST(CatalogueFile, WrittenCatalogueReadsBackTheSameAndReportsBrokenXml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sunvale_xx.ts"));
    l10n::Catalogue written;
    written.language = QStringLiteral("xx");
    // Ampersands, quotes and angle brackets have meaning in XML and must come back unchanged. The
    // second entry covers a line break, an empty translation and the unfinished state.
    written.entries[QStringLiteral("Tom & \"Jerry\" <b> 'x'")] = {QStringLiteral("T & J <i>"), true};
    written.entries[QStringLiteral("Line %1:\n%2")] = {QString(), false};
    QString error;
    ASSERT_TRUE(l10n::writeCatalogue(path, written, &error)) << error.toStdString();
    const l10n::Catalogue read = l10n::readCatalogue(path);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    EXPECT_EQ(read.language, written.language);
    // The loop below walks only the written entries, so without equal sizes an extra entry in the
    // file would go unnoticed.
    ASSERT_EQ(read.entries.size(), written.entries.size());
    for (const auto& [source, entry] : written.entries) {
        ASSERT_EQ(read.entries.count(source), 1u) << quoted(source);
        EXPECT_EQ(read.entries.at(source).translation, entry.translation);
        EXPECT_EQ(read.entries.at(source).finished, entry.finished);
    }

    QFile broken(path);
    // Opening for writing empties the file, so nothing of the valid catalogue is left behind the
    // broken text, which stops with its elements still open.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<TS><context><name>Sunvale</name><message>");
    broken.close();
    EXPECT_FALSE(l10n::readCatalogue(path).error.isEmpty());
}

} // namespace
