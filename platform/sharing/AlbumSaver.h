#pragma once
// Saving pictures into the user's album: the XDG Pictures folder + "/Sunvale".
//
// Every save gets a new file: the name carries the time to the second and a
// counter when that name is taken, and the name is claimed with an exclusive
// create, so two saves in the same second (from this process or another one)
// never overwrite each other. The picture is written beside its claim and
// renamed over it, so a failed save (a full disk, an unwritable folder) leaves
// no partial file behind.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace sharing {

class AlbumSaver
{
public:
    // The album folder: the XDG Pictures folder + "/Sunvale" (not created here).
    static QString albumDirectory();

    // "Sunvale 2026-12-21 18.05.09.jpg", or with " 2", " 3", … before the
    // extension when that name is taken in `folder`. The name is ours alone:
    // nothing from outside goes into it.
    static QString candidateName(const QDateTime& time, int counter);

    struct Result {
        QString path;  // the saved file; empty on failure
        QString error; // for the user; empty on success
        explicit operator bool() const { return !path.isEmpty(); }
    };

    // Writes the encoded picture `jpeg` under a new name in `folder` (made
    // with its parents when missing). Safe to call from any thread.
    static Result save(const QByteArray& jpeg, const QString& folder, const QDateTime& time = QDateTime::currentDateTime());

    // The recipe's path beside a saved picture: NAME.sunvale.json.
    static QString recipePathFor(const QString& picturePath);
};

} // namespace sharing
