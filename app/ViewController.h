#pragma once
// The main screen: the live preview, the capture bar, the mode buttons and the
// consoles. One class whose member functions live in the file of their concern
// (each section below names it), so that the light controls, the consoles and
// capture sit next to the rest of their own code.
//
// The controller is created once at start and lives as long as the process; it
// holds every field below. Views are owned by the view hierarchy (a superview
// deletes its subviews), so the view fields are plain pointers into it.
#include "edit/ImageInfo.h"
#include "edit/LightHueFilter.h"
#include "edit/PhotoLookupFilter.h"
#include "edit/PreviewView.h"
#include "platform/gpu/CameraSource.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/PhotoPicker.h"
#include "platform/kit/screens/Popover.h"
#include "platform/kit/screens/ScreenController.h"
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>

namespace kit {
class Button;
class Label;
class Slider;
class TapGestureRecognizer;
class View;
} // namespace kit

// The interface orientation as the platform numbers it: portrait 1, upside
// down 2, landscape with the home button on the right 3, on the left 4.
enum class InterfaceOrientation : int {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// The camera's output orientation for an interface orientation.
gpu::Orientation cameraOrientation(InterfaceOrientation orientation);

class ViewController : public kit::ScreenController,
                       public kit::PhotoPickerDelegate,
                       public kit::NavigationControllerDelegate,
                       public kit::PopoverDelegate
{
public:
    // ------------------------------------------------------------------------
    // Creation, view load, builders, mode switching, rotation, finished shares
    // — app/ViewController.cpp
    // ------------------------------------------------------------------------
    ViewController();
    ~ViewController() override;

    void viewDidLoad() override;
    void setPreviewBar();
    void setCaptureBar();
    void setBottomBar_Phone();
    void setBottomBar();

    // Phone mode buttons (fold and expand).
    void btnLightClicked_Phone();
    void btnPhotoClicked_Phone();
    void btnTextClicked_Phone();
    // Tablet mode tabs.
    void btnLightClicked();
    void btnPhotoClicked();
    void btnTextClicked();
    void btnShareClicked();

    // Handler of the send-finished notification: asks for the interstitial 2.0 s
    // later, hosted by the top screen (phones) or this screen (tablets).
    void showSplash();
    // Where the advertising centre's interstitial is asked for, with its host
    // screen. The advertising centre is not there yet: the hook only records
    // the request.
    void showInterstitialHook(kit::ScreenController* host);
    int interstitialRequests() const { return m_interstitialRequests; }
    kit::ScreenController* lastInterstitialHost() const { return m_lastInterstitialHost; }

    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    void didReceiveMemoryWarning() {}

    // Edit mode exactly while the take button is selected.
    bool isEditMode() const;

    // ------------------------------------------------------------------------
    // Preview chain: setStillCamera and the chain's parts — edit/PreviewChain.cpp
    // ------------------------------------------------------------------------
    // Creates the camera source (see setCameraFactory), sets its orientation,
    // configures the flash, connects it to cropFilter and starts it. With no
    // camera, stillCamera stays empty and the preview waits for a photo.
    void setStillCamera();
    // Builds captureView and the chain in capture mode (called by setPreviewBar).
    void buildPreviewChain();
    // What setStillCamera asks for its camera; the default makes the back camera.
    // Set before the view loads (start-up chooses the configured camera, tests
    // a manual one).
    using CameraFactory = std::function<std::shared_ptr<gpu::CameraSource>()>;
    static void setCameraFactory(CameraFactory factory);
    // Preview size in points (320 phones, 668 tablets) and crop region by device.
    static QRectF previewFrame(int uiType);
    static QRectF cropRegion(int uiType);

    // ------------------------------------------------------------------------
    // Light and filter controls — edit/LightControls.cpp
    // ------------------------------------------------------------------------
    void changeLightEffect(kit::Button* button);
    void changeHue(kit::Slider* slider);
    void changeOpacity(kit::Slider* slider);
    void ResetLight();
    void leftRotate();
    void rightRotate();
    void flipHorizontal();
    void flipVertical();
    void changePhotoFilter(kit::Button* button);

    // ------------------------------------------------------------------------
    // Light and filter consoles — edit/LightConsoles.cpp
    // ------------------------------------------------------------------------
    void setLightConsoleView_Phone();
    void changeLightConsoleCatalog(kit::Button* tab);
    void initEffectConsole();
    void initHueConsole();
    void initOpacityConsole();
    void initFlipConsole();
    void setFilterConsoleView_Phone();
    void setLightConsoleView();
    void setFilterConsoleView();

    // ------------------------------------------------------------------------
    // Capture and import, crop delegate role — edit/Capture.cpp
    // ------------------------------------------------------------------------
    void btnTakeClicked(kit::Button* button);
    void btnAlbumClicked(kit::Button* button);
    void imagePickerController(kit::PhotoPicker* picker, const QImage& image);
    void imagePickerControllerDidCancel(kit::PhotoPicker* picker);
    void navigationController(kit::NavigationController* navigation, kit::ScreenController* controller,
                              bool animated);
    // The delegate operation above would hide the screen's own accessor.
    using kit::ScreenController::navigationController;
    void popoverControllerDidDismissPopover(kit::Popover* popover);
    // The crop screen's delegate operations (its protocol is the crop screen's;
    // the capture code binds it to these).
    void cropControllerDidFinish(const QImage& image);
    void cropControllerDidCancel();
    void chooseImage(const QImage& image);
    void cropCapturePhoto();
    void turnToEditMode();
    void turnToCaptureMode();

    // The toolkit's delegate calls, bound to the operations above.
    void didPick(kit::PhotoPicker* picker, const QImage& image, const QString& path) override
    {
        lastPickedPath = path;
        imagePickerController(picker, image);
    }
    // A picked file that could not be decoded (or is over the pixel limit).
    void didFailToPick(kit::PhotoPicker* picker, const QString& path, const QString& message) override;

    // Desktop imports, the same path as a pick: an image file dropped on the window
    // or given on the command line. False when it cannot be taken now (a picker or
    // crop screen is already open).
    bool openPhotoFile(const QString& path);
    // Lets the window take image files dropped on it.
    void acceptPhotoDrops(class QWidget* window);
    // "This photo can't be opened." with the file's name; nothing else changes.
    void showPhotoError(const QString& path);
    // A capture that delivered no image: alert, then back to capture mode.
    void captureFailed();
    // The square of a camera still (tablet: the d x d block, bottom-right when
    // bottomRight; phone: the centred square), at scale 1.
    static QImage squareOfStill(const QImage& still, int uiType, bool bottomRight);
    // The phone's share screen, pushed by the take button in edit mode; until a
    // real one is set, a screen with a title and a back button.
    using ShareScreenFactory = std::function<std::shared_ptr<kit::ScreenController>(ViewController*)>;
    static void setShareScreenFactory(ShareScreenFactory factory);
    // Asked for the advertisements each time a photo enters edit mode, with the
    // host screen (this screen on tablets, the navigation stack's top on phones).
    using FetchAdHook = std::function<void(kit::ScreenController* host)>;
    static void setFetchAdHook(FetchAdHook hook);

    QString lastPickedPath;
    // True from the take button until the still has been handled.
    bool capturing = false;
    // True while a dropped or named file is being opened.
    bool importing = false;
    // Whether the camera's stills in landscape-left are turned half a turn from
    // its preview frames, as a tablet's back camera's are: the photo is then the
    // bottom-right square. Desktop cameras give the same frames in both landscape
    // orientations, so by default the top-left square, the one the preview shows,
    // is taken in both.
    bool stillsTurnedInLandscapeLeft = false;
    void didCancel(kit::PhotoPicker* picker) override { imagePickerControllerDidCancel(picker); }
    void willShowController(kit::NavigationController* navigation, kit::ScreenController* controller,
                            bool animated) override
    {
        navigationController(navigation, controller, animated);
    }
    void didDismiss(kit::Popover* p) override { popoverControllerDidDismissPopover(p); }

    // ------------------------------------------------------------------------
    // Fields (the preview chain's are set up by edit/PreviewChain.cpp)
    // ------------------------------------------------------------------------
    ImageInfo imageInfo;

    PreviewView* captureView = nullptr;
    kit::TapGestureRecognizer* previewTap = nullptr; // the preview's single tap (captions)
    std::shared_ptr<gpu::CameraSource> stillCamera;
    std::shared_ptr<gpu::StillImageSource> lightPicture;
    std::shared_ptr<gpu::ScreenBlendStage> blendFilter;
    std::shared_ptr<PhotoLookupFilter> photoFilter;
    std::shared_ptr<LightHueFilter> lightFilter;
    std::shared_ptr<gpu::CropStage> cropFilter;
    std::shared_ptr<gpu::StillImageSource> photoPicture; // edit mode only
    QImage lastLight;

    kit::View* activeBG = nullptr; // tablet: highlight under the selected tab
    kit::Button* btnLight = nullptr;
    kit::Button* btnFilter = nullptr;
    kit::Button* btnText = nullptr;
    kit::Button* btnShare = nullptr; // tablets only
    kit::View* captureBar = nullptr;
    kit::View* modeBar = nullptr; // tablet: the bar holding the tabs
    kit::View* lightConsoleView = nullptr;
    kit::View* filterConsoleView = nullptr;
    kit::View* textConsoleView = nullptr;
    kit::View* shareConsoleView = nullptr;
    kit::Button* btnLastLight = nullptr;
    kit::Button* btnLastFilter = nullptr;
    kit::Label* lblLastFilter = nullptr;
    kit::Button* btnTake = nullptr;
    QImage lastImage;
    std::unique_ptr<kit::Popover> popover; // tablet photo picker while open

    QFont lastFont;
    int lastShadow = 2;
    bool needReloadRecentFonts = false;
    bool fontPreview = false;

    int uiType = 0;
    bool iOS7 = true;
    InterfaceOrientation interfaceOrientation = InterfaceOrientation::Portrait;

private:
    enum class Console { Light, Filter, Text, Share };
    void foldOrExpandPhone(kit::Button* tapped);
    void selectTab(Console console);
    kit::View* consoleView(Console console) const;
    void buildConsoleIfNeeded(Console console);
    void showOnly(Console console);

    int m_interstitialRequests = 0;
    QPointer<kit::ScreenController> m_lastInterstitialHost;
};
