#pragma once
// The installed applications that open a kind of file, from their desktop
// entries and the XDG MIME associations, and launching one of them with a file.
//
// A launch expands the entry's Exec line by the desktop entry rules (its
// quoting and the field codes %f %F %u %U %i %c %k %%) into a program and an
// argument list, and starts the program directly: no shell ever sees the
// line, so a file name or an entry cannot smuggle in a command.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace sharing {

struct DesktopApp {
    QString id;      // "org.example.Viewer.desktop"
    QString name;    // Name= of the entry
    QString exec;    // Exec= after the general unescaping
    QString icon;    // Icon=
    QString path;    // the entry's file
    QString workingDirectory; // Path=, may be empty
};

namespace desktopapps {

// $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS + /applications.
QStringList applicationDirectories();
// The mimeapps.list files in the order they count, most important first.
QStringList mimeappsLists();

// Reads one desktop entry; nothing for a file that is not a launchable,
// visible application (Type, Exec, Hidden, NoDisplay, TryExec, Terminal).
std::optional<DesktopApp> readEntry(const QString& path, const QString& id);

// The applications that open `mimeType`: the default one first, then the
// others by name; entries removed from the type's associations are left out.
QList<DesktopApp> appsFor(const QString& mimeType);
// The same for several types at once, each desktop entry read once.
QHash<QString, QList<DesktopApp>> appsForTypes(const QStringList& mimeTypes);

// The Exec line split into words by the desktop entry quoting rules; nothing
// for a malformed line (an unterminated quote, a reserved character outside
// quotes).
std::optional<QStringList> splitExec(const QString& exec);

// The program and its arguments to open `file` with `app`; nothing when the
// Exec line is malformed or names no program.
std::optional<QStringList> commandFor(const DesktopApp& app, const QString& file);

// The same for a URL (a scheme handler's): the URL stands for the file codes too.
std::optional<QStringList> commandForUrl(const DesktopApp& app, const QUrl& url);

// Starts the application with the file, detached; false when it could not start.
bool launch(const DesktopApp& app, const QString& file);
// Starts the application with the URL, detached.
bool launchUrl(const DesktopApp& app, const QUrl& url);

// Opens `url` with the desktop's handler for its scheme (the default one
// first), started directly; false when there is none or it could not start.
bool openWithSchemeHandler(const QUrl& url);

} // namespace desktopapps

} // namespace sharing
