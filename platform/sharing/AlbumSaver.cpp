/*
 * Names pictures by time and writes each one under a name of its own. save() checks its input, the
 * folder and the free space, claims a free name by creating an empty file, then replaces that file
 * with the finished picture. Each failure returns a message for the user and leaves the path
 * empty.
 */
#include "platform/sharing/AlbumSaver.h"

#include "platform/kit/Localization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cerrno>

namespace sharing {

namespace {

// A folder that holds this many pictures of the same second is not one we
// keep trying in.
constexpr int kMaxCounter = 10000;

QString folderError(const QString& folder)
{
    return kit::localized("The picture could not be saved: the folder %1 cannot be written to.").arg(folder);
}

QString diskFullError()
{
    return kit::localized("The picture could not be saved: there is not enough space on the disk.");
}

} // namespace

QString AlbumSaver::albumDirectory()
{
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty())
        pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return pictures + QStringLiteral("/Sunvale");
}

QString AlbumSaver::candidateName(const QDateTime& time, int counter)
{
    QString name = QStringLiteral("Sunvale ") + time.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    if (counter > 1)
        name += QLatin1Char(' ') + QString::number(counter);
    return name + QStringLiteral(".jpg");
}

QString AlbumSaver::recipePathFor(const QString& picturePath)
{
    const QFileInfo info(picturePath);
    // completeBaseName() cuts at the last dot only. "Sunvale 2026-12-21 18.05.09.jpg" keeps its
    // whole time, where baseName() would stop at "Sunvale 2026-12-21 18".
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".sunvale.json");
}

AlbumSaver::Result AlbumSaver::save(const QByteArray& jpeg, const QString& folder, const QDateTime& time)
{
    Result result;
    if (jpeg.isEmpty()) {
        result.error = kit::localized("The picture could not be encoded.");
        return result;
    }
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        result.error = folderError(folder);
        return result;
    }
    const QStorageInfo storage(folder);
    // An early check that spares claiming a name; space can still run out later, so the write is
    // checked as well.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < jpeg.size()) {
        result.error = diskFullError();
        return result;
    }

    // Claims a name: the exclusive create fails when the file exists, whoever
    // made it.
    QString path;
    for (int counter = 1; counter <= kMaxCounter; ++counter) {
        const QString candidate = folder + QLatin1Char('/') + candidateName(time, counter);
        QFile claim(candidate);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            claim.close();
            path = candidate;
            break;
        }
        if (!QFileInfo::exists(candidate)) {
            // Not taken, yet not creatable: the folder refuses writes.
            result.error = folderError(folder);
            return result;
        }
    }
    // Still empty when all kMaxCounter names were taken.
    if (path.isEmpty()) {
        result.error = folderError(folder);
        return result;
    }

    // The picture goes into a file beside the claim and is renamed over it
    // only once it is complete.
    QSaveFile file(path);
    // Opening then fails where no temporary file can be made, instead of writing straight into the
    // claimed file.
    file.setDirectWriteFallback(false);
    bool ok = file.open(QIODevice::WriteOnly);
    // Cleared after the open, so ENOSPC below can only stem from the write or the commit. If the
    // open failed, both saved values stay 0.
    errno = 0;
    ok = ok && file.write(jpeg) == jpeg.size();
    const int writeErrno = errno;
    ok = ok && file.commit();
    const int commitErrno = errno;
    if (!ok) {
        file.cancelWriting();
        // The claim is an empty file of our own; left behind, it would look like a picture.
        QFile::remove(path);
        // Without ENOSPC, the disk still counts as full when less space is free now than the
        // picture needs.
        const bool full = writeErrno == ENOSPC || commitErrno == ENOSPC
                          || (storage.isValid() && QStorageInfo(folder).bytesAvailable() < jpeg.size());
        result.error = full ? diskFullError() : folderError(folder);
        return result;
    }
    result.path = path;
    return result;
}

} // namespace sharing
