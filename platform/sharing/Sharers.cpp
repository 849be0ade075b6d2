/*
 * Turns one share request into a saved file, a mail, a clipboard entry, a printout or a social
 * post. Callers reach the current sharers through a process-wide slot, and share() picks the route
 * by kind. Album, mail and copy encode the picture in the background, then finish in a second
 * callback that hides the activity indicator and reports the outcome. Printing and social posts
 * start directly on the calling thread. Each route ends a successful share with
 * postSendFinished(). The mail program and the album folder can be overridden through static slots
 * shared by the whole process.
 */
#include "platform/sharing/Sharers.h"

#include "platform/image/ImageCodec.h"
#include "platform/image/Metadata.h"
#include "platform/kit/Localization.h"
#include "platform/kit/screens/ScreenController.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/sharing/AlbumSaver.h"
#include "platform/sharing/Background.h"
#include "platform/sharing/Notifications.h"
#include "platform/social/SocialAccounts.h"
#include "platform/storage/Directories.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace sharing {

namespace {

// The static lives inside the function, so it is built on first use and does not depend on the
// initialization order of other files. Returning a reference lets setShared() replace the pointer
// in place.
std::shared_ptr<Sharers>& sharedSlot()
{
    static std::shared_ptr<Sharers> sharers = std::make_shared<DesktopSharers>();
    return sharers;
}

QString& mailProgramSlot()
{
    static QString program;
    return program;
}

QString& albumDirectorySlot()
{
    static QString folder;
    return folder;
}

// Answers from the thread pool come back to the application object.
QObject* context()
{
    // Also the parent of the mail process, so a QProcess that is still around when the application
    // object goes is destroyed with it.
    return QCoreApplication::instance();
}

void alert(const QString& message)
{
    kit::AlertView::show(kit::localized("Alert"), message, kit::localized("OK"));
}

// Decides for both canShare() and post() which kinds are social: a kind without a case here gives
// nullopt, which canShare() reports as shareable and post() ignores.
std::optional<social::Service> serviceOf(SharerKind kind)
{
    switch (kind) {
    case SharerKind::Facebook:
        return social::Service::Facebook;
    case SharerKind::Twitter:
        return social::Service::Twitter;
    case SharerKind::Instagram:
        return social::Service::Instagram;
    default:
        return std::nullopt;
    }
}

} // namespace

// --- The process's sharers -------------------------------------------------------------

void Sharers::setRootController(kit::ScreenController* root)
{
    m_root = root;
}

kit::ScreenController* Sharers::rootController() const
{
    // m_root is a QPointer, so this turns null by itself once the screen is destroyed; callers
    // have to check it.
    return m_root;
}

Sharers& Sharers::shared()
{
    return *sharedSlot();
}

void Sharers::setShared(std::shared_ptr<Sharers> sharers)
{
    // Null puts a fresh desktop set back, so the slot is never empty and shared() can dereference
    // it unchecked. A reference taken from shared() earlier does not keep the replaced object
    // alive.
    sharedSlot() = sharers ? std::move(sharers) : std::make_shared<DesktopSharers>();
}

void postSendFinished()
{
    kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(kSendFinishedNotification));
}

// An empty path is the one sign of failure, whichever step failed: no temporary folder, a null
// image, mkpath, the encoder or the write. The folder is made before encoding, so a failure there
// costs no JPEG work. The mail and copy routes call this off the main thread.
QString writeTemporaryJpeg(const QImage& image, const QString& subfolder, const QString& name, int quality)
{
    const QString temp = storage::temporaryDirectory();
    if (temp.isEmpty() || image.isNull())
        return {};
    const QString folder = temp + QLatin1Char('/') + subfolder;
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray jpeg = imageio::encodeJpeg(image, quality);
    if (jpeg.isEmpty() || !storage::writeFileAtomically(path, jpeg))
        return {};
    return path;
}

// --- The desktop's sharers -------------------------------------------------------------

void DesktopSharers::setMailProgram(const QString& program)
{
    mailProgramSlot() = program;
}

QString DesktopSharers::mailProgram()
{
    // The search of PATH is repeated on each call while no override is set, so a program installed
    // meanwhile is found. The result is empty when there is none, which sendMail() checks before
    // doing any work.
    if (!mailProgramSlot().isEmpty())
        return mailProgramSlot();
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

void DesktopSharers::setAlbumDirectory(const QString& folder)
{
    albumDirectorySlot() = folder;
}

QString DesktopSharers::albumDirectory()
{
    // An empty override means the default, so setting an empty folder undoes an earlier one.
    return albumDirectorySlot().isEmpty() ? AlbumSaver::albumDirectory() : albumDirectorySlot();
}

QRectF DesktopSharers::fitToPage(const QSizeF& picture, const QRectF& page)
{
    // An empty size on either side gives a null rectangle, which keeps a zero width or height out
    // of the scaling.
    if (picture.isEmpty() || page.isEmpty())
        return {};
    // For example, a 4000x3000 picture on a 1000x2000 page at the origin scales to 1000x750. It
    // fills the width, and the 1250 left over in height is halved, so the rectangle starts at (0,
    // 625).
    const QSizeF fitted = picture.scaled(page.size(), Qt::KeepAspectRatio);
    return QRectF(page.x() + (page.width() - fitted.width()) / 2, page.y() + (page.height() - fitted.height()) / 2,
                  fitted.width(), fitted.height());
}

bool DesktopSharers::canShare(SharerKind kind) const
{
    if (const auto service = serviceOf(kind))
        return social::Accounts::current().isAvailable(*service);
    return true;
}

void DesktopSharers::share(SharerKind kind, const ShareItem& item)
{
    // A null image ends the share silently: no alert and no finished notification.
    if (item.image.isNull())
        return;
    switch (kind) {
    case SharerKind::Album:
        saveToAlbum(item);
        break;
    case SharerKind::Mail:
        sendMail(item);
        break;
    case SharerKind::Copy:
        copy(item);
        break;
    case SharerKind::Print:
        print(item);
        break;
    case SharerKind::Facebook:
    case SharerKind::Twitter:
    case SharerKind::Instagram:
        post(kind, item);
        break;
    }
}

void DesktopSharers::saveToAlbum(const ShareItem& item)
{
    kit::ActivityIndicator::shared()->show(kit::localized("Saving..."));
    // The folder and the item's parts are copied out before the work starts, because `item` is the
    // caller's and may be gone when the callbacks run. Copying a QImage or QByteArray shares the
    // data and does not duplicate the pixels.
    const QString folder = albumDirectory();
    const QImage image = item.image;
    const QByteArray exif = item.exif;
    const auto writeRecipe = item.writeRecipe;
    runInBackground<AlbumSaver::Result>(
        context(),
        [image, exif, folder] {
            QByteArray jpeg = imageio::encodeJpeg(image, 100);
            // The camera data goes into the finished JPEG, so it has to follow the encoding and
            // precede the save; with no original data the JPEG is saved as encoded.
            if (!jpeg.isEmpty() && !exif.isEmpty())
                imageio::copyExif(exif, jpeg);
            return AlbumSaver::save(jpeg, folder);
        },
        [writeRecipe](AlbumSaver::Result saved) {
            kit::ActivityIndicator::shared()->hide();
            if (!saved) {
                alert(saved.error);
                return;
            }
            // The picture is saved whatever happens to its recipe; a recipe that
            // could not be written is said, not hidden.
            QString recipeError;
            // The recipe's path derives from the path the save returned, so it can be written only
            // now. Without a writeRecipe function the test stops early and counts as success.
            if (writeRecipe && !writeRecipe(AlbumSaver::recipePathFor(saved.path), &recipeError)) {
                alert(kit::localized("The picture was saved, but its recipe could not be written: %1")
                          .arg(recipeError));
            } else {
                kit::ActivityIndicator::shared()->showSuccess(kit::localized("Saved!"));
            }
            postSendFinished();
        });
}

void DesktopSharers::sendMail(const ShareItem& item)
{
    const QString program = mailProgram();
    if (program.isEmpty()) {
        alert(kit::localized("No mail application is set up on this computer."));
        return;
    }
    kit::ActivityIndicator::shared()->show(kit::localized("Processing..."));
    const QImage image = item.image;
    const QString title = item.title;
    const QUrl link = item.link;
    runInBackground<QString>(
        context(), [image] { return writeTemporaryJpeg(image, QStringLiteral("Mail"), QStringLiteral("Sunvale.jpg")); },
        [program, title, link](QString path) {
            kit::ActivityIndicator::shared()->hide();
            if (path.isEmpty()) {
                alert(kit::localized("The picture could not be prepared for mail."));
                return;
            }
            // With the title "Beach" and no valid link the words are --utf8 --subject Beach
            // --attach and the path. A title with spaces or quotes stays one argument.
            QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), title};
            if (link.isValid())
                arguments << QStringLiteral("--body") << link.toString();
            arguments << QStringLiteral("--attach") << path;
            // Run directly with an argument list; no shell sees the words.
            auto* process = new QProcess(context());
            // Connected before start() so that an early failure is not missed. A process that
            // failed to start never emits finished, so it must be deleted here; after a crash
            // finished does follow and does the deleting.
            QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart) {
                    alert(kit::localized("No mail application is set up on this computer."));
                    process->deleteLater();
                }
            });
            QObject::connect(process, &QProcess::finished, process, [process](int code, QProcess::ExitStatus status) {
                // Success means that the mail program exited normally with code 0, not that the
                // mail was sent.
                if (status == QProcess::NormalExit && code == 0)
                    postSendFinished();
                else
                    alert(kit::localized("No mail application is set up on this computer."));
                process->deleteLater();
            });
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process->start(program, arguments);
        });
}

void DesktopSharers::copy(const ShareItem& item)
{
    kit::ActivityIndicator::shared()->show(kit::localized("Processing..."));
    const QImage image = item.image;
    runInBackground<QString>(
        context(),
        [image] { return writeTemporaryJpeg(image, QStringLiteral("Clipboard"), QStringLiteral("Sunvale.jpg")); },
        [image](QString path) {
            kit::ActivityIndicator::shared()->hide();
            auto* data = new QMimeData;
            // The picture itself goes on the clipboard even when the temporary file could not be
            // written; only the file formats below depend on the path.
            data->setImageData(image);
            if (!path.isEmpty()) {
                // File managers paste the file itself.
                const QUrl url = QUrl::fromLocalFile(path);
                data->setUrls({url});
                // The format is the operation on the first line and the encoded URL on the next.
                data->setData(QStringLiteral("x-special/gnome-copied-files"),
                              QByteArray("copy\n") + url.toEncoded());
            }
            // The clipboard takes ownership of `data`, so it must not be deleted or touched after
            // this.
            QGuiApplication::clipboard()->setMimeData(data);
            kit::ActivityIndicator::shared()->showSuccess(kit::localized("Copied!"));
            postSendFinished();
        });
}

void printPicture(QPrinter& printer, const QImage& image)
{
    QPainter painter(&printer);
    // The painter is inactive when the printer could not begin a document; nothing is drawn then.
    if (!painter.isActive())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The viewport is in the printer's device pixels, so the fit follows the paper and resolution
    // chosen in the dialog.
    const QRectF page(QPointF(0, 0), QSizeF(painter.viewport().size()));
    painter.drawImage(DesktopSharers::fitToPage(image.size(), page), image);
}

void DesktopSharers::print(const ShareItem& item)
{
    // On the heap because open() returns at once and the dialog goes on using the printer. The
    // dialog does not own a printer passed to it, hence the delete tied to its destruction below.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(item.title.isEmpty() ? QStringLiteral("Sunvale") : item.title);
    auto* dialog = new QPrintPreviewDialog(printer, QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(kit::localized("Print"));
    const QImage image = item.image;
    // The request comes with the printer to draw on, so the lambda uses `target` and not the
    // captured setup.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [image](QPrinter* target) { printPicture(*target, image); });
    QObject::connect(dialog, &QDialog::finished, dialog, [](int result) {
        if (result == QDialog::Accepted)
            postSendFinished();
    });
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->open();
}

void DesktopSharers::post(SharerKind kind, const ShareItem& item)
{
    const auto service = serviceOf(kind);
    if (!service)
        return;
    social::Accounts& accounts = social::Accounts::current();
    // The answer is needed at once, so this runs without a background step. An unavailable service
    // and a refused post both end in the alert below.
    if (accounts.isAvailable(*service) && accounts.post(*service, item.image, item.title)) {
        kit::ActivityIndicator::shared()->showSuccess(kit::localized("Sent!"));
        postSendFinished();
        return;
    }
    alert(kit::localized("%1 is not available on this computer.").arg(social::serviceName(*service)));
}

} // namespace sharing
