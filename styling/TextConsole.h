#pragma once
// The text console: the main screen's panel that styles captions. A row of
// tabs opens the text entry panel (Keyboard) or one of the panes: colour (42
// gradient and 30 solid swatches), opacity (its own pane on phones, the top of
// the colour pane on tablets), font (the font browser) and effects (14 or 16
// effect styles, each shown as a sample letter).
//
// Every control acts on the current caption (CaptionManager's
// getCurrentCaptionView); with no caption on the photo the controls change only
// what the console remembers: the font and effect style the next new caption
// takes, kept in CaptionManager as lastFont and lastShadow.
//
// The console is built once, on first use, and then only shown and hidden by
// its alpha; each pane is built the first time its tab is chosen. Controls are
// found again by the tags below, searched from the console down.
#include "platform/kit/controls/Button.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class CaptionManager;
class CaptionView;
class FontBrowser;

namespace kit {
class NavigationController;
} // namespace kit

namespace textconsole {
namespace tags {
constexpr int kKeyboardTab = 40;
constexpr int kColorTab = 41;
// A pane's tag is its tab's plus this.
constexpr int kPaneOffset = 10;
constexpr int kColorPane = 51; // on tablets also the swatch scroll view inside it
constexpr int kOpacitySlider = 1031;
constexpr int kOpacityLabel = 1032;
constexpr int kPreviewToggle = 1033;
constexpr int kExpandToggle = 1034; // phones only
constexpr int kFirstEffectButton = 1040; // style s is 1039 + s
constexpr int kFirstEffectSample = 1140; // style s is 1139 + s
} // namespace tags

// The number of swatches: the gradients, then the solid colours.
constexpr int kGradientSwatches = 42;
constexpr int kPureSwatches = 30;
// Effect styles offered from system version 7 on, and before it.
constexpr int kEffectStyles7 = 16;
constexpr int kEffectStyles6 = 14;
} // namespace textconsole

class TextConsole : public QObject
{
    Q_OBJECT
public:
    // `uiType` is the device class (0 small phone, 1 tall phone, 2 tablet);
    // `iOS7` whether the newer text path and its 16 styles are offered;
    // `navigation` answers the stack the phone's font help screen is pushed on
    // (nullptr: none). Installs CaptionManager's console hooks, and removes
    // them when it goes; `captions` must outlive the console.
    TextConsole(CaptionManager& captions, int uiType, bool iOS7,
                std::function<kit::NavigationController*()> navigation = {});
    ~TextConsole() override;

    // The screen's view the console goes on; nothing is built without one.
    void setMainView(kit::View* mainView) { m_mainView = mainView; }

    // --- Building --------------------------------------------------------------
    // Builds the console, opens the Colour tab and installs CaptionManager's
    // hooks. The console is left visible.
    void setTextConsoleView();
    // The tab `tab` was tapped: Keyboard opens the text panel; any other shows
    // its pane (building it on first use) and hides the rest.
    void changeTextCatalog(kit::Button* tab);
    kit::View* setTextColorUI();
    kit::View* setTextOpacityUI();
    kit::View* setTextFontUI();
    kit::View* setTextShadowUI();

    // Swatch layout.
    QRectF getColorButtonFrame(unsigned position) const;
    QSizeF getTextColorContentSize(int count) const;
    // Swatches into `container`; results: how many were made.
    int fillGradientTextColor(kit::View* container);
    int fillPureTextColor(kit::View* container, int index);

    // --- Following the current caption ---------------------------------------------
    // Hides styles 15 and 16 while the current caption is in gradient fill.
    void hideShadowFxForGradient();
    // Sets the opacity controls and the style mark from the current caption.
    void syncUI();

    // --- Change handlers --------------------------------------------------------------
    void changeTextOpacity(float value);
    void changeTextShadow(kit::Button* button);
    void changeTextPureColor(kit::Button* swatch);
    void changeTextGradientColor(kit::Button* swatch);
    // A font chosen in the font browser: `font` is what it is drawn with,
    // `fontName` the catalog's name for it (the recent list stores names).
    void changeTextFont(const QFont& font, const QString& fontName);

    // --- State --------------------------------------------------------------------------
    kit::View* textConsoleView() const { return m_textConsoleView; }
    kit::View* fontView() const { return m_fontView; }
    kit::Button* btnLastShadow() const { return m_btnLastShadow; }
    FontBrowser& fontBrowser() const { return *m_fontBrowser; }
    CaptionManager& captions() const { return m_captions; }
    // The view with `tag` in the console; nullptr before it is built.
    kit::View* viewWithTag(int tag) const;
    kit::Button* tab(int tag) const;
    int uiType() const { return m_uiType; }
    bool isTablet() const { return m_uiType == 2; }
    bool iOS7() const { return m_iOS7; }
    int tabCount() const { return isTablet() ? 4 : 5; }
    kit::NavigationController* navigationController() const;

    // The console's collapsed frame, and on phones whether it is expanded over
    // the photo.
    QRectF consoleFrame() const;
    bool isExpanded() const;

    static constexpr double kPanelDelay = 0.001;
    static constexpr double kAnimationDuration = 0.25;

private:
    kit::View* buildPane(int tag);
    void addOpacityControls(kit::View* pane, const QRectF& sliderFrame, const QRectF& labelFrame);
    void markShadow(kit::Button* button);
    void collapse();

    QPointer<kit::View> m_mainView;
    CaptionManager& m_captions;
    int m_uiType;
    bool m_iOS7;
    std::function<kit::NavigationController*()> m_navigation;
    std::unique_ptr<FontBrowser> m_fontBrowser;

    kit::View* m_textConsoleView = nullptr;
    kit::View* m_fontView = nullptr;
    QPointer<kit::Button> m_btnLastShadow;
};
