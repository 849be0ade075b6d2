#pragma once
// The recipe of a picture: the photo, the edit state and every caption, as one
// JSON document that the app writes and reopens and that sunvale-render draws.
//
//   { "version": 1,
//     "photo": "beach.jpg",
//     "light": 12, "hue": 0.7, "opacity": 0.8, "rotate": 1.5707964,
//     "horizontalFlip": false, "verticalFlip": true, "filter": 9,
//     "previewWidth": 320,
//     "captions": [
//       { "text": "Summer", "font": "GillSans-Light", "fontSize": 41, "style": 2,
//         "color": "#000000ff",
//         "gradient": { "colors": ["#000000ff", "#f7174eff"], "locations": [0, 1],
//                       "start": [0.5, 0], "end": [0.5, 1] },
//         "opacity": 1, "center": [160, 160], "size": [200, 200],
//         "translation": [20, -10], "rotation": 0.3 } ] }
//
// A document without "version" is version 1. Caption values are in preview
// points of a preview "previewWidth" points wide (320 on phones, 668 on
// tablets), the origin at its top-left, y down: "center" is the centre of the
// caption's untransformed frame, "size" that frame's size (the content box
// plus the handles' margins), "translation" the move and "rotation" the turn
// (radians, clockwise on screen) the user gave it. "font" is the font's family
// name as the app names fonts ("GillSans-Light"), "fontSize" its size in
// points; the caption is refitted to its box when it is made, so the size is
// where the fit starts. "color" is the text colour; with "gradient" the text
// is filled with the gradient instead. Colours are written "#rrggbbaa".
// "output" and "quality" are read for sunvale-render and ignored by the app.
// "scale" and "systemVersion" name the screen the captions were drawn on (its
// pixels per point, 1 to 3, and its system version; below 7 the older text
// drawing path), so that sunvale-render draws them alike.
// A filter of the user's own is written "userFilter": its id in the Library's
// filters folder, in place of "filter".
//
// Relative paths are relative to the recipe's folder.
#include "edit/ImageInfo.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace recipe {

// The newest version this code reads and the one it writes.
constexpr int kVersion = 1;

// The light and filter choices, with the meaning they have in ImageInfo.
struct EditState {
    int light = 1;
    float hue = 1.0f;
    float opacity = 1.0f;
    float rotate = 0.0f;
    bool horizontalFlip = false;
    bool verticalFlip = false;
    int filter = 0;
    bool operator==(const EditState&) const = default;
};

// Sets the edit state's light and filter choices (and, from the turn, whether
// the light stands upright) in `info`; the photo is left as it is.
void applyEditState(const EditState& state, ImageInfo& info);
// The light and filter choices recorded in `info`.
EditState editStateOf(const ImageInfo& info);

struct CaptionState {
    QString text;
    QString font = QStringLiteral("Helvetica");
    qreal fontSize = 28;
    int style = 1;                 // 1 to 16
    QColor color{0, 0, 0};         // the text colour
    bool gradientFill = false;     // filled with the gradient rather than the colour
    QList<QColor> gradientColors;  // only with gradientFill
    QList<qreal> gradientLocations; // empty, or one for each colour
    QPointF gradientStart{0.5, 0.0};
    QPointF gradientEnd{0.5, 1.0};
    qreal opacity = 1;
    QPointF center;
    QSizeF size;
    QPointF translation;
    qreal rotation = 0;
    bool operator==(const CaptionState&) const = default;
};

struct Recipe {
    int version = kVersion;
    QString photo;        // absolute, or empty when the document names none
    EditState edit;
    qreal previewWidth = 0; // 0 when not given (allowed without captions)
    // The screen the captions were drawn on: its pixels per point and system
    // version (below 7 the older text drawing path). 0 when not given: scale 1,
    // version 7.0.
    qreal scale = 0;
    double systemVersion = 0;
    std::vector<CaptionState> captions;
    // For sunvale-render.
    QString output;
    std::optional<int> quality;
    bool operator==(const Recipe&) const = default;
};

struct ParseResult {
    std::optional<Recipe> recipe;
    // One line naming the key at fault when recipe is empty, e.g.
    // "captions[2].style: must be a whole number from 1 to 16".
    QString error;
};

// Reads a document; relative paths are resolved against `baseDirectory`
// (none: left as they are).
ParseResult parse(const QByteArray& json, const QString& baseDirectory);

// The document for `r`, indented. The photo is written relative to
// `baseDirectory` when it lies directly in it, else as it stands.
QByteArray toJson(const Recipe& r, const QString& baseDirectory = QString());

// Caption geometry and font sizes scaled from the recipe's preview width to
// `previewWidth` (the same recipe when the widths agree or none was given).
Recipe scaledToPreview(Recipe r, qreal previewWidth);

// A path read from a recipe, made absolute against the recipe's folder. A name
// starting with ':' (which Qt would take for one of its built-in resources) is
// kept as a file in that folder.
QString resolvePath(const QString& path, const QString& baseDirectory);

// "#rrggbbaa".
QString colorText(const QColor& color);

} // namespace recipe
