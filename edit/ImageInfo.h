#pragma once
// The edit state of the photo being edited: the light layer's choice and tuning, the
// photo filter, and the original photo, which lives in a cache file rather than in
// memory so the full-resolution picture is not held while the user edits a preview.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <utility>

class ImageInfo {
public:
    ImageInfo() = default;

    // The app's private temporary directory with "Temp" appended; not created here.
    // Empty when no safe private directory could be had.
    static QString getTempDirectory();
    // Full path of the original-image cache file.
    static QString cacheFilePath();

    // Stores the photo in the cache file (JPEG at the highest quality), replacing the
    // previous one. Failures are silent: afterwards image() returns nothing.
    void setImage(const QImage& photo);
    // The photo decoded afresh from the cache file (scale 1), or a null image when the
    // file is missing or cannot be read.
    QImage image() const;

    // The original photo's EXIF block (imageio::DecodedImage::exif), kept with the
    // edit because the cache file carries none: a saved picture gets the camera
    // data from it (imageio::copyExif). Empty when the photo had none.
    const QByteArray& exif() const { return m_exif; }
    void setExif(QByteArray exif) { m_exif = std::move(exif); }

    std::int32_t light() const { return m_light; }
    void setLight(std::int32_t v) { m_light = v; }
    float hue() const { return m_hue; }
    void setHue(float v) { m_hue = v; }
    float opacity() const { return m_opacity; }
    void setOpacity(float v) { m_opacity = v; }
    float rotate() const { return m_rotate; }
    void setRotate(float v) { m_rotate = v; }
    bool horizontalFlip() const { return m_horizontalFlip; }
    void setHorizontalFlip(bool v) { m_horizontalFlip = v; }
    bool verticalFlip() const { return m_verticalFlip; }
    void setVerticalFlip(bool v) { m_verticalFlip = v; }
    std::int32_t filter() const { return m_filter; }
    void setFilter(std::int32_t v) { m_filter = v; }
    bool isPortrait() const { return m_isPortrait; }
    void setIsPortrait(bool v) { m_isPortrait = v; }

private:
    std::int32_t m_light = 1;
    float m_hue = 1.0f;
    float m_opacity = 1.0f;
    float m_rotate = 0.0f;
    bool m_horizontalFlip = false;
    bool m_verticalFlip = false;
    std::int32_t m_filter = 0;
    bool m_isPortrait = true;
    QByteArray m_exif;
};
