#pragma once
// The app's own directories and atomic file writes.
//
// Every directory function creates its directory (with parents) on demand and
// returns an empty string when it cannot be made or must not be used, so a
// caller that builds a path from it fails instead of writing somewhere else.
#include <QByteArray>
#include <QString>

namespace storage {

// A private per-user directory for temporary files, mode 0700:
// $XDG_RUNTIME_DIR/sunvale when XDG_RUNTIME_DIR is an absolute path to an
// existing directory owned by the current user, otherwise
// $XDG_CACHE_HOME/sunvale/tmp (XDG_CACHE_HOME defaults to ~/.cache).
// A looser mode on our own directory is tightened to 0700. If the final
// directory is a symbolic link, not a directory, or owned by someone else,
// the result is empty.
QString temporaryDirectory();

// The app's data directory: $XDG_DATA_HOME/sunvale (default ~/.local/share/sunvale).
QString libraryDirectory();

// The user's documents folder for the app: the XDG documents directory
// (~/Documents unless configured otherwise) + "/Sunvale".
QString documentsDirectory();

// Writes bytes to an auxiliary file next to `path`, then renames it over `path`.
// Returns false on any error; `path` then still holds its previous content (or
// does not exist), never a partial file.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace storage
