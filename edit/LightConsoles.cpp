// The light and filter consoles: the catalogue of 50 lights, the hue and opacity
// sliders, the turn and mirror buttons and the catalogue of 21 photo filters.
// Phones show each console as a strip under the preview (the light console with
// four lazily built tab pages); tablets as a panel to the right of the preview.
// The controls call the operations of edit/LightControls.cpp.
#include "app/ViewController.h"

#include "app/Helper.h"
#include "edit/ResourceImage.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"
#include "resources/UiImage.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <array>

namespace {

constexpr int kLightCount = 50;
constexpr int kFilterCount = 21;
constexpr int kFirstLightTag = 199;  // light n is tag 199 + n
constexpr int kFirstFilterTag = 600; // filter f is tag 600 + f; its name label 10 × that
constexpr int kHueLabelTag = 31;
constexpr int kOpacityLabelTag = 32;
constexpr int kHueSliderTag = 33;
constexpr int kOpacitySliderTag = 34;
constexpr int kFirstTabTag = 300;   // phone tabs 300 to 303
constexpr int kPageTagOffset = 10;  // tab t shows the page tagged t + 10
constexpr qreal kMarkWidth = 2.0;

// Filter names in the order of their numbers.
constexpr std::array<const char*, kFilterCount> kFilterNames = {
    "Original", "Dusk", "Sweet", "Aqua", "Laguna", "Haze", "Violet",
    "Clarify", "IceBlue", "Vivid", "Memory", "Mild", "Faded", "Sepia",
    "Bronze", "Elegant", "Holiday", "Fresh", "Film", "Pop", "Fashion",
};

QColor accentOrange()
{
    return QColor::fromRgbF(0.99607f, 0.43922f, 0.13333f, 1.0f);
}

QColor titleGrey()
{
    return QColor::fromRgbF(0.41176f, 0.41176f, 0.41176f, 1.0f);
}

QFont helvetica(int size)
{
    // The toolkit draws one scene unit per point, so the pixel size is the size
    // in points.
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(size);
    return font;
}

QImage controlImage(const char* name)
{
    return uiImage(QString::fromLatin1(name), kit::Device::scale());
}

QString percentText(float value)
{
    return QStringLiteral("%1%").arg(static_cast<int>(value));
}

// Phone layout by device class (0: 3.5-inch, 1: taller phone), in points.
struct PhoneLayout
{
    qreal consoleHeight;
    qreal separatorY; // also the height of the tabs
    QRectF page;      // the frame every page shares, inside the console
    qreal sliderY;
    qreal angleButtonY;
};

const PhoneLayout& phoneLayout(int uiType)
{
    static const PhoneLayout layouts[2] = {
        {90, 25, QRectF(0, 27, 320, 63), 18, 13},
        {150, 30, QRectF(0, 32, 320, 118), 45.5, 40.5},
    };
    return layouts[uiType == 1 ? 1 : 0];
}

const QRectF kTabletConsoleFrame(668, 0, 356, 718);

// A thumbnail button: the thumbnail for the normal state, rounded and clipped,
// with an orange border that shows once it is marked (width 2).
kit::Button* thumbnailButton(const QRectF& frame, const QImage& thumbnail, qreal cornerRadius, int tag)
{
    auto* button = new kit::Button(frame);
    button->setTag(tag);
    button->setBackgroundColor(Qt::transparent);
    button->setImage(thumbnail, kit::StateNormal);
    button->setCornerRadius(cornerRadius);
    button->setClipsToBounds(true);
    button->setBorderColor(accentOrange());
    button->setBorderWidth(0);
    return button;
}

kit::ImageView* separator(const QRectF& frame)
{
    auto* line = new kit::ImageView(frame);
    line->setImage(controlImage("Line.png"));
    return line;
}

// A title button of a phone console: grey, orange while selected.
kit::Button* titleButton(const QRectF& frame, const char* title)
{
    auto* button = new kit::Button(frame);
    button->setBackgroundColor(Qt::transparent);
    button->setTitle(kit::localized(title), kit::StateNormal);
    button->setTitleFont(helvetica(13));
    button->setTitleColor(titleGrey(), kit::StateNormal);
    button->setTitleColor(accentOrange(), kit::StateSelected);
    return button;
}

// A section title of the tablet light console.
kit::Label* sectionTitle(const QRectF& frame, const char* title)
{
    kit::Label* label = Helper::getLable(frame);
    label->setFont(helvetica(15));
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setText(kit::localized(title));
    return label;
}

// A hue or opacity slider with its percentage label to the left of it.
struct ValueControl
{
    kit::Slider* slider;
    kit::Label* label;
};

ValueControl valueControl(const QRectF& sliderFrame, QRectF labelFrame, int sliderTag, int labelTag, float value)
{
    kit::Slider* slider = Helper::createSlider(sliderFrame);
    slider->setTag(sliderTag);
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setValue(value);
    slider->setContinuous(true);

    labelFrame.setHeight(slider->frame().height());
    kit::Label* label = Helper::getLable(labelFrame);
    label->setTag(labelTag);
    label->setFont(helvetica(14));
    label->setText(percentText(slider->value()));
    return {slider, label};
}

} // namespace

namespace {

// Marks the edit state's light as its catalogue is built; afterwards
// changeLightEffect moves the mark.
void markCurrentLight(ViewController& vc, kit::View* catalogue)
{
    if (auto* button = qobject_cast<kit::Button*>(catalogue->viewWithTag(kFirstLightTag + vc.imageInfo.light()))) {
        button->setBorderWidth(kMarkWidth);
        vc.btnLastLight = button;
    }
}

} // namespace

// --- Phone light console -------------------------------------------------------------

void ViewController::setLightConsoleView_Phone()
{
    const PhoneLayout& layout = phoneLayout(uiType);
    lightConsoleView = new kit::View(QRectF(0, 320, 320, layout.consoleHeight));
    lightConsoleView->setBackgroundColor(Qt::white);
    view()->addSubview(lightConsoleView);

    lightConsoleView->addSubview(separator(QRectF(0, layout.separatorY, 320, 1)));

    static constexpr const char* kTabTitles[4] = {"Effects", "Hue", "Opacity", "Angle"};
    kit::Button* first = nullptr;
    for (int i = 0; i < 4; ++i) {
        kit::Button* tab = titleButton(QRectF(80 * i, 0, 80, layout.separatorY), kTabTitles[i]);
        tab->setTag(kFirstTabTag + i);
        tab->addTarget(kit::TouchUpInside,
                       [this](kit::Control* sender) { changeLightConsoleCatalog(static_cast<kit::Button*>(sender)); });
        lightConsoleView->addSubview(tab);
        if (i == 0)
            first = tab;
    }
    changeLightConsoleCatalog(first);
}

void ViewController::changeLightConsoleCatalog(kit::Button* tab)
{
    if (!lightConsoleView || !tab)
        return;
    for (int t = kFirstTabTag; t < kFirstTabTag + 4; ++t) {
        if (auto* other = qobject_cast<kit::Button*>(lightConsoleView->viewWithTag(t)))
            other->setSelected(false);
        if (kit::View* page = lightConsoleView->viewWithTag(t + kPageTagOffset))
            page->setAlpha(0);
    }
    tab->setSelected(true);

    // A page is built the first time its tab is chosen, then only shown and hidden.
    if (kit::View* page = lightConsoleView->viewWithTag(tab->tag() + kPageTagOffset)) {
        page->setAlpha(1);
        return;
    }
    switch (tab->tag()) {
    case kFirstTabTag:
        initEffectConsole();
        break;
    case kFirstTabTag + 1:
        initHueConsole();
        break;
    case kFirstTabTag + 2:
        initOpacityConsole();
        break;
    default:
        initFlipConsole();
        break;
    }
}

void ViewController::initEffectConsole()
{
    if (!lightConsoleView)
        return;
    const bool twoRows = uiType == 1;
    kit::ScrollView* scroll = Helper::getScrollContent(phoneLayout(uiType).page);
    scroll->setTag(kFirstTabTag + kPageTagOffset);
    for (int n = 1; n <= kLightCount; ++n) {
        const int i = n - 1;
        // Two rows run down, then across.
        const QRectF frame = twoRows ? QRectF(10 + 70 * (i / 2), i % 2 == 0 ? 5 : 61, 50, 50)
                                     : QRectF(10 + 70 * i, 5.5, 50, 50);
        kit::Button* button = thumbnailButton(frame, resourceImage(QStringLiteral("RaysT%1.jpg").arg(n)), 7,
                                              kFirstLightTag + n);
        button->addTarget(kit::TouchUpInside,
                          [this](kit::Control* sender) { changeLightEffect(static_cast<kit::Button*>(sender)); });
        scroll->addSubview(button);
    }
    scroll->setContentSize(twoRows ? QSizeF(1760, 115) : QSizeF(3510, 60));
    lightConsoleView->addSubview(scroll);

    markCurrentLight(*this, scroll);
}

void ViewController::initHueConsole()
{
    if (!lightConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(uiType);
    auto* page = new kit::View(layout.page);
    page->setTag(kFirstTabTag + 1 + kPageTagOffset);
    page->setBackgroundColor(Qt::white);
    // The page may be built after the light was changed: it shows the edit state.
    const ValueControl hue = valueControl(QRectF(54, layout.sliderY, 232, 25), QRectF(10, layout.sliderY, 44, 25),
                                          kHueSliderTag, kHueLabelTag, imageInfo.hue() * 50);
    hue.slider->addTarget(kit::ValueChanged,
                          [this](kit::Control* sender) { changeHue(static_cast<kit::Slider*>(sender)); });
    page->addSubview(hue.slider);
    page->addSubview(hue.label);
    lightConsoleView->addSubview(page);
}

void ViewController::initOpacityConsole()
{
    if (!lightConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(uiType);
    auto* page = new kit::View(layout.page);
    page->setTag(kFirstTabTag + 2 + kPageTagOffset);
    page->setBackgroundColor(Qt::white);
    const ValueControl opacity =
        valueControl(QRectF(54, layout.sliderY, 232, 25), QRectF(10, layout.sliderY, 44, 25), kOpacitySliderTag,
                     kOpacityLabelTag, imageInfo.opacity() * 100);
    opacity.slider->addTarget(kit::ValueChanged,
                              [this](kit::Control* sender) { changeOpacity(static_cast<kit::Slider*>(sender)); });
    page->addSubview(opacity.slider);
    page->addSubview(opacity.label);
    lightConsoleView->addSubview(page);
}

namespace {

// The four turn and mirror buttons, in their fixed order, at x with side `side`.
template <class Add>
void addAngleButtons(ViewController* vc, const std::array<qreal, 4>& xs, qreal y, qreal side, Add add)
{
    struct Entry
    {
        const char* image;
        void (ViewController::*action)();
    };
    static constexpr Entry kEntries[4] = {
        {"LeftRotate.png", &ViewController::leftRotate},
        {"RightRotate.png", &ViewController::rightRotate},
        {"FlipHorizontal.png", &ViewController::flipHorizontal},
        {"FlipVertical.png", &ViewController::flipVertical},
    };
    for (int i = 0; i < 4; ++i) {
        auto* button = new kit::Button(QRectF(xs[size_t(i)], y, side, side));
        button->setBackgroundColor(Qt::transparent);
        button->setImage(controlImage(kEntries[i].image), kit::StateNormal);
        const auto action = kEntries[i].action;
        button->addTarget(kit::TouchUpInside, [vc, action](kit::Control*) { (vc->*action)(); });
        add(button);
    }
}

} // namespace

void ViewController::initFlipConsole()
{
    if (!lightConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(uiType);
    auto* page = new kit::View(layout.page);
    page->setTag(kFirstTabTag + 3 + kPageTagOffset);
    page->setBackgroundColor(Qt::white);
    addAngleButtons(this, {15, 100, 185, 270}, layout.angleButtonY, 35,
                    [page](kit::Button* button) { page->addSubview(button); });
    lightConsoleView->addSubview(page);
}

// --- Filter catalogue, shared by both filter consoles ----------------------------------

namespace {

// Adds filter button f with its name strip to `scroll` and wires it up.
kit::Button* addFilterButton(ViewController* vc, kit::ScrollView* scroll, int f, const QRectF& frame,
                             qreal cornerRadius, qreal nameFontSize)
{
    const int tag = kFirstFilterTag + f;
    kit::Button* button =
        thumbnailButton(frame, resourceImage(QStringLiteral("Filter%1.jpg").arg(f)), cornerRadius, tag);
    button->addSubview(
        Helper::getLable(frame, kit::localized(kFilterNames[size_t(f)]), nameFontSize, 10 * tag));
    button->addTarget(kit::TouchUpInside,
                      [vc](kit::Control* sender) { vc->changePhotoFilter(static_cast<kit::Button*>(sender)); });
    scroll->addSubview(button);
    return button;
}

// Marks the edit state's filter as the console is built; afterwards
// changePhotoFilter moves the mark.
void markCurrentFilter(ViewController& vc, kit::View* console)
{
    const int tag = kFirstFilterTag + vc.imageInfo.filter();
    if (auto* button = qobject_cast<kit::Button*>(console->viewWithTag(tag))) {
        button->setBorderWidth(kMarkWidth);
        vc.btnLastFilter = button;
    }
    if (auto* label = qobject_cast<kit::Label*>(console->viewWithTag(10 * tag))) {
        label->setTextColor(accentOrange());
        vc.lblLastFilter = label;
    }
}

} // namespace

// --- Phone filter console ----------------------------------------------------------------

void ViewController::setFilterConsoleView_Phone()
{
    if (filterConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(uiType);
    filterConsoleView = new kit::View(QRectF(0, 320, 320, layout.consoleHeight));
    filterConsoleView->setBackgroundColor(Qt::white);
    view()->addSubview(filterConsoleView);

    filterConsoleView->addSubview(separator(QRectF(0, layout.separatorY, 320, 1)));
    // The title has no action; selected, it shows in orange.
    kit::Button* title = titleButton(QRectF(120, 0, 80, layout.separatorY), "Filters");
    title->setSelected(true);
    filterConsoleView->addSubview(title);

    const bool twoRows = uiType == 1;
    kit::ScrollView* scroll = Helper::getScrollContent(layout.page);
    for (int f = 0; f < kFilterCount; ++f) {
        const QRectF frame = twoRows ? QRectF(10 + 70 * (f / 2), f % 2 == 0 ? 5 : 61, 50, 50)
                                     : QRectF(10 + 70 * f, 5.5, 50, 50);
        addFilterButton(this, scroll, f, frame, 7, 9.5);
    }
    scroll->setContentSize(twoRows ? QSizeF(780, 115) : QSizeF(1480, 60));
    filterConsoleView->addSubview(scroll);

    markCurrentFilter(*this, filterConsoleView);
}

// --- Tablet consoles -----------------------------------------------------------------------

void ViewController::setLightConsoleView()
{
    lightConsoleView = new kit::View(kTabletConsoleFrame);
    lightConsoleView->setBackgroundColor(Qt::white);
    lightConsoleView->setClipsToBounds(true);
    view()->addSubview(lightConsoleView);

    // The console is built at load, while the edit state still holds its
    // defaults (hue 1, opacity 1, light 1); reading them keeps the two in step.
    lightConsoleView->addSubview(sectionTitle(QRectF(5, 5, 44, 25), "Hue"));
    const ValueControl hue = valueControl(QRectF(64, 30, 268, 25), QRectF(10, 30, 44, 25), kHueSliderTag,
                                          kHueLabelTag, imageInfo.hue() * 50);
    hue.slider->addTarget(kit::ValueChanged,
                          [this](kit::Control* sender) { changeHue(static_cast<kit::Slider*>(sender)); });
    lightConsoleView->addSubview(hue.slider);
    lightConsoleView->addSubview(hue.label);

    lightConsoleView->addSubview(sectionTitle(QRectF(5, 75, 80, 25), "Opacity"));
    const ValueControl opacity = valueControl(QRectF(64, 100, 268, 25), QRectF(10, 100, 44, 25),
                                              kOpacitySliderTag, kOpacityLabelTag, imageInfo.opacity() * 100);
    opacity.slider->addTarget(kit::ValueChanged,
                              [this](kit::Control* sender) { changeOpacity(static_cast<kit::Slider*>(sender)); });
    lightConsoleView->addSubview(opacity.slider);
    lightConsoleView->addSubview(opacity.label);

    lightConsoleView->addSubview(sectionTitle(QRectF(5, 145, 60, 25), "Angle"));
    kit::View* console = lightConsoleView;
    addAngleButtons(this, {33, 113, 193, 273}, 170, 50,
                    [console](kit::Button* button) { console->addSubview(button); });

    lightConsoleView->addSubview(separator(QRectF(0, 220, 356, 1)));
    lightConsoleView->addSubview(sectionTitle(QRectF(5, 221, 80, 25), "Effects"));

    kit::ScrollView* scroll = Helper::getScrollContent(QRectF(0, 246, 356, 472));
    for (int n = 1; n <= kLightCount; ++n) {
        const int i = n - 1;
        const QRectF frame(35 + 107 * (i % 3), 15 + 102 * (i / 3), 72, 72);
        kit::Button* button = thumbnailButton(frame, resourceImage(QStringLiteral("RaysT%1.jpg").arg(n)), 10,
                                              kFirstLightTag + n);
        button->addTarget(kit::TouchUpInside,
                          [this](kit::Control* sender) { changeLightEffect(static_cast<kit::Button*>(sender)); });
        scroll->addSubview(button);
    }
    scroll->setContentSize(QSizeF(350, 1734));
    lightConsoleView->addSubview(scroll);

    markCurrentLight(*this, scroll);
}

void ViewController::setFilterConsoleView()
{
    if (filterConsoleView)
        return;
    filterConsoleView = new kit::View(kTabletConsoleFrame);
    filterConsoleView->setBackgroundColor(Qt::white);
    filterConsoleView->setClipsToBounds(true);
    view()->addSubview(filterConsoleView);

    kit::ScrollView* scroll = Helper::getScrollContent(QRectF(0, 0, 356, 718));
    // Corner radius half the side: round thumbnails.
    for (int f = 0; f < kFilterCount; ++f)
        addFilterButton(this, scroll, f, QRectF(35 + 107 * (f % 3), 15 + 102 * (f / 3), 72, 72), 36, 12);
    scroll->setContentSize(QSizeF(350, 714));
    filterConsoleView->addSubview(scroll);

    markCurrentFilter(*this, filterConsoleView);
}
