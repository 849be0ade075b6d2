#pragma once
// The main screen: the live preview, the capture bar, the mode buttons and the
// consoles. The controller builds the screen, owns one object per concern,
// switches modes and consoles, handles rotation, and plays the delegate roles the
// toolkit asks of it by handing each call to the concern that owns it:
//   PreviewChain   (edit/)          the preview, its chain and the edit state
//   LightControls  (edit/light/)    the light and filter operations
//   LightConsoles  (edit/light/)    the light and filter consoles and their marks
//   CaptureFlow    (edit/capture/)  taking, picking, importing, the crop screen
//   CaptionManager (captions/)      the captions on the preview and the text panel
//   TextConsole    (styling/)       the text console and its font browser
//   ShareConsole   (share/)         the tablet share console and its hub
//
// The controller is created once at start and lives as long as the process.
// Views are owned by the view hierarchy (a superview deletes its subviews), so
// the view pointers are plain pointers into it.
#include "edit/EditHistory.h"
#include "edit/InterfaceOrientation.h"
#include "edit/Recipe.h"
#include "edit/ShareImage.h"
#include "platform/kit/controls/FocusChain.h"
#include "platform/kit/screens/NavigationController.h"
#include "platform/kit/screens/PhotoPicker.h"
#include "platform/kit/screens/Popover.h"
#include "platform/kit/screens/ScreenController.h"
#include "share/ShareDelegate.h"

#include <QPointer>

#include <functional>
#include <memory>

class CaptionManager;
class KeyHelpOverlay;
class CaptureFlow;
class LightConsoles;
class LightControls;
class PreviewChain;
class TextConsole;
class ShareConsole;
class ShareCore;

namespace kit {
class Button;
class Control;
class View;
} // namespace kit

class ViewController : public kit::ScreenController,
                       public kit::PhotoPickerDelegate,
                       public kit::NavigationControllerDelegate,
                       public kit::PopoverDelegate,
                       public ShareDelegate
{
public:
    ViewController();
    ~ViewController() override;

    // --- Building ------------------------------------------------------------
    void viewDidLoad() override;
    void setPreviewBar();
    void setCaptureBar();
    void setBottomBar_Phone();
    void setBottomBar();

    // --- Modes and consoles --------------------------------------------------
    // Phone mode buttons (fold and expand).
    void btnLightClicked_Phone();
    void btnPhotoClicked_Phone();
    void btnTextClicked_Phone();
    // Tablet mode tabs.
    void btnLightClicked();
    void btnPhotoClicked();
    void btnTextClicked();
    void btnShareClicked();
    // Edit mode exactly while the take button is selected.
    bool isEditMode() const;

    // --- Finished shares -----------------------------------------------------
    // Handler of the send-finished notification: asks for the interstitial 2.0 s
    // later, hosted by the top screen (phones) or this screen (tablets).
    void showSplash();
    // Asks the advertising centre for its interstitial, hosted by host; the
    // request is recorded too.
    void showInterstitialHook(kit::ScreenController* host);
    int interstitialRequests() const { return m_interstitialRequests; }
    kit::ScreenController* lastInterstitialHost() const { return m_lastInterstitialHost; }

    // --- The finished picture ---------------------------------------------------
    // The picture at the photo's resolution with its captions, as the share hub
    // asks for it; an error for the user when the original photo is gone.
    ShareImageResult getShareImage() const override;
    // The same, its inputs (the edit state, the captions drawn at their label
    // size) taken now, as work for another thread.
    std::function<ShareImageResult()> prepareShareImage() const override;
    QByteArray shareExif() const override;

    // --- Sharing ---------------------------------------------------------------------
    // Tablets: builds the share console on the first choice of the share tab.
    void setShareConsoleView();
    // The console's target buttons: ignored in capture mode, otherwise a new
    // picture for every share.
    void shareByCore(kit::Control* sender);
    // The tablet's share hub, once the console exists.
    ShareCore* core() const;
    ShareConsole* shareConsole() const { return m_shareConsole.get(); }

    // --- Recipes ------------------------------------------------------------------
    // The current picture as a recipe: the photo, the edit state and the
    // captions in preview points. The photo is the file the picture was opened
    // or picked from when that file is still there and is the picture's own
    // square (same size as the cached original); otherwise the cached original.
    recipe::Recipe recipe() const;
    // Writes recipe() as a JSON document to `path`. False, with a sentence in
    // `error`, when no photo is being edited or the file cannot be written.
    bool writeRecipe(const QString& path, QString* error = nullptr) const override;
    // Opens a recipe to edit its picture again: the photo as a pick (cut to its
    // centred square when it is not one), the edit state with the consoles
    // following, the captions made anew in place of those on the preview. A
    // recipe that cannot be read, is of a newer version or holds a bad value is
    // refused with an alert naming the key at fault, and nothing changes; so
    // is one whose photo cannot be opened. False when refused or when no photo
    // can be taken in now.
    bool openRecipeFile(const QString& path);
    // What the command line and drops open: a ".json" file as a recipe,
    // anything else as a photo.
    bool openFile(const QString& path);

    // --- Rotation ------------------------------------------------------------
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration);
    void didReceiveMemoryWarning() {}
    InterfaceOrientation interfaceOrientation() const { return m_interfaceOrientation; }

    // --- Desktop input -------------------------------------------------------
    // Imports, the same path as a pick (handed to the capture flow).
    bool openPhotoFile(const QString& path);
    void acceptPhotoDrops(class QWidget* window);
    // The window's keys (listed by KeyHelpOverlay and the README), and the
    // end of each interaction for the undo history: handleKey for a key going
    // down, handleKeyRelease for it coming up. Keys that edit text do so in
    // the text panel while it has the focus and do nothing else then.
    void acceptKeys(class QWidget* window);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void handleKeyRelease(int key, Qt::KeyboardModifiers modifiers);

    // --- Undo and redo (ViewControllerHistory.cpp) -----------------------------
    // One history per photo of everything the user made of it: the light and
    // filter choices and every caption. A step is recorded when an
    // interaction ends (a touch or click lifted, a wheel gesture over, a key
    // released) and the picture differs from the step shown; a new photo
    // (taken, picked, imported, a recipe opened) starts a new history.
    EditSnapshot currentSnapshot() const;
    bool recordHistoryStep();
    void startNewHistory();
    // Puts the previous or next step on the screen the way a recipe is
    // opened: the edit state with the consoles following, the captions made
    // anew, the caption at the selected index selected again. False when
    // there is nothing to undo or redo, or the text panel is open.
    bool undo();
    bool redo();
    const EditHistory& history() const { return *m_history; }

    // --- Before and after --------------------------------------------------------
    // While held (backslash, or the middle button on the preview) the preview
    // shows the photo without light and filter; captions stay.
    void setShowsBeforeAfter(bool on);
    // The middle button held or let go (it counts only when pressed over the
    // preview, `windowPoint` in window points).
    void setShowsBeforeAfterButton(bool held);
    bool isOnPreview(const QPointF& windowPoint) const;

    // --- Keys (ViewControllerKeys.cpp) --------------------------------------------
    // The list of keys over the screen, while shown.
    void showKeyHelp();
    void hideKeyHelp();
    kit::View* keyHelpOverlay() const;
    // Tab's ring over the controls of the console shown.
    kit::FocusChain& focusChain() const { return *m_focusChain; }
    // Ctrl+S, Ctrl+C, Ctrl+P: the picture to the album, the clipboard or the
    // printer, as the share target of that name does, composed afresh. False
    // (nothing happens) without a photo being edited or while a share by key
    // is still composing.
    bool shareByKey(int shareTag);
    // What Ctrl+Q and Ctrl+W do; the default closes the window the keys come
    // from (and so quits). Tests replace it.
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }

    // --- Delegate roles ------------------------------------------------------
    void didPick(kit::PhotoPicker* picker, const QImage& image, const QString& path) override;
    void didFailToPick(kit::PhotoPicker* picker, const QString& path, const QString& message) override;
    void didCancel(kit::PhotoPicker* picker) override;
    void willShowController(kit::NavigationController* navigation, kit::ScreenController* controller,
                            bool animated) override;
    void didDismiss(kit::Popover* popover) override;

    // --- The concerns and the screen's own views -----------------------------
    // Each concern exists from construction, its views once the view has loaded;
    // the consoles, which are views, are made with them.
    PreviewChain& preview() const { return *m_preview; }
    LightControls& lightControls() const { return *m_lightControls; }
    LightConsoles& lightConsoles() const { return *m_lightConsoles; }
    CaptureFlow& capture() const { return *m_capture; }
    CaptionManager& captions() const { return *m_captions; }
    TextConsole& textConsole() const { return *m_textConsole; }

    kit::View* captureBar() const { return m_captureBar; }
    kit::View* modeBar() const { return m_modeBar; } // tablets: the bar holding the tabs
    kit::View* activeBG() const { return m_activeBG; } // tablets: highlight under the selected tab
    kit::Button* btnLight() const { return m_btnLight; }
    kit::Button* btnFilter() const { return m_btnFilter; }
    kit::Button* btnText() const { return m_btnText; }
    kit::Button* btnShare() const { return m_btnShare; } // tablets only
    // The text and share consoles, built the first time their mode is chosen.
    kit::View* textConsoleView() const;
    kit::View* shareConsoleView() const { return m_shareConsoleView; }

    int uiType() const;
    bool iOS7() const { return m_iOS7; }


private:
    enum class Console { Light, Filter, Text, Share };
    void foldOrExpandPhone(kit::Button* tapped);
    void selectTab(Console console);
    kit::View* consoleView(Console console) const;
    void buildConsoleIfNeeded(Console console);
    void showOnly(Console console);

    bool m_iOS7 = true;
    InterfaceOrientation m_interfaceOrientation = InterfaceOrientation::Portrait;

    std::unique_ptr<PreviewChain> m_preview;
    std::unique_ptr<LightControls> m_lightControls;
    std::unique_ptr<LightConsoles> m_lightConsoles;
    std::unique_ptr<CaptureFlow> m_capture;
    std::unique_ptr<CaptionManager> m_captions;
    std::unique_ptr<TextConsole> m_textConsole;
    std::unique_ptr<ShareConsole> m_shareConsole;
    std::unique_ptr<ShareCore> m_keyShare; // the last share by key

    kit::View* m_captureBar = nullptr;
    kit::View* m_modeBar = nullptr;
    kit::View* m_activeBG = nullptr;
    kit::Button* m_btnLight = nullptr;
    kit::Button* m_btnFilter = nullptr;
    kit::Button* m_btnText = nullptr;
    kit::Button* m_btnShare = nullptr;
    kit::View* m_shareConsoleView = nullptr;

    int m_interstitialRequests = 0;
    QPointer<kit::ScreenController> m_lastInterstitialHost;

    // Undo, before and after, and the keys.
    void setUpHistory();
    void showSnapshot(const EditSnapshot& snapshot);
    void watchInteractions(QWidget* window);
    bool handleModalKey(int key, Qt::KeyboardModifiers modifiers);
    bool handleScreenKey(int key, Qt::KeyboardModifiers modifiers);
    bool textHasFocus() const;
    kit::View* shownConsole() const;
    void openPhotoWithDialog();
    void quit();
    std::unique_ptr<EditHistory> m_history = std::make_unique<EditHistory>();
    std::unique_ptr<kit::FocusChain> m_focusChain = std::make_unique<kit::FocusChain>();
    QPointer<KeyHelpOverlay> m_keyHelp;
    QPointer<QWidget> m_keyWindow;
    std::function<void()> m_quit;
    bool m_beforeAfterKey = false;
    bool m_beforeAfterButton = false;
};
