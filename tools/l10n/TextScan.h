#pragma once
// Finds the user-visible texts in the sources and compares them with the
// translation catalogues in translations/.
//
// A text is a string literal given straight to `localized(...)` or marked at
// its definition with `SUNVALE_TEXT(...)`. Adjacent literals are joined and
// escapes decoded the way the compiler does, so the text found is the key the
// running program looks up. A call whose argument is not a literal is
// reported; the ones whose texts are marked where they are defined are listed
// in indirectCalls().
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace l10n {

struct SourceText {
    QString text;
    QString file;
    int line = 0;
};

struct NonLiteralCall {
    QString file;
    int line = 0;
    QString argument; // as written, white space collapsed
};

struct ScanResult {
    std::vector<SourceText> texts;
    std::vector<NonLiteralCall> nonLiteralCalls;
    QStringList errors; // an unterminated literal or call, with file and line
};

// Scans one file's contents; `file` names it in what is found.
void scanSource(const QByteArray& source, const QString& file, ScanResult* result);

// The folders of the program's own code: app, share, styling, captions, edit, platform.
QStringList defaultFolders();
// Scans every .cpp and .h under root/<folder> for each folder (file names
// relative to root, with '/'), leaving out the lookup's own files.
ScanResult scanTree(const QString& root, const QStringList& folders = defaultFolders());

// The non-literal calls whose texts are marked at their definition: the file
// and the argument as written.
struct IndirectCall {
    const char* file;
    const char* argument;
};
const std::vector<IndirectCall>& indirectCalls();
// The calls of `result` that are neither literal nor listed in indirectCalls().
std::vector<NonLiteralCall> unreviewedCalls(const ScanResult& result);

// The texts of `result` without repeats, sorted.
QStringList distinctTexts(const ScanResult& result);

struct CatalogueEntry {
    QString translation;
    bool finished = false; // false for type="unfinished", "vanished" or "obsolete"
};

struct Catalogue {
    QString language; // the TS element's language attribute
    std::map<QString, CatalogueEntry> entries; // by source text, context "Sunvale" only
    QString error;    // empty when the file was read
};

Catalogue readCatalogue(const QString& path);
// Writes `catalogue` as a .ts file, entries sorted by source text.
bool writeCatalogue(const QString& path, const Catalogue& catalogue, QString* error);

// The translation languages, as in the file names translations/sunvale_<language>.ts.
QStringList languages();
QString cataloguePath(const QString& root, const QString& language);

// The texts of `texts` without a finished, non-empty translation in `catalogue`.
QStringList missingTexts(const QStringList& texts, const Catalogue& catalogue);

// The placeholders of a text, sorted, each once: Qt's %1 ... %99 and %L1, and
// printf's %d, %s, %f, %u, %i; "%%" is a literal percent sign.
QStringList placeholders(const QString& text);

// One <message> element with an empty unfinished translation, ready to paste
// into a .ts file.
QString messageXml(const QString& source, const QString& translation = {});

} // namespace l10n
