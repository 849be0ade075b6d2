/*
 * Builds the light and filter consoles for phones and tablets, and keeps their borders, labels and
 * sliders in step with the edit state read from m_chain. Taps and slider moves are passed to
 * m_controls; markLight, markFilter, showHue, showOpacity and showEditState then change what the
 * consoles show. Views are found again by tag, so the tag sums used while building must match
 * those used in the lookups. On phones the light console builds each page when its tab is first
 * chosen. The user's own filters follow the built-in ones and are laid out again after an import
 * or a removal.
 */
#include "edit/light/LightConsoles.h"

#include "edit/Helper.h"
#include "edit/PreviewChain.h"
#include "edit/ResourceImage.h"
#include "edit/ScreenStyle.h"
#include "edit/UserFilter.h"
#include "edit/light/LightControls.h"
#include "platform/kit/Device.h"
#include "platform/kit/Localization.h"
#include "platform/kit/Pictures.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"
#include "platform/kit/screens/AlertView.h"
#include "platform/gpu/Kernels.h"

#include <QColor>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QString>

#include <array>

namespace {

// Lights are numbered from 1, so this is also the number of the last RaysT picture. The content
// sizes of the light catalogues are written out for 50 buttons and have to change with it.
constexpr int kLightCount = 50;
// Filters are numbered from 0, so 21 is also the first slot after the built-in ones. Raising the
// count without adding a name would still compile and leave a null pointer at the end of
// kFilterNames.
constexpr int kFilterCount = 21;
using ui::tags::kFirstFilter;
using ui::tags::kFirstLight;
using ui::tags::kFirstLightTab;
using ui::tags::kPageOffset;
// The border of the chosen light or filter.
constexpr qreal kMarkWidth = 2.0;

// Filter names in the order of their numbers.
constexpr std::array<const char*, kFilterCount> kFilterNames = {
    SUNVALE_TEXT("Original"), SUNVALE_TEXT("Dusk"),    SUNVALE_TEXT("Sweet"),   SUNVALE_TEXT("Aqua"),
    SUNVALE_TEXT("Laguna"),   SUNVALE_TEXT("Haze"),    SUNVALE_TEXT("Violet"),  SUNVALE_TEXT("Clarify"),
    SUNVALE_TEXT("IceBlue"),  SUNVALE_TEXT("Vivid"),   SUNVALE_TEXT("Memory"),  SUNVALE_TEXT("Mild"),
    SUNVALE_TEXT("Faded"),    SUNVALE_TEXT("Sepia"),   SUNVALE_TEXT("Bronze"),  SUNVALE_TEXT("Elegant"),
    SUNVALE_TEXT("Holiday"),  SUNVALE_TEXT("Fresh"),   SUNVALE_TEXT("Film"),    SUNVALE_TEXT("Pop"),
    SUNVALE_TEXT("Fashion"),
};

// Phone layout by device class (0: 3.5-inch, 1: taller phone), in points.
struct PhoneLayout
{
    // The page ends exactly at the console's bottom edge: 27 + 63 = 90 on the short phone and 32 +
    // 118 = 150 on the taller one. Change these numbers together.
    qreal consoleHeight;
    qreal separatorY; // also the height of the tabs
    QRectF page;      // the frame every page shares, inside the console
    // Counted from the top of the page, not of the console. The 25-point slider and the 35-point
    // angle buttons share one centre line: 18 + 12.5 = 13 + 17.5 = 30.5 on the short phone, and 58
    // on the taller one.
    qreal sliderY;
    qreal angleButtonY;
};

const PhoneLayout& phoneLayout(int uiType)
{
    static const PhoneLayout layouts[2] = {
        {90, 25, QRectF(0, 27, 320, 63), 18, 13},
        {150, 30, QRectF(0, 32, 320, 118), 45.5, 40.5},
    };
    // Every class other than 1 gets the short phone's layout, so the index stays inside the two
    // entries.
    return layouts[uiType == 1 ? 1 : 0];
}

// The right-hand column of the tablet screen, ending at x = 668 + 356 = 1024. Frames inside the
// tablet consoles count from this rectangle's corner.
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
    // The colour is set once here while the width stays 0, so marking and unmarking a thumbnail
    // later comes down to changing its border width.
    button->setBorderColor(ui::accentOrange());
    button->setBorderWidth(0);
    return button;
}

kit::ImageView* separator(const QRectF& frame)
{
    auto* line = new kit::ImageView(frame);
    line->setImage(ui::image("Line.png"));
    return line;
}

// A title button of a phone console: grey, orange while selected.
kit::Button* titleButton(const QRectF& frame, const char* title)
{
    auto* button = new kit::Button(frame);
    button->setBackgroundColor(Qt::transparent);
    button->setTitle(kit::localized(title), kit::StateNormal);
    button->setTitleFont(ui::helvetica(13));
    button->setTitleColor(ui::titleGrey(), kit::StateNormal);
    button->setTitleColor(ui::accentOrange(), kit::StateSelected);
    return button;
}

// A section title of the tablet light console.
kit::Label* sectionTitle(const QRectF& frame, const char* title)
{
    kit::Label* label = Helper::getLable(frame);
    label->setFont(ui::helvetica(15));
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

// Builds the pair for a 0 to 100 scale; callers multiply the edit state's value by the matching
// slider scale first. The two tags are what showValue later searches for. labelFrame is taken by
// value because its height is replaced below.
ValueControl valueControl(const QRectF& sliderFrame, QRectF labelFrame, int sliderTag, int labelTag, float value)
{
    kit::Slider* slider = Helper::createSlider(sliderFrame);
    slider->setTag(sliderTag);
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setValue(value);
    slider->setContinuous(true);

    // The height comes from the slider as it was really made, not from the frame asked for, so the
    // label's box is as tall as the slider beside it.
    labelFrame.setHeight(slider->frame().height());
    kit::Label* label = Helper::getLable(labelFrame);
    label->setTag(labelTag);
    label->setFont(ui::helvetica(14));
    // The text is read back from the slider rather than from the argument, so both show the same
    // number from the start.
    label->setText(ui::percentText(slider->value()));
    return {slider, label};
}

} // namespace

// Creates no views; the set...ConsoleView functions do that later. The button and slider handlers
// capture this object or the address of the controls, so both must live as long as the consoles
// can be used.
LightConsoles::LightConsoles(kit::View* screen, const PreviewChain& chain, LightControls& controls)
    : m_screen(screen), m_chain(chain), m_controls(controls)
{
}

// --- Phone light console -------------------------------------------------------------

void LightConsoles::setLightConsoleView_Phone()
{
    // The console starts at y = 320, directly under the top 320 points of the screen, and takes
    // its height from the device class.
    const PhoneLayout& layout = phoneLayout(m_chain.uiType());
    m_lightConsoleView = new kit::View(QRectF(0, 320, 320, layout.consoleHeight));
    m_lightConsoleView->setBackgroundColor(Qt::white);
    m_screen->addSubview(m_lightConsoleView);

    m_lightConsoleView->addSubview(separator(QRectF(0, layout.separatorY, 320, 1)));

    // The order is tied to the tags: title i gets the tag kFirstLightTab + i, and
    // changeLightConsoleCatalog picks the page to build from that tag. Moving a title means moving
    // its case there too.
    static constexpr const char* kTabTitles[4] = {SUNVALE_TEXT("Effects"), SUNVALE_TEXT("Hue"),
                                                   SUNVALE_TEXT("Opacity"), SUNVALE_TEXT("Angle")};
    kit::Button* first = nullptr;
    for (int i = 0; i < 4; ++i) {
        kit::Button* tab = titleButton(QRectF(80 * i, 0, 80, layout.separatorY), kTabTitles[i]);
        tab->setTag(kFirstLightTab + i);
        tab->addTarget(kit::TouchUpInside,
                       [this](kit::Control* sender) { changeLightConsoleCatalog(static_cast<kit::Button*>(sender)); });
        m_lightConsoleView->addSubview(tab);
        if (i == 0)
            first = tab;
    }
    // Goes through the same path as a tap, so the Effects tab becomes selected and its page is
    // built at once. The other three pages wait until their tabs are chosen.
    changeLightConsoleCatalog(first);
}

// Switches tabs in two steps: first every tab is deselected and every built page hidden, then the
// chosen tab is selected and its page shown or built. The old tab therefore need not be
// remembered, and choosing the current tab again ends in the same state.
void LightConsoles::changeLightConsoleCatalog(kit::Button* tab)
{
    if (!m_lightConsoleView || !tab)
        return;
    for (int t = kFirstLightTab; t < kFirstLightTab + 4; ++t) {
        if (auto* other = qobject_cast<kit::Button*>(m_lightConsoleView->viewWithTag(t)))
            other->setSelected(false);
        if (kit::View* page = m_lightConsoleView->viewWithTag(t + kPageOffset))
            page->setAlpha(0);
    }
    tab->setSelected(true);

    // A page is built the first time its tab is chosen, then only shown and hidden.
    if (kit::View* page = m_lightConsoleView->viewWithTag(tab->tag() + kPageOffset)) {
        // Pages are hidden by alpha and not deleted, so a page keeps its scroll position and
        // slider values while another tab is shown.
        page->setAlpha(1);
        return;
    }
    // Each init function must give its page the tag of the tab plus kPageOffset. Without it the
    // lookup above would miss the page, and each tap would stack another copy on the console.
    switch (tab->tag()) {
    case kFirstLightTab:
        initEffectConsole();
        break;
    case kFirstLightTab + 1:
        initHueConsole();
        break;
    case kFirstLightTab + 2:
        initOpacityConsole();
        break;
    default:
        // The remaining tab is Angle, kFirstLightTab + 3.
        initFlipConsole();
        break;
    }
}

// Fills the Effects page with the light thumbnails, in two rows on the taller phone and in one on
// the short phone, then marks the light of the edit state.
void LightConsoles::initEffectConsole()
{
    if (!m_lightConsoleView)
        return;
    const bool twoRows = m_chain.uiType() == 1;
    kit::ScrollView* scroll = Helper::getScrollContent(phoneLayout(m_chain.uiType()).page);
    scroll->setTag(kFirstLightTab + kPageOffset);
    for (int n = 1; n <= kLightCount; ++n) {
        // Lights count from 1 but grid places from 0. On the taller phone light 4 has i = 3, which
        // gives column 1 and the lower row: x = 80, y = 61.
        const int i = n - 1;
        // Two rows run down, then across.
        const QRectF frame = twoRows ? QRectF(10 + 70 * (i / 2), i % 2 == 0 ? 5 : 61, 50, 50)
                                     : QRectF(10 + 70 * i, 5.5, 50, 50);
        kit::Button* button = thumbnailButton(frame, resourceImage(QStringLiteral("RaysT%1.jpg").arg(n)), 7,
                                              kFirstLight + n);
        button->addTarget(kit::TouchUpInside,
                          [this](kit::Control* sender) { m_controls.changeLightEffect(static_cast<kit::Button*>(sender)); });
        scroll->addSubview(button);
    }
    // Fits 50 buttons plus a margin of 20. With two rows the last column is 24, so 10 + 70 * 24 +
    // 50 = 1740; with one row the last button ends at 10 + 70 * 49 + 50 = 3490.
    scroll->setContentSize(twoRows ? QSizeF(1760, 115) : QSizeF(3510, 60));
    m_lightConsoleView->addSubview(scroll);

    // Has to follow the loop, since the button is looked up by its tag among those just added.
    markCurrentLight(scroll);
}

void LightConsoles::initHueConsole()
{
    if (!m_lightConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(m_chain.uiType());
    auto* page = new kit::View(layout.page);
    page->setTag(kFirstLightTab + 1 + kPageOffset);
    page->setBackgroundColor(Qt::white);
    // The page may be built after the light was changed: it shows the edit state.
    const ValueControl hue = valueControl(QRectF(54, layout.sliderY, 232, 25), QRectF(10, layout.sliderY, 44, 25),
                                          ui::tags::kHueSlider, ui::tags::kHueLabel, m_chain.imageInfo().hue() * ui::kHueSliderScale);
    hue.slider->addTarget(kit::ValueChanged,
                          [this](kit::Control* sender) { m_controls.changeHue(static_cast<kit::Slider*>(sender)); });
    page->addSubview(hue.slider);
    page->addSubview(hue.label);
    m_lightConsoleView->addSubview(page);
}

// Built like the hue page, with its own tags and the opacity scale. The starting value comes from
// the edit state because showOpacity finds no slider to update before this page exists.
void LightConsoles::initOpacityConsole()
{
    if (!m_lightConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(m_chain.uiType());
    auto* page = new kit::View(layout.page);
    page->setTag(kFirstLightTab + 2 + kPageOffset);
    page->setBackgroundColor(Qt::white);
    const ValueControl opacity =
        valueControl(QRectF(54, layout.sliderY, 232, 25), QRectF(10, layout.sliderY, 44, 25), ui::tags::kOpacitySlider,
                     ui::tags::kOpacityLabel, m_chain.imageInfo().opacity() * ui::kOpacitySliderScale);
    opacity.slider->addTarget(kit::ValueChanged,
                              [this](kit::Control* sender) { m_controls.changeOpacity(static_cast<kit::Slider*>(sender)); });
    page->addSubview(opacity.slider);
    page->addSubview(opacity.label);
    m_lightConsoleView->addSubview(page);
}

namespace {

// The four turn and mirror buttons, in their fixed order, at x with side `side`.
template <class Add>
void addAngleButtons(LightControls* controls, const std::array<qreal, 4>& xs, qreal y, qreal side, Add add)
{
    struct Entry
    {
        const char* image;
        void (LightControls::*action)();
    };
    static constexpr Entry kEntries[4] = {
        {"LeftRotate.png", &LightControls::leftRotate},
        {"RightRotate.png", &LightControls::rightRotate},
        {"FlipHorizontal.png", &LightControls::flipHorizontal},
        {"FlipVertical.png", &LightControls::flipVertical},
    };
    for (int i = 0; i < 4; ++i) {
        auto* button = new kit::Button(QRectF(xs[size_t(i)], y, side, side));
        button->setBackgroundColor(Qt::transparent);
        button->setImage(ui::image(kEntries[i].image), kit::StateNormal);
        // The member function pointer is copied into the handler, which calls it on controls when
        // the button is tapped. The sender is ignored, so these buttons need no tags.
        const auto action = kEntries[i].action;
        button->addTarget(kit::TouchUpInside, [controls, action](kit::Control*) { (controls->*action)(); });
        add(button);
    }
}

} // namespace

void LightConsoles::initFlipConsole()
{
    if (!m_lightConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(m_chain.uiType());
    auto* page = new kit::View(layout.page);
    page->setTag(kFirstLightTab + 3 + kPageOffset);
    page->setBackgroundColor(Qt::white);
    // The buttons are spread evenly: steps of 85 and a side of 35 put the last right edge at 305,
    // leaving 15 points on both sides of the 320-point page.
    addAngleButtons(&m_controls, {15, 100, 185, 270}, layout.angleButtonY, 35,
                    [page](kit::Button* button) { page->addSubview(button); });
    m_lightConsoleView->addSubview(page);
}

// --- Filter catalogue, shared by both filter consoles ----------------------------------

namespace {

// Adds filter button f with its name strip to `scroll` and wires it up.
kit::Button* addFilterButton(LightControls* controls, kit::ScrollView* scroll, int f, const QRectF& frame,
                             qreal cornerRadius, qreal nameFontSize)
{
    // The filter's number is carried in the tag. The name label gets a tag derived from this one,
    // which lets markFilter go from a button to its label.
    const int tag = kFirstFilter + f;
    kit::Button* button =
        thumbnailButton(frame, resourceImage(QStringLiteral("Filter%1.jpg").arg(f)), cornerRadius, tag);
    // The label is a child of the button, because markFilter searches for it inside the button and
    // not in the whole console.
    button->addSubview(
        Helper::getLable(frame, kit::localized(kFilterNames[size_t(f)]), nameFontSize, ui::tags::filterName(tag)));
    button->addTarget(kit::TouchUpInside,
                      [controls](kit::Control* sender) { controls->changePhotoFilter(static_cast<kit::Button*>(sender)); });
    scroll->addSubview(button);
    return button;
}

} // namespace

// --- Phone filter console ----------------------------------------------------------------

void LightConsoles::setFilterConsoleView_Phone()
{
    // The console is built once; later calls leave the existing view, its scroll position and its
    // marks as they are.
    if (m_filterConsoleView)
        return;
    const PhoneLayout& layout = phoneLayout(m_chain.uiType());
    m_filterConsoleView = new kit::View(QRectF(0, 320, 320, layout.consoleHeight));
    m_filterConsoleView->setBackgroundColor(Qt::white);
    m_screen->addSubview(m_filterConsoleView);

    m_filterConsoleView->addSubview(separator(QRectF(0, layout.separatorY, 320, 1)));
    // The title has no action; selected, it shows in orange.
    kit::Button* title = titleButton(QRectF(120, 0, 80, layout.separatorY), SUNVALE_TEXT("Filters"));
    title->setSelected(true);
    m_filterConsoleView->addSubview(title);

    kit::ScrollView* scroll = Helper::getScrollContent(layout.page);
    for (int f = 0; f < kFilterCount; ++f)
        addFilterButton(&m_controls, scroll, f, filterSlotFrame(f), 7, 9.5);
    // Must be set before addUserFilterButtons, which does nothing without it. That call also sets
    // the scroll view's content size, so none is set here.
    m_filterScroll = scroll;
    addUserFilterButtons();
    m_filterConsoleView->addSubview(scroll);

    markCurrentFilter(m_filterConsoleView);
}

// --- Tablet consoles -----------------------------------------------------------------------

void LightConsoles::setLightConsoleView()
{
    // The tablet has room for everything at once, so hue, opacity, angle and effects stand below
    // each other without tabs. Every view exists when this returns, and showValue can find the
    // labels and sliders straight away.
    m_lightConsoleView = new kit::View(kTabletConsoleFrame);
    m_lightConsoleView->setBackgroundColor(Qt::white);
    m_lightConsoleView->setClipsToBounds(true);
    m_screen->addSubview(m_lightConsoleView);

    // The console is built at load, while the edit state still holds its
    // defaults (hue 1, opacity 1, light 1); reading them keeps the two in step.
    m_lightConsoleView->addSubview(sectionTitle(QRectF(5, 5, 44, 25), SUNVALE_TEXT("Hue")));
    const ValueControl hue = valueControl(QRectF(64, 30, 268, 25), QRectF(10, 30, 44, 25), ui::tags::kHueSlider,
                                          ui::tags::kHueLabel, m_chain.imageInfo().hue() * ui::kHueSliderScale);
    hue.slider->addTarget(kit::ValueChanged,
                          [this](kit::Control* sender) { m_controls.changeHue(static_cast<kit::Slider*>(sender)); });
    m_lightConsoleView->addSubview(hue.slider);
    m_lightConsoleView->addSubview(hue.label);

    m_lightConsoleView->addSubview(sectionTitle(QRectF(5, 75, 80, 25), SUNVALE_TEXT("Opacity")));
    const ValueControl opacity = valueControl(QRectF(64, 100, 268, 25), QRectF(10, 100, 44, 25),
                                              ui::tags::kOpacitySlider, ui::tags::kOpacityLabel, m_chain.imageInfo().opacity() * ui::kOpacitySliderScale);
    opacity.slider->addTarget(kit::ValueChanged,
                              [this](kit::Control* sender) { m_controls.changeOpacity(static_cast<kit::Slider*>(sender)); });
    m_lightConsoleView->addSubview(opacity.slider);
    m_lightConsoleView->addSubview(opacity.label);

    m_lightConsoleView->addSubview(sectionTitle(QRectF(5, 145, 60, 25), SUNVALE_TEXT("Angle")));
    kit::View* console = m_lightConsoleView;
    // Steps of 80 and a side of 50 put the last right edge at 323, so 33 points stay free on both
    // sides of the 356-point console.
    addAngleButtons(&m_controls, {33, 113, 193, 273}, 170, 50,
                    [console](kit::Button* button) { console->addSubview(button); });

    m_lightConsoleView->addSubview(separator(QRectF(0, 220, 356, 1)));
    m_lightConsoleView->addSubview(sectionTitle(QRectF(5, 221, 80, 25), SUNVALE_TEXT("Effects")));

    // Takes the rest of the console below the Effects title: 246 + 472 = 718, the console's full
    // height.
    kit::ScrollView* scroll = Helper::getScrollContent(QRectF(0, 246, 356, 472));
    for (int n = 1; n <= kLightCount; ++n) {
        const int i = n - 1;
        // Three columns, filled across and then down. Light 5 has i = 4, so column 1 and row 1: x
        // = 142, y = 117.
        const QRectF frame(35 + 107 * (i % 3), 15 + 102 * (i / 3), 72, 72);
        kit::Button* button = thumbnailButton(frame, resourceImage(QStringLiteral("RaysT%1.jpg").arg(n)), 10,
                                              kFirstLight + n);
        button->addTarget(kit::TouchUpInside,
                          [this](kit::Control* sender) { m_controls.changeLightEffect(static_cast<kit::Button*>(sender)); });
        scroll->addSubview(button);
    }
    // The 50 lights need 17 rows. The last one ends at 15 + 102 * 16 + 72 = 1719, and 15 more
    // points give 1734. The width stays below the view's 356, so the catalogue scrolls up and
    // down.
    scroll->setContentSize(QSizeF(350, 1734));
    m_lightConsoleView->addSubview(scroll);

    markCurrentLight(scroll);
}

void LightConsoles::setFilterConsoleView()
{
    if (m_filterConsoleView)
        return;
    m_filterConsoleView = new kit::View(kTabletConsoleFrame);
    m_filterConsoleView->setBackgroundColor(Qt::white);
    m_filterConsoleView->setClipsToBounds(true);
    m_screen->addSubview(m_filterConsoleView);

    kit::ScrollView* scroll = Helper::getScrollContent(QRectF(0, 0, 356, 718));
    // Corner radius half the side: round thumbnails.
    for (int f = 0; f < kFilterCount; ++f)
        addFilterButton(&m_controls, scroll, f, filterSlotFrame(f), 36, 12);
    // Set before the next call for the same reason as on phones: the user's filters, the Import
    // button and the content size all depend on it.
    m_filterScroll = scroll;
    addUserFilterButtons();
    m_filterConsoleView->addSubview(scroll);

    markCurrentFilter(m_filterConsoleView);
}

// --- Marks and values ----------------------------------------------------------------------

// Marks the edit state's light as its catalogue is built; afterwards
// markLight moves the mark.
void LightConsoles::markCurrentLight(kit::View* catalogue)
{
    // If no button carries the light's tag, nothing is marked and m_btnLastLight keeps its value.
    if (auto* button =
            qobject_cast<kit::Button*>(catalogue->viewWithTag(kFirstLight + m_chain.imageInfo().light()))) {
        button->setBorderWidth(kMarkWidth);
        m_btnLastLight = button;
    }
}

// Marks the edit state's filter as its console is built; afterwards markFilter
// moves the mark.
void LightConsoles::markCurrentFilter(kit::View* console)
{
    // The button and its label are looked up separately, each by its own tag, and both are
    // remembered so that markFilter can reset them when another filter is chosen.
    const int tag = kFirstFilter + m_chain.imageInfo().filter();
    if (auto* button = qobject_cast<kit::Button*>(console->viewWithTag(tag))) {
        button->setBorderWidth(kMarkWidth);
        m_btnLastFilter = button;
    }
    if (auto* label = qobject_cast<kit::Label*>(console->viewWithTag(ui::tags::filterName(tag)))) {
        label->setTextColor(ui::accentOrange());
        m_lblLastFilter = label;
    }
}

// Moves the border to the given button. The old one is cleared only if it is a different button;
// otherwise choosing the same light twice would remove its own mark.
void LightConsoles::markLight(kit::Button* button)
{
    if (!button)
        return;
    button->setBorderWidth(kMarkWidth);
    if (m_btnLastLight && m_btnLastLight != button)
        m_btnLastLight->setBorderWidth(0);
    m_btnLastLight = button;
}

void LightConsoles::markFilter(kit::Button* button)
{
    if (!button)
        return;
    button->setBorderWidth(kMarkWidth);
    if (m_btnLastFilter && m_btnLastFilter != button)
        m_btnLastFilter->setBorderWidth(0);
    m_btnLastFilter = button;

    // The old label turns white before the new one is looked up. If the same filter is chosen
    // again, its label goes white and then orange, so it still ends up marked.
    if (m_lblLastFilter)
        m_lblLastFilter->setTextColor(Qt::white);
    m_lblLastFilter = qobject_cast<kit::Label*>(button->viewWithTag(ui::tags::filterName(button->tag())));
    if (m_lblLastFilter)
        m_lblLastFilter->setTextColor(ui::accentOrange());
}

void LightConsoles::showHue(float sliderValue, bool moveSlider)
{
    showValue(ui::tags::kHueLabel, ui::tags::kHueSlider, sliderValue, moveSlider);
}

void LightConsoles::showOpacity(float sliderValue, bool moveSlider)
{
    showValue(ui::tags::kOpacityLabel, ui::tags::kOpacitySlider, sliderValue, moveSlider);
}

// --- The user's own filters, after the built-in ones ------------------------------------

namespace {

// Holds the function that asks for a table file, created on first use with a standard file dialog.
// Returning a reference lets setTableFileChooser replace it for the whole program. An empty path
// means that nothing was chosen.
LightConsoles::TableFileChooser& tableFileChooser()
{
    static LightConsoles::TableFileChooser chooser = [](const QString& startFolder) {
        const QString filter = kit::localized("Colour tables") + QStringLiteral(" (*.cube *.CUBE *.png *.PNG *.tif *.tiff)");
        return QFileDialog::getOpenFileName(nullptr, kit::localized("Import Filter"), startFolder, filter);
    };
    return chooser;
}

// The filter's look on the sample picture, at the built-in thumbnails' size.
QImage userFilterThumbnail(const QImage& table)
{
    const QImage like = resourceImage(QStringLiteral("Filter0.jpg"));
    const QImage sample = resourceImage(QStringLiteral("Sample.jpg"))
                              .scaled(like.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGBA8888);
    // The kernel takes the table's row length in pixels, hence bytesPerLine divided by the 4 bytes
    // of an RGBA8888 pixel.
    const QImage t = table.convertToFormat(QImage::Format_RGBA8888);
    QImage out(sample.size(), QImage::Format_RGBA8888);
    for (int y = 0; y < sample.height(); ++y)
        gpu::kernels::lookup(reinterpret_cast<const std::uint32_t*>(sample.constScanLine(y)), 0xFF000000u,
                             reinterpret_cast<const std::uint32_t*>(t.constScanLine(0)), int(t.bytesPerLine() / 4),
                             0xFF000000u, reinterpret_cast<std::uint32_t*>(out.scanLine(y)), sample.width());
    // The size was taken from Filter0.jpg in pixels, so its pixel ratio has to be copied too;
    // otherwise the thumbnail would count as a different size in points on a dense screen.
    out.setDevicePixelRatio(like.devicePixelRatio());
    return out;
}

// A round badge with a cross or a plus, drawn at the screen's scale (and again
// at a larger one when the window grows). Made once for each look.
QImage badgeImage(qreal side, bool plus, const QColor& disc, const QColor& mark)
{
    static QHash<QString, QImage> made;
    // The key holds every input that affects the drawing. A new parameter must be added here as
    // well, or badges with different looks would share one picture.
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(side).arg(plus).arg(disc.rgba()).arg(mark.rgba());
    if (const auto it = made.constFind(key); it != made.constEnd())
        return *it;
    // The values are captured by copy because the picture can be drawn again after this function
    // has returned.
    const QImage image = kit::drawnPicture(QSizeF(side, side), [side, plus, disc, mark](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(0, 0, side, side));
        p.setPen(QPen(mark, side * 0.12, Qt::SolidLine, Qt::RoundCap));
        // The strokes run from 30% to 70% of the side. For a badge of 16 points that is 4.8 to
        // 11.2, with the centre at 8 and a pen 1.92 wide.
        const qreal a = side * 0.3, b = side * 0.7, m = side * 0.5;
        if (plus) {
            p.drawLine(QPointF(m, a), QPointF(m, b));
            p.drawLine(QPointF(a, m), QPointF(b, m));
        } else {
            p.drawLine(QPointF(a, a), QPointF(b, b));
            p.drawLine(QPointF(a, b), QPointF(b, a));
        }
    });
    made.insert(key, image);
    return image;
}

} // namespace

void LightConsoles::setTableFileChooser(TableFileChooser chooser)
{
    tableFileChooser() = std::move(chooser);
}

// Gives the place of a slot, which is a position in the catalogue and not a filter number. On the
// taller phone slot 21 is column 10, lower row: x = 710, y = 61. The grid is the one used for the
// lights, counted from 0.
QRectF LightConsoles::filterSlotFrame(int slot) const
{
    if (m_chain.isTablet())
        return QRectF(35 + 107 * (slot % 3), 15 + 102 * (slot / 3), 72, 72);
    if (m_chain.uiType() == 1)
        return QRectF(10 + 70 * (slot / 2), slot % 2 == 0 ? 5 : 61, 50, 50);
    return QRectF(10 + 70 * slot, 5.5, 50, 50);
}

// Deletes and rebuilds the user's filter buttons, their remove badges and the Import button, then
// sets the content size and the marks again. Called when a filter console is built and after each
// import or removal. The built-in buttons stay and only have their marks reset.
void LightConsoles::addUserFilterButtons()
{
    if (!m_filterScroll)
        return;
    // Built afresh each time: few buttons, and the slots close up after a removal.
    for (kit::View* v : m_userFilterViews)
        delete v;
    m_userFilterViews.clear();

    // The slot counts positions while item.index identifies the filter, so a gap in the numbers
    // leaves no gap on screen. Both kinds of filter share one tag range, so a user filter's index
    // must not equal a built-in number.
    int slot = kFilterCount;
    const bool tablet = m_chain.isTablet();
    const QRectF first = filterSlotFrame(0);
    for (const UserFilterCatalog::Item& item : UserFilterCatalog::shared().items()) {
        const QRectF frame = filterSlotFrame(slot++);
        const int tag = kFirstFilter + item.index;
        kit::Button* button =
            thumbnailButton(frame, userFilterThumbnail(UserFilterCatalog::shared().table(item.index)), tablet ? 36 : 7, tag);
        button->addSubview(Helper::getLable(frame, item.entry.name, tablet ? 12 : 9.5, ui::tags::filterName(tag)));
        button->addTarget(kit::TouchUpInside,
                          [this](kit::Control* sender) { m_controls.changePhotoFilter(static_cast<kit::Button*>(sender)); });
        m_filterScroll->addSubview(button);
        m_userFilterViews.push_back(button);

        // Removing: a small cross at the thumbnail's corner, asked once more.
        const qreal side = tablet ? 22 : 16;
        // On phones the badge sticks out 2 points to the right and 4 above the thumbnail; on
        // tablets it sits 4 points in from the right and 2 down. It is added to the scroll view
        // because the thumbnail clips its children, and after the thumbnail so that it lies on
        // top.
        auto* remove = new kit::Button(QRectF(frame.right() - side + (tablet ? -4 : 2), frame.top() - (tablet ? -2 : 4), side, side));
        remove->setImage(badgeImage(side, false, QColor(255, 255, 255, 230), QColor(80, 80, 80)), kit::StateNormal);
        // All remove badges share this tag, so it cannot tell which filter is meant. The handler
        // carries its own copies of the index and the name instead.
        remove->setTag(kUserFilterRemoveTag);
        const int index = item.index;
        const QString name = item.entry.name;
        remove->addTarget(kit::TouchUpInside, [this, index, name](kit::Control*) { askToRemoveUserFilter(index, name); });
        m_filterScroll->addSubview(remove);
        m_userFilterViews.push_back(remove);
    }

    // Import takes the slot after the last user filter, or slot 21 when there are none.
    const QRectF frame = filterSlotFrame(slot++);
    auto* add = new kit::Button(frame);
    add->setTag(kImportFilterTag);
    add->setBackgroundColor(QColor(235, 235, 235));
    add->setCornerRadius(tablet ? 36 : 7);
    add->setClipsToBounds(true);
    const qreal side = frame.width() * 0.5;
    add->setImage(badgeImage(side, true, QColor(200, 200, 200), Qt::white), kit::StateNormal);
    add->addSubview(Helper::getLable(frame, kit::localized("Import"), tablet ? 12 : 9.5, 0));
    add->addTarget(kit::TouchUpInside, [this](kit::Control*) { importUserFilter(); });
    m_filterScroll->addSubview(add);
    m_userFilterViews.push_back(add);

    // Content to the last slot, the way the built-in catalogue is laid out.
    const QRectF last = filterSlotFrame(slot - 1);
    // The floors are the sizes that fit the 21 built-in filters alone, such as 15 + 102 * 6 + 72 +
    // 15 = 714 on tablets. With Import in slot 21 the tablet needs 801 + 15 = 816, while the
    // taller phone still fits in 760 + 10 + 10 = 780.
    if (tablet)
        m_filterScroll->setContentSize(QSizeF(350, std::max<qreal>(714, last.bottom() + 15)));
    else if (m_chain.uiType() == 1)
        m_filterScroll->setContentSize(QSizeF(std::max<qreal>(780, last.right() + first.left() + 10), 115));
    else
        m_filterScroll->setContentSize(QSizeF(std::max<qreal>(1480, last.right() + first.left() + 10), 60));

    // The marks follow the edit state; a mark on a deleted button is dropped.
    m_btnLastFilter = nullptr;
    // Both pointers must be cleared before the marks are set again, because they may refer to
    // views deleted above, and markFilter would write through them on the next choice.
    m_lblLastFilter = nullptr;
    // Only the built-in buttons need this reset; the user's buttons were just made with a border
    // of 0.
    for (int f = 0; f < kFilterCount; ++f) {
        if (auto* b = qobject_cast<kit::Button*>(m_filterScroll->viewWithTag(kFirstFilter + f)))
            b->setBorderWidth(0);
        if (auto* l = qobject_cast<kit::Label*>(m_filterScroll->viewWithTag(ui::tags::filterName(kFirstFilter + f))))
            l->setTextColor(Qt::white);
    }
    markCurrentFilter(m_filterScroll);
}

// Asks for a file, adds it to the catalogue, rebuilds the buttons and chooses the new filter.
// Returns the error text on failure, and an empty string both on success and when no file was
// chosen. The filter console must already be built.
QString LightConsoles::importUserFilter()
{
    const QString path = tableFileChooser()(QDir::homePath());
    if (path.isEmpty())
        return QString();
    const UserFilterCatalog::ImportResult result = UserFilterCatalog::shared().importFile(path);
    if (!result.error.isEmpty()) {
        kit::AlertView::show(kit::localized("The filter could not be imported."), result.error, kit::localized("OK"));
        return result.error;
    }
    // The rebuild has to come before the lookup below, since the new filter has no button until
    // then.
    addUserFilterButtons();
    // The new filter is chosen at once, so the user sees what it does.
    if (auto* button = qobject_cast<kit::Button*>(m_filterScroll->viewWithTag(kFirstFilter + result.index)))
        m_controls.changePhotoFilter(button);
    return QString();
}

void LightConsoles::askToRemoveUserFilter(int index, const QString& name)
{
    kit::AlertView::show(kit::localized("Remove the filter \u201C%1\u201D?").arg(name), QString(), kit::localized("Cancel"),
                         {kit::localized("Remove")}, [this, index](kit::AlertView*, int button) {
                             // Button 1 is Remove, the first title after Cancel. Any other answer
                             // leaves the filter in place.
                             if (button == 1)
                                 removeUserFilter(index);
                         });
}

// Returns true once the filter is out of the catalogue and the buttons are rebuilt. If the
// catalogue refuses, an alert is shown, the buttons are left alone and the result is false.
bool LightConsoles::removeUserFilter(int index)
{
    // Checked before the removal, because the edit state must not go on naming a filter whose
    // table is gone. Tag kFirstFilter + 0 is the Original button, so the change takes the same
    // path as a tap on it.
    const bool chosen = m_chain.imageInfo().filter() == index;
    if (chosen && m_filterScroll) {
        // Back to the photo as it is before the table goes.
        if (auto* original = qobject_cast<kit::Button*>(m_filterScroll->viewWithTag(kFirstFilter)))
            m_controls.changePhotoFilter(original);
    }
    if (!UserFilterCatalog::shared().remove(index)) {
        kit::AlertView::show(kit::localized("The filter could not be removed."), QString(), kit::localized("OK"));
        return false;
    }
    addUserFilterButtons();
    return true;
}

// Brings both consoles in line with the edit state: the marks for light and filter, then the
// labels and sliders for hue and opacity. A console that does not exist yet is skipped.
void LightConsoles::showEditState()
{
    // Consoles or pages not built yet mark the edit state when they are.
    const ImageInfo& info = m_chain.imageInfo();
    if (m_lightConsoleView) {
        if (auto* button = qobject_cast<kit::Button*>(m_lightConsoleView->viewWithTag(kFirstLight + info.light())))
            markLight(button);
    }
    if (m_filterConsoleView) {
        if (auto* button = qobject_cast<kit::Button*>(m_filterConsoleView->viewWithTag(kFirstFilter + info.filter())))
            markFilter(button);
    }
    showHue(info.hue() * ui::kHueSliderScale, true);
    showOpacity(info.opacity() * ui::kOpacitySliderScale, true);
}

// Shared by hue and opacity; sliderValue is on the slider's 0 to 100 scale, not the edit state's.
// The label is always updated if found, while the slider moves only when moveSlider is true, so a
// value that came from the slider itself need not be written back to it.
void LightConsoles::showValue(int labelTag, int sliderTag, float sliderValue, bool moveSlider)
{
    // Labels and sliders are found anywhere inside the light console; on phones a
    // page that has not been built yet simply has none.
    if (!m_lightConsoleView)
        return;
    if (auto* label = qobject_cast<kit::Label*>(m_lightConsoleView->viewWithTag(labelTag)))
        label->setText(ui::percentText(sliderValue));
    if (!moveSlider)
        return;
    if (auto* slider = qobject_cast<kit::Slider*>(m_lightConsoleView->viewWithTag(sliderTag)))
        slider->setValue(sliderValue, true);
}
