#include "app/ViewController.h"

#include "platform/kit/Animation.h"
#include "platform/kit/Device.h"
#include "platform/kit/NotificationCenter.h"
#include "platform/kit/RunLoop.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/Label.h"
#include "platform/sharing/Notifications.h"
#include "resources/UiImage.h"

#include <QColor>
#include <QPointer>
#include <QTransform>

namespace {

// Layout of the capture bar and the mode buttons by device class (points).
struct BarLayout {
    QRectF bar;
    qreal grey;
    QRectF album;
    QRectF take;
    QRectF modeHome; // phones only
};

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
constexpr qreal kTabWidth = 89;
const QColor kHighlightColor = QColor::fromRgbF(0.16863f, 0.80784f, 0.937255f);

// Horizontal distance of the phone's side mode buttons from the home frame.
constexpr qreal kSideShift = 41.5;

constexpr double kButtonAnimationDuration = 0.25;
// Delay between a finished share and the interstitial.
constexpr double kSplashDelay = 2.0;

QColor grey(qreal level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

QImage image(const char* name)
{
    return uiImage(QString::fromLatin1(name), kit::Device::scale());
}

kit::Button* makeModeButton(const QRectF& frame, const char* normal, const char* selected)
{
    auto* button = new kit::Button(frame);
    button->setBackgroundColor(Qt::transparent);
    button->setImage(image(normal), kit::StateNormal);
    button->setImage(image(selected), kit::StateSelected);
    return button;
}

} // namespace

gpu::Orientation cameraOrientation(InterfaceOrientation orientation)
{
    switch (orientation) {
    case InterfaceOrientation::Portrait:
        return gpu::Orientation::Portrait;
    case InterfaceOrientation::PortraitUpsideDown:
        return gpu::Orientation::PortraitUpsideDown;
    case InterfaceOrientation::LandscapeRight:
        return gpu::Orientation::LandscapeRight;
    case InterfaceOrientation::LandscapeLeft:
        return gpu::Orientation::LandscapeLeft;
    }
    return gpu::Orientation::Portrait;
}

// --- Creation ---------------------------------------------------------------------------

ViewController::ViewController()
{
    uiType = kit::Device::uiType();
    iOS7 = kit::Device::systemVersion() >= 7.0;
    // Tablets run in landscape (home button on the right to start with), phones
    // upright only.
    interfaceOrientation = uiType == 2 ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait;

    kit::NotificationCenter::defaultCenter().addObserver(
        static_cast<QObject*>(this), QString::fromLatin1(sharing::kSendFinishedNotification), nullptr,
        [this](const kit::Notification&) { showSplash(); });

    lastFont = QFont(QStringLiteral("GillSans-Light"));
    lastFont.setPixelSize(36);
    lastShadow = 2;
    needReloadRecentFonts = false;
    fontPreview = false;
}

ViewController::~ViewController()
{
    // Stop the camera before the chain goes, so no frame is delivered into a
    // half-destroyed graph.
    if (stillCamera)
        stillCamera->stop();
}

void ViewController::viewDidLoad()
{
    kit::ScreenController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    setPreviewBar();
    setCaptureBar();
    if (uiType == 2) {
        setLightConsoleView();
        setBottomBar();
    } else {
        setLightConsoleView_Phone();
        setBottomBar_Phone();
    }
}

bool ViewController::isEditMode() const
{
    return btnTake && btnTake->isSelected();
}

// --- Builders ----------------------------------------------------------------------------

void ViewController::setPreviewBar()
{
    buildPreviewChain();
}

void ViewController::setCaptureBar()
{
    const BarLayout& layout = barLayout(uiType);
    captureBar = new kit::View(layout.bar);
    captureBar->setBackgroundColor(grey(layout.grey));
    view()->addSubview(captureBar);

    const bool tablet = uiType == 2;
    auto* album = new kit::Button(layout.album);
    album->setTag(10);
    album->setImage(image("Album.png"), kit::StateNormal);
    album->setImage(image(tablet ? "AlbumColor.png" : "No.png"), kit::StateSelected);
    captureBar->addSubview(album);

    btnTake = new kit::Button(layout.take);
    btnTake->setImage(image("Take.png"), kit::StateNormal);
    btnTake->setImage(image(tablet ? "TakeGray.png" : "Yes.png"), kit::StateSelected);
    captureBar->addSubview(btnTake);

    album->addTarget(kit::TouchUpInside,
                     [this](kit::Control* sender) { btnAlbumClicked(static_cast<kit::Button*>(sender)); });
    btnTake->addTarget(kit::TouchUpInside,
                       [this](kit::Control* sender) { btnTakeClicked(static_cast<kit::Button*>(sender)); });
}

void ViewController::setBottomBar_Phone()
{
    const QRectF home = barLayout(uiType).modeHome;
    btnLight = makeModeButton(home, "Light.png", "LightColor.png");
    btnFilter = makeModeButton(home, "Photo.png", "PhotoColor.png");
    btnText = makeModeButton(home, "Text.png", "TextColor.png");
    captureBar->addSubview(btnLight);
    captureBar->addSubview(btnFilter);
    captureBar->addSubview(btnText);
    btnLight->setSelected(true);
    btnFilter->setAlpha(0);
    btnText->setAlpha(0);

    btnLight->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnLightClicked_Phone(); });
    btnFilter->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnPhotoClicked_Phone(); });
    btnText->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnTextClicked_Phone(); });
}

void ViewController::setBottomBar()
{
    modeBar = new kit::View(kModeBarFrame);
    modeBar->setBackgroundColor(grey(kModeBarGrey));
    view()->addSubview(modeBar);

    const qreal height = kModeBarFrame.height();
    activeBG = new kit::View(QRectF(0, 0, kTabWidth, height));
    activeBG->setBackgroundColor(kHighlightColor);
    modeBar->addSubview(activeBG);

    btnLight = makeModeButton(QRectF(0 * kTabWidth, 0, kTabWidth, height), "Light.png", "LightColor.png");
    btnFilter = makeModeButton(QRectF(1 * kTabWidth, 0, kTabWidth, height), "Photo.png", "PhotoColor.png");
    btnText = makeModeButton(QRectF(2 * kTabWidth, 0, kTabWidth, height), "Text.png", "TextColor.png");
    btnShare = makeModeButton(QRectF(3 * kTabWidth, 0, kTabWidth, height), "Share.png", "ShareColor.png");
    for (kit::Button* tab : {btnLight, btnFilter, btnText, btnShare})
        modeBar->addSubview(tab);
    btnLight->setSelected(true);

    btnLight->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnLightClicked(); });
    btnFilter->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnPhotoClicked(); });
    btnText->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnTextClicked(); });
    btnShare->addTarget(kit::TouchUpInside, [this](kit::Control*) { btnShareClicked(); });
}

// --- Consoles ------------------------------------------------------------------------------

kit::View* ViewController::consoleView(Console console) const
{
    switch (console) {
    case Console::Light:
        return lightConsoleView;
    case Console::Filter:
        return filterConsoleView;
    case Console::Text:
        return textConsoleView;
    case Console::Share:
        return shareConsoleView;
    }
    return nullptr;
}

void ViewController::buildConsoleIfNeeded(Console console)
{
    if (consoleView(console))
        return;
    switch (console) {
    case Console::Light:
        break; // built at load
    case Console::Filter:
        if (uiType == 2)
            setFilterConsoleView();
        else
            setFilterConsoleView_Phone();
        break;
    case Console::Text:
    case Console::Share:
        // The text console and the tablet share console come with their own
        // code; until then choosing them shows no console.
        break;
    }
}

void ViewController::showOnly(Console console)
{
    for (Console c : {Console::Light, Console::Filter, Console::Text, Console::Share}) {
        if (kit::View* v = consoleView(c))
            v->setAlpha(c == console ? 1.0 : 0.0);
    }
}

// --- Phone mode buttons ---------------------------------------------------------------------

void ViewController::btnLightClicked_Phone()
{
    foldOrExpandPhone(btnLight);
}

void ViewController::btnPhotoClicked_Phone()
{
    foldOrExpandPhone(btnFilter);
}

void ViewController::btnTextClicked_Phone()
{
    foldOrExpandPhone(btnText);
}

void ViewController::foldOrExpandPhone(kit::Button* tapped)
{
    if (!tapped || !btnLight || !btnFilter || !btnText)
        return;
    const QRectF home = barLayout(uiType).modeHome;
    const Console console = tapped == btnLight ? Console::Light : tapped == btnFilter ? Console::Filter : Console::Text;
    const bool expanded = btnLight->alpha() == 1.0 && btnFilter->alpha() == 1.0;

    if (expanded) {
        buildConsoleIfNeeded(console);
        kit::Animation::begin(QStringLiteral("FoldButtons"));
        kit::Animation::setCurve(kit::Curve::EaseIn);
        kit::Animation::setDuration(kButtonAnimationDuration);
        for (kit::Button* b : {btnLight, btnFilter, btnText}) {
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
    if (tapped == btnLight) {
        left = btnFilter;
        right = btnText;
    } else if (tapped == btnFilter) {
        left = btnLight;
        right = btnText;
    } else {
        left = btnLight;
        right = btnFilter;
    }
    kit::Animation::begin(QStringLiteral("ExpandButtons"));
    kit::Animation::setCurve(kit::Curve::EaseIn);
    kit::Animation::setDuration(kButtonAnimationDuration);
    for (kit::Button* b : {btnLight, btnFilter, btnText})
        b->setAlpha(1.0);
    tapped->setSelected(true);
    tapped->setFrame(home);
    left->setSelected(false);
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
    if (!btnLight || !btnFilter || !btnText || !btnShare || !activeBG)
        return;
    buildConsoleIfNeeded(console);
    showOnly(console);

    const int k = console == Console::Light ? 0 : console == Console::Filter ? 1 : console == Console::Text ? 2 : 3;
    kit::Button* tabs[4] = {btnLight, btnFilter, btnText, btnShare};
    kit::Animation::begin(QStringLiteral("ShowBottomButton"));
    kit::Animation::setCurve(kit::Curve::EaseIn);
    kit::Animation::setDuration(kButtonAnimationDuration);
    for (int i = 0; i < 4; ++i)
        tabs[i]->setSelected(i == k);
    activeBG->setTransform(k == 0 ? QTransform() : QTransform::fromTranslate(k * activeBG->bounds().width(), 0));
    kit::Animation::commit();
}

// --- Finished shares ------------------------------------------------------------------------

void ViewController::showSplash()
{
    // Phones host the interstitial on the top screen of the navigation stack
    // (the share screen when the share started there), tablets on this screen.
    QPointer<kit::ScreenController> host = this;
    if (uiType != 2) {
        if (kit::NavigationController* navigation = navigationController()) {
            if (kit::ScreenController* top = navigation->topController())
                host = top;
        }
    }
    kit::RunLoop::after(
        kSplashDelay,
        [this, host] {
            if (host)
                showInterstitialHook(host);
        },
        this);
}

void ViewController::showInterstitialHook(kit::ScreenController* host)
{
    // The advertising centre's splash goes here once it exists.
    m_lastInterstitialHost = host;
    ++m_interstitialRequests;
}

// --- Rotation ------------------------------------------------------------------------------

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    if (uiType == 2)
        return orientation == InterfaceOrientation::LandscapeRight || orientation == InterfaceOrientation::LandscapeLeft;
    return orientation == InterfaceOrientation::Portrait;
}
