/*
 * Finds the installed applications for a MIME type or URL scheme and starts them, following the
 * freedesktop.org desktop entry and MIME association files. appsForTypes() gathers entries and
 * association lists from the XDG directories, lets readEntry() reject what cannot be offered, and
 * sorts the rest with the default first. To launch, splitExec() cuts an entry's Exec line into
 * words, expand() fills in the file or URL, and start() runs the result detached. Nothing is
 * cached between calls, so each lookup reads the disk again.
 */
#include "platform/sharing/DesktopApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

namespace sharing::desktopapps {

namespace {

QString envOr(const char* name, const QString& fallback)
{
    // A variable that is set but empty counts as unset, as the XDG base directory rules ask.
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QStringList dirList(const char* name, const QString& fallback)
{
    QStringList dirs;
    for (const QString& d : envOr(name, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are to be ignored.
        if (QDir::isAbsolutePath(d))
            dirs << QDir::cleanPath(d);
    }
    return dirs;
}

QString dataHome()
{
    return envOr("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString configHome()
{
    return envOr("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

// The general unescaping of a string value: \s \n \t \r \\.
QString unescapeValue(const QString& value)
{
    // This is the first of two unescaping passes over Exec; splitExec() does the second, inside
    // quotes. The file's "a\\$b" becomes "a\$b" here and a$b there.
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps its backslash, so that splitExec() still sees it.
        default: out += QLatin1Char('\\'); out += n; break;
        }
    }
    return out;
}

// The keys of one group of an ini-style file (desktop entry, mimeapps.list).
QHash<QString, QString> readGroup(const QString& path, const QString& group)
{
    // An unreadable or missing file gives an empty result, so callers can pass paths that may not
    // exist.
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    bool inGroup = false;
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == header;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of two equal keys wins. A translated key such as Name[de] is stored under that
        // full name, so looking up Name gives the untranslated text.
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

QStringList listValue(const QString& value)
{
    // Lists usually end with a semicolon; skipping empty parts keeps "a.desktop;b.desktop;" at two
    // items.
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

bool isTrue(const QString& value)
{
    return value == QLatin1String("true");
}

} // namespace

QStringList applicationDirectories()
{
    // The order is the precedence: the user's directory comes first, so an entry there replaces a
    // system entry with the same id in appsForTypes().
    QStringList dirs{dataHome() + QStringLiteral("/applications")};
    for (const QString& d : dirList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        dirs << d + QStringLiteral("/applications");
    return dirs;
}

QStringList mimeappsLists()
{
    // Most important first, configuration before application directories. appsForTypes() relies on
    // this order for defaults and removals.
    QStringList files{configHome() + QStringLiteral("/mimeapps.list")};
    for (const QString& d : dirList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        files << d + QStringLiteral("/mimeapps.list");
    for (const QString& d : applicationDirectories())
        files << d + QStringLiteral("/mimeapps.list");
    return files;
}

std::optional<DesktopApp> readEntry(const QString& path, const QString& id)
{
    // Returns nullopt for entries that should not be offered: other types, hidden ones, those
    // needing a terminal, those whose TryExec program is not found, and those lacking a name or
    // command.
    const QHash<QString, QString> keys = readGroup(path, QStringLiteral("Desktop Entry"));
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    if (isTrue(keys.value(QStringLiteral("Hidden"))) || isTrue(keys.value(QStringLiteral("NoDisplay")))
        || isTrue(keys.value(QStringLiteral("Terminal"))))
        return std::nullopt;
    const QString tryExec = unescapeValue(keys.value(QStringLiteral("TryExec")));
    if (!tryExec.isEmpty()) {
        const bool found = QDir::isAbsolutePath(tryExec) ? QFileInfo(tryExec).isExecutable()
                                                         : !QStandardPaths::findExecutable(tryExec).isEmpty();
        if (!found)
            return std::nullopt;
    }
    DesktopApp app;
    app.id = id;
    app.path = path;
    app.name = unescapeValue(keys.value(QStringLiteral("Name")));
    app.exec = unescapeValue(keys.value(QStringLiteral("Exec")));
    app.icon = unescapeValue(keys.value(QStringLiteral("Icon")));
    app.workingDirectory = unescapeValue(keys.value(QStringLiteral("Path")));
    if (app.exec.isEmpty() || app.name.isEmpty())
        return std::nullopt;
    return app;
}

QHash<QString, QList<DesktopApp>> appsForTypes(const QStringList& mimeTypes)
{
    // Every entry by its id; the first directory that has an id wins. Each
    // entry is read once, whatever the number of types asked.
    QHash<QString, QString> entryPaths;
    for (const QString& dir : applicationDirectories()) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the directory with dashes for slashes: "kde/viewer.desktop"
            // becomes "kde-viewer.desktop", the form that mimeapps.list uses.
            QString id = QDir(dir).relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // Entries are not judged yet. A user's copy marked Hidden therefore still takes the
            // id, and when readEntry() rejects it later, the system's copy stays out of the result
            // too.
            if (!entryPaths.contains(id))
                entryPaths.insert(id, path);
        }
    }
    // A hash has no fixed order; sorting gives the scan below one.
    QStringList ids = entryPaths.keys();
    ids.sort();
    QHash<QString, QStringList> typesOf;
    for (const QString& id : ids)
        typesOf.insert(id, listValue(readGroup(entryPaths.value(id), QStringLiteral("Desktop Entry"))
                                         .value(QStringLiteral("MimeType"))));
    struct Lists {
        QHash<QString, QString> removals, additions, defaults;
    };
    QList<Lists> lists;
    for (const QString& list : mimeappsLists())
        lists.append({readGroup(list, QStringLiteral("Removed Associations")),
                      readGroup(list, QStringLiteral("Added Associations")),
                      readGroup(list, QStringLiteral("Default Applications"))});

    QHash<QString, std::optional<DesktopApp>> entries;
    auto entry = [&](const QString& id) {
        // A rejected entry is remembered as nullopt, so it is not parsed again for the next type.
        if (!entries.contains(id))
            entries.insert(id, readEntry(entryPaths.value(id), id));
        return entries.value(id);
    };

    QHash<QString, QList<DesktopApp>> result;
    for (const QString& mimeType : mimeTypes) {
        // The associations: added and default ones count in list order; a
        // removal in a more important list hides the association in the lists
        // below it.
        QStringList added;
        QSet<QString> removed;
        QString defaultId;
        for (const Lists& l : lists) {
            // The first default that is installed and not removed further up wins. If a list has
            // none, the next list is tried.
            if (defaultId.isEmpty()) {
                for (const QString& id : listValue(l.defaults.value(mimeType))) {
                    if (entryPaths.contains(id) && !removed.contains(id)) {
                        defaultId = id;
                        break;
                    }
                }
            }
            for (const QString& id : listValue(l.additions.value(mimeType))) {
                if (!removed.contains(id) && !added.contains(id))
                    added << id;
            }
            // Removals are recorded after this list's own defaults and additions, so they affect
            // only the lists below and the MimeType scan. If the user's list removes a.desktop and
            // a system list adds it, it stays out.
            for (const QString& id : listValue(l.removals.value(mimeType)))
                removed.insert(id);
        }

        QList<DesktopApp> apps;
        QSet<QString> seen;
        auto consider = [&](const QString& id, bool associated) {
            if (seen.contains(id) || !entryPaths.contains(id))
                return;
            // An entry without an association must name the type in its own MimeType and must not
            // have been removed.
            if (!associated && (!typesOf.value(id).contains(mimeType) || removed.contains(id)))
                return;
            // Marked before the entry is read, so an id is considered once per type even when
            // rejected.
            seen.insert(id);
            if (std::optional<DesktopApp> app = entry(id))
                apps << *app;
        };
        // A default counts as associated, as the desktop's own tools take it.
        if (!defaultId.isEmpty())
            consider(defaultId, true);
        for (const QString& id : added)
            consider(id, true);
        for (const QString& id : ids)
            consider(id, false);

        std::sort(apps.begin(), apps.end(), [&defaultId](const DesktopApp& a, const DesktopApp& b) {
            // At most one app has the default's id, so it goes to the front and the others follow
            // by name in the user's locale.
            if ((a.id == defaultId) != (b.id == defaultId))
                return a.id == defaultId;
            return QString::localeAwareCompare(a.name, b.name) < 0;
        });
        // Each requested type gets a key, with an empty list when no application fits.
        result.insert(mimeType, apps);
    }
    return result;
}

QList<DesktopApp> appsFor(const QString& mimeType)
{
    return appsForTypes({mimeType}).value(mimeType);
}

std::optional<QStringList> splitExec(const QString& exec)
{
    // Characters that must be quoted when they are meant literally.
    static const QString reserved = QStringLiteral("\"'\\><~|&;$*?#()`");
    // Quoted and bare text that touch form one word: a"b c"d gives "ab cd". The result is nullopt
    // for an unclosed quote or a bare reserved character, and an empty list for a blank line.
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == QLatin1Char('"')) {
            // Set even if nothing stands between the quotes, so "" yields an empty argument
            // instead of vanishing.
            inWord = true;
            for (++i;; ++i) {
                if (i >= exec.size())
                    return std::nullopt; // unterminated quote
                const QChar q = exec.at(i);
                if (q == QLatin1Char('"'))
                    break;
                // Inside quotes a backslash escapes only these four characters; before others it
                // stays in the word.
                if (q == QLatin1Char('\\') && i + 1 < exec.size()) {
                    const QChar n = exec.at(i + 1);
                    if (n == QLatin1Char('"') || n == QLatin1Char('`') || n == QLatin1Char('$')
                        || n == QLatin1Char('\\')) {
                        word += n;
                        ++i;
                        continue;
                    }
                }
                word += q;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        // A bare backslash is reserved too, so escapes work only within quotes.
        if (reserved.contains(c))
            return std::nullopt;
        word += c;
        inWord = true;
    }
    if (inWord)
        words << word;
    return words;
}

namespace {

// `file` stands for %f %F, `url` for %u %U.
std::optional<QStringList> expand(const DesktopApp& app, const QString& file, const QString& url)
{
    // Splitting comes before the codes are filled in, so a path is never split or unquoted:
    // "viewer %f" with /tmp/a b.jpg gives two words, the second being the whole path.
    const std::optional<QStringList> words = splitExec(app.exec);
    if (!words || words->isEmpty())
        return std::nullopt;
    QStringList command;
    bool fileGiven = false;
    for (const QString& word : *words) {
        // The list codes stand for whole arguments.
        if (word == QLatin1String("%F") || word == QLatin1String("%f")) {
            command << file;
            fileGiven = true;
            continue;
        }
        if (word == QLatin1String("%U") || word == QLatin1String("%u")) {
            command << url;
            fileGiven = true;
            continue;
        }
        // This code becomes two arguments, or none when the entry has no icon.
        if (word == QLatin1String("%i")) {
            if (!app.icon.isEmpty())
                command << QStringLiteral("--icon") << app.icon;
            continue;
        }
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            // A percent sign at the very end of a word has no code after it and is kept.
            if (c != QLatin1Char('%') || i + 1 == word.size()) {
                expanded += c;
                continue;
            }
            const QChar code = word.at(++i);
            // Codes within a longer word are replaced in place: "--file=%f" becomes
            // "--file=/tmp/a.jpg". An unsupported code there is cut out, while a word that is
            // nothing but such a code, like "%d", is dropped whole.
            switch (code.unicode()) {
            case '%': expanded += QLatin1Char('%'); break;
            case 'f': expanded += file; fileGiven = true; break;
            case 'u': expanded += url; fileGiven = true; break;
            case 'c': expanded += app.name; break;
            case 'k': expanded += app.path; break;
            // %F %U %i inside a word, and the deprecated codes, are left out.
            default: dropped = dropped || word.size() == 2; break;
            }
        }
        if (!(dropped && expanded.isEmpty()))
            command << expanded;
    }
    // start() takes the first word as the program, so it must exist and not be empty.
    if (command.isEmpty() || command.first().isEmpty())
        return std::nullopt;
    // An entry that takes no file still gets the one it was chosen for.
    if (!fileGiven)
        command << file;
    return command;
}

bool start(const DesktopApp& app, const std::optional<QStringList>& command)
{
    // Accepts the optional as it comes from expand(), so a command that could not be built ends
    // here as a plain false.
    if (!command)
        return false;
    QString program = command->first();
    // A bare program name is looked up in PATH; if it is not found, nothing is started.
    if (!QDir::isAbsolutePath(program))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty())
        return false;
    const QString workingDirectory = app.workingDirectory.isEmpty() ? QDir::homePath() : app.workingDirectory;
    // The arguments go over as a list without a shell, so spaces, quotes and dollar signs in a
    // file name have no special meaning. The program keeps running after this process ends, and
    // true says only that it was started.
    return QProcess::startDetached(program, command->mid(1), workingDirectory);
}

} // namespace

std::optional<QStringList> commandFor(const DesktopApp& app, const QString& file)
{
    return expand(app, file, QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
}

std::optional<QStringList> commandForUrl(const DesktopApp& app, const QUrl& url)
{
    // A remote URL has no local path, so its text also serves for %f and for the argument that
    // expand() appends when no code took one.
    const QString text = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    return expand(app, text, url.toString(QUrl::FullyEncoded));
}

bool launch(const DesktopApp& app, const QString& file)
{
    return start(app, commandFor(app, file));
}

bool launchUrl(const DesktopApp& app, const QUrl& url)
{
    return start(app, commandForUrl(app, url));
}

bool openWithSchemeHandler(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    // Handlers are registered as MIME types, so https is looked up as "x-scheme-handler/https".
    // The list has the default at its head, which makes first() the preferred handler.
    const QList<DesktopApp> handlers = appsFor(QStringLiteral("x-scheme-handler/") + url.scheme().toLower());
    return !handlers.isEmpty() && launchUrl(handlers.first(), url);
}

} // namespace sharing::desktopapps
