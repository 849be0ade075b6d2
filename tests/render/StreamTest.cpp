// The streamed export against the whole-picture one: the same pixels, band by band,
// in process and from sunvale-render.
#include "app/RenderRecipe.h"
#include "captions/CaptionRecipe.h"
#include "captions/CaptionView.h"
#include "edit/ImageFilter.h"
#include "edit/ImageInfo.h"
#include "edit/ShareImage.h"
#include "edit/UserFilter.h"
#include "platform/image/ImageCodec.h"
#include "platform/kit/View.h"
#include "styling/FontManager.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// `rotate` is in radians: callers pass pi / 2 for a quarter turn. `filter` is an index, 0 for
// "Original", and the index an imported user filter gets goes in the same place.
ImageInfo editOf(int light, float hue, float opacity, float rotate, bool hFlip, bool vFlip, int filter)
{
    ImageInfo info;
    info.setLight(light);
    info.setHue(hue);
    info.setOpacity(opacity);
    info.setRotate(rotate);
    info.setHorizontalFlip(hFlip);
    info.setVerticalFlip(vFlip);
    info.setFilter(filter);
    return info;
}

// The bands of `bands` over `photo`, `rows` at a time, put together.
QImage inBands(const LitPhotoBands& bands, const QImage& photo, int rows)
{
    // A new QImage has undefined pixels, so the result is right only if the bands together write
    // every row. RGBA8888 takes four bytes a pixel, which lets a row be handed over as 32-bit
    // values.
    QImage out(photo.size(), QImage::Format_RGBA8888);
    const QImage rgbx = photo.convertToFormat(QImage::Format_RGBX8888);
    // The last band takes what is left: 300 rows in bands of 37 make eight full bands up to row
    // 296 and one of 4 rows.
    for (int y0 = 0; y0 < photo.height(); y0 += rows) {
        const int y1 = std::min(photo.height(), y0 + rows);
        // Both pointers start at row y0 of their picture, not at row 0, and both strides are
        // counted in pixels, hence the division by 4. The composer still gets y0 and y1, because
        // the light over a band depends on where the band lies in the whole picture.
        bands.compose(reinterpret_cast<const std::uint32_t*>(rgbx.constScanLine(y0)), int(rgbx.bytesPerLine() / 4),
                      0xFF000000u, y0, y1, reinterpret_cast<std::uint32_t*>(out.scanLine(y0)),
                      int(out.bytesPerLine() / 4));
    }
    return out;
}

TEST(LitPhotoBands, BandsAreThePixelsOfTheWholeComposition)
{
    // A quarter turn in radians, so -2 * kQuarter below is a half turn the other way.
    constexpr float kQuarter = float(std::numbers::pi / 2);
    struct Case {
        const char* name;
        int side;
        ImageInfo info;
    };
    const Case cases[] = {
        {"stretched light, hue, opacity, filter", 300, editOf(12, 0.7f, 0.8f, 0, false, false, 9)},
        {"turned and mirrored light, Original", 257, editOf(3, 1.3f, 1.0f, kQuarter, true, true, 0)},
        {"half turn, no light at all", 300, editOf(50, 0.2f, 0.0f, -2 * kQuarter, false, true, 20)},
        // A turn that is no quarter builds the light at the photo's size.
        {"a turn off the quarters", 200, editOf(7, 1.0f, 0.6f, 0.3f, false, false, 4)},
        // At the light's own size its rows are used as they are.
        {"photo at the light's size", 1024, editOf(12, 0.9f, 0.7f, 0, false, false, 9)},
    };
    // One LitPhotoBands object serves both band heights and then the kept layer, so a pass that
    // left state behind would show in the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage photo = testsupport::gradientImage(c.side, c.side);
        const std::unique_ptr<LitPhotoBands> bands = LitPhotoBands::create(c.info, photo.size());
        // create() answers null for a size it does not take, so this must hold before the object
        // is used.
        ASSERT_TRUE(bands);
        const QImage whole = composeLitPhoto(photo, c.info);
        ASSERT_FALSE(whole.isNull());
        // Neither height divides 300, and 257 rows in bands of 64 end with a band of a single row.
        // At 1024 rows, 64 fits exactly sixteen times while 37 leaves 25 rows over.
        for (const int rows : {37, 64}) {
            EXPECT_EQ(testsupport::maxChannelDifference(inBands(*bands, photo, rows), whole), 0) << rows << " rows";
        }
        // A batch keeps the light layer of the whole picture: the same pixels.
        const qint64 layerBytes = qint64(c.side) * c.side * 4;
        // The argument is a budget in bytes, and the layer needs four for each pixel: 360000 for a
        // side of 300. One byte less is refused, the exact size is taken. The refusal has to be
        // tried first, while no layer is kept yet.
        EXPECT_FALSE(bands->keepLightLayer(layerBytes - 1));
        ASSERT_TRUE(bands->keepLightLayer(layerBytes));
        for (const int rows : {37, 64}) {
            EXPECT_EQ(testsupport::maxChannelDifference(inBands(*bands, photo, rows), whole), 0)
                << rows << " rows over the kept layer";
        }
    }
}

// A filter of the user's goes through the bands as the built-in ones do.
TEST(LitPhotoBands, AUsersFilterIsThePixelsOfTheWholeComposition)
{
    QTemporaryDir dir;
    QFile cube(dir.filePath(QStringLiteral("swap.cube")));
    ASSERT_TRUE(cube.open(QIODevice::WriteOnly));
    // Size 2 means two grid points an axis, so the table needs exactly 2 * 2 * 2 = 8 rows.
    cube.write("LUT_3D_SIZE 2\n");
    // In a .cube file red varies fastest, so bit 0 of i is the red input, bit 1 green and bit 2
    // blue. Each row writes blue, half of green, then red: i = 1, pure red, gives "0 0 1", pure
    // blue. Red and blue change places, which is far from the identity.
    for (int i = 0; i < 8; ++i)
        cube.write(QByteArray(i & 4 ? "1 " : "0 ") + (i & 2 ? "0.5 " : "0 ") + (i & 1 ? "1\n" : "0\n"));
    // Closing flushes the buffered rows to disk; importFile opens the file by name and would
    // otherwise find it short.
    cube.close();
    // The catalogue is shared by the whole process, so it is pointed at a folder inside the
    // temporary directory before anything is imported.
    UserFilterCatalog::shared().load(UserFilterStore(dir.filePath(QStringLiteral("filters"))));
    const UserFilterCatalog::ImportResult added = UserFilterCatalog::shared().importFile(cube.fileName());
    ASSERT_TRUE(added.error.isEmpty()) << added.error.toStdString();

    // The index comes from the import rather than being written out, since it depends on what the
    // catalogue already holds.
    const ImageInfo info = editOf(12, 0.7f, 0.8f, 0, false, false, added.index);
    const QImage photo = testsupport::gradientImage(300, 300);
    const std::unique_ptr<LitPhotoBands> bands = LitPhotoBands::create(info, photo.size());
    ASSERT_TRUE(bands);
    const QImage whole = composeLitPhoto(photo, info);
    EXPECT_EQ(testsupport::maxChannelDifference(inBands(*bands, photo, 64), whole), 0);
    // And it is the user's table, not "Original".
    EXPECT_GT(testsupport::maxChannelDifference(whole, composeLitPhoto(photo, editOf(12, 0.7f, 0.8f, 0, false, false, 0))), 20);
    // Loads from a folder this test never fills, so that the filter imported above is not carried
    // over into later tests through the shared catalogue.
    UserFilterCatalog::shared().load(UserFilterStore(dir.filePath(QStringLiteral("none"))));
}

TEST(LitPhotoBands, APhotoThePipelineWouldShrinkIsLeftToTheWholeRoute)
{
    const ImageInfo info = editOf(12, 1, 1, 0, false, false, 9);
    // Only a size is passed, so no picture of 9000 by 9000 has to be allocated. The two checks fix
    // 8192 as accepted and 9000 as refused, and say nothing of the sizes between.
    EXPECT_FALSE(LitPhotoBands::create(info, QSize(9000, 9000)));
    EXPECT_TRUE(LitPhotoBands::create(info, QSize(8192, 8192)));
}

// A caption image with soft edges and see-through parts.
QImage captionImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new QImage are undefined; without the fill, the area outside the ellipse
    // would differ from run to run.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 30, 90, 200));
    p.setPen(QPen(QColor(10, 200, 40), 3));
    // The pen is 3 wide, so it reaches 1.5 beyond the outline. With an inset of 2 the stroke ends
    // half a pixel inside the image and its soft edge is not cut off.
    p.drawEllipse(QRectF(2, 2, w - 4, h - 4));
    return image;
}

ExportCaption caption(QPointF center, QPointF move, float rotate, QSizeF size, float shadow, qreal alpha)
{
    ExportCaption c;
    c.center = center;
    c.translation = move;
    c.rotate = rotate;
    c.labelSize = size;
    c.shadowYOffset = shadow;
    c.alpha = alpha;
    // The image has two pixels for each unit of the label: a 200 by 60 label gets 400 by 120
    // pixels.
    const QImage image = captionImage(int(size.width() * 2), int(size.height() * 2));
    // The image is captured by value, so the function still has its pixels after this helper
    // returns, and gives the same ones however often it is called.
    c.render = [image] { return image; };
    return c;
}

TEST(BandCaptions, BandsAreThePixelsOfTheWholeDrawing)
{
    const QImage lit = testsupport::gradientImage(301, 301);
    const std::vector<ExportCaption> captions = {
        caption({160, 100}, {20, 30}, 0.3f, {200, 60}, 2, 1.0),
        caption({100, 250}, {-10, 5}, -1.1f, {120, 90}, 0, 0.5),
        caption({300, 10}, {15, -20}, 2.5f, {150, 80}, 1, 0.8), // partly off the picture
        caption({50, 50}, {0, 0}, 0, {40, 40}, 0, 1.0),         // on whole pixels, not turned
    };
    // The preview is 320 wide and the picture 301, so caption positions and picture pixels do not
    // map one to one here. The next test uses 320 for both.
    const qreal previewWidth = 320;
    const QImage whole = drawCaptions(lit, previewWidth, captions);
    const BandCaptions bands(lit.size(), previewWidth, captions);
    ASSERT_FALSE(bands.isEmpty());
    // 301 rows make nineteen bands of 16 or seven of 48, the last having 13 rows in both cases.
    // With 301 the whole picture is a single band.
    for (const int rows : {16, 48, 301}) {
        SCOPED_TRACE(rows);
        QImage joined(lit.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&joined);
        // Source mode replaces the pixels below. The default mode would blend any see-through
        // pixel of a band with the undefined contents of `joined`.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        for (int y0 = 0; y0 < lit.height(); y0 += rows) {
            // The height is cut down for the last band because QImage::copy pads the part of a
            // rectangle outside the picture with blank pixels instead of shortening it.
            const QImage band = lit.copy(0, y0, lit.width(), std::min(rows, lit.height() - y0));
            // draw() sees only the band's pixels, so it needs y0 to place the captions where they
            // lie in the whole picture.
            p.drawImage(0, y0, bands.draw(band, y0));
        }
        p.end();
        EXPECT_EQ(testsupport::maxChannelDifference(joined, whole), 0);
    }
}

// The streamed route encodes a band no caption crosses without drawing on it.
TEST(BandCaptions, BandsNoCaptionCrossesAreLeftAsTheyAre)
{
    const QImage lit = testsupport::gradientImage(320, 320).convertToFormat(QImage::Format_RGBA8888);
    const qreal previewWidth = 320;
    // An upright label and one turned by 0.7 radians: the turned one reaches over more rows than
    // its height of 40, and crosses() has to allow for that.
    for (const float turn : {0.0f, 0.7f}) {
        SCOPED_TRACE(turn);
        const std::vector<ExportCaption> captions = {caption({160, 160}, {0, 0}, turn, {120, 40}, 2, 1.0)};
        const QImage whole = drawCaptions(lit, previewWidth, captions);
        const BandCaptions bands(lit.size(), previewWidth, captions);
        QImage joined(lit.size(), QImage::Format_RGBA8888_Premultiplied);
        int crossed = 0;
        // 320 is a multiple of 16, so there are exactly twenty full bands and the fixed height
        // needs no cut at the end.
        for (int y0 = 0; y0 < lit.height(); y0 += 16) {
            const QImage band = lit.copy(0, y0, lit.width(), 16);
            const bool crosses = bands.crosses(y0, 16);
            crossed += crosses ? 1 : 0;
            QImage drawn = crosses ? bands.draw(band, y0) : band;
            // This changes the label on the bytes and not the bytes themselves. It gives drawn and
            // untouched bands one format for the copy below; where alpha is 255, plain and
            // premultiplied values are equal.
            drawn.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
            for (int y = 0; y < 16; ++y)
                std::memcpy(joined.scanLine(y0 + y), drawn.constScanLine(y), size_t(drawn.bytesPerLine()));
        }
        // The two counts make sure both branches ran. A crosses() that said yes to all twenty
        // bands would give the right pixels and still fail here, and one that missed a touched
        // band fails the pixel comparison.
        EXPECT_GT(crossed, 0);
        EXPECT_LT(crossed, 20);
        EXPECT_EQ(testsupport::maxChannelDifference(joined, whole), 0);
    }
}

// --- sunvale-render against the export in process ------------------------------

class StreamedRender : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The expected pictures draw their caption text
    // in this process, so its fonts must be set up before any of them is made.
    static void SetUpTestSuite() { FontManager::loadFontConfiguration(); }

    struct Run {
        int exitCode;
        QString stderrText;
    };
    // Runs the renderer to its end and gives back its exit code and all it wrote to stderr. The
    // arguments go over as a list, without a shell, so a path with spaces needs no quoting.
    Run render(const QStringList& args)
    {
        QProcess p;
        // The renderer names the route each photo took.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUNVALE_DEBUG_RENDER"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SUNVALE_RENDER_BINARY), args);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(p.waitForFinished(60000));
        // The exit code means nothing after a crash, so -1 stands for that; no test expects it.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }
    // Opening for writing empties an existing file, so a loop can use one name again for each
    // case. The file is flushed and closed when the function returns, before a renderer is started
    // on it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // A file that cannot be opened reads as empty, so a file that has vanished does not compare
    // equal to the text it should still hold.
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Each test gets a new fixture and with it an empty folder, removed afterwards. Checks that
    // list the folder's files exactly rely on this.
    QTemporaryDir m_dir;
};

// Positions and sizes are in units of the 320-wide preview that the recipes below name. One
// caption has a plain colour, the other a gradient and half opacity.
const char* const kCaptions = R"([
    {"text": "Summer", "center": [160, 120], "size": [200, 120], "translation": [10, -20], "rotation": 0.3,
     "style": 2, "color": "#f7174eff"},
    {"text": "by the sea", "center": [160, 240], "size": [240, 130], "rotation": -0.2, "opacity": 0.5,
     "gradient": {"colors": ["#000000ff", "#f7174eff"], "locations": [0, 1], "start": [0.5, 0], "end": [0.5, 1]}}
])";

// What the app's share route makes of the same photo, captions and edit:
// getShareImage over the cached photo, encoded as the renderer encodes.
QImage shareRoutePixels(const QImage& photo, const RenderRecipe& r)
{
    ImageInfo info;
    recipe::applyEditState(r.edit, info);
    info.setImage(photo);
    // The captions are read back out of this view, so it has to outlive the exportCaptions call.
    auto preview = std::make_unique<kit::View>(QRectF(0, 0, r.previewWidth, r.previewWidth));
    for (const recipe::CaptionState& s : r.captions)
        preview->addSubview(captions::makeCaption(s, nullptr));
    const ShareImageResult shared = getShareImage(info, r.previewWidth, captions::exportCaptions(preview.get()));
    // The picture goes through JPEG and back, as the renderer's file does. The loss is then the
    // same on both sides, and a difference of 0 can be asked for even at quality 85.
    return imageio::decodeBytes(imageio::encodeJpeg(shared.image, r.quality)).image;
}

TEST_F(StreamedRender, TheFileHasThePixelsOfTheSharedPicture)
{
    // The cache file the share route reads is the photo the renderer is given.
    const QImage picture = testsupport::gradientImage(640, 480);
    struct Case {
        const char* name;
        const char* captions;
        int quality;
    };
    const Case cases[] = {{"no captions", "[]", 100}, {"two captions", kCaptions, 100}, {"4:2:0", kCaptions, 85}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString recipe = write("r.json", QStringLiteral(R"({"photo": "photo.jpg", "light": 12, "hue": 0.7,
            "opacity": 0.8, "rotate": 1.5707964, "verticalFlip": true, "filter": 9, "quality": %1,
            "previewWidth": 320, "captions": %2})")
                                                   .arg(c.quality)
                                                   .arg(QLatin1String(c.captions))
                                                   .toUtf8());
        // Parses the recipe file the renderer will read, so both sides work from the same values.
        // The output name is only needed to make the arguments complete; nothing is written to it.
        const RecipeResult parsed = parseRenderArguments({"--recipe", recipe, "--out", "unused.jpg"});
        ASSERT_TRUE(parsed.recipe) << qPrintable(parsed.error);
        const QImage expected = shareRoutePixels(ImageFilter::cropSquare(picture), *parsed.recipe);
        ASSERT_FALSE(expected.isNull());
        const QString photo = m_dir.filePath("photo.jpg");
        // QFile::copy does not overwrite, so the photo of the case before must go first.
        QFile::remove(photo);
        // This must come after shareRoutePixels, which leaves the cache file holding the cut
        // photo. The renderer thus starts from the very bytes the share route used.
        ASSERT_TRUE(QFile::copy(ImageInfo::cacheFilePath(), photo));
        const QString out = m_dir.filePath("out.jpg");
        const Run run = render({"--recipe", recipe, "--out", out});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
        // The whole of stderr is compared, which also rules out warnings. Without the route name,
        // a fall back to the whole picture could give equal pixels and leave the stream untested.
        EXPECT_EQ(run.stderrText, QStringLiteral("sunvale-render: %1: streamed\n").arg(photo));
        const imageio::DecodedImage streamed = imageio::decodeFile(out);
        ASSERT_TRUE(streamed) << qPrintable(streamed.message);
        EXPECT_EQ(testsupport::maxChannelDifference(streamed.image, expected), 0);
    }
}

// The renderer's whole-picture route in process: decoded whole, cut, composed,
// captioned and encoded.
QImage wholeRoutePixels(const QString& photoPath, const RenderRecipe& r)
{
    const imageio::DecodedImage decoded = imageio::decodeFile(photoPath);
    ImageInfo info;
    recipe::applyEditState(r.edit, info);
    // The photo is passed in directly, so `info` carries only the edit and no image is set on it.
    QImage lit = composeLitPhoto(ImageFilter::cropSquare(decoded.image), info);
    lit = captions::drawCaptionStates(std::move(lit), r.previewWidth, r.captions);
    return imageio::decodeBytes(imageio::encodeJpeg(lit, r.quality)).image;
}

TEST_F(StreamedRender, APhotoCutInTheDecoderGivesThePixelsOfTheWholeRoute)
{
    struct Case {
        const char* name;
        QSize size;
        int photoQuality; // below 90: chroma at half resolution
    };
    const Case cases[] = {{"wide", {720, 480}, 80}, {"tall", {400, 600}, 95}, {"square", {333, 333}, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString photo = write("p.jpg", imageio::encodeJpeg(testsupport::gradientImage(c.size.width(),
                                                                                            c.size.height()),
                                                                 c.photoQuality));
        // No quality is given, so the renderer and wholeRoutePixels both use what the parser fills
        // in.
        const QString recipe = write("r.json", QStringLiteral(R"({"photo": "p.jpg", "light": 5, "hue": 1.4,
            "opacity": 0.9, "horizontalFlip": true, "filter": 3, "previewWidth": 320, "captions": %1})")
                                                   .arg(QLatin1String(kCaptions))
                                                   .toUtf8());
        const RecipeResult parsed = parseRenderArguments({"--recipe", recipe, "--out", "unused.jpg"});
        ASSERT_TRUE(parsed.recipe) << qPrintable(parsed.error);
        const QString out = m_dir.filePath("out.jpg");
        const Run run = render({"--recipe", recipe, "--out", out});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
        EXPECT_EQ(run.stderrText, QStringLiteral("sunvale-render: %1: streamed\n").arg(photo));
        const imageio::DecodedImage streamed = imageio::decodeFile(out);
        ASSERT_TRUE(streamed) << qPrintable(streamed.message);
        // The cut square has the shorter side of the photo: 720 by 480 gives 480, 400 by 600 gives
        // 400.
        const int side = std::min(c.size.width(), c.size.height());
        EXPECT_EQ(streamed.image.size(), QSize(side, side));
        EXPECT_EQ(testsupport::maxChannelDifference(streamed.image, wholeRoutePixels(photo, *parsed.recipe)), 0);
    }
}

TEST_F(StreamedRender, PhotosTheStreamCannotTakeAsTheyAreTakeTheWholeRoute)
{
    const QImage picture = testsupport::gradientImage(320, 240);
    const QString plain = write("plain.jpg", imageio::encodeJpeg(picture, 90));
    QImageWriter progressive(m_dir.filePath("progressive.jpg"), "jpeg");
    progressive.setProgressiveScanWrite(true);
    ASSERT_TRUE(progressive.write(picture));
    struct Case {
        QStringList args;
        const char* route;
        QSize size;
    };
    // The loop takes the photo from args[0] and the output path from args[2], so a new case has to
    // keep that order. The plain photo appears three times: only the output type or the side limit
    // changes its route.
    const Case cases[] = {
        {{plain, "--out", m_dir.filePath("o.jpg")}, "streamed", {240, 240}},
        {{plain, "--out", m_dir.filePath("o.png")}, "whole picture", {240, 240}},
        {{plain, "--out", m_dir.filePath("o.jpg"), "--max-texture-side", "100"}, "whole picture", {100, 100}},
        {{m_dir.filePath("progressive.jpg"), "--out", m_dir.filePath("o.jpg")}, "whole picture", {240, 240}},
        {{write("p.png", testsupport::encoded(picture, "PNG")), "--out", m_dir.filePath("o.jpg")}, "whole picture",
         {240, 240}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        const Run run = render(c.args);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
        EXPECT_EQ(run.stderrText, QStringLiteral("sunvale-render: %1: %2\n").arg(c.args[0], c.route));
        const imageio::DecodedImage out = imageio::decodeFile(c.args[2]);
        ASSERT_TRUE(out) << qPrintable(out.message);
        EXPECT_EQ(out.image.size(), c.size);
    }
}

TEST_F(StreamedRender, AnOutputThatCannotBeWrittenGivesOneLineAndExitStatus5)
{
    const QString photo = write("p.jpg", imageio::encodeJpeg(testsupport::gradientImage(200, 200), 90));
    for (const char* name : {"o.jpg", "o.png"}) {
        // Going by the test above, the two names take different routes, so the failure is checked
        // both for the stream and for the whole picture.
        const QString out = m_dir.filePath(QStringLiteral("no such folder/") + QLatin1String(name));
        const Run run = render({photo, "--out", out});
        EXPECT_EQ(run.exitCode, 5) << name;
        // Only the end is compared, since the line naming the route may come before the error.
        EXPECT_TRUE(run.stderrText.endsWith(QStringLiteral("sunvale-render: Cannot write %1.\n").arg(out)))
            << qPrintable(run.stderrText);
        // A missing parent of --out must not be created, unlike the --out-dir folder in the batch
        // tests below.
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("no such folder")));
    }
}

// A photo whose header is sound and whose data is damaged half way down: found
// only after the first bands have been encoded and written.
QByteArray damagedHalfWay(const QByteArray& jpeg)
{
    // No byte of the photo is lost: 64 pairs, 128 bytes in all, are pushed in between its two
    // halves, and the headers at the front stay whole.
    QByteArray damaged = jpeg.left(jpeg.size() / 2);
    for (int i = 0; i < 64; ++i)
        damaged.append(char(0xFF)).append(char(0xC4 + i % 3)); // markers where data belongs
    return damaged + jpeg.mid(jpeg.size() / 2);
}

TEST_F(StreamedRender, DamageFoundWhileStreamingWritesNothingAndKeepsTheOldFile)
{
    const QByteArray good = imageio::encodeJpeg(testsupport::gradientImage(1200, 1000), 92);
    const QString bad = write("bad.jpg", damagedHalfWay(good));
    // The old contents are plain text, so any picture data written over them would show.
    const QString out = write("old.jpg", "the old picture");
    const QString recipe = write("r.json", QStringLiteral(R"({"previewWidth": 320, "captions": %1})")
                                               .arg(QLatin1String(kCaptions))
                                               .toUtf8());
    // Once without captions and once with them, as bands with captions take an extra drawing step
    // on their way to the encoder.
    for (const QStringList& extra : {QStringList{}, QStringList{"--recipe", recipe}}) {
        const Run run = render(QStringList{bad, "--out", out} + extra);
        EXPECT_EQ(run.exitCode, 3);
        // The first line shows that streaming had been chosen before the damage was met. arg()
        // fills in both %1 with the one path.
        EXPECT_EQ(run.stderrText, QStringLiteral("sunvale-render: %1: streamed\n"
                                                 "sunvale-render: %1: The picture is damaged or incomplete.\n")
                                      .arg(bad));
        EXPECT_EQ(readFile(out), QByteArray("the old picture"));
    }
    // An exact list, so a partly written picture left beside the old file under another name fails
    // the test too.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"bad.jpg", "old.jpg", "r.json"}));

    // In a batch the good photos are still rendered; the bad one leaves nothing.
    const QString good1 = write("good1.jpg", good);
    const QString good2 = write("good2.jpg", good);
    const QString folder = m_dir.filePath("out");
    // The damaged photo stands between the good ones, so good2 is rendered after a failure in the
    // same process. The test does not create the output folder; the renderer has to.
    const Run batch = render({"--recipe", recipe, "--out-dir", folder, good1, bad, good2});
    EXPECT_EQ(batch.exitCode, 3);
    EXPECT_TRUE(batch.stderrText.contains(QStringLiteral("1 of 3 photos not rendered")))
        << qPrintable(batch.stderrText);
    EXPECT_TRUE(batch.stderrText.contains(QStringLiteral("%1: The picture is damaged or incomplete.").arg(bad)));
    // Three and not two: the damaged photo also reports its route before it fails.
    EXPECT_EQ(batch.stderrText.count(QStringLiteral(": streamed\n")), 3) << qPrintable(batch.stderrText);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"good1.jpg", "good2.jpg"}));
    EXPECT_TRUE(imageio::decodeFile(folder + "/good2.jpg"));
}

// A batch shares the light layer of each size and hands band buffers from photo
// to photo: every picture is still the one its photo gets on its own.
TEST_F(StreamedRender, ABatchGivesEveryPhotoThePictureItGetsAlone)
{
    const QString recipe = write("r.json", QStringLiteral(R"({"light": 12, "hue": 0.7, "opacity": 0.8,
        "rotate": 1.5707964, "filter": 9, "previewWidth": 320, "captions": %1})")
                                               .arg(QLatin1String(kCaptions))
                                               .toUtf8());
    // Three photos cut to one square size, in different places of the gradient,
    // and one of another size between them.
    const QStringList photos = {
        write("a.jpg", imageio::encodeJpeg(testsupport::gradientImage(480, 480), 92)),
        write("b.jpg", imageio::encodeJpeg(testsupport::gradientImage(640, 480), 92)),
        write("c.jpg", imageio::encodeJpeg(testsupport::gradientImage(304, 304), 92)),
        write("d.jpg", imageio::encodeJpeg(testsupport::gradientImage(480, 720).mirrored(true, true), 92)),
    };
    const QString folder = m_dir.filePath("out");
    // The squares come in the order 480, 480, 304, 480. The light for 480 is thus used again
    // straight away, and needed once more after another size has come between.
    const Run batch = render(QStringList{"--recipe", recipe, "--out-dir", folder} + photos);
    ASSERT_EQ(batch.exitCode, 0) << qPrintable(batch.stderrText);
    EXPECT_EQ(batch.stderrText.count(QStringLiteral(": streamed\n")), 4) << qPrintable(batch.stderrText);
    for (const QString& photo : photos) {
        SCOPED_TRACE(qPrintable(photo));
        // The same file is written anew for each photo, so it has to be decoded before the next
        // turn of the loop.
        const QString alone = m_dir.filePath("alone.jpg");
        const Run run = render({"--recipe", recipe, photo, "--out", alone});
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.stderrText);
        const imageio::DecodedImage expected = imageio::decodeFile(alone);
        // In the output folder a picture carries the file name of its photo, which is how the two
        // are matched.
        const imageio::DecodedImage got = imageio::decodeFile(folder + QLatin1Char('/') + QFileInfo(photo).fileName());
        ASSERT_TRUE(expected && got);
        EXPECT_EQ(got.image.size(), expected.image.size());
        // Rows left in a buffer by an earlier photo, or a light layer of the wrong size, would
        // show as a difference here.
        EXPECT_EQ(testsupport::maxChannelDifference(got.image, expected.image), 0);
    }
}

} // namespace
