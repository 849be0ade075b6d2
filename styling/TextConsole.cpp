/*
 * Builds the caption styling console and carries its choices to the current caption. A tap on a
 * tab goes to changeTextCatalog, which hides the other panes and shows the chosen one, building it
 * on first use. Controls are found again by tag, so the tag arithmetic ties tabs, panes, effect
 * buttons and samples together. Changes run both ways: the change handlers write to the caption,
 * while syncUI, called through a hook in the caption manager, reads the caption back into
 * whichever controls exist. Font lists and their buttons are handed to the font browser.
 */
#include "styling/TextConsole.h"

#include "captions/CaptionManager.h"
#include "captions/CaptionView.h"
#include "captions/FxLable.h"
#include "edit/Helper.h"
#include "edit/ScreenStyle.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Localization.h"
#include "platform/kit/View.h"
#include "platform/kit/controls/Button.h"
#include "platform/kit/controls/ImageView.h"
#include "platform/kit/controls/Label.h"
#include "platform/kit/controls/ScrollView.h"
#include "platform/kit/controls/Slider.h"
#include "styling/FontBrowser.h"
#include "styling/FontManager.h"
#include "styling/FontTypeControl.h"
#include "styling/GradientColor.h"

#include <cmath>

using namespace textconsole;

namespace {

// Layout by device class (0 small phone, 1 tall phone, 2 tablet), in points.
struct ConsoleLayout {
    // Placed in the main view; the other rectangles are relative to the console. On the small
    // phone the pane starts at 27 and is 63 high, which ends exactly at the console's 90.
    QRectF console;
    qreal separatorY;  // also the tabs' height
    QRectF colorPane;  // phones: the swatch scroll view; tablet: the plain pane
    QRectF pane;       // the opacity, font and effects panes
};

const ConsoleLayout& layoutFor(int uiType)
{
    static const ConsoleLayout layouts[3] = {
        {QRectF(0, 320, 320, 90), 25, QRectF(0, 26, 320, 64), QRectF(0, 27, 320, 63)},
        {QRectF(0, 320, 320, 150), 30, QRectF(0, 31, 320, 119), QRectF(0, 32, 320, 118)},
        {QRectF(668, 0, 356, 718), 50, QRectF(0, 52, 356, 666), QRectF(0, 52, 356, 666)},
    };
    // A type outside 0 to 2 gets the tablet layout, in line with the default branches of the frame
    // calculations further down.
    return layouts[uiType < 0 || uiType > 2 ? 2 : uiType];
}

// The tabs' images, in order; the tablet has no opacity tab.
struct TabImages {
    const char* normal;
    const char* selected;
};
constexpr TabImages kPhoneTabs[5] = {{"TxtKeyboard.png", "TxtKeyboardS.png"},
                                     {"TxtColor.png", "TxtColorS.png"},
                                     {"TxtOpacity.png", "TxtOpacityS.png"},
                                     {"TxtFont.png", "TxtFontS.png"},
                                     {"TxtShadow.png", "TxtShadowS.png"}};
// Without the opacity tab, font and effects move up one place, from 3 and 4 to 2 and 3. The pane
// tags and buildPane repeat this shift, so a change of order here must be made there as well.
constexpr TabImages kTabletTabs[4] = {{"TxtKeyboard.png", "TxtKeyboardS.png"},
                                      {"TxtColor.png", "TxtColorS.png"},
                                      {"TxtFont.png", "TxtFontS.png"},
                                      {"TxtShadow.png", "TxtShadowS.png"}};

// The phones' console grows by this much over the photo when expanded.
constexpr qreal kExpansion = 320;

// The effect buttons' grey and the sample letters' red.
constexpr int kEffectGrey = 202;
const QColor kSampleRed = QColor::fromRgbF(0.91f, 0.19f, 0.28f);

} // namespace

TextConsole::TextConsole(CaptionManager& captions, int uiType, bool iOS7,
                         std::function<kit::NavigationController*()> navigation)
    : m_captions(captions), m_uiType(uiType), m_iOS7(iOS7), m_navigation(std::move(navigation))
{
    // The browser has to exist before the hooks are set, because syncUI uses it without a null
    // check.
    m_fontBrowser = std::make_unique<FontBrowser>(*this);
    m_captions.setConsoleHooks([this] { syncUI(); }, [this] { hideShadowFxForGradient(); });
}

TextConsole::~TextConsole()
{
    // The hooks hold a bare pointer to this console, so they are cleared before the caption
    // manager could call them on a destroyed object.
    m_captions.setConsoleHooks({}, {});
}

kit::NavigationController* TextConsole::navigationController() const
{
    return m_navigation ? m_navigation() : nullptr;
}

// Gives null both before the console is built and while the pane that holds the tag has not been
// opened yet. Callers use that null to skip controls that do not exist.
kit::View* TextConsole::viewWithTag(int tag) const
{
    return m_textConsoleView ? m_textConsoleView->viewWithTag(tag) : nullptr;
}

kit::Button* TextConsole::tab(int tag) const
{
    return qobject_cast<kit::Button*>(viewWithTag(tag));
}

QRectF TextConsole::consoleFrame() const
{
    return layoutFor(m_uiType).console;
}

bool TextConsole::isExpanded() const
{
    // The height alone tells the state: collapsed phone consoles are 90 or 150 high, expanded ones
    // 410 or 470, and 320 lies between them.
    return !isTablet() && m_textConsoleView && m_textConsoleView->frame().height() > kExpansion;
}

// --- Building --------------------------------------------------------------------------------

void TextConsole::setTextConsoleView()
{
    // A second call, or one made before there is a main view, changes nothing.
    if (m_textConsoleView || !m_mainView)
        return;
    const ConsoleLayout& layout = layoutFor(m_uiType);
    m_textConsoleView = new kit::View(layout.console);
    m_textConsoleView->setBackgroundColor(Qt::white);
    m_textConsoleView->setClipsToBounds(true);
    m_mainView->addSubview(m_textConsoleView);

    const qreal width = layout.console.width();
    auto* line = new kit::ImageView(QRectF(0, layout.separatorY, width, 1));
    line->setImage(ui::image("Line.png"));
    m_textConsoleView->addSubview(line);

    const int n = tabCount();
    // The tabs share the full width: five on a phone's 320 points are 64 wide each, four on the
    // tablet's 356 are 89.
    const qreal w = width / n;
    for (int i = 0; i < n; ++i) {
        const TabImages& images = isTablet() ? kTabletTabs[i] : kPhoneTabs[i];
        auto* button = new kit::Button(QRectF(i * w, 0, w, layout.separatorY));
        // Tags run on without gaps from the keyboard tab, and the loops and subtractions that turn
        // a tab into its pane depend on that.
        button->setTag(tags::kKeyboardTab + i);
        button->setBackgroundColor(Qt::transparent);
        button->setImage(ui::image(images.normal), kit::StateNormal);
        button->setImage(ui::image(images.selected), kit::StateSelected);
        button->addTarget(kit::TouchUpInside,
                          [this](kit::Control* sender) { changeTextCatalog(static_cast<kit::Button*>(sender)); });
        m_textConsoleView->addSubview(button);
    }
    // Opens the colour pane at once, so the console does not start empty; the other panes wait for
    // their first tap.
    changeTextCatalog(tab(tags::kColorTab));
}

// Clears the selection and hides the panes first, then selects the tapped tab and shows its pane,
// so the result is the same whichever tab was open before.
void TextConsole::changeTextCatalog(kit::Button* tapped)
{
    if (!tapped || !m_textConsoleView)
        return;
    const int t = tapped->tag();
    // The keyboard tab has no pane. It returns before any selection changes, so the pane that was
    // open stays open and its tab stays marked.
    if (t == tags::kKeyboardTab) {
        // The panel edits the selected caption, or makes a new one; a panel
        // already open stays as it is.
        if (!m_captions.textManager())
            m_captions.openTextPanel(kPanelDelay);
        return;
    }
    const int n = tabCount();
    for (int tag = tags::kColorTab; tag < tags::kKeyboardTab + n; ++tag) {
        if (kit::Button* other = tab(tag))
            other->setSelected(false);
        // Panes are made transparent, not removed, so they keep their scroll position and settings
        // for the next visit.
        if (kit::View* pane = viewWithTag(tag + tags::kPaneOffset))
            pane->setAlpha(0);
    }
    tapped->setSelected(true);
    // The other panes are laid out for the collapsed height, so an expanded console shrinks before
    // one of them appears.
    if (isExpanded())
        collapse();

    kit::View* pane = viewWithTag(t + tags::kPaneOffset);
    if (!pane)
        pane = buildPane(t);
    // Runs after the pane is built, since a new effects pane must exist before its last two styles
    // can be hidden, and before the pane is shown.
    hideShadowFxForGradient();
    if (pane)
        pane->setAlpha(1);
}

// The distance from the keyboard tab picks the pane. Position 2 is opacity on a phone but font on
// the tablet, and position 3 is font on a phone but effects on the tablet.
kit::View* TextConsole::buildPane(int tabTag)
{
    const int position = tabTag - tags::kKeyboardTab;
    if (position == 1)
        return setTextColorUI();
    if (isTablet())
        return position == 2 ? setTextFontUI() : setTextShadowUI();
    if (position == 2)
        return setTextOpacityUI();
    return position == 3 ? setTextFontUI() : setTextShadowUI();
}

void TextConsole::collapse()
{
    kit::Animation::begin(QStringLiteral("FontUp"));
    kit::Animation::setCurve(kit::Curve::EaseInOut);
    kit::Animation::setDuration(kAnimationDuration);
    const QRectF frame = m_textConsoleView->frame();
    // Undoes the expansion: a frame 410 high becomes 90 high at y = 320, where the phone layouts
    // place the console. Call this just when isExpanded() holds; a collapsed 90 would turn into
    // -230.
    m_textConsoleView->setFrame(QRectF(0, kExpansion, frame.width(), frame.height() - kExpansion));
    if (auto* toggle = qobject_cast<kit::Button*>(viewWithTag(tags::kExpandToggle)))
        toggle->setSelected(false);
    kit::Animation::commit();
}

// --- Colour pane --------------------------------------------------------------------------------

kit::View* TextConsole::setTextColorUI()
{
    const ConsoleLayout& layout = layoutFor(m_uiType);
    kit::View* pane = nullptr;
    // On a phone this scroll view is the pane itself. On the tablet it lies inside a plain pane,
    // below the opacity controls that have no tab of their own there.
    kit::ScrollView* swatches = nullptr;
    const auto makeSwatchView = [](const QRectF& frame) {
        auto* scroll = new kit::ScrollView(frame);
        scroll->setTag(tags::kColorPane);
        scroll->setShowsHorizontalScrollIndicator(false);
        scroll->setShowsVerticalScrollIndicator(false);
        scroll->setBackgroundColor(Qt::transparent);
        return scroll;
    };
    if (isTablet()) {
        pane = new kit::View(layout.colorPane);
        pane->setTag(tags::kColorPane);
        pane->setBackgroundColor(Qt::white);
        m_textConsoleView->addSubview(pane);
        const auto caption = [pane](const QRectF& frame, const char* text) {
            kit::Label* label = Helper::getLable(frame);
            label->setFont(ui::helvetica(15));
            label->setTextAlignment(kit::TextAlignment::Left);
            label->setText(kit::localized(text));
            pane->addSubview(label);
        };
        caption(QRectF(5, 15, 80, 25), SUNVALE_TEXT("Opacity"));
        addOpacityControls(pane, QRectF(64, 54, 268, 25), QRectF(10, 54, 44, 25));
        caption(QRectF(5, 95, 80, 25), SUNVALE_TEXT("Color"));
        swatches = makeSwatchView(QRectF(0, 130, 356, 536));
        pane->addSubview(swatches);
    } else {
        swatches = makeSwatchView(layout.colorPane);
        pane = swatches;
        m_textConsoleView->addSubview(pane);
    }
    // The solid colours continue the grid where the gradients end: after 42 gradients the first
    // solid takes place 42. The content size needs both counts, so it is set last.
    const int gradients = fillGradientTextColor(swatches);
    const int solids = fillPureTextColor(swatches, gradients);
    swatches->setContentSize(getTextColorContentSize(gradients + solids));
    return pane;
}

QRectF TextConsole::getColorButtonFrame(unsigned k) const
{
    // Integer division gives the column or row. On the tall phone, with two rows filled column by
    // column, k = 5 lands in column 2 at (109, 65). On the tablet, with six to a row, k = 8 lands
    // at (124, 66).
    switch (m_uiType) {
    case 0:
        return QRectF(52.0 * k + 5, 10, 44, 44);
    case 1:
        return QRectF(52.0 * (k / 2) + 5, k % 2 == 0 ? 10 : 65, 44, 44);
    default:
        return QRectF(58.0 * (k % 6) + 8, 58.0 * (k / 6) + 8, 50, 50);
    }
}

QSizeF TextConsole::getTextColorContentSize(int count) const
{
    // Scrolling runs along one axis; across it the swatches fit the view, and that size is 0. The
    // tall phone halves the width for its two rows, so 43 swatches give 43 * 26 + 60 = 1178, past
    // the last swatch's edge at 1141.
    switch (m_uiType) {
    case 0:
        return QSizeF(52.0 * count + 60, 0);
    case 1:
        return QSizeF(count * 52 * 0.5 + 60, 0);
    default:
        return QSizeF(0, (count / 6.0 + 1) * 58);
    }
}

namespace {

kit::Button* makeSwatch(const QRectF& frame, bool tablet)
{
    auto* swatch = new kit::Button(frame);
    swatch->setShowsTouchWhenHighlighted(true);
    swatch->setClipsToBounds(true);
    // Half the side length, 50 or 44, which makes the swatch a circle.
    swatch->setCornerRadius(tablet ? 25 : 22);
    return swatch;
}

} // namespace

// Returns how many swatches were added, which the caller passes on as the first place for the
// solid colours.
int TextConsole::fillGradientTextColor(kit::View* container)
{
    if (!container)
        return 0;
    const QList<GradientColor> palette = GradientColor::getColors();
    for (int i = 0; i < palette.size(); ++i) {
        kit::Button* swatch = makeSwatch(getColorButtonFrame(unsigned(i)), isTablet());
        // The button itself carries the gradient: changeTextGradientColor reads it back from the
        // tapped swatch, so no palette index has to be kept.
        swatch->setGradient(palette[i].gradient());
        swatch->addTarget(kit::TouchUpInside,
                          [this](kit::Control* s) { changeTextGradientColor(static_cast<kit::Button*>(s)); });
        container->addSubview(swatch);
    }
    return int(palette.size());
}

// `index` is the grid place of the first colour, not an index into the colour list.
int TextConsole::fillPureTextColor(kit::View* container, int index)
{
    if (!container)
        return 0;
    const QList<QColor> colours = Helper::getPureColors();
    for (int i = 0; i < colours.size(); ++i) {
        kit::Button* swatch = makeSwatch(getColorButtonFrame(unsigned(index + i)), isTablet());
        // Both the look of the swatch and the value that a tap applies to the caption.
        swatch->setBackgroundColor(colours[i]);
        swatch->addTarget(kit::TouchUpInside,
                          [this](kit::Control* s) { changeTextPureColor(static_cast<kit::Button*>(s)); });
        container->addSubview(swatch);
    }
    return int(colours.size());
}

// --- Opacity pane ---------------------------------------------------------------------------------

kit::View* TextConsole::setTextOpacityUI()
{
    auto* pane = new kit::View(layoutFor(m_uiType).pane);
    pane->setTag(tags::kKeyboardTab + 2 + tags::kPaneOffset);
    pane->setBackgroundColor(Qt::white);
    m_textConsoleView->addSubview(pane);
    // Puts the 25-point row close to the middle of the pane; on the tall phone its centre is 45.5
    // + 12.5 = 58 of 118.
    const qreal y = m_uiType == 0 ? 18 : 45.5;
    addOpacityControls(pane, QRectF(54, y, 232, 25), QRectF(10, y, 44, 25));
    return pane;
}

// Serves the phones' opacity pane and the tablet's colour pane. Both use the same tags, so syncUI
// and changeTextOpacity need not know which pane the controls are in.
void TextConsole::addOpacityControls(kit::View* pane, const QRectF& sliderFrame, const QRectF& labelFrame)
{
    kit::Slider* slider = Helper::createSlider(sliderFrame);
    slider->setTag(tags::kOpacitySlider);
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setValue(100);
    slider->setContinuous(true);
    slider->addTarget(kit::ValueChanged,
                      [this](kit::Control* s) { changeTextOpacity(static_cast<kit::Slider*>(s)->value()); });
    pane->addSubview(slider);

    kit::Label* value = Helper::getLable(QRectF(labelFrame.x(), labelFrame.y(), labelFrame.width(), sliderFrame.height()));
    value->setTag(tags::kOpacityLabel);
    value->setFont(ui::helvetica(14));
    // Reads the value back from the slider, so the text and the knob start out equal.
    value->setText(ui::percentText(slider->value()));
    pane->addSubview(value);
}

// --- Font pane --------------------------------------------------------------------------------------

kit::View* TextConsole::setTextFontUI()
{
    const QRectF frame = layoutFor(m_uiType).pane;
    m_fontView = new kit::View(frame);
    m_fontView->setTag(tags::kKeyboardTab + (isTablet() ? 2 : 3) + tags::kPaneOffset);
    m_fontView->setBackgroundColor(Qt::transparent);
    // Clipping keeps the small phone's preview button out of sight while it sits above the pane's
    // top edge.
    m_fontView->setClipsToBounds(true);
    m_fontView->setAutoresizingMask(kit::FlexibleHeight);
    m_textConsoleView->addSubview(m_fontView);

    // The lambdas below capture the browser object through this reference, not the local name, so
    // they outlast this method; they rely on m_fontBrowser not being replaced while the buttons
    // live.
    FontBrowser& browser = *m_fontBrowser;
    browser.setFavoriteFontTableView();
    browser.setSelection(browser.favoriteFontTableView(), kit::IndexPath(0, 0));

    const qreal W = frame.width();
    const qreal H = frame.height();
    // The small phone's 63 points are taken up by the expand button, 0 to 30, and the catalog
    // control, 30 to 61, so the preview button starts above them at -35.
    auto* preview = new kit::Button(m_uiType == 0 ? QRectF(W - 38, -35, 38, 35) : QRectF(W - 38, 0, 38, 35));
    preview->setTag(tags::kPreviewToggle);
    preview->setImage(ui::image("TxtView.png"), kit::StateNormal);
    preview->setImage(ui::image("TxtViewS.png"), kit::StateSelected);
    preview->setSelected(browser.fontPreview());
    preview->setShowsTouchWhenHighlighted(true);
    // It keeps its distance to the pane's bottom, so on the small phone it
    // comes into view when the console is expanded.
    preview->setAutoresizingMask(kit::FlexibleTopMargin);
    preview->addTarget(kit::TouchUpInside,
                       [&browser](kit::Control* s) { browser.btnPreviewClicked(static_cast<kit::Button*>(s)); });
    m_fontView->addSubview(preview);

    // The tablet console has a single size, and isExpanded() is never true there, so it gets no
    // such button.
    if (!isTablet()) {
        auto* expand = new kit::Button(m_uiType == 0 ? QRectF(W - 38, 0, 38, 30) : QRectF(W - 38, 35, 38, 36));
        expand->setTag(tags::kExpandToggle);
        expand->setImage(ui::image("FontUp.png"), kit::StateNormal);
        expand->setImage(ui::image("FontDown.png"), kit::StateSelected);
        expand->setShowsTouchWhenHighlighted(true);
        expand->setAutoresizingMask(kit::FlexibleTopMargin);
        expand->addTarget(kit::TouchUpInside,
                          [&browser](kit::Control* s) { browser.btnFontUpClicked(static_cast<kit::Button*>(s)); });
        m_fontView->addSubview(expand);
    }

    const qreal m = isTablet() ? 5 : 2;
    // Starts on button 1 to match the favourite table opened above. The control sends no event for
    // its starting index, so the table and the index have to be set to agree by hand.
    auto* catalogs = new FontTypeControl(QRectF(W - 149, H - 31 - m, 144, 31), 1);
    catalogs->setAutoresizingMask(kit::FlexibleTopMargin);
    catalogs->addTarget(kit::ValueChanged, [&browser](kit::Control*) { browser.changeFontCatalog(); });
    m_fontView->addSubview(catalogs);
    browser.setFontTypeControl(catalogs);
    return m_fontView;
}

// --- Effects pane -------------------------------------------------------------------------------------

kit::View* TextConsole::setTextShadowUI()
{
    kit::ScrollView* pane = Helper::getScrollContent(layoutFor(m_uiType).pane);
    pane->setBackgroundColor(Qt::white);
    pane->setTag(tags::kKeyboardTab + (isTablet() ? 3 : 4) + tags::kPaneOffset);
    m_textConsoleView->addSubview(pane);

    // The flag decides how many styles are offered; style i + 1 belongs to button i throughout.
    const int n = m_iOS7 ? kEffectStyles7 : kEffectStyles6;
    for (int i = 0; i < n; ++i) {
        QRectF frame;
        // The grids follow the swatches' pattern: i = 5 is at (150, 61) in the tall phone's two
        // rows and at (249, 117) in the tablet's three columns.
        switch (m_uiType) {
        case 0:
            frame = QRectF(10 + 70 * i, 5.5, 50, 50);
            break;
        case 1:
            frame = QRectF(70 * (i / 2) + 10, 56 * (i % 2) + 5, 50, 50);
            break;
        default:
            frame = QRectF(107 * (i % 3) + 35, 102 * (i / 3) + 15, 72, 72);
            break;
        }
        auto* button = new kit::Button(frame);
        button->setTag(tags::kFirstEffectButton + i);
        button->setBackgroundColor(ui::grey(kEffectGrey / 255.0));
        button->setCornerRadius(isTablet() ? 36 : 25);
        button->setClipsToBounds(true);
        button->setBorderColor(ui::accentOrange());
        button->setBorderWidth(0);
        button->addTarget(kit::TouchUpInside,
                          [this](kit::Control* s) { changeTextShadow(static_cast<kit::Button*>(s)); });
        pane->addSubview(button);

        // The letter is a sibling of its button, not a child, so it has a tag of its own and must
        // be hidden along with the button.
        auto* sample = new captions::FxLable(frame.translated(0, isTablet() ? 13 : 2));
        sample->setTag(tags::kFirstEffectSample + i);
        sample->setText(QStringLiteral("A"));
        sample->setFont(ui::helvetica(40));
        // The sample is drawn by the same label class as the captions, so it shows the real effect
        // of the style.
        sample->setType(i + 1);
        sample->setTextColor(kSampleRed);
        sample->setTextAlignment(kit::TextAlignment::Center);
        sample->setBackgroundColor(Qt::transparent);
        pane->addSubview(sample);
    }
    if (m_uiType == 0)
        pane->setContentSize(QSizeF(70.0 * n + 70, 60));
    else if (m_uiType == 1)
        pane->setContentSize(QSizeF(70.0 * (n / 2) + 70, 116));
    else
        pane->setContentSize(QSizeF(0, 0)); // every button fits in the pane

    // A fresh pane marks style 1 whatever the caption's style; syncUI puts the
    // mark right when the selection next changes.
    markShadow(qobject_cast<kit::Button*>(pane->viewWithTag(tags::kFirstEffectButton)));
    return pane;
}

// Keeps the orange border on at most one button. Passing null removes the mark altogether.
void TextConsole::markShadow(kit::Button* button)
{
    // The old border goes first; in the other order, tapping the marked button again would erase
    // its own mark.
    if (m_btnLastShadow)
        m_btnLastShadow->setBorderWidth(0);
    m_btnLastShadow = button;
    if (button)
        button->setBorderWidth(2);
}

// --- Following the current caption ---------------------------------------------------------------------

void TextConsole::hideShadowFxForGradient()
{
    constexpr int kFirstHidden = 14; // styles 15 and 16 are buttons 14 and 15
    // Without the effects pane, or with a set of styles that stops before these two, there is
    // nothing to hide.
    if (!viewWithTag(tags::kFirstEffectButton + kFirstHidden))
        return;
    CaptionView* caption = m_captions.getCurrentCaptionView();
    const bool gradient = caption && caption->textView()->colorType() == 1;
    for (int i = kFirstHidden; i < kEffectStyles7; ++i) {
        for (int tag : {tags::kFirstEffectButton + i, tags::kFirstEffectSample + i}) {
            if (kit::View* v = viewWithTag(tag))
                v->setHidden(gradient);
        }
    }
}

// Without a current caption the controls keep what they last showed.
void TextConsole::syncUI()
{
    CaptionView* caption = m_captions.getCurrentCaptionView();
    if (!caption)
        return;
    captions::FxLable* label = caption->textView();
    if (auto* slider = qobject_cast<kit::Slider*>(viewWithTag(tags::kOpacitySlider))) {
        // The slider runs from 0 to 100 and alpha from 0 to 1, so an alpha of 0.35 shows as 35;
        // changeTextOpacity makes the opposite conversion.
        slider->setValue(float(label->alpha() * 100));
        if (auto* value = qobject_cast<kit::Label*>(viewWithTag(tags::kOpacityLabel)))
            value->setText(ui::percentText(slider->value()));
    }
    // Style 3 maps to the first button's tag plus 2. A style that has no button gives null, which
    // just takes the mark away.
    if (viewWithTag(tags::kFirstEffectButton))
        markShadow(qobject_cast<kit::Button*>(viewWithTag(label->type() + tags::kFirstEffectButton - 1)));
    if (m_fontBrowser->fontPreview())
        m_fontBrowser->reloadFontTables();
}

// --- Change handlers --------------------------------------------------------------------------------------

void TextConsole::changeTextOpacity(float value)
{
    // The number follows the slider even when there is no caption to change.
    if (auto* label = qobject_cast<kit::Label*>(viewWithTag(tags::kOpacityLabel)))
        label->setText(ui::percentText(value));
    if (CaptionView* caption = m_captions.getCurrentCaptionView())
        caption->textView()->setAlpha(double(value) * 0.01);
}

void TextConsole::changeTextShadow(kit::Button* button)
{
    if (!button)
        return;
    markShadow(button);
    // Turns the tag back into a style, so the third button gives 3. It is remembered before the
    // caption is looked up, so a choice made with no caption selected is kept too.
    m_captions.setLastShadow(button->tag() - tags::kFirstEffectButton + 1);
    if (CaptionView* caption = m_captions.getCurrentCaptionView()) {
        caption->setTextFX(m_captions.lastShadow());
        caption->resizeSubView();
    }
}

void TextConsole::changeTextPureColor(kit::Button* swatch)
{
    if (!swatch)
        return;
    if (CaptionView* caption = m_captions.getCurrentCaptionView()) {
        caption->textView()->setPureColor(swatch->backgroundColor());
        caption->textView()->setNeedsDisplay();
    }
}

void TextConsole::changeTextGradientColor(kit::Button* swatch)
{
    // A missing swatch and a missing caption end up in the same null test.
    CaptionView* caption = swatch ? m_captions.getCurrentCaptionView() : nullptr;
    if (!caption)
        return;
    captions::FxLable* label = caption->textView();
    label->gradientLayer()->setGradient(swatch->gradient());
    // A caption that already has a gradient needs just the new colours in its layer. The switch
    // from a plain colour also changes the type, may force another style and asks for a redraw.
    if (label->colorType() == 0) {
        label->setColorType(1);
        // Styles 15 and 16 cannot take a gradient: the caption turns to style 2
        // (the style new captions keep is not changed).
        if (label->type() == 15 || label->type() == 16) {
            caption->setTextFX(2);
            // The type is read again after the change, so the mark lands on the style the caption
            // now has.
            if (viewWithTag(tags::kFirstEffectButton))
                markShadow(qobject_cast<kit::Button*>(viewWithTag(label->type() + tags::kFirstEffectButton - 1)));
        }
        label->setNeedsDisplay();
    }
}

void TextConsole::changeTextFont(const QFont& font, const QString& fontName)
{
    // Kept even when no caption is selected.
    m_captions.setLastFont(font);
    CaptionView* caption = m_captions.getCurrentCaptionView();
    if (!caption)
        return;
    caption->textView()->setFont(font);
    caption->resizeSubView();
    FontBrowser& browser = *m_fontBrowser;
    // A font picked from the recent table is already in that list, so the list is left alone and
    // does not reorder under the user's finger. The first test matters while neither table exists,
    // as two null pointers would compare equal.
    if (browser.selectedFontTableView() && browser.selectedFontTableView() == browser.recentFontTableView())
        return;
    browser.setRecentFonts(FontManager::saveRecentFonts(browser.recentFonts(), fontName));
    // Just flags the list as changed; the recent table is not reloaded here.
    browser.setNeedReloadRecentFonts(true);
}
