#include "edit/capture/CaptureFlow.h"

#include "edit/PreviewChain.h"
#include "edit/ScreenStyle.h"

#include "edit/capture/CropController.h"
#include "edit/ImageFilter.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/Metadata.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/WindowHost.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/screens/ActivityIndicator.h"
#include "platform/kit/screens/AlertView.h"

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

CaptureFlow::ShareScreenFactory& shareScreenFactory()
{
    static CaptureFlow::ShareScreenFactory factory;
    return factory;
}

CaptureFlow::FetchAdHook& fetchAdHook()
{
    static CaptureFlow::FetchAdHook hook;
    return hook;
}

kit::ActivityIndicator* indicator()
{
    return kit::ActivityIndicator::shared();
}

void showAlert(const QString& title, const QString& message = QString())
{
    kit::AlertView::show(title, message, kit::localized("OK"));
}

// The crop screen's delegate role, bound to the capture flow. The crop screen holds
// it; the main screen lives for the whole process, the guard is for tests.
class CropBinding : public CropControllerDelegate
{
public:
    explicit CropBinding(CaptureFlow* controller) : m_controller(controller) {}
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
    QPointer<CaptureFlow> m_controller;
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
    PhotoDropFilter(CaptureFlow* controller, QObject* parent) : QObject(parent), m_controller(controller) {}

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
            m_controller->openDroppedFile(path);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QPointer<CaptureFlow> m_controller;
};

} // namespace

namespace {

// What the user is told about a file the decoder refused.
QString decodeFailureReason(const imageio::DecodedImage& decoded)
{
    switch (decoded.error) {
    case imageio::ImageError::Empty:
        return kit::localized("The file is empty.");
    case imageio::ImageError::NotAnImage:
        return kit::localized("The file is not a picture.");
    case imageio::ImageError::Corrupt:
        return kit::localized("The picture is damaged or incomplete.");
    case imageio::ImageError::FileTooLarge:
        return kit::localized("The file is too large.");
    case imageio::ImageError::TooLarge:
        // Over the pixel limit: the sentence is put together here so that its
        // translation can place the numbers.
        if (decoded.limit > 0)
            return kit::localized("The picture is too large: %1 megapixels, the limit is %2.")
                .arg(imageio::megapixelText(decoded.pixels), imageio::megapixelText(decoded.limit));
        break;
    default:
        break;
    }
    return decoded.message.isEmpty() ? QString() : kit::localized(decoded.message.toUtf8().constData());
}

} // namespace

void CaptureFlow::setShareScreenFactory(ShareScreenFactory factory)
{
    shareScreenFactory() = std::move(factory);
}

void CaptureFlow::setFetchAdHook(FetchAdHook hook)
{
    fetchAdHook() = std::move(hook);
}

CaptureFlow::CaptureFlow(kit::ScreenController& screen, PreviewChain& chain, Delegates delegates)
    : m_screen(screen), m_chain(chain), m_delegates(delegates)
{
}

CaptureFlow::~CaptureFlow() = default;

void CaptureFlow::setCaptureBar(kit::View* captureBar, kit::Button* album, kit::Button* take)
{
    m_captureBar = captureBar;
    m_album = album;
    m_btnTake = take;
    // Without a camera the preview's message picks a photo as the album does.
    QPointer<CaptureFlow> self(this);
    m_chain.setNoCameraAction([self] {
        if (self && self->m_album)
            self->btnAlbumClicked(self->m_album);
    });
}

bool CaptureFlow::isEditMode() const
{
    return m_btnTake && m_btnTake->isSelected();
}

void CaptureFlow::setPhoneBarImages(bool photoIn)
{
    if (m_btnTake)
        m_btnTake->setImage(ui::image(photoIn ? "Yes.png" : "Take.png"), kit::StateNormal);
    if (m_album)
        m_album->setImage(ui::image(photoIn ? "No.png" : "Album.png"), kit::StateNormal);
}

// --- Taking a photo ------------------------------------------------------------

void CaptureFlow::btnTakeClicked(kit::Button* button)
{
    if (!button)
        return;
    if (button->isSelected()) {
        if (m_capturing)
            return;
        if (m_chain.isTablet()) {
            turnToCaptureMode();
            return;
        }
        // Phone, edit mode: on to sharing; the main screen stays in edit mode.
        if (m_chain.stillCamera())
            m_chain.stillCamera()->stop();
        kit::NavigationController* navigation = m_screen.navigationController();
        if (!navigation)
            return;
        std::shared_ptr<kit::ScreenController> share =
            shareScreenFactory() ? shareScreenFactory()(&m_screen) : std::make_shared<PlainShareScreen>();
        if (share)
            navigation->push(std::move(share), true);
        return;
    }

    if (!m_chain.stillCamera()) {
        showAlert(kit::localized("No camera is available."));
        return;
    }

    m_capturing = true;
    // The photo about to come is the camera's, not the file picked last.
    m_lastPickedPath.clear();
    button->setSelected(true);
    if (!m_chain.isTablet()) {
        if (m_album)
            m_album->setSelected(true);
        setPhoneBarImages(true);
    }
    indicator()->show(kit::localized("Processing..."));

    // The still is the whole camera frame, not the preview's crop.
    auto passThrough = std::make_shared<gpu::PassThroughStage>();
    std::shared_ptr<gpu::CameraSource> camera = m_chain.stillCamera();
    camera->removeTarget(m_chain.cropFilter());
    camera->addTarget(passThrough);

    QPointer<CaptureFlow> self(this);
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
        self->m_lastImage = std::move(image);
        kit::RunLoop::after(kHandOverDelay, [self] {
            if (self)
                self->cropCapturePhoto();
        }, self.data());
    });
}

void CaptureFlow::captureFailed()
{
    m_capturing = false;
    indicator()->hide();
    showAlert(kit::localized("The photo could not be taken."));
    turnToCaptureMode();
}
QImage CaptureFlow::squareOfStill(const QImage& still, int uiType, bool bottomRight)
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

void CaptureFlow::cropCapturePhoto()
{
    const bool tablet = m_chain.isTablet();
    const bool landscapeLeft = m_chain.orientation() == InterfaceOrientation::LandscapeLeft;
    m_lastImage = squareOfStill(m_lastImage, m_chain.uiType(),
                                tablet && landscapeLeft && m_stillsTurnedInLandscapeLeft);
    m_capturing = false;
    if (m_lastImage.isNull()) {
        captureFailed();
        return;
    }
    indicator()->hide();
    turnToEditMode();
}

// --- Picking a photo -----------------------------------------------------------

void CaptureFlow::btnAlbumClicked(kit::Button* button)
{
    if (!button || m_capturing)
        return;
    const bool tablet = m_chain.isTablet();
    if (!tablet && button->isSelected()) {
        turnToCaptureMode();
        return;
    }
    // Without a Pictures folder the picker still opens: it says there are no
    // photos and lets the user choose another folder.
    if (m_popover || m_screen.presentedController())
        return;

    auto picker = std::make_shared<kit::PhotoPicker>();
    picker->setPickerDelegate(m_delegates.picker);
    picker->setDelegate(m_delegates.navigation);
    if (tablet) {
        button->setSelected(true);
        m_popover = std::make_unique<kit::Popover>(picker);
        m_popover->setDelegate(m_delegates.popover);
        m_popover->presentFromRect(button->frame(), m_captureBar, kit::PopoverArrowAny, true);
    } else {
        m_screen.present(picker, true);
    }
}

void CaptureFlow::imagePickerController(kit::PhotoPicker* picker, const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        showPhotoError(m_lastPickedPath);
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
    QPointer<CaptureFlow> self(this);
    kit::RunLoop::after(kHandOverDelay, [self, image] {
        if (self)
            self->chooseImage(image);
    }, this);
}

void CaptureFlow::didFailToPick(kit::PhotoPicker* picker, const QString& path, const QString& message)
{
    Q_UNUSED(picker);
    // The picker stays open, so another photo can be chosen.
    showPhotoError(path, message.isEmpty() ? QString() : kit::localized(message.toUtf8().constData()));
}

void CaptureFlow::showPhotoError(const QString& path, const QString& reason)
{
    indicator()->hide();
    const QString name = QFileInfo(path).fileName();
    QString message = name;
    if (!reason.isEmpty())
        message = name.isEmpty() ? reason : name + QLatin1Char('\n') + reason;
    showAlert(kit::localized("This photo can't be opened."), message);
}

void CaptureFlow::cropControllerDidFinish(const QImage& image)
{
    chooseImage(image);
}

void CaptureFlow::dismissPicker()
{
    if (m_popover) {
        m_popover->dismiss(true);
        m_popover.reset();
        if (m_album)
            m_album->setSelected(false);
    }
    if (kit::ScreenController* presented = m_screen.presentedController())
        presented->dismiss(true);
}

void CaptureFlow::chooseImage(const QImage& image)
{
    indicator()->hide();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        // Nothing changes: the mode and the cached original stay as they were.
        showPhotoError(m_lastPickedPath);
        return;
    }
    dismissPicker();

    if (m_btnTake)
        m_btnTake->setSelected(true);
    if (!m_chain.isTablet()) {
        if (m_album)
            m_album->setSelected(true);
        setPhoneBarImages(true);
    }
    m_chain.stopCamera();
    m_lastImage = image;
    turnToEditMode();
}

void CaptureFlow::turnToEditMode()
{
    if (m_lastImage.isNull() || !m_chain.captureView() || !m_chain.photoFilter())
        return;
    m_chain.showPhoto(m_lastImage);
    m_lastImage = QImage();
    // The original's camera data, for the saved picture; a camera still has none.
    m_chain.imageInfo().setExif(m_lastPickedPath.isEmpty() ? QByteArray() : imageio::readExifBlock(m_lastPickedPath));

    if (fetchAdHook()) {
        kit::ScreenController* host = &m_screen;
        if (!m_chain.isTablet()) {
            if (kit::NavigationController* navigation = m_screen.navigationController();
                navigation && navigation->topController())
                host = navigation->topController();
        }
        fetchAdHook()(host);
    }
}

void CaptureFlow::turnToCaptureMode()
{
    m_chain.showCamera();
    m_lastImage = QImage();
    if (m_btnTake)
        m_btnTake->setSelected(false);
    if (m_chain.isTablet())
        return;
    if (m_album)
        m_album->setSelected(false);
    setPhoneBarImages(false);
}

// --- Cancelling and dismissing ---------------------------------------------------

void CaptureFlow::cropControllerDidCancel()
{
    // The window never shows a status bar, so there is none to hide again here.
    dismissPicker();
}

void CaptureFlow::imagePickerControllerDidCancel(kit::PhotoPicker* picker)
{
    Q_UNUSED(picker);
    cropControllerDidCancel();
}

void CaptureFlow::popoverControllerDidDismissPopover(kit::Popover* dismissed)
{
    Q_UNUSED(dismissed);
    m_popover.reset();
    if (m_album)
        m_album->setSelected(false);
}

// --- Desktop imports -------------------------------------------------------------

void CaptureFlow::presentCropScreen(const QImage& image)
{
    // On its own navigation stack where the picker would have been.
    auto crop = std::make_shared<CropController>(image, std::make_shared<CropBinding>(this));
    auto navigation = std::make_shared<kit::NavigationController>(crop);
    if (m_chain.isTablet()) {
        navigation->setPreferredContentSize(kit::PhotoPicker::kPopoverContentSize);
        if (m_album)
            m_album->setSelected(true);
        m_popover = std::make_unique<kit::Popover>(navigation);
        m_popover->setDelegate(m_delegates.popover);
        const QRectF anchor = m_album ? m_album->frame() : QRectF();
        m_popover->presentFromRect(anchor, m_captureBar, kit::PopoverArrowAny, true);
    } else {
        m_screen.present(navigation, true);
    }
}

bool CaptureFlow::canImport() const
{
    return !m_capturing && !m_importing && !m_popover && !m_screen.presentedController();
}

bool CaptureFlow::openDroppedFile(const QString& path)
{
    if (m_recipeOpener && QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return m_recipeOpener(path);
    return openPhotoFile(path);
}

bool CaptureFlow::openPhotoFile(const QString& path)
{
    if (path.isEmpty() || !canImport())
        return false;
    m_importing = true;
    m_lastPickedPath = path;
    indicator()->show(kit::localized("Processing..."));
    QPointer<CaptureFlow> self(this);
    kit::RunLoop::after(kHandOverDelay, [self, path] {
        if (!self)
            return;
        self->m_importing = false;
        imageio::DecodedImage decoded = imageio::decodeFile(path);
        if (!decoded || decoded.image.width() <= 0 || decoded.image.height() <= 0) {
            self->showPhotoError(path, decodeFailureReason(decoded));
            return;
        }
        QImage image = std::move(decoded.image);
        image.setDevicePixelRatio(1.0);
        if (image.width() == image.height()) {
            self->chooseImage(image);
            return;
        }
        indicator()->hide();
        self->presentCropScreen(image);
    }, this);
    return true;
}

void CaptureFlow::acceptPhotoDrops(QWidget* window)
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
