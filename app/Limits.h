#pragma once
#include <QtGlobal>

// Applies the configured safety limits (largest photo accepted, largest side the
// pipeline works at) from the user's settings; a value > 0 passed here wins.
void applyConfiguredLimits(qint64 maxImagePixels = 0, int maxTextureSide = 0);

// Whether saved pictures keep the place the photo was taken (the GPS data of its
// EXIF): the settings file's [privacy] keepLocation, false unless set to true.
bool configuredKeepLocation();
