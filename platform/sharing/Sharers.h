#pragma once
// The sharers a share hub hands pictures to, and the desktop's own set.
//
// A sharer presents whatever it needs (a dialog, an alert, a result text) from
// the root screen, runs its slow steps (encoding, writing) off the main
// thread, and posts kSendFinishedNotification once a share went through, and
// only then.
#include "platform/kit/screens/ScreenController.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QPrinter;

namespace sharing {

enum class SharerKind { Album, Mail, Copy, Print, Facebook, Twitter, Instagram };

// What a sharer gets: the picture, its text, and what some sharers add.
struct ShareItem {
    QImage image;
    QString title;
    QUrl link;         // mail: the app's store page
    QByteArray exif;   // album: the camera data of the original photo
    // Album: writes the picture's recipe to the path given (beside the saved
    // picture); false with a sentence in the error when it could not.
    std::function<bool(const QString& path, QString* error)> writeRecipe;
};

class Sharers
{
public:
    virtual ~Sharers() = default;

    // Whether the sharer can share at all here (Instagram asks this).
    virtual bool canShare(SharerKind kind) const = 0;
    virtual void share(SharerKind kind, const ShareItem& item) = 0;

    // The screen the sharers present from; none when no hub is up.
    void setRootController(kit::ScreenController* root);
    kit::ScreenController* rootController() const;

    // The process's sharers: the desktop's, unless replaced (tests).
    static Sharers& shared();
    static void setShared(std::shared_ptr<Sharers> sharers);

private:
    QPointer<kit::ScreenController> m_root;
};

// The desktop's sharers: the album folder, the mail client (xdg-email), the
// clipboard, the print dialog, and the social accounts stand-in.
class DesktopSharers : public Sharers
{
public:
    bool canShare(SharerKind kind) const override;
    void share(SharerKind kind, const ShareItem& item) override;

    // The mail program; "xdg-email" found on PATH unless set (tests).
    static void setMailProgram(const QString& program);
    static QString mailProgram();
    // Where saves go; AlbumSaver::albumDirectory() unless set (tests).
    static void setAlbumDirectory(const QString& folder);
    static QString albumDirectory();

    // The picture's rectangle on a page: as large as fits, aspect kept, centred.
    static QRectF fitToPage(const QSizeF& picture, const QRectF& page);

private:
    void saveToAlbum(const ShareItem& item);
    void sendMail(const ShareItem& item);
    void copy(const ShareItem& item);
    void print(const ShareItem& item);
    void post(SharerKind kind, const ShareItem& item);
};

// Draws the picture fitted to the printer's page (what the print preview
// and the printout show).
void printPicture(QPrinter& printer, const QImage& image);

// Posts kSendFinishedNotification.
void postSendFinished();

// The picture as a JPEG file named `name` in the private temporary folder
// `subfolder` (replacing an earlier one); empty when it could not be written.
QString writeTemporaryJpeg(const QImage& image, const QString& subfolder, const QString& name, int quality = 100);

} // namespace sharing
