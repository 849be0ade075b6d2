#pragma once
// What the main screen's parts share: the tags its views are found by, its
// colours and fonts, its control images at the screen's scale, and the scales of
// its value sliders. Each lives here once, so a tag or a colour cannot drift
// apart between the code that sets it and the code that looks for it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace ui {

// --- Tags of the main screen's views ------------------------------------------------
namespace tags {
constexpr int kAlbumButton = 10;     // in the capture bar
constexpr int kHueLabel = 31;        // the light console's value controls
constexpr int kOpacityLabel = 32;
constexpr int kHueSlider = 33;
constexpr int kOpacitySlider = 34;
constexpr int kFirstLight = 199;     // light n (1 to 50) is 199 + n
constexpr int kFirstLightTab = 300;  // the phone light console's four tabs, 300 to 303
constexpr int kPageOffset = 10;      // tab t shows the page tagged t + 10
constexpr int kFirstFilter = 600;    // filter f (0 to 20) is 600 + f

// The name strip of filter button `filterTag`.
constexpr int filterName(int filterTag) { return 10 * filterTag; }
} // namespace tags

// --- Value sliders ----------------------------------------------------------------
// The hue slider runs 0 to 100 for hues 0 to 2 (1, the light's own colours, in
// the middle); the opacity slider 0 to 100 for opacities 0 to 1.
constexpr float kHueSliderScale = 50.0f;
constexpr float kOpacitySliderScale = 100.0f;

// "N%" of a slider value, truncated towards zero.
QString percentText(float value);

// --- Colours ----------------------------------------------------------------------
// The mark of the chosen light or filter and a selected title.
QColor accentOrange();
// Titles and small captions.
QColor titleGrey();
// The tablet's highlight under the selected mode tab.
QColor tabHighlight();
// What fills a desktop window beside the screen when their shapes differ: the
// light grey of the mode bar, so the bars read as the app's own chrome.
QColor letterboxGrey();
// An opaque grey of the given level (0 black, 1 white).
QColor grey(qreal level);

// --- Fonts and images -------------------------------------------------------------
// Helvetica at `size` points of the emulated screen (one scene unit per point).
QFont helvetica(qreal size);

// The control image called `name` at the screen's scale.
QImage image(const char* name);
QImage image(const QString& name);

} // namespace ui
