// Capture and import: taking a photo with the camera, picking one from the photo
// library (through the crop screen when it is not square), opening a dropped or
// named file, and the switches between capture mode and edit mode.
#include "app/ViewController.h"

#include "edit/CropController.h"
#include "edit/ImageFilter.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"
#include "resources/UiImage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Every hand-over that waits does so for this long, so that the activity
// indicator is drawn before the slow work starts.
constexpr double kHandOverDelay = 0.01;
constexpr int kAlbumButtonTag = 10;

ViewController::ShareScreenFactory& shareScreenFactory()
{
    static ViewController::ShareScreenFactory factory;
    return factory;
}

ViewController::FetchAdHook& fetchAdHook()
{
    static ViewController::FetchAdHook hook;
    return hook;
}

QImage buttonImage(const char* name)
{
    return uiImage(QString::fromLatin1(name), kit::Device::scale());
}

kit::ActivityIndicator* indicator()
{
    return kit::ActivityIndicator::shared();
}

void showAlert(const QString& title, const QString& message = QString())
{
    kit::AlertView::show(title, message, kit::localized("OK"));
}

// The crop screen's delegate role, bound to the main screen. The crop screen holds
// it; the main screen lives for the whole process, the guard is for tests.
class CropBinding : public CropControllerDelegate
{
public:
    explicit CropBinding(ViewController* controller) : m_controller(controller) {}
    void cropControllerDidFinish(const QImage& image) override
    {
        if (m_controller)
            m_controller->cropControllerDidFinish(image);
    }
    void cropControllerDidCancel() override
    {
        if (m_controller)
            m_controller->cropControllerDidCancel();
    }

private:
    QPointer<ViewController> m_controller;
};

// Stands in for the share screen until sharing exists: its title and the
// navigation bar's back button, which the main screen's stack otherwise hides.
class PlainShareScreen : public kit::ScreenController
{
public:
    PlainShareScreen() { setTitle(kit::localized("Share")); }
    void viewWillAppear(bool animated) override
    {
        if (kit::NavigationController* navigation = navigationController())
            navigation->setNavigationBarHidden(false, animated);
    }
    void viewWillDisappear(bool animated) override
    {
        if (kit::NavigationController* navigation = navigationController())
            navigation->setNavigationBarHidden(true, animated);
    }
};

// Takes image files dropped on the window and opens the first one as a pick.
class PhotoDropFilter : public QObject
{
public:
    PhotoDropFilter(ViewController* controller, QObject* parent) : QObject(parent), m_controller(controller) {}

    static QString droppedFile(const QMimeData* mime)
    {
        if (!mime || !mime->hasUrls())
            return {};
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
                return url.toLocalFile();
        }
        return {};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (droppedFile(drag->mimeData()).isEmpty())
                return QObject::eventFilter(watched, event);
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedFile(drop->mimeData());
            if (path.isEmpty() || !m_controller)
                return QObject::eventFilter(watched, event);
            drop->acceptProposedAction();
            m_controller->openPhotoFile(path);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QPointer<ViewController> m_controller;
};

} // namespace

void ViewController::setShareScreenFactory(ShareScreenFactory factory)
{
    shareScreenFactory() = std::move(factory);
}

void ViewController::setFetchAdHook(FetchAdHook hook)
{
    fetchAdHook() = std::move(hook);
}

namespace {

kit::Button* albumButtonOf(kit::View* captureBar)
{
    return captureBar ? qobject_cast<kit::Button*>(captureBar->viewWithTag(kAlbumButtonTag)) : nullptr;
}

// Phones show accept and discard on the bar once a photo is in.
void setPhoneBarImages(kit::Button* take, kit::Button* album, bool photoIn)
{
    if (take)
        take->setImage(buttonImage(photoIn ? "Yes.png" : "Take.png"), kit::StateNormal);
    if (album)
        album->setImage(buttonImage(photoIn ? "No.png" : "Album.png"), kit::StateNormal);
}

} // namespace

// --- Taking a photo ------------------------------------------------------------

void ViewController::btnTakeClicked(kit::Button* button)
{
    if (!button)
        return;
    if (button->isSelected()) {
        if (capturing)
            return;
        if (uiType == 2) {
            turnToCaptureMode();
            return;
        }
        // Phone, edit mode: on to sharing; the main screen stays in edit mode.
        if (stillCamera)
            stillCamera->stop();
        kit::NavigationController* navigation = navigationController();
        if (!navigation)
            return;
        std::shared_ptr<kit::ScreenController> share =
            shareScreenFactory() ? shareScreenFactory()(this) : std::make_shared<PlainShareScreen>();
        if (share)
            navigation->push(std::move(share), true);
        return;
    }

    if (!stillCamera) {
        showAlert(kit::localized("No camera is available."));
        return;
    }

    capturing = true;
    button->setSelected(true);
    if (uiType != 2) {
        kit::Button* album = albumButtonOf(captureBar);
        if (album)
            album->setSelected(true);
        setPhoneBarImages(button, album, true);
    }
    indicator()->show(kit::localized("Processing..."));

    // The still is the whole camera frame, not the preview's crop.
    auto passThrough = std::make_shared<gpu::PassThroughStage>();
    std::shared_ptr<gpu::CameraSource> camera = stillCamera;
    camera->removeTarget(cropFilter);
    camera->addTarget(passThrough);

    QPointer<ViewController> self(this);
    camera->captureStill(passThrough, [self, camera, passThrough](QImage image, QString error) {
        camera->pause();
        camera->removeTarget(passThrough);
        camera->stop();
        if (!self)
            return;
        if (image.isNull() || image.width() <= 0 || image.height() <= 0 || !error.isEmpty()) {
            self->captureFailed();
            return;
        }
        self->lastImage = std::move(image);
        kit::RunLoop::after(kHandOverDelay, [self] {
            if (self)
                self->cropCapturePhoto();
        }, self.data());
    });
}

void ViewController::captureFailed()
{
    capturing = false;
    indicator()->hide();
    showAlert(kit::localized("The photo could not be taken."));
    turnToCaptureMode();
}

QImage ViewController::squareOfStill(const QImage& still, int uiType, bool bottomRight)
{
    // The pixels as the pipeline rendered them, already turned to the interface
    // orientation: scale 1.
    QImage image = still;
    image.setDevicePixelRatio(1.0);
    if (image.isNull())
        return {};
    if (uiType != 2) {
        // The centred square. On whole pixels it is a plain copy that keeps the
        // still's format: stills are opaque, so there is nothing for an opaque
        // canvas to change, and converting 9 megapixels would cost more than the
        // copy itself.
        const int side = std::min(image.width(), image.height());
        const int dx = image.width() - side;
        const int dy = image.height() - side;
        if (dx % 2 != 0 || dy % 2 != 0)
            return ImageFilter::cropSquare(image);
        return image.copy(dx / 2, dy / 2, side, side);
    }

    const int W = image.width();
    const int H = image.height();
    // Two estimates of the preview square's side in a 4:3 frame (167/256 of the
    // width, 167/192 of the height), averaged and rounded half up.
    const float a = std::ceil(float(W) * 0.65234375f);
    const float b = float(double(H) * 0.86979167);
    int d = int(std::floor((double(a) + double(std::ceil(b))) * 0.5 + 0.5));
    // A frame wider than 4:3 would give a square taller than the frame.
    d = std::clamp(d, 1, std::min(W, H));
    const QPoint origin = bottomRight ? QPoint(W - d, H - d) : QPoint(0, 0);
    return image.copy(QRect(origin, QSize(d, d)));
}

void ViewController::cropCapturePhoto()
{
    const bool landscapeLeft = interfaceOrientation == InterfaceOrientation::LandscapeLeft;
    lastImage = squareOfStill(lastImage, uiType, uiType == 2 && landscapeLeft && stillsTurnedInLandscapeLeft);
    capturing = false;
    if (lastImage.isNull()) {
        captureFailed();
        return;
    }
    indicator()->hide();
    turnToEditMode();
}

// --- Picking a photo -----------------------------------------------------------

void ViewController::btnAlbumClicked(kit::Button* button)
{
    if (!button || capturing)
        return;
    if (uiType != 2 && button->isSelected()) {
        turnToCaptureMode();
        return;
    }
    if (!kit::PhotoPicker::isLibraryAvailable() || popover || presentedController())
        return;

    auto picker = std::make_shared<kit::PhotoPicker>();
    picker->setPickerDelegate(this);
    picker->setDelegate(this);
    if (uiType == 2) {
        button->setSelected(true);
        popover = std::make_unique<kit::Popover>(picker);
        popover->setDelegate(this);
        popover->presentFromRect(button->frame(), captureBar, kit::PopoverArrowAny, true);
    } else {
        present(picker, true);
    }
}

void ViewController::imagePickerController(kit::PhotoPicker* picker, const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        showPhotoError(lastPickedPath);
        return;
    }
    const QSizeF size = ImageFilter::pointSize(image);
    if (size.width() != size.height()) {
        auto crop = std::make_shared<CropController>(image, std::make_shared<CropBinding>(this));
        if (picker)
            picker->push(crop, true);
        return;
    }
    indicator()->show(kit::localized("Processing..."));
    QPointer<ViewController> self(this);
    kit::RunLoop::after(kHandOverDelay, [self, image] {
        if (self)
            self->chooseImage(image);
    }, this);
}

void ViewController::didFailToPick(kit::PhotoPicker* picker, const QString& path, const QString& message)
{
    Q_UNUSED(picker);
    Q_UNUSED(message);
    // The picker stays open, so another photo can be chosen.
    showPhotoError(path);
}

void ViewController::showPhotoError(const QString& path)
{
    indicator()->hide();
    showAlert(kit::localized("This photo can't be opened."), QFileInfo(path).fileName());
}

void ViewController::cropControllerDidFinish(const QImage& image)
{
    chooseImage(image);
}

void ViewController::chooseImage(const QImage& image)
{
    indicator()->hide();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        // Nothing changes: the mode and the cached original stay as they were.
        showPhotoError(lastPickedPath);
        return;
    }
    kit::Button* album = albumButtonOf(captureBar);
    if (popover) {
        popover->dismiss(true);
        popover.reset();
        if (album)
            album->setSelected(false);
    }
    if (ScreenController* presented = presentedController())
        presented->dismiss(true);

    if (btnTake)
        btnTake->setSelected(true);
    if (uiType != 2) {
        if (album)
            album->setSelected(true);
        setPhoneBarImages(btnTake, album, true);
    }
    if (stillCamera) {
        stillCamera->pause();
        stillCamera->removeTarget(cropFilter);
        stillCamera->stop();
    }
    lastImage = image;
    turnToEditMode();
}

void ViewController::turnToEditMode()
{
    if (lastImage.isNull() || !captureView || !photoFilter)
        return;
    // A photo replacing the one being edited takes over its place in the chain.
    if (photoPicture)
        photoPicture->removeAllTargets();
    photoPicture = gpu::StillImageSource::create(ImageFilter::resizeHD(lastImage, captureView->bounds().size()));
    imageInfo.setImage(lastImage);
    lastImage = QImage();

    photoPicture->addTarget(photoFilter);
    photoPicture->processImage();
    if (lightPicture)
        lightPicture->processImage();
    photoFilter->processImage();

    if (fetchAdHook()) {
        kit::ScreenController* host = this;
        if (uiType != 2) {
            if (kit::NavigationController* navigation = navigationController(); navigation && navigation->topController())
                host = navigation->topController();
        }
        fetchAdHook()(host);
    }
}

void ViewController::turnToCaptureMode()
{
    if (photoPicture) {
        photoPicture->removeAllTargets();
        photoPicture.reset();
    }
    lastImage = QImage();
    if (stillCamera) {
        stillCamera->addTarget(cropFilter);
        stillCamera->resume();
        stillCamera->start();
    }
    if (btnTake)
        btnTake->setSelected(false);
    if (uiType == 2)
        return;
    kit::Button* album = albumButtonOf(captureBar);
    if (album)
        album->setSelected(false);
    setPhoneBarImages(btnTake, album, false);
}

// --- Cancelling and dismissing ---------------------------------------------------

void ViewController::cropControllerDidCancel()
{
    // The window never shows a status bar, so there is none to hide again here.
    if (popover) {
        popover->dismiss(true);
        popover.reset();
        if (kit::Button* album = albumButtonOf(captureBar))
            album->setSelected(false);
    }
    if (ScreenController* presented = presentedController())
        presented->dismiss(true);
}

void ViewController::imagePickerControllerDidCancel(kit::PhotoPicker* picker)
{
    Q_UNUSED(picker);
    cropControllerDidCancel();
}

void ViewController::navigationController(kit::NavigationController* navigation, kit::ScreenController* controller,
                                          bool animated)
{
    // The picker would show the status bar; the window never shows one.
    Q_UNUSED(navigation);
    Q_UNUSED(controller);
    Q_UNUSED(animated);
}

void ViewController::popoverControllerDidDismissPopover(kit::Popover* dismissed)
{
    Q_UNUSED(dismissed);
    popover.reset();
    if (kit::Button* album = albumButtonOf(captureBar))
        album->setSelected(false);
}

// --- Desktop imports -------------------------------------------------------------

bool ViewController::openPhotoFile(const QString& path)
{
    if (path.isEmpty() || capturing || importing || popover || presentedController())
        return false;
    importing = true;
    lastPickedPath = path;
    indicator()->show(kit::localized("Processing..."));
    QPointer<ViewController> self(this);
    kit::RunLoop::after(kHandOverDelay, [self, path] {
        if (!self)
            return;
        self->importing = false;
        imageio::DecodedImage decoded = imageio::decodeFile(path);
        if (!decoded || decoded.image.width() <= 0 || decoded.image.height() <= 0) {
            self->showPhotoError(path);
            return;
        }
        QImage image = std::move(decoded.image);
        image.setDevicePixelRatio(1.0);
        if (image.width() == image.height()) {
            self->chooseImage(image);
            return;
        }
        // Not square: the crop screen, on its own navigation stack where the
        // picker would have been.
        indicator()->hide();
        auto crop = std::make_shared<CropController>(image, std::make_shared<CropBinding>(self.data()));
        auto navigation = std::make_shared<kit::NavigationController>(crop);
        if (self->uiType == 2) {
            navigation->setPreferredContentSize(kit::PhotoPicker::kPopoverContentSize);
            kit::Button* album = albumButtonOf(self->captureBar);
            if (album)
                album->setSelected(true);
            self->popover = std::make_unique<kit::Popover>(navigation);
            self->popover->setDelegate(self.data());
            const QRectF anchor = album ? album->frame() : QRectF();
            self->popover->presentFromRect(anchor, self->captureBar, kit::PopoverArrowAny, true);
        } else {
            self->present(navigation, true);
        }
    }, this);
    return true;
}

void ViewController::acceptPhotoDrops(QWidget* window)
{
    if (!window)
        return;
    window->setAcceptDrops(true);
    QWidget* target = window;
    if (auto* host = qobject_cast<kit::WindowHost*>(window)) {
        host->viewport()->setAcceptDrops(true);
        target = host->viewport();
    }
    target->installEventFilter(new PhotoDropFilter(this, target));
}
