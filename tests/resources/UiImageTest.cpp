// The hand-made control images: every name the screens ask for, at both scales and
// at the size in points it is laid out at, and the choice of variant by scale.
#include "resources/Resources.h"
#include "resources/UiImage.h"
#include "tests/common/TestSupport.h"
#include "tools/iconsgen/Icons.h"

#include <QHash>
#include <QImage>

#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* name;
    int width, height; // points
};

// Each image at the largest frame it is shown in (buttons shrink larger images to
// fit, never enlarge them).
const Expected kControlImages[] = {
    // Capture bar and mode buttons.
    {"Album.png", 44, 44}, {"AlbumColor.png", 44, 44}, {"No.png", 44, 44},
    {"Take.png", 86, 86}, {"TakeGray.png", 86, 86}, {"Yes.png", 70, 70},
    {"Light.png", 41, 44}, {"LightColor.png", 41, 44}, {"Photo.png", 41, 44}, {"PhotoColor.png", 41, 44},
    {"Text.png", 41, 44}, {"TextColor.png", 41, 44}, {"Share.png", 41, 44}, {"ShareColor.png", 41, 44},
    // Consoles.
    {"Line.png", 320, 1},
    {"LeftRotate.png", 50, 50}, {"RightRotate.png", 50, 50}, {"FlipHorizontal.png", 50, 50}, {"FlipVertical.png", 50, 50},
    {"Thumb.png", 25, 25}, {"ThumbLight.png", 25, 25}, {"MinSlider.png", 29, 4}, {"MaxSlider.png", 29, 4},
    {"TxtKeyboard.png", 64, 30}, {"TxtKeyboardS.png", 64, 30}, {"TxtColor.png", 64, 30}, {"TxtColorS.png", 64, 30},
    {"TxtOpacity.png", 64, 30}, {"TxtOpacityS.png", 64, 30}, {"TxtFont.png", 64, 30}, {"TxtFontS.png", 64, 30},
    {"TxtShadow.png", 64, 30}, {"TxtShadowS.png", 64, 30},
    {"TxtView.png", 38, 35}, {"TxtViewS.png", 38, 35}, {"FontUp.png", 38, 36}, {"FontDown.png", 38, 36},
    {"TxtFontAll.png", 36, 31}, {"TxtFontAllS.png", 36, 31}, {"TxtFavorite.png", 36, 31}, {"TxtFavoriteS.png", 36, 31},
    {"TxtImport.png", 36, 31}, {"TxtImportS.png", 36, 31}, {"TxtRecent.png", 36, 31}, {"TxtRecentS.png", 36, 31},
    // Text entry panel, caption handle, title bars.
    {"TxtCancel.png", 50, 50}, {"TxtOk.png", 50, 50}, {"TxtEdit.png", 20, 20}, {"Back.png", 50, 50},
    // Share targets.
    {"ShareAlbums.png", 72, 72}, {"ShareMail.png", 72, 72}, {"ShareCopy.png", 72, 72}, {"SharePrint.png", 72, 72},
    {"ShareFacebook.png", 72, 72}, {"ShareTwitter.png", 72, 72}, {"ShareInstagram.png", 72, 72},
    {"ShareWeiXin.png", 72, 72}, {"ShareMoments.png", 72, 72}, {"ShareSendTo.png", 72, 72},
    // Pictures.
    {"Vantorel.jpg", 256, 124}, {"Quorrish.jpg", 256, 124}, {"Belmaric.jpg", 256, 124}, {"Mirthal.jpg", 256, 124},
    {"FontHelp.jpg", 320, 244},
};

QString str(const char* s) { return QString::fromLatin1(s); }

// The commonest colour among the opaque pixels: a line icon's ink, a round
// button's disc.
QColor dominantColour(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (const QRgb p = argb.pixel(x, y); qAlpha(p) == 255)
                ++counts[p];
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return most ? QColor(best) : QColor();
}

bool isAccent(const QColor& c)
{
    return std::abs(c.red() - 254) <= 12 && std::abs(c.green() - 112) <= 20 && std::abs(c.blue() - 34) <= 20;
}

bool isGrey(const QColor& c)
{
    const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
    return c.isValid() && spread <= 6;
}

} // namespace

TEST(ControlImages, EveryNameExistsAtBothScalesWithItsPointSize)
{
    for (const Expected& e : kControlImages) {
        const QString name = str(e.name);
        SCOPED_TRACE(e.name);
        const QSize points(e.width, e.height);
        ASSERT_FALSE(resourceBytes(name).isEmpty());
        ASSERT_FALSE(resourceBytes(doubleScaleName(name)).isEmpty());

        const QImage one = uiImage(name, 1.0);
        ASSERT_FALSE(one.isNull());
        EXPECT_EQ(one.devicePixelRatio(), 1.0);
        EXPECT_EQ(one.size(), points);

        const QImage two = uiImage(name, 2.0);
        ASSERT_FALSE(two.isNull());
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        EXPECT_EQ(two.size(), points * 2);
        EXPECT_EQ(two.deviceIndependentSize(), QSizeF(points));

        // Buttons and icons lie on the consoles' colours: only the pictures and the
        // separator are opaque. (The slider tracks' round ends are checked below.)
        const bool opaque = name.endsWith(QLatin1String(".jpg")) || name == QLatin1String("Line.png");
        const bool track = name.endsWith(QLatin1String("Slider.png"));
        EXPECT_EQ(one.hasAlphaChannel(), !opaque);
        if (!opaque && !track) {
            EXPECT_EQ(qAlpha(one.pixel(0, 0)), 0);
            EXPECT_EQ(qAlpha(two.pixel(two.width() - 1, two.height() - 1)), 0);
        }
    }
}

TEST(ControlImages, CommittedFilesAreWhatTheGeneratorDraws)
{
    // A drawing changed without running sunvale-iconsgen again fails here.
    ASSERT_FALSE(iconsgen::icons().empty());
    for (const iconsgen::Icon& icon : iconsgen::icons())
        for (int scale : {1, 2}) {
            const QString file = iconsgen::fileName(icon.name, scale);
            SCOPED_TRACE(file.toStdString());
            const QImage committed = QImage::fromData(resourceBytes(file));
            ASSERT_FALSE(committed.isNull());
            // Through the same encoder, so a JPEG compares with its own losses.
            const QImage drawn = QImage::fromData(iconsgen::encode(icon, iconsgen::render(icon, scale)));
            ASSERT_FALSE(drawn.isNull());
            EXPECT_LE(testsupport::maxChannelDifference(committed, drawn), 4);
        }
}

TEST(ControlImages, SelectedVariantsShowTheAccentAndNormalOnesGrey)
{
    const std::pair<const char*, const char*> accentPairs[] = {
        {"Album.png", "AlbumColor.png"},       {"Light.png", "LightColor.png"},   {"Photo.png", "PhotoColor.png"},
        {"Text.png", "TextColor.png"},         {"Share.png", "ShareColor.png"},   {"TxtKeyboard.png", "TxtKeyboardS.png"},
        {"TxtColor.png", "TxtColorS.png"},     {"TxtOpacity.png", "TxtOpacityS.png"}, {"TxtFont.png", "TxtFontS.png"},
        {"TxtShadow.png", "TxtShadowS.png"},   {"TxtView.png", "TxtViewS.png"},   {"FontUp.png", "FontDown.png"},
        {"TakeGray.png", "Take.png"},          {"MaxSlider.png", "MinSlider.png"},
    };
    for (const auto& [normal, selected] : accentPairs) {
        SCOPED_TRACE(std::string(normal) + " / " + selected);
        for (qreal scale : {1.0, 2.0}) {
            const QColor n = dominantColour(uiImage(str(normal), scale));
            const QColor s = dominantColour(uiImage(str(selected), scale));
            EXPECT_TRUE(isGrey(n)) << n.name().toStdString();
            EXPECT_TRUE(isAccent(s)) << s.name().toStdString();
        }
    }
    // The knob lights up orange in the middle while it is held.
    const auto accentPixels = [](const QImage& image) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int n = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                n += qAlpha(argb.pixel(x, y)) == 255 && isAccent(QColor(argb.pixel(x, y)));
        return n;
    };
    EXPECT_EQ(accentPixels(uiImage(QStringLiteral("Thumb.png"), 2.0)), 0);
    EXPECT_GT(accentPixels(uiImage(QStringLiteral("ThumbLight.png"), 2.0)), 100);

    // The catalog control's selected button lies on its dark highlight: white.
    const std::pair<const char*, const char*> whitePairs[] = {
        {"TxtFontAll.png", "TxtFontAllS.png"}, {"TxtFavorite.png", "TxtFavoriteS.png"},
        {"TxtImport.png", "TxtImportS.png"},   {"TxtRecent.png", "TxtRecentS.png"},
    };
    for (const auto& [normal, selected] : whitePairs) {
        const QColor n = dominantColour(uiImage(str(normal), 2.0));
        const QColor s = dominantColour(uiImage(str(selected), 2.0));
        EXPECT_TRUE(isGrey(n) && n.red() < 140) << normal << " " << n.name().toStdString();
        EXPECT_TRUE(isGrey(s) && s.red() >= 240) << selected << " " << s.name().toStdString();
    }
}

TEST(ControlImages, SliderTracksStretchWithoutSeams)
{
    // The track is stretched at the one point after its 14-point left cap: the
    // columns around it must be alike, or the stretched part shows bands.
    for (const char* name : {"MinSlider.png", "MaxSlider.png"})
        for (qreal scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(name) + " @" + std::to_string(int(scale)));
            const QImage track = uiImage(str(name), scale);
            ASSERT_FALSE(track.isNull());
            const int k = int(scale);
            for (int x = 8 * k; x < 21 * k; ++x)
                for (int y = 0; y < track.height(); ++y)
                    EXPECT_EQ(track.pixel(x, y), track.pixel(14 * k, y)) << x << "," << y;
            // Round ends: the corners fade out, the middle row is solid.
            EXPECT_LT(qAlpha(track.pixel(0, 0)), 128);
            EXPECT_EQ(qAlpha(track.pixel(14 * k, track.height() / 2)), 255);
        }
}

TEST(UiImage, PicksTheVariantForTheScale)
{
    const QImage plain = QImage::fromData(resourceBytes(QStringLiteral("Take.png")));
    const QImage doubled = QImage::fromData(resourceBytes(QStringLiteral("Take@2x.png")));
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(doubled.isNull());
    const struct {
        qreal scale;
        bool twice;
    } cases[] = {{0.5, false}, {1.0, false}, {1.49, false}, {1.5, true}, {2.0, true}, {3.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const QImage image = uiImage(QStringLiteral("Take.png"), c.scale);
        EXPECT_EQ(image.devicePixelRatio(), c.twice ? 2.0 : 1.0);
        EXPECT_EQ(testsupport::maxChannelDifference(image, c.twice ? doubled : plain), 0);
        EXPECT_EQ(image.deviceIndependentSize(), QSizeF(86, 86));
        // Either form tells the name it was asked for, so it can be asked for again at another scale.
        EXPECT_EQ(uiImageName(image), QStringLiteral("Take.png"));
    }
    EXPECT_TRUE(uiImageName(plain).isEmpty());
}

TEST(UiImage, FallsBackToThePlainImageAndGivesNullForMissingNames)
{
    // The generated pictures come at one scale only.
    const QImage light = uiImage(QStringLiteral("Rays1.jpg"), 2.0);
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light.devicePixelRatio(), 1.0);
    EXPECT_EQ(light.size(), QSize(1024, 1024));

    for (const char* name : {"Missing.png", "", "take.png", "Take"})
        for (qreal scale : {1.0, 2.0})
            EXPECT_TRUE(uiImage(str(name), scale).isNull()) << name << " @" << scale;
}

TEST(UiImage, AskingAgainGivesTheSamePixelsAtTheSameRatio)
{
    // Served from the cache the second time: a caller changing its copy must not
    // change what the next caller gets.
    QImage first = uiImage(QStringLiteral("Yes.png"), 2.0);
    first.fill(Qt::red);
    first.setDevicePixelRatio(1.0);
    const QImage again = uiImage(QStringLiteral("Yes.png"), 2.0);
    EXPECT_EQ(again.devicePixelRatio(), 2.0);
    EXPECT_EQ(testsupport::maxChannelDifference(again, QImage::fromData(resourceBytes(QStringLiteral("Yes@2x.png")))), 0);
}

TEST(UiImage, DoubleScaleNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Take.png", "Take@2x.png"},
        {"Vantorel.jpg", "Vantorel@2x.jpg"},
        {"a.b.png", "a.b@2x.png"},
        {"NoExtension", "NoExtension@2x"},
        {"dir.d/file", "dir.d/file@2x"},
        {".hidden", ".hidden@2x"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(doubleScaleName(str(in)), str(out)) << in;
}
