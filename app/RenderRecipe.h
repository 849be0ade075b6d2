#pragma once
// What sunvale-render is asked to make: a photo, the edit values, the captions, and
// where to write the picture. Read from a recipe (see edit/Recipe.h) and/or the
// command line; the command line wins where both give a value.
//
// Recipe file:
//   { "version": 1, "photo": "beach.jpg", "output": "beach-lit.jpg",
//     "light": 12, "hue": 0.7, "opacity": 0.8,
//     "rotate": 1.5707964, "horizontalFlip": false, "verticalFlip": true,
//     "filter": 9, "quality": 100, "previewWidth": 320, "captions": [ ... ] }
// Relative paths in a recipe are relative to the recipe file's folder.
#include "edit/Recipe.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct RenderRecipe {
    QString photo;          // empty with `demo`
    QString output;
    // A batch: every photo rendered into outputDirectory, named after the photo.
    QString outputDirectory;    // empty: one photo, to `output`
    QStringList photos;         // the batch's photos, in the order given
    bool png = false;           // the batch writes PNGs (--format png), else JPEGs
    bool overwrite = false;     // the batch replaces pictures already in the folder
    bool demo = false;      // render the built-in sample picture
    recipe::EditState edit; // light, hue, opacity, turn, mirrors, filter
    int quality = 100;
    qint64 maxImagePixels = 0;   // 0: the configured default
    int maxTextureSide = 0;      // 0: the configured default
    bool keepLocation = false;   // the photo's GPS data goes into the output's EXIF
    // Captions in preview points of a preview previewWidth points wide.
    qreal previewWidth = 0;
    std::vector<recipe::CaptionState> captions;
    // The screen the captions were drawn on (0: scale 1, version 7.0).
    qreal scale = 0;
    double systemVersion = 0;
};

// Makes the screen the captions are drawn for the recipe's, so they come out
// as the app drew them.
void useRecipeScreen(const RenderRecipe& r);

struct RecipeResult {
    std::optional<RenderRecipe> recipe;
    QString error;          // a sentence for the user when recipe is empty
    bool helpRequested = false;
};

// `arguments` without the program name.
RecipeResult parseRenderArguments(const QStringList& arguments);
RecipeResult parseRecipeJson(const QByteArray& json, const QString& baseDirectory);

QString renderUsage();

// The picture format an output path asks for, by its extension (in any case):
// .jpg and .jpeg JPEG, .png PNG; anything else is refused.
enum class OutputFormat { Jpeg, Png, Unknown };
OutputFormat outputFormat(const QString& path);
