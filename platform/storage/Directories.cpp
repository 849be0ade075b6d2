#include "platform/storage/Directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {
namespace {

const QString kAppFolder = QStringLiteral("sunvale");

// An XDG base directory from the environment, or the fallback under $HOME.
// Relative values are ignored, as the XDG rules ask.
QString xdgBase(const char* variable, const QString& homeRelativeFallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + homeRelativeFallback);
}

bool isOwnedDirectory(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Creates `path` as a directory only we can enter and checks what is there now.
// The checks run on an open descriptor of the final component, opened without
// following links, so nothing can be swapped in between checking and tightening.
QString privateDirectory(const QString& path)
{
    const QString parent = QFileInfo(path).path();
    if (!QDir().mkpath(parent))
        return {};
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {}; // a link, a file, or not ours to open
    struct stat st {};
    bool usable = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (usable && (st.st_mode & 07777) != 0700)
        usable = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return usable ? path : QString();
}

QString createdDirectory(const QString& path)
{
    return QDir().mkpath(path) ? path : QString();
}

} // namespace

QString temporaryDirectory()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isOwnedDirectory(runtime))
        return privateDirectory(QDir::cleanPath(runtime + QLatin1Char('/') + kAppFolder));
    const QString cache = xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache"));
    return privateDirectory(cache + QLatin1Char('/') + kAppFolder + QStringLiteral("/tmp"));
}

QString libraryDirectory()
{
    return createdDirectory(xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/') + kAppFolder);
}

QString documentsDirectory()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return {};
    return createdDirectory(QDir::cleanPath(documents + QStringLiteral("/Sunvale")));
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(false); // never write in place, even where renaming is refused
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace storage
