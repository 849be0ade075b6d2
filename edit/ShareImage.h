#pragma once
// The full-resolution picture without captions: a fresh light layer built from the
// resource image at the photo's size, mirrored and turned as recorded, run with the
// photo through new copies of the preview's three stages, and read back.
#include "edit/ImageInfo.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <functional>
#include <vector>

// `photo` is consumed: it is released as soon as the pipeline holds its pixels, so
// pass it with std::move to keep peak memory low. Returns a null image when the
// photo or the light resource is missing.
QImage composeLitPhoto(QImage photo, const ImageInfo& info);

// The same with the photo taken from the edit state's cache file.
QImage composeLitPhoto(const ImageInfo& info);

// The light layer of the export: "Rays<n>.jpg" stretched to `size` pixels, mirrored
// top to bottom and left to right as recorded, then turned by the recorded angle.
// composeLitPhoto gets the same layer without making it at full size.
QImage buildExportLight(const ImageInfo& info, QSize size);

// --- Captions over the picture -------------------------------------------------------

// One caption as the export draws it, in preview points.
struct ExportCaption {
    QPointF center;          // centre of the caption's untransformed frame
    QPointF translation;     // its transform's translation
    float rotate = 0;        // its accumulated rotation, radians
    QSizeF labelSize;        // its label's frame size
    float shadowYOffset = 0; // how far the label sits below the caption's centre
    qreal alpha = 1;         // the label's opacity, applied here
    // The label rendered at full opacity at labelSize points (any pixel ratio);
    // called once, when the caption is drawn, so only one caption image lives at
    // a time. A null image skips the caption.
    std::function<QImage()> render;
};

// The rotation by `rotate` radians about p: maps q to R·q + t with t chosen so
// that p stays where it is. The inner sums are done in double precision and
// rounded to single before the subtraction.
QTransform makeMatrixTransform(QPointF p, float rotate);

// Where a caption is drawn on a picture `ratio` pixels per preview point: the
// label's rectangle in picture pixels, before the turn, and the turn about the
// caption's visible centre.
struct CaptionPlacement {
    QRectF target;
    QTransform turn;
};
CaptionPlacement placeCaption(const ExportCaption& caption, qreal ratio);

// Draws the captions, back to front, over the blended picture `lit`, whose width
// corresponds to `previewWidth` preview points. `lit` is consumed.
QImage drawCaptions(QImage lit, qreal previewWidth, const std::vector<ExportCaption>& captions);

// The finished picture, or the reason there is none.
struct ShareImageResult {
    QImage image;
    QString error; // for the user; empty when there is an image
    explicit operator bool() const { return !image.isNull(); }
};

// The whole export: the photo from the edit state's cache file, lit and filtered,
// with the captions over it. When the cached photo cannot be read (the system
// cleaned the cache, the file was damaged) nothing is guessed: the result carries
// "The original photo is no longer available. Please take or pick it again."
// and the edit state is left as it is.
ShareImageResult getShareImage(const ImageInfo& info, qreal previewWidth, const std::vector<ExportCaption>& captions);
