/*
 * Finds the translatable texts in the C++ sources and compares them with Qt's TS catalogues.
 * scanTree() runs a Scanner over each file, and all of them append to one ScanResult: texts, calls
 * whose argument is not a plain literal, and errors. unreviewedCalls() and distinctTexts()
 * condense that result; missingTexts() then sets the texts against a Catalogue, which
 * readCatalogue() loads and writeCatalogue() stores. The scanner works on characters and words
 * without expanding macros. Problems are gathered in the results rather than thrown, so callers
 * have to look at the error fields.
 */
#include "tools/l10n/TextScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <set>

namespace l10n {

namespace {

// The one context that is written, and the one whose messages readCatalogue() keeps.
constexpr const char* kContext = "Sunvale";

// Bytes of non-ASCII UTF-8 characters fall outside these ranges whether char is signed or not, so
// they end a word.
bool isIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Goes through QString to get the UTF-8 form: U+203A becomes the three bytes E2 80 BA.
void appendUtf8(QByteArray* out, char32_t code)
{
    const char32_t one[1] = {code};
    *out += QString::fromUcs4(one, 1).toUtf8();
}

// Walks one file. Positions are byte offsets; the line of an offset is found
// from the offsets of the line starts.
class Scanner {
public:
    // Records where each line starts, in ascending order and beginning with 0, for the binary
    // search in lineOf().
    Scanner(const QByteArray& source, const QString& file, ScanResult* result)
        : m_s(source), m_file(file), m_result(result)
    {
        m_lineStarts.push_back(0);
        for (qsizetype i = 0; i < m_s.size(); ++i)
            if (m_s[i] == '\n')
                m_lineStarts.push_back(i + 1);
    }

    // Steps over comments and literals as units, so that a call mentioned inside one is not taken
    // for real code. Each branch hands over the offset where the next piece begins.
    void run()
    {
        qsizetype i = 0;
        while (i < m_s.size()) {
            const char c = m_s[i];
            if (c == '/' && peek(i + 1) == '/') {
                i = skipLineComment(i);
            } else if (c == '/' && peek(i + 1) == '*') {
                i = skipBlockComment(i);
            } else if (c == '"') {
                QByteArray ignored;
                i = readLiteral(i, &ignored);
            } else if (c == '\'') {
                i = skipCharLiteral(i);
            } else if (isIdentifierChar(c)) {
                const qsizetype start = i;
                while (i < m_s.size() && isIdentifierChar(m_s[i]))
                    ++i;
                // Words are read whole, so a longer name that merely contains "localized" does not
                // match.
                const QByteArray word = m_s.mid(start, i - start);
                // Quotes and backslashes have no special meaning in a raw literal, so
                // readLiteral() would end it at the wrong place.
                if (word == "R" && peek(i) == '"') {
                    i = skipRawLiteral(i);
                } else if ((word == "u8" || word == "u" || word == "U" || word == "L") && peek(i) == '"') {
                    QByteArray ignored;
                    i = readLiteral(i, &ignored);
                } else if ((word == "localized" || word == "SUNVALE_TEXT") && !isMemberAccess(start)) {
                    i = readCall(start, i);
                }
            } else {
                ++i;
            }
        }
    }

private:
    // Past the end this gives '\0', which matches none of the characters looked for, so lookahead
    // needs no bounds check of its own.
    char peek(qsizetype i) const { return i < m_s.size() ? m_s[i] : '\0'; }

    int lineOf(qsizetype offset) const
    {
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        return int(it - m_lineStarts.begin());
    }

    void error(qsizetype offset, const QString& what)
    {
        m_result->errors << QStringLiteral("%1:%2: %3").arg(m_file).arg(lineOf(offset)).arg(what);
    }

    // obj.localized(...) or p->localized(...) is some other class's member.
    bool isMemberAccess(qsizetype start) const
    {
        // Looks back over blanks for "." or "->". A name qualified with "::" still counts as a
        // call.
        qsizetype j = start - 1;
        while (j >= 0 && (m_s[j] == ' ' || m_s[j] == '\t'))
            --j;
        if (j >= 0 && m_s[j] == '.')
            return true;
        return j >= 1 && m_s[j] == '>' && m_s[j - 1] == '-';
    }

    qsizetype skipLineComment(qsizetype i) const
    {
        while (i < m_s.size() && m_s[i] != '\n')
            ++i;
        return i;
    }

    // Without an end mark the rest of the file is skipped, since nothing after this point can be
    // told from comment text.
    qsizetype skipBlockComment(qsizetype i)
    {
        const qsizetype end = m_s.indexOf("*/", i + 2);
        if (end < 0) {
            error(i, QStringLiteral("unterminated comment"));
            return m_s.size();
        }
        return end + 2;
    }

    // Skips comments as well as white space, so a call is recognised even with remarks between its
    // name, parenthesis and literals.
    qsizetype skipSpace(qsizetype i)
    {
        while (i < m_s.size()) {
            const char c = m_s[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
                ++i;
            else if (c == '/' && peek(i + 1) == '/')
                i = skipLineComment(i);
            else if (c == '/' && peek(i + 1) == '*')
                i = skipBlockComment(i);
            else
                break;
        }
        return i;
    }

    qsizetype skipCharLiteral(qsizetype i)
    {
        // A digit separator (1'000'000) is not a character literal.
        if (i > 0 && isHexDigit(m_s[i - 1]) && isHexDigit(peek(i + 1)))
            return i + 1;
        ++i;
        // A backslash takes the next character with it, so '\'' does not end early. Stopping at a
        // line break keeps a stray apostrophe from swallowing the code after it.
        while (i < m_s.size() && m_s[i] != '\'' && m_s[i] != '\n')
            i += m_s[i] == '\\' ? 2 : 1;
        return i + 1;
    }

    qsizetype skipRawLiteral(qsizetype i)
    {
        // R"delim( ... )delim"
        const qsizetype open = m_s.indexOf('(', i);
        if (open < 0) {
            error(i, QStringLiteral("unterminated raw string"));
            return m_s.size();
        }
        // The end mark is built from the delimiter between the quote and the parenthesis: for
        // R"x(a)b)x" it is )x", so the inner parenthesis does not end the literal.
        const QByteArray closing = ')' + m_s.mid(i + 1, open - i - 1) + '"';
        const qsizetype end = m_s.indexOf(closing, open);
        if (end < 0) {
            error(i, QStringLiteral("unterminated raw string"));
            return m_s.size();
        }
        return end + closing.size();
    }

    // Reads the literal starting at the quote at i into *out (as the bytes
    // the compiler makes of it) and returns the offset after it, or -1 when it
    // does not end on its line.
    qsizetype readLiteral(qsizetype i, QByteArray* out)
    {
        const qsizetype start = i;
        ++i;
        while (i < m_s.size()) {
            const char c = m_s[i];
            if (c == '"')
                return i + 1;
            // An ordinary literal cannot span lines; a break after a backslash is handled in the
            // switch below.
            if (c == '\n')
                break;
            if (c != '\\') {
                *out += c;
                ++i;
                continue;
            }
            const char e = peek(i + 1);
            i += 2;
            switch (e) {
            case 'n': *out += '\n'; break;
            case 't': *out += '\t'; break;
            case 'r': *out += '\r'; break;
            case 'a': *out += '\a'; break;
            case 'b': *out += '\b'; break;
            case 'f': *out += '\f'; break;
            case 'v': *out += '\v'; break;
            case '\n': break; // a line continuation
            // Takes as many hex digits as follow, as C++ does, and keeps the low byte: \x41 gives
            // 4 * 16 + 1 = 65, an "A".
            case 'x': {
                uint value = 0;
                while (i < m_s.size() && isHexDigit(m_s[i]))
                    value = value * 16 + uint(QByteArray(1, m_s[i++]).toUInt(nullptr, 16));
                *out += char(value & 0xff);
                break;
            }
            case 'u':
            case 'U': {
                const int digits = e == 'u' ? 4 : 8;
                bool ok = false;
                const uint code = m_s.mid(i, digits).toUInt(&ok, 16);
                // mid() returns fewer characters near the end of the file, hence the check of the
                // length. A bad name is reported and adds nothing to the text.
                if (!ok || m_s.mid(i, digits).size() != digits) {
                    error(start, QStringLiteral("bad universal character name"));
                    ok = false;
                }
                if (ok)
                    appendUtf8(out, char32_t(code));
                i += digits;
                break;
            }
            default:
                // An octal escape has at most three digits, this one and two more: \101 gives (1 *
                // 8 + 0) * 8 + 1 = 65.
                if (e >= '0' && e <= '7') {
                    uint value = uint(e - '0');
                    for (int n = 0; n < 2 && peek(i) >= '0' && peek(i) <= '7'; ++n)
                        value = value * 8 + uint(m_s[i++] - '0');
                    *out += char(value & 0xff);
                } else {
                    *out += e; // \" \' \\ \?
                }
                break;
            }
        }
        error(start, QStringLiteral("unterminated string literal"));
        return -1;
    }

    // The call at `name` (the identifier ends at `after`): a run of literals
    // closed by ')' is a text; anything else a non-literal call.
    qsizetype readCall(qsizetype name, qsizetype after)
    {
        qsizetype i = skipSpace(after);
        if (peek(i) != '(')
            return after; // a mention, not a call
        const qsizetype open = i;
        QByteArray text;
        int literals = 0;
        i = skipSpace(i + 1);
        while (true) {
            qsizetype q = i;
            // The quote has to follow the prefix directly, so u8"x" matches "u8" and not "u", and
            // a variable called u is not mistaken for a prefix.
            for (const char* prefix : {"u8", "u", "U", "L"}) {
                const QByteArray p(prefix);
                if (m_s.mid(i, p.size()) == p && peek(i + p.size()) == '"') {
                    q = i + p.size();
                    break;
                }
            }
            if (peek(q) != '"')
                break;
            const qsizetype end = readLiteral(q, &text);
            // readLiteral() has already recorded the error, so the call is dropped and scanning
            // resumes behind the opening quote.
            if (end < 0)
                return q + 1;
            ++literals;
            i = skipSpace(end);
        }
        if (literals > 0 && peek(i) == ')') {
            m_result->texts.push_back({QString::fromUtf8(text), m_file, lineOf(name)});
            return i + 1;
        }
        const qsizetype close = matchingParen(open);
        if (close < 0) {
            error(name, QStringLiteral("unterminated call"));
            return after;
        }
        // simplified() turns each run of white space into one blank, so an argument broken over
        // several lines still equals its entry in indirectCalls().
        const QString argument = QString::fromUtf8(m_s.mid(open + 1, close - open - 1)).simplified();
        m_result->nonLiteralCalls.push_back({m_file, lineOf(name), argument});
        // Resuming just inside the parenthesis lets run() find marked texts within the argument,
        // as in localized(on ? SUNVALE_TEXT("On") : SUNVALE_TEXT("Off")).
        return open + 1; // nested calls are scanned too
    }

    // Counts depth from the parenthesis at open and returns the offset of the one that brings it
    // back to 0, or -1 if there is none. Literals and comments are skipped, so a ")" inside them
    // does not count.
    qsizetype matchingParen(qsizetype open)
    {
        int depth = 0;
        qsizetype i = open;
        while (i < m_s.size()) {
            const char c = m_s[i];
            if (c == '"') {
                QByteArray ignored;
                i = readLiteral(i, &ignored);
                if (i < 0)
                    return -1;
                continue;
            }
            if (c == '\'') {
                i = skipCharLiteral(i);
                continue;
            }
            if (c == '/' && (peek(i + 1) == '/' || peek(i + 1) == '*')) {
                i = skipSpace(i);
                continue;
            }
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return i;
            ++i;
        }
        return -1;
    }

    // Only a reference: the source has to outlive the scanner. scanSource() sees to that by
    // running a temporary Scanner within one statement.
    const QByteArray& m_s;
    QString m_file;
    // Not owned, and only appended to, so the findings of several files add up in it.
    ScanResult* m_result;
    std::vector<qsizetype> m_lineStarts;
};

// Escapes both kinds of quote too, so the result fits in attribute values as well as in element
// text.
QString xmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

// Adds to *result without clearing it. The name in file is not opened; it only labels the
// findings.
void scanSource(const QByteArray& source, const QString& file, ScanResult* result)
{
    Scanner(source, file, result).run();
}

QStringList defaultFolders()
{
    return {QStringLiteral("app"),      QStringLiteral("share"), QStringLiteral("styling"),
            QStringLiteral("captions"), QStringLiteral("edit"),  QStringLiteral("platform")};
}

// Paths are kept relative to root because indirectCalls() is matched against them. The folders
// must not contain one another, or their files would be scanned twice.
ScanResult scanTree(const QString& root, const QStringList& folders)
{
    ScanResult result;
    const QDir base(root);
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(base.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << base.relativeFilePath(it.next());
    }
    // The iterator's order depends on the file system; sorting makes the output the same on every
    // machine.
    files.sort();
    for (const QString& file : files) {
        // The lookup's own declarations and the marker's definition.
        if (file.startsWith(QLatin1String("platform/kit/Localization.")))
            continue;
        QFile f(base.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            result.errors << QStringLiteral("%1: cannot be read").arg(file);
            continue;
        }
        scanSource(f.readAll(), file, &result);
    }
    return result;
}

// An entry covers every call in its file with exactly that argument, whatever the line. If the
// file is moved or the variable renamed, the call is reported again until the entry follows.
const std::vector<IndirectCall>& indirectCalls()
{
    // Each of these passes on a text that is marked where it is written.
    static const std::vector<IndirectCall> calls = {
        // The filter names and the phone console's tab titles.
        {"edit/light/LightConsoles.cpp", "kFilterNames[size_t(f)]"},
        // Console titles and section titles, marked at their callers.
        {"edit/light/LightConsoles.cpp", "title"},
        // The rows of the key list, marked in the table.
        {"app/KeyHelpOverlay.cpp", "keys"},
        {"app/KeyHelpOverlay.cpp", "action"},
        // The share results, marked where they are defined.
        {"app/AppDelegate.cpp", "text"},
        // The house ads' taglines, marked in their table.
        {"platform/ads/HouseAds.cpp", "ad.tagline"},
        // The reasons of the image decoder (platform/image), marked there; a
        // sentence with numbers in it is already filled in and stays English.
        {"edit/capture/CaptureFlow.cpp", "decoded.message.toUtf8().constData()"},
        {"edit/capture/CaptureFlow.cpp", "message.toUtf8().constData()"},
        // The share targets' names, marked in their table.
        {"share/ShareCore.cpp", "t.name"},
        // The font catalogs' tips and the tablet colour pane's captions.
        {"styling/FontBrowser.cpp", "kTips[index]"},
        {"styling/TextConsole.cpp", "text"},
    };
    return calls;
}

std::vector<NonLiteralCall> unreviewedCalls(const ScanResult& result)
{
    std::vector<NonLiteralCall> out;
    for (const NonLiteralCall& call : result.nonLiteralCalls) {
        const bool listed = std::any_of(indirectCalls().begin(), indirectCalls().end(), [&](const IndirectCall& c) {
            return call.file == QLatin1String(c.file) && call.argument == QLatin1String(c.argument);
        });
        if (!listed)
            out.push_back(call);
    }
    return out;
}

// The set drops repeats and sorts, so the order does not depend on which file a text stands in.
QStringList distinctTexts(const ScanResult& result)
{
    std::set<QString> seen;
    for (const SourceText& t : result.texts)
        seen.insert(t.text);
    return QStringList(seen.begin(), seen.end());
}

// Reads the XML as a stream, gathering one message at a time and storing it at its end tag. If a
// source occurs twice, the later message wins. On a parse error the entries read so far remain, so
// error must be checked before the catalogue is used or written back.
Catalogue readCatalogue(const QString& path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        catalogue.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return catalogue;
    }
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    CatalogueEntry entry;
    bool inMessage = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("TS")) {
                catalogue.language = xml.attributes().value(QLatin1String("language")).toString();
            } else if (name == QLatin1String("context")) {
                context.clear();
            } else if (name == QLatin1String("name") && !inMessage) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                inMessage = true;
                source.clear();
                entry = {};
            } else if (name == QLatin1String("source") && inMessage) {
                source = xml.readElementText();
            } else if (name == QLatin1String("translation") && inMessage) {
                const auto type = xml.attributes().value(QLatin1String("type"));
                // Any type attribute, "unfinished" or another, marks a translation that does not
                // count as done.
                entry.finished = type.isEmpty();
                // Plural forms are child elements; without this flag the reader would raise an
                // error on them. Their texts are run together.
                entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            inMessage = false;
            // Messages of other contexts are dropped here, so they are not in the file after an
            // update.
            if (context == QLatin1String(kContext))
                catalogue.entries[source] = entry;
        }
    }
    if (xml.hasError())
        catalogue.error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return catalogue;
}

// Writes the whole file anew with just source, translation and finished state; anything else the
// old file held is not carried over.
bool writeCatalogue(const QString& path, const Catalogue& catalogue, QString* error)
{
    QString out;
    out += QLatin1String("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n");
    out += QStringLiteral("<TS version=\"2.1\" language=\"%1\" sourcelanguage=\"en\">\n").arg(xmlEscaped(catalogue.language));
    out += QStringLiteral("<context>\n    <name>%1</name>\n").arg(QLatin1String(kContext));
    for (const auto& [source, entry] : catalogue.entries) {
        // Joined with + because texts may hold %1 themselves, which a later arg() would fill in.
        out += QLatin1String("    <message>\n        <source>") + xmlEscaped(source) + QLatin1String("</source>\n");
        out += entry.finished ? QStringLiteral("        <translation>")
                              : QStringLiteral("        <translation type=\"unfinished\">");
        out += xmlEscaped(entry.translation) + QLatin1String("</translation>\n    </message>\n");
    }
    out += QLatin1String("</context>\n</TS>\n");
    // The old catalogue stays in place until commit() succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QStringList languages()
{
    return {QStringLiteral("zh_CN"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"),
            QStringLiteral("ja")};
}

QString cataloguePath(const QString& root, const QString& language)
{
    return QDir(root).filePath(QStringLiteral("translations/sunvale_%1.ts").arg(language));
}

// A text is missing if it has no entry, or if its entry is unfinished or empty. The order of texts
// is kept.
QStringList missingTexts(const QStringList& texts, const Catalogue& catalogue)
{
    QStringList missing;
    for (const QString& text : texts) {
        const auto it = catalogue.entries.find(text);
        if (it == catalogue.entries.end() || !it->second.finished || it->second.translation.isEmpty())
            missing << text;
    }
    return missing;
}

// Returns each distinct placeholder once, sorted, so a translation may reorder them: "%2 of %1"
// and "%1: %2" both give %1, %2.
QStringList placeholders(const QString& text)
{
    // "%%" is matched first so that its second sign cannot start a placeholder: "%%d" is a literal
    // percent sign and a "d", not %d.
    static const QRegularExpression pattern(QStringLiteral("%(%|L?[0-9]{1,2}|[dsfui])"));
    std::set<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString match = it.next().captured(0);
        if (match != QLatin1String("%%"))
            found.insert(match);
    }
    return QStringList(found.begin(), found.end());
}

QString messageXml(const QString& source, const QString& translation)
{
    // Both values go into one arg() call, which fills them in a single pass. Chained calls would
    // put the translation into a %1 that came with the source, as in "Page %1".
    return QStringLiteral("    <message>\n        <source>%1</source>\n"
                          "        <translation type=\"unfinished\">%2</translation>\n    </message>\n")
        .arg(xmlEscaped(source), xmlEscaped(translation));
}

} // namespace l10n
