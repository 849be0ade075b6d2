// End to end, saving and copying: the real sunvale on an X server driven by
// xdotool. A square photo is picked from the Pictures folder, given a light, a
// filter and a caption, and saved to the album from the phone's share screen
// and from the tablet's share console; the saved JPEG must be the renderer's
// picture for the recipe saved beside it. Then the picture is copied and read
// back from the X clipboard.
#include "E2EHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Smooth, so that the photo cache's JPEG keeps it nearly as it is, with a
// dark lower half for the light to show on.
QImage photoToPick()
{
    QImage img(900, 900, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb(40 + x * 120 / 900, y < 450 ? 160 : 30, 200 - y * 150 / 900);
    }
    return img;
}

class App : public e2e::App {
public:
    explicit App(const QString& device) : e2e::App(QStringLiteral("share-") + device), m_device(device) {}

    bool start(QString* why)
    {
        m_home = e2e::homeFor(QStringLiteral("share-") + m_device);
        QDir(m_home).removeRecursively();
        QDir(m_home).mkpath(QStringLiteral("Pictures"));
        photoToPick().save(m_home + QStringLiteral("/Pictures/square.png"));
        return e2e::App::start(m_device, m_home, why,
                               {{QStringLiteral("XDG_PICTURES_DIR"), m_home + QStringLiteral("/Pictures")}});
    }

    QString albumFolder() const { return m_home + QStringLiteral("/Pictures/Sunvale"); }
    QString home() const { return m_home; }

    // Clicks and gives the screen time to follow (animations, consoles built).
    void tap(const QPointF& p, int ms = 700)
    {
        click(p.x(), p.y());
        e2e::pause(ms);
    }

private:
    QString m_device;
    QString m_home;
};

// Where things are, in window pixels at scale 1.
struct Layout {
    const char* device;
    QPointF album;      // the album button
    QPointF firstPhoto; // the picker's first cell
    QPointF light;      // a light thumbnail other than light 1
    QList<QPointF> toFilters; // the clicks that show the filter console
    QPointF filter;     // a filter thumbnail other than "Original"
    QList<QPointF> toText;    // the clicks that show the text console
    QPointF addText;    // its Keyboard tab, which opens the text panel
    QList<QPointF> toShare;   // the clicks that show the share targets
    QPointF albums;     // the "Albums" target
    QPointF copy;       // the "Copy" target
};

// The album's pictures, sorted by name.
QStringList savedPictures(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
}

QStringList waitForPictures(const QString& folder, int count)
{
    QElapsedTimer t;
    t.start();
    QStringList found = savedPictures(folder);
    while (found.size() < count && t.elapsed() < e2e::deadline(20000)) {
        e2e::pause(100);
        found = savedPictures(folder);
    }
    return found;
}

struct Difference {
    double mean = 0;
    int worst = 0;
};

// Mean and largest per-channel difference of two pictures of one size, over
// `area` (inside) or everywhere but `area` (not inside).
Difference difference(const QImage& a, const QImage& b, const QRect& area = QRect(), bool inside = false)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    long count = 0;
    Difference d;
    for (int j = 0; j < x.height(); ++j) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(j));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(j));
        for (int i = 0; i < x.width(); ++i) {
            if (!area.isNull() && area.contains(i, j) != inside)
                continue;
            for (int e : {std::abs(qRed(p[i]) - qRed(q[i])), std::abs(qGreen(p[i]) - qGreen(q[i])),
                          std::abs(qBlue(p[i]) - qBlue(q[i]))}) {
                sum += e;
                d.worst = std::max(d.worst, e);
            }
            ++count;
        }
    }
    d.mean = count ? sum / (3.0 * count) : std::nan("");
    return d;
}

class ShareE2ETest : public e2e::E2ETest {
};

} // namespace

TEST_F(ShareE2ETest, SaveToTheAlbumMatchesTheRendererAndCopyReadsBack)
{
    const QPointF tabletContent(10 + 8, 696 - 13 - 506 + 8);
    const Layout layouts[] = {
        {"phone", {40.5 + 22, 410 + 13 + 22}, {4 + 37.5, 44 + 4 + 37.5},
         {10 + 70 * 2 + 25, 347 + 5.5 + 25},                       // light 3
         {{257.5, 445}, {257.5 - 41.5, 445}},                       // expand, fold onto the filters
         {10 + 70 * 3 + 25, 347 + 5.5 + 25},                        // filter 3
         {{257.5, 445}, {257.5 + 41.5, 445}},                       // expand, fold onto the text
         {32, 320 + 12.5},                                           // the Keyboard tab
         {{125 + 35, 410 + 35}},                                    // the take button: the share screen
         {34 + 21, 40 + 11 + 21}, {34 + 70 * 2 + 21, 40 + 11 + 21}},
        {"tablet", {123.5 + 22, 668 + 28 + 22}, tabletContent + QPointF(4 + 37.5, 44 + 4 + 37.5),
         {668 + 35 + 107 * 2 + 36, 246 + 15 + 102 * 3 + 36},       // light 12
         {{668 + 89 + 44.5, 718 + 25}},                             // the filter tab
         {668 + 35 + 36, 15 + 102 * 3 + 36},                        // filter 9
         {{668 + 178 + 44.5, 718 + 25}},                            // the text tab
         {668 + 44.5, 25},                                           // the Keyboard tab
         {{668 + 267 + 44.5, 718 + 25}},                            // the share tab
         {668 + 35 + 36, 15 + 36}, {668 + 35 + 214 + 36, 15 + 36}},
    };
    const QString render = QFileInfo(QStringLiteral(SUNVALE_BINARY)).absolutePath() + QStringLiteral("/sunvale-render");
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.device);
        App app(QString::fromLatin1(l.device));
        QString why;
        ASSERT_TRUE(app.start(&why)) << why.toStdString();

        // Pick the square photo: straight into edit mode.
        app.clickAndSettle(l.album.x(), l.album.y(),
                           QRect(int(l.firstPhoto.x()) - 20, int(l.firstPhoto.y()) - 20, 40, 40));
        app.tap(l.firstPhoto, 1500);
        app.tap(l.light);
        for (const QPointF& p : l.toFilters)
            app.tap(p);
        app.tap(l.filter);
        for (const QPointF& p : l.toText)
            app.tap(p);
        app.tap(l.addText, 1200);
        app.type(QStringLiteral("Sunvale"));
        e2e::pause(300);
        app.key(QStringLiteral("ctrl+Return"));
        e2e::pause(1000);
        for (const QPointF& p : l.toShare)
            app.tap(p, 1200);

        // Albums: the picture and its recipe, side by side.
        app.tap(l.albums, 0);
        const QStringList saved = waitForPictures(app.albumFolder(), 1);
        ASSERT_EQ(saved.size(), 1) << "no picture in " << app.albumFolder().toStdString();
        const QString picture = app.albumFolder() + QLatin1Char('/') + saved.first();
        const QString recipe = app.albumFolder() + QLatin1Char('/') + QFileInfo(picture).completeBaseName() +
                               QStringLiteral(".sunvale.json");
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(recipe) && t.elapsed() < 5000)
            e2e::pause(100);
        QFile recipeFile(recipe);
        ASSERT_TRUE(recipeFile.open(QIODevice::ReadOnly)) << recipe.toStdString();
        const QJsonObject r = QJsonDocument::fromJson(recipeFile.readAll()).object();
        EXPECT_NE(r.value(QStringLiteral("light")).toInt(1), 1) << "a light was chosen";
        EXPECT_NE(r.value(QStringLiteral("filter")).toInt(0), 0) << "a filter was chosen";
        ASSERT_EQ(r.value(QStringLiteral("captions")).toArray().size(), 1) << "one caption";
        EXPECT_EQ(r.value(QStringLiteral("captions")).toArray().first().toObject().value(QStringLiteral("text")).toString(),
                  QStringLiteral("Sunvale"));

        // The renderer's picture for that recipe.
        const QString rendered = app.home() + QStringLiteral("/rendered.jpg");
        bool ok = false;
        const QString out = e2e::run(render, {QStringLiteral("--recipe"), recipe, QStringLiteral("--out"), rendered},
                                     60000, &ok);
        ASSERT_TRUE(ok) << out.toStdString();
        const QImage a(picture), b(rendered);
        ASSERT_FALSE(a.isNull());
        ASSERT_EQ(a.size(), QSize(900, 900)) << "the photo's own resolution";
        ASSERT_EQ(a.size(), b.size());
        // The same picture. The app composes from its photo cache (the picked
        // photo kept as a JPEG of the highest quality) and the renderer from the
        // picked file, so they differ by that JPEG's error only, over the
        // caption as well as away from it.
        const QJsonObject caption = r.value(QStringLiteral("captions")).toArray().first().toObject();
        const double ratio = a.width() / r.value(QStringLiteral("previewWidth")).toDouble();
        const QJsonArray c = caption.value(QStringLiteral("center")).toArray();
        const QJsonArray shift = caption.value(QStringLiteral("translation")).toArray();
        const QJsonArray sz = caption.value(QStringLiteral("size")).toArray();
        const QRectF box((c[0].toDouble() + shift[0].toDouble() - sz[0].toDouble() / 2) * ratio,
                         (c[1].toDouble() + shift[1].toDouble() - sz[1].toDouble() / 2) * ratio,
                         sz[0].toDouble() * ratio, sz[1].toDouble() * ratio);
        const Difference away = difference(a, b, box.toAlignedRect().adjusted(-16, -16, 16, 16), false);
        EXPECT_LT(away.mean, 1.0) << "largest difference " << away.worst;
        EXPECT_LE(away.worst, 12);
        const Difference over = difference(a, b, box.toAlignedRect(), true);
        EXPECT_LT(over.mean, 1.5) << "largest difference " << over.worst;
        EXPECT_LE(over.worst, 12);
        // And the caption is there: without it the renderer's picture is far
        // further from the saved one over the box.
        QJsonObject bare = r;
        bare.insert(QStringLiteral("captions"), QJsonArray());
        const QString bareRecipe = app.home() + QStringLiteral("/bare.json");
        QFile bareFile(bareRecipe);
        ASSERT_TRUE(bareFile.open(QIODevice::WriteOnly));
        bareFile.write(QJsonDocument(bare).toJson());
        bareFile.close();
        const QString bareOut = app.home() + QStringLiteral("/bare.jpg");
        e2e::run(render, {QStringLiteral("--recipe"), bareRecipe, QStringLiteral("--out"), bareOut}, 60000, &ok);
        ASSERT_TRUE(ok);
        const Difference withoutCaption = difference(a, QImage(bareOut), box.toAlignedRect(), true);
        EXPECT_GT(withoutCaption.mean, 2 * over.mean) << over.mean << " with the caption";
        const double bytesA = QFileInfo(picture).size(), bytesB = QFileInfo(rendered).size();
        EXPECT_NEAR(bytesA / bytesB, 1.0, 0.05) << bytesA << " vs " << bytesB << " bytes";
        // The picture differs from the bare photo: light, filter and caption are in it.
        EXPECT_GT(difference(a, photoToPick()).mean, 5.0);

        // Copy: the picture comes back from the X clipboard as an image.
        app.tap(l.copy, 0);
        QByteArray png;
        t.restart();
        while (t.elapsed() < e2e::deadline(15000)) {
            e2e::pause(300);
            QProcess xclip;
            xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                 QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
            if (!xclip.waitForFinished(5000))
                continue;
            png = xclip.readAllStandardOutput();
            if (xclip.exitCode() == 0 && !png.isEmpty())
                break;
        }
        const QImage copied = QImage::fromData(png, "PNG");
        ASSERT_EQ(copied.size(), a.size());
        EXPECT_LT(difference(copied, a).mean, 1.0) << "the clipboard holds the saved picture";
        EXPECT_TRUE(app.running());
    }
}
