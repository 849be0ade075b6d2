/*
 * Builds the main screen and ties its concerns together: the preview, the capture flow, the light
 * and filter consoles, the captions and text console, and sharing. The constructor creates the
 * parts that need no view, and viewDidLoad() then builds the views on top of them. After that,
 * taps on the mode buttons switch consoles, with a folding button row on phones and a tab bar on
 * tablets. The preview chain holds the picture's state, which the share export and the recipe
 * writer read and which opening a recipe replaces. Many of the remaining methods pass picker,
 * popover and import events on to the capture flow.
 */
#include "app/ViewController.h"

#include "captions/CaptionManager.h"
#include "captions/CaptionRecipe.h"
#include "edit/ImageFilter.h"
#include "edit/ImageInfo.h"
#include "edit/PreviewChain.h"
#include "edit/ScreenStyle.h"
#include "edit/capture/CaptureFlow.h"
#include "edit/light/LightConsoles.h"
#include "edit/light/LightControls.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"
#include "platform/kit/GestureRecognizer.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/Localization.h"
#include "platform/kit/controls/Label.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/sharing/Notifications.h"
#include "platform/storage/Directories.h"
#include "share/ADCenter.h"
#include "styling/TextConsole.h"
#include "share/ShareConsole.h"
#include "share/ShareCore.h"
#include "share/ShareViewController.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QPointer>
#include <QTransform>

namespace {

// Layout of the capture bar and the mode buttons by device class (points).
struct BarLayout {
    // In the coordinates of the screen's view. The button frames below are relative to this bar,
    // because the buttons become its subviews.
    QRectF bar;
    qreal grey;
    QRectF album;
    QRectF take;
    QRectF modeHome; // phones only
};

// Rows 0 and 1 are phones, with bars ending at 480 and 568 points; row 2 is the tablet, ending at
// 768. An index outside 0 to 2 gets the tablet row, whose modeHome is empty.
const BarLayout& barLayout(int uiType)
{
    static const BarLayout layouts[3] = {
        {QRectF(0, 410, 320, 70), 0.96078, QRectF(40.5, 13, 44, 44), QRectF(125, 0, 70, 70),
         QRectF(237, 13, 41, 44)},
        {QRectF(0, 470, 320, 98), 0.96078, QRectF(40.5, 27, 44, 44), QRectF(125, 14, 70, 70),
         QRectF(237, 27, 41, 44)},
        {QRectF(0, 668, 668, 100), 0.792157, QRectF(123.5, 28, 44, 44), QRectF(291, 7, 86, 86), QRectF()},
    };
    return layouts[uiType < 0 || uiType > 2 ? 2 : uiType];
}

// Tablet mode bar.
constexpr QRectF kModeBarFrame(668, 718, 356, 50);
constexpr qreal kModeBarGrey = 0.892157;
// Four tabs of 89 points fill the mode bar's width of 356. A fifth tab or a wider bar needs this
// value changed as well.
constexpr qreal kTabWidth = 89;

// Horizontal distance of the phone's side mode buttons from the home frame.
constexpr qreal kSideShift = 41.5;

constexpr double kButtonAnimationDuration = 0.25;
// Delay between a finished share and the interstitial.
constexpr double kSplashDelay = 2.0;

// The button comes back without a parent, a target or a selection; the two bar builders add those.
// The selected image is what marks the active console.
kit::Button* makeModeButton(const QRectF& frame, const char* normal, const char* selected)
{
    auto* button = new kit::Button(frame);
    button->setBackgroundColor(Qt::transparent);
    button->setImage(ui::image(normal), kit::StateNormal);
    button->setImage(ui::image(selected), kit::StateSelected);
    return button;
}

} // namespace

// --- Creation ---------------------------------------------------------------------------

ViewController::ViewController()
{
    // The preview chain fixes the device class for the whole screen.
    m_preview = std::make_unique<PreviewChain>();
    m_iOS7 = kit::Device::systemVersion() >= 7.0;
    // Tablets run in landscape (home button on the right to start with), phones
    // upright only.
    m_interfaceOrientation =
        m_preview->isTablet() ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait;

    // The objects from here on are handed references to ones made earlier: the light controls and
    // the capture flow to the preview chain, the text console to the caption manager. Keep that
    // order.
    m_lightControls = std::make_unique<LightControls>(*m_preview);
    // This screen fills all three delegate roles. The callbacks arrive at the methods near the end
    // of the file, which pass them back to m_capture.
    m_capture = std::make_unique<CaptureFlow>(*this, *m_preview, CaptureFlow::Delegates{this, this, this});
    m_captions = std::make_unique<CaptionManager>();
    // The navigation controller is passed as a function, so it is looked up when needed; during
    // construction this screen can't be on a navigation stack yet.
    m_textConsole = std::make_unique<TextConsole>(*m_captions, m_preview->uiType(), m_iOS7,
                                                  [this] { return navigationController(); });
    m_capture->setRecipeOpener([this](const QString& path) { return openRecipeFile(path); });
    // The phone's take button in edit mode pushes the share screen, its hub
    // fed by the main screen that pushed it.
    CaptureFlow::setShareScreenFactory([](kit::ScreenController* mainScreen) -> std::shared_ptr<kit::ScreenController> {
        // The factory is set on the class rather than on one capture flow, so it captures no
        // screen and works from the one it is given. A screen that is not a ShareDelegate yields
        // null instead of a share screen.
        auto* delegate = dynamic_cast<ShareDelegate*>(mainScreen);
        if (!delegate)
            return nullptr;
        return std::make_shared<ShareViewController>(delegate);
    });

    kit::NotificationCenter::defaultCenter().addObserver(
        static_cast<QObject*>(this), QString::fromLatin1(sharing::kSendFinishedNotification), nullptr,
        [this](const kit::Notification&) { showSplash(); });
}

// The concerns go before the views they point into; the preview chain stops its
// camera first of all.
ViewController::~ViewController()
{
    // Borrowers go before what they borrow: the text console refers to the caption manager, and
    // the capture flow to the preview chain.
    m_textConsole.reset();
    m_shareConsole.reset();
    m_captions.reset();
    m_capture.reset();
    m_preview.reset();
}

void ViewController::viewDidLoad()
{
    kit::ScreenController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    // The consoles are built on this screen's view, which exists only now.
    m_lightConsoles = std::make_unique<LightConsoles>(view(), *m_preview, *m_lightControls);
    // Closes a loop between the two: the consoles were given the controls when they were made, and
    // the controls now learn of the consoles. This has to happen before the console views are
    // built below.
    m_lightControls->setConsoles(m_lightConsoles.get());
    setPreviewBar();
    // Must precede setBottomBar_Phone(), which puts its mode buttons into the capture bar made
    // here.
    setCaptureBar();
    // The light console is the one built at load, as it is the first shown. The others wait until
    // buildConsoleIfNeeded() is asked for them.
    if (m_preview->isTablet()) {
        m_lightConsoles->setLightConsoleView();
        setBottomBar();
    } else {
        m_lightConsoles->setLightConsoleView_Phone();
        setBottomBar_Phone();
    }
    setUpHistory();
}

int ViewController::uiType() const
{
    return m_preview->uiType();
}

kit::View* ViewController::textConsoleView() const
{
    // Null until the text console has been opened once; consoleView() relies on this to tell
    // whether it still has to be built.
    return m_textConsole->textConsoleView();
}

bool ViewController::isEditMode() const
{
    return m_capture->isEditMode();
}

// --- Builders ----------------------------------------------------------------------------

void ViewController::setPreviewBar()
{
    // Has to come first, since the capture view and the tap recogniser used below belong to the
    // preview chain.
    m_preview->buildPreviewChain(view(), m_interfaceOrientation);
    // Captions live on the preview; the text panel on this screen's view. A tap
    // on the preview outside any caption clears the selection.
    m_captions->setViews(view(), m_preview->captureView());
    m_textConsole->setMainView(view());
    // The tap handler keeps this bare pointer, so the caption manager must not be replaced by
    // another object while taps can still arrive.
    CaptionManager* captions = m_captions.get();
    m_preview->previewTap()->addTarget([captions](kit::GestureRecognizer* g) { captions->tapHandleGesture(g); });
}

void ViewController::setCaptureBar()
{
    const BarLayout& layout = barLayout(m_preview->uiType());
    m_captureBar = new kit::View(layout.bar);
    m_captureBar->setBackgroundColor(ui::grey(layout.grey));
    view()->addSubview(m_captureBar);

    const bool tablet = m_preview->isTablet();
    auto* album = new kit::Button(layout.album);
    album->setTag(ui::tags::kAlbumButton);
    album->setImage(ui::image("Album.png"), kit::StateNormal);
    // On phones the selected pictures turn the album and take buttons into a No and Yes pair;
    // tablets just change their colour.
    album->setImage(ui::image(tablet ? "AlbumColor.png" : "No.png"), kit::StateSelected);
    m_captureBar->addSubview(album);

    auto* take = new kit::Button(layout.take);
    take->setImage(ui::image("Take.png"), kit::StateNormal);
    take->setImage(ui::image(tablet ? "TakeGray.png" : "Yes.png"), kit::StateSelected);
    m_captureBar->addSubview(take);
    // The capture flow gets the bar and both buttons before any tap can reach it through the
    // targets below.
    m_capture->setCaptureBar(m_captureBar, album, take);

    CaptureFlow* capture = m_capture.get();
    // The cast holds because this handler is attached to a kit::Button and nothing else; the same
    // goes for the take button.
    album->addTarget(kit::TouchUpInside,
                     [capture](kit::Control* sender) { capture->btnAlbumClicked(static_cast<kit::Button*>(sender)); });
    take->addTarget(kit::TouchUpInside,
                    [capture](kit::Control* sender) { capture->btnTakeClicked(static_cast<kit::Button*>(sender)); });
}

void ViewController::setBottomBar_Phone()
{
    const QRectF home = barLayout(m_preview->uiType()).modeHome;
    // The three buttons share one frame, and just the light button is visible. This is the folded
    // state that foldOrExpandPhone() recognises, so the first tap on it expands the row.
    m_btnLight = makeModeButton(home, "Light.png", "LightColor.png");
    m_btnFilter = makeModeButton(home, "Photo.png", "PhotoColor.png");
    m_btnText = makeModeButton(home, "Text.png", "TextColor.png");
    m_captureBar->addSubview(m_btnLight);
    m_captureBar->addSubview(m_btnFilter);
    m_captureBar->addSubview(m_btnText);
    m_btnLight->setSelected(true);
    m_btnFilter->setAlpha(0);
    m_btnText->setAlpha(0);

    m_btnLight->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnLightClicked_Phone(); });
    m_btnFilter->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnPhotoClicked_Phone(); });
    m_btnText->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnTextClicked_Phone(); });
}

void ViewController::setBottomBar()
{
    m_modeBar = new kit::View(kModeBarFrame);
    m_modeBar->setBackgroundColor(ui::grey(kModeBarGrey));
    view()->addSubview(m_modeBar);

    const qreal height = kModeBarFrame.height();
    // The highlight starts under the first tab, and selectTab() slides it from there.
    m_activeBG = new kit::View(QRectF(0, 0, kTabWidth, height));
    m_activeBG->setBackgroundColor(ui::tabHighlight());
    m_modeBar->addSubview(m_activeBG);

    // The order from left to right must match the index k and the tabs array in selectTab(), or
    // the highlight would land under the wrong tab.
    m_btnLight = makeModeButton(QRectF(0 * kTabWidth, 0, kTabWidth, height), "Light.png", "LightColor.png");
    m_btnFilter = makeModeButton(QRectF(1 * kTabWidth, 0, kTabWidth, height), "Photo.png", "PhotoColor.png");
    m_btnText = makeModeButton(QRectF(2 * kTabWidth, 0, kTabWidth, height), "Text.png", "TextColor.png");
    m_btnShare = makeModeButton(QRectF(3 * kTabWidth, 0, kTabWidth, height), "Share.png", "ShareColor.png");
    for (kit::Button* tab : {m_btnLight, m_btnFilter, m_btnText, m_btnShare})
        m_modeBar->addSubview(tab);
    m_btnLight->setSelected(true);

    m_btnLight->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnLightClicked(); });
    m_btnFilter->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnPhotoClicked(); });
    m_btnText->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnTextClicked(); });
    m_btnShare->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnShareClicked(); });
}

// --- Consoles ------------------------------------------------------------------------------

kit::View* ViewController::consoleView(Console console) const
{
    // A null result means that the console has not been built. buildConsoleIfNeeded() and
    // showOnly() both depend on that, so a console must not report a view before it is ready. On
    // phones Share stays null, because setShareConsoleView() does nothing there.
    switch (console) {
    case Console::Light:
        return m_lightConsoles->lightConsoleView();
    case Console::Filter:
        return m_lightConsoles->filterConsoleView();
    case Console::Text:
        return m_textConsole->textConsoleView();
    case Console::Share:
        return m_shareConsoleView;
    }
    return nullptr;
}

void ViewController::buildConsoleIfNeeded(Console console)
{
    // A console is built once, on first use, and found again here afterwards, so switching away
    // and back does not rebuild it.
    if (consoleView(console))
        return;
    switch (console) {
    case Console::Light:
        break; // built at load
    case Console::Filter:
        if (m_preview->isTablet())
            m_lightConsoles->setFilterConsoleView();
        else
            m_lightConsoles->setFilterConsoleView_Phone();
        break;
    case Console::Text:
        m_textConsole->setTextConsoleView();
        break;
    case Console::Share:
        setShareConsoleView();
        break;
    }
}

void ViewController::showOnly(Console console)
{
    // Consoles are hidden by alpha and stay in place; ones not built yet are skipped. Phones call
    // this inside an animation block, so the change belongs to the animation, while selectTab()
    // calls it before its block begins.
    for (Console c : {Console::Light, Console::Filter, Console::Text, Console::Share}) {
        if (kit::View* v = consoleView(c))
            v->setAlpha(c == console ? 1.0 : 0.0);
    }
}

// --- Phone mode buttons ---------------------------------------------------------------------

void ViewController::btnLightClicked_Phone()
{
    foldOrExpandPhone(m_btnLight);
}

void ViewController::btnPhotoClicked_Phone()
{
    foldOrExpandPhone(m_btnFilter);
}

void ViewController::btnTextClicked_Phone()
{
    foldOrExpandPhone(m_btnText);
}

// One tap handler with two meanings. In the expanded row a tap picks a console and folds the row
// around its button; in the folded row the sole visible button is the active one, and tapping it
// spreads the row without changing the console. From the start: tap light and the row opens, tap
// text and the text console appears with its button alone at home.
void ViewController::foldOrExpandPhone(kit::Button* tapped)
{
    if (!tapped || !m_btnLight || !m_btnFilter || !m_btnText)
        return;
    const QRectF home = barLayout(m_preview->uiType()).modeHome;
    const Console console =
        tapped == m_btnLight ? Console::Light : tapped == m_btnFilter ? Console::Filter : Console::Text;
    // No flag is kept: the alphas are the state. Folded leaves one button of the three at 1, so
    // light and filter are both at 1 only when expanded. The exact comparison works because this
    // file sets these alphas to nothing but 0 and 1.
    const bool expanded = m_btnLight->alpha() == 1.0 && m_btnFilter->alpha() == 1.0;

    if (expanded) {
        // Comes before the animation begins, so that building the console is not part of it and
        // showOnly() already finds the view.
        buildConsoleIfNeeded(console);
        kit::Animation::begin(QStringLiteral("FoldButtons"));
        kit::Animation::setCurve(kit::Curve::EaseIn);
        kit::Animation::setDuration(kButtonAnimationDuration);
        // The buttons gather at home while the two not chosen fade out, which restores the layout
        // setBottomBar_Phone() started with.
        for (kit::Button* b : {m_btnLight, m_btnFilter, m_btnText}) {
            const bool active = b == tapped;
            b->setAlpha(active ? 1.0 : 0.0);
            b->setSelected(active);
            b->setFrame(home);
        }
        showOnly(console);
        kit::Animation::commit();
        return;
    }

    // Expanding: the active button stays at home, the other two go to its sides
    // in the fixed order light, filter, text (the active one taken out).
    kit::Button* left = nullptr;
    kit::Button* right = nullptr;
    if (tapped == m_btnLight) {
        left = m_btnFilter;
        right = m_btnText;
    } else if (tapped == m_btnFilter) {
        left = m_btnLight;
        right = m_btnText;
    } else {
        left = m_btnLight;
        right = m_btnFilter;
    }
    kit::Animation::begin(QStringLiteral("ExpandButtons"));
    kit::Animation::setCurve(kit::Curve::EaseIn);
    kit::Animation::setDuration(kButtonAnimationDuration);
    for (kit::Button* b : {m_btnLight, m_btnFilter, m_btnText})
        b->setAlpha(1.0);
    tapped->setSelected(true);
    tapped->setFrame(home);
    left->setSelected(false);
    // With home at x 237 and 41 wide, the left button starts at 195.5, just past the take button's
    // edge at 195, and the right one runs from 278.5 to 319.5 in a bar 320 wide. A larger shift
    // would overlap or leave the bar.
    left->setFrame(home.translated(-kSideShift, 0));
    right->setSelected(false);
    right->setFrame(home.translated(kSideShift, 0));
    kit::Animation::commit();
}

// --- Tablet mode tabs -----------------------------------------------------------------------

void ViewController::btnLightClicked()
{
    selectTab(Console::Light);
}

void ViewController::btnPhotoClicked()
{
    selectTab(Console::Filter);
}

void ViewController::btnTextClicked()
{
    selectTab(Console::Text);
}

void ViewController::btnShareClicked()
{
    selectTab(Console::Share);
}

void ViewController::selectTab(Console console)
{
    // The share tab and the highlight are created by setBottomBar() alone, so on phones this
    // returns without doing anything.
    if (!m_btnLight || !m_btnFilter || !m_btnText || !m_btnShare || !m_activeBG)
        return;
    buildConsoleIfNeeded(console);
    showOnly(console);

    // Position of the tab, counted from the left as setBottomBar() placed them.
    const int k = console == Console::Light ? 0 : console == Console::Filter ? 1 : console == Console::Text ? 2 : 3;
    kit::Button* tabs[4] = {m_btnLight, m_btnFilter, m_btnText, m_btnShare};
    kit::Animation::begin(QStringLiteral("ShowBottomButton"));
    kit::Animation::setCurve(kit::Curve::EaseIn);
    kit::Animation::setDuration(kButtonAnimationDuration);
    for (int i = 0; i < 4; ++i)
        tabs[i]->setSelected(i == k);
    // The shift is measured from the highlight's original frame at x 0, not from where it last
    // stood: Share has k = 3 and moves it 3 × 89 = 267 points.
    m_activeBG->setTransform(k == 0 ? QTransform()
                                    : QTransform::fromTranslate(k * m_activeBG->bounds().width(), 0));
    kit::Animation::commit();
}

// --- Finished shares ------------------------------------------------------------------------

void ViewController::showSplash()
{
    // Phones host the interstitial on the top screen of the navigation stack
    // (the share screen when the share started there), tablets on this screen.
    QPointer<kit::ScreenController> host = this;
    // The host is chosen now, when the share finishes, and not after the delay; a screen pushed in
    // the meantime does not become the host.
    if (!m_preview->isTablet()) {
        if (kit::NavigationController* navigation = navigationController()) {
            if (kit::ScreenController* top = navigation->topController())
                host = top;
        }
    }
    kit::RunLoop::after(
        kSplashDelay,
        [this, host] {
            // The guarded pointer turns null if the screen is destroyed during the two seconds,
            // and then no request is made.
            if (host)
                showInterstitialHook(host);
        },
        this);
}

void ViewController::showInterstitialHook(kit::ScreenController* host)
{
    m_lastInterstitialHost = host;
    // Counts requests, not interstitials shown, because the call below may show nothing.
    ++m_interstitialRequests;
    // Stays hidden when the rating prompt has just appeared after this share.
    ADCenter::defaultCenter().splash(host);
}

// --- The finished picture -----------------------------------------------------------------

ShareImageResult ViewController::getShareImage() const
{
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments. The preview width goes along because captions are placed in preview
    // points and have to be converted to the picture's size.
    return ::getShareImage(m_preview->imageInfo(), m_preview->previewWidth(), m_captions->exportCaptions());
}

// Splits the work of getShareImage() in two: captions are drawn during this call, and the returned
// function composes the picture later. That function holds its values by copy and does not use
// this screen, so a caption edited after this call does not change its result.
std::function<ShareImageResult()> ViewController::prepareShareImage() const
{
    // The captions are toolkit views and are drawn here, at their label size;
    // the rest of the composition needs only copies.
    std::vector<ExportCaption> captions = m_captions->exportCaptions();
    for (ExportCaption& caption : captions) {
        // A caption without a render function stays as it is, since there is nothing to call.
        if (!caption.render)
            continue;
        QImage drawn = caption.render();
        // The replacement hands back the finished image, so the composition no longer touches the
        // caption's view.
        caption.render = [drawn] { return drawn; };
    }
    return [info = m_preview->imageInfo(), width = m_preview->previewWidth(), captions = std::move(captions)] {
        return ::getShareImage(info, width, captions);
    };
}

QByteArray ViewController::shareExif() const
{
    return m_preview->imageInfo().exif();
}

// --- Sharing ---------------------------------------------------------------------------------

void ViewController::setShareConsoleView()
{
    // Runs once and on tablets only; phones share from a ShareViewController of their own. The
    // edit mode is passed as a function so the console can ask for its current value.
    if (m_shareConsole || !m_preview->isTablet())
        return;
    m_shareConsole = std::make_unique<ShareConsole>(view(), this, this, [this] { return isEditMode(); });
    m_shareConsoleView = m_shareConsole->view();
}

void ViewController::shareByCore(kit::Control* sender)
{
    if (m_shareConsole)
        m_shareConsole->shareByCore(sender);
}

ShareCore* ViewController::core() const
{
    // Null until the share tab has been opened, and always on phones.
    return m_shareConsole ? m_shareConsole->core() : nullptr;
}

// --- Recipes ---------------------------------------------------------------------------------

recipe::Recipe ViewController::recipe() const
{
    recipe::Recipe r;
    const QString cached = ImageInfo::cacheFilePath();
    // The cached picture is the fallback whenever the picked file can't stand in for it.
    r.photo = cached;
    const QString picked = m_capture->lastPickedPath();
    if (!picked.isEmpty()) {
        const std::optional<QSize> pickedSize = imageio::peekSize(picked);
        // The picked file is named only if its size equals that of the cached picture. A 4000 ×
        // 3000 photo whose cached square is 3000 × 3000 differs, so the recipe names the cache. A
        // picked file whose size can't be read also leaves the cache in place.
        if (pickedSize && pickedSize == imageio::peekSize(cached))
            r.photo = QFileInfo(picked).absoluteFilePath();
    }
    r.edit = recipe::editStateOf(m_preview->imageInfo());
    // The captions are described in points of this preview, so the width must be stored with them;
    // openRecipeFile() needs it to fit them to another preview.
    r.previewWidth = m_preview->previewWidth();
    r.captions = captions::describeCaptions(m_preview->captureView());
    // The scale and version are what useRecipeScreen() later sets up, so that the renderer draws
    // the captions as on this screen.
    r.scale = kit::Device::scale();
    r.systemVersion = kit::Device::systemVersion();
    return r;
}

bool ViewController::writeRecipe(const QString& path, QString* error) const
{
    // Callers may pass a null error pointer when they need just the result.
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    // Both are needed: a picture being edited, and its file in the cache, which recipe() falls
    // back on.
    if (!isEditMode() || !QFile::exists(ImageInfo::cacheFilePath()))
        return fail(kit::localized("There is no picture to write a recipe for."));
    // The folder goes to toJson() because relative paths in a recipe count from the recipe file's
    // own folder.
    const QString folder = QFileInfo(path).absolutePath();
    if (!storage::writeFileAtomically(path, recipe::toJson(recipe(), folder)))
        return fail(kit::localized("The recipe could not be written to %1.").arg(path));
    return true;
}

// Reads, parses and decodes before touching the screen, so a recipe refused along the way leaves
// the current picture and captions as they were. The photo goes in first, then the edit values,
// the captions and a new history. False means that the recipe was not opened.
bool ViewController::openRecipeFile(const QString& path)
{
    // Returns without an alert, unlike the refusals below.
    if (!m_capture->canImport())
        return false;
    const auto refuse = [&path](const QString& reason) {
        kit::AlertView::show(kit::localized("This recipe can't be opened."),
                             QFileInfo(path).fileName() + QLatin1Char('\n') + reason, kit::localized("OK"));
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // Far more than any recipe needs; a larger file is not one.
    constexpr qint64 kLargestRecipe = 16 << 20;
    // Checked before readAll(), which would load the whole file into memory. The limit is 16 ×
    // 1,048,576 = 16,777,216 bytes.
    if (file.size() > kLargestRecipe)
        return refuse(kit::localized("The file is too large to be a recipe."));
    const recipe::ParseResult parsed = recipe::parse(file.readAll(), QFileInfo(path).absolutePath());
    if (!parsed.recipe)
        return refuse(parsed.error);
    // The renderer can take a missing photo from its command line; here the recipe is the one
    // source, so it must name it.
    if (parsed.recipe->photo.isEmpty())
        return refuse(QStringLiteral("photo: missing"));

    const QString photoPath = parsed.recipe->photo;
    imageio::DecodedImage decoded = imageio::decodeFile(photoPath);
    if (!decoded) {
        // A bad photo is reported by the capture flow, since the recipe itself was readable.
        m_capture->showPhotoError(photoPath, decoded.message);
        return false;
    }
    // Pictures are edited as squares: a photo that is not one is cut to its
    // centre, as the renderer does.
    QImage photo = std::move(decoded.image);
    // A 4000 × 3000 photo becomes 3000 × 3000. Without the cut, the light and captions would sit
    // differently than in the renderer's picture.
    if (photo.width() != photo.height())
        photo = ImageFilter::cropSquare(photo);
    // At a ratio of 1 the image's size in points equals its size in pixels, whatever ratio the
    // decoder left on it.
    photo.setDevicePixelRatio(1.0);

    // Converts the recipe to the width of this preview, because its captions were placed on one
    // that may have been narrower or wider.
    const recipe::Recipe r = recipe::scaledToPreview(*parsed.recipe, m_preview->previewWidth());
    // Remembered so that recipe() can name this file again when the picture is saved as a recipe.
    m_capture->setLastPickedPath(photoPath);
    m_capture->chooseImage(photo);
    // Without a photo in the preview there is nothing to restore the edit values and captions
    // onto.
    if (!m_preview->hasPhoto())
        return false;
    m_lightControls->restoreEditState(r.edit);
    m_captions->replaceCaptions(r.captions);
    // Comes last, once photo, edit values and captions are in place.
    startNewHistory();
    return true;
}

bool ViewController::openFile(const QString& path)
{
    // Just the extension decides, in any case: "look.JSON" is read as a recipe. Anything else, a
    // name without an extension included, is tried as a photo.
    if (QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return openRecipeFile(path);
    return openPhotoFile(path);
}

// --- Rotation ------------------------------------------------------------------------------

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    // Tablets turn between the two landscape positions; phones stay upright.
    if (m_preview->isTablet())
        return orientation == InterfaceOrientation::LandscapeRight || orientation == InterfaceOrientation::LandscapeLeft;
    return orientation == InterfaceOrientation::Portrait;
}

void ViewController::willAnimateRotationToInterfaceOrientation(InterfaceOrientation orientation, double duration)
{
    Q_UNUSED(duration);
    // Kept here as well because setPreviewBar() reads it when it builds the preview; a preview
    // already built is told by the call below.
    m_interfaceOrientation = orientation;
    m_preview->setOrientation(orientation);
}

// --- Desktop imports and delegate roles ------------------------------------------------------

bool ViewController::openPhotoFile(const QString& path)
{
    return m_capture->openPhotoFile(path);
}

void ViewController::acceptPhotoDrops(QWidget* window)
{
    m_capture->acceptPhotoDrops(window);
}

void ViewController::didPick(kit::PhotoPicker* picker, const QImage& image, const QString& path)
{
    // Set before the image is handled, in the same order as in openRecipeFile(). If the path is
    // empty, recipe() falls back to the cached picture.
    m_capture->setLastPickedPath(path);
    m_capture->imagePickerController(picker, image);
}

void ViewController::didFailToPick(kit::PhotoPicker* picker, const QString& path, const QString& message)
{
    // The last picked path is left alone here, so it still belongs to the picture chosen before.
    m_capture->didFailToPick(picker, path, message);
}

void ViewController::didCancel(kit::PhotoPicker* picker)
{
    m_capture->imagePickerControllerDidCancel(picker);
}

void ViewController::willShowController(kit::NavigationController* navigation, kit::ScreenController* controller,
                                        bool animated)
{
    // The picker would show the status bar; the window never shows one.
    Q_UNUSED(navigation);
    Q_UNUSED(controller);
    Q_UNUSED(animated);
}

void ViewController::didDismiss(kit::Popover* popover)
{
    m_capture->popoverControllerDidDismissPopover(popover);
}
