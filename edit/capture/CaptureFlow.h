#pragma once
// Capture and import on the main screen: taking a photo with the camera, picking
// one from the photo library (through the crop screen when it is not square),
// opening a dropped or named file, and the switches between capture mode and
// edit mode. Edit mode lasts exactly while the take button is selected.
//
// The capture bar and its buttons are built by the main screen and handed over;
// they belong to the view hierarchy. The picker's and popover's delegate roles
// are played by the main screen, which hands each call back to this class.
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/PhotoPicker.h"
#include "platform/kit/screens/Popover.h"
#include "platform/kit/screens/ScreenController.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class PreviewChain;
class QWidget;

namespace kit {
class Button;
class View;
} // namespace kit

class CaptureFlow : public QObject
{
public:
    // The delegates the picker and the popover are given.
    struct Delegates {
        kit::PhotoPickerDelegate* picker = nullptr;
        kit::NavigationControllerDelegate* navigation = nullptr;
        kit::PopoverDelegate* popover = nullptr;
    };

    // For the main screen `screen` (which presents the picker and the crop
    // screen) and its preview chain.
    CaptureFlow(kit::ScreenController& screen, PreviewChain& chain, Delegates delegates);
    ~CaptureFlow() override;

    // The capture bar with its album and take buttons, once built.
    void setCaptureBar(kit::View* captureBar, kit::Button* album, kit::Button* take);

    void btnTakeClicked(kit::Button* button);
    void btnAlbumClicked(kit::Button* button);
    void imagePickerController(kit::PhotoPicker* picker, const QImage& image);
    void imagePickerControllerDidCancel(kit::PhotoPicker* picker);
    // A picked file that could not be decoded (or is over the pixel limit), with
    // the decoder's reason.
    void didFailToPick(kit::PhotoPicker* picker, const QString& path, const QString& message);
    void popoverControllerDidDismissPopover(kit::Popover* popover);
    // The crop screen's delegate operations.
    void cropControllerDidFinish(const QImage& image);
    void cropControllerDidCancel();
    void chooseImage(const QImage& image);
    void cropCapturePhoto();
    void turnToEditMode();
    void turnToCaptureMode();

    // Desktop imports, the same path as a pick: an image file dropped on the window
    // or given on the command line. False when it cannot be taken now (a picker or
    // crop screen is already open).
    bool openPhotoFile(const QString& path);
    // Lets the window take image files dropped on it, and recipes (".json"
    // files) when a recipe opener is set.
    void acceptPhotoDrops(QWidget* window);
    // What opens a dropped recipe (the main screen, which knows captions).
    using RecipeOpener = std::function<bool(const QString& path)>;
    void setRecipeOpener(RecipeOpener opener) { m_recipeOpener = std::move(opener); }
    // Opens a dropped file: a recipe through the opener, anything else as a photo.
    bool openDroppedFile(const QString& path);
    // Whether a photo can be taken in now: no capture, import, picker or crop
    // screen under way.
    bool canImport() const;
    // "This photo can't be opened." with the file's name and, when known, the
    // reason; nothing else changes.
    void showPhotoError(const QString& path, const QString& reason = QString());
    // A capture that delivered no image: alert, then back to capture mode.
    void captureFailed();

    // The square of a camera still (tablet: the d x d block, bottom-right when
    // bottomRight; phone: the centred square), at scale 1.
    static QImage squareOfStill(const QImage& still, int uiType, bool bottomRight);

    // The phone's share screen, pushed by the take button in edit mode; until a
    // real one is set, a screen with a title and a back button.
    using ShareScreenFactory = std::function<std::shared_ptr<kit::ScreenController>(kit::ScreenController* mainScreen)>;
    static void setShareScreenFactory(ShareScreenFactory factory);
    // Asked for the advertisements each time a photo enters edit mode, with the
    // host screen (the main screen on tablets, the navigation stack's top on phones).
    using FetchAdHook = std::function<void(kit::ScreenController* host)>;
    static void setFetchAdHook(FetchAdHook hook);

    bool isEditMode() const;
    kit::View* captureBar() const { return m_captureBar; }
    kit::Button* btnTake() const { return m_btnTake; }
    kit::Button* albumButton() const { return m_album; }
    // The photo on its way into edit mode (null once it is there).
    const QImage& lastImage() const { return m_lastImage; }
    void setLastImage(QImage image) { m_lastImage = std::move(image); }
    const QString& lastPickedPath() const { return m_lastPickedPath; }
    void setLastPickedPath(const QString& path) { m_lastPickedPath = path; }
    // True from the take button until the still has been handled.
    bool isCapturing() const { return m_capturing; }
    // True while a dropped or named file is being opened.
    bool isImporting() const { return m_importing; }
    // The tablet's photo picker (or crop screen) while it is open.
    kit::Popover* popover() const { return m_popover.get(); }
    // Whether the camera's stills in landscape-left are turned half a turn from
    // its preview frames, as a tablet's back camera's are: the photo is then the
    // bottom-right square. Desktop cameras give the same frames in both landscape
    // orientations, so by default the top-left square, the one the preview shows,
    // is taken in both.
    bool stillsTurnedInLandscapeLeft() const { return m_stillsTurnedInLandscapeLeft; }
    void setStillsTurnedInLandscapeLeft(bool turned) { m_stillsTurnedInLandscapeLeft = turned; }

private:
    void dismissPicker();
    void presentCropScreen(const QImage& image);
    // Phones show accept and discard on the bar once a photo is in.
    void setPhoneBarImages(bool photoIn);

    kit::ScreenController& m_screen;
    PreviewChain& m_chain;
    Delegates m_delegates;
    kit::View* m_captureBar = nullptr;
    kit::Button* m_album = nullptr;
    kit::Button* m_btnTake = nullptr;
    QImage m_lastImage;
    QString m_lastPickedPath;
    bool m_capturing = false;
    bool m_importing = false;
    bool m_stillsTurnedInLandscapeLeft = false;
    std::unique_ptr<kit::Popover> m_popover;
    RecipeOpener m_recipeOpener;
};
