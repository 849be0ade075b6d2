// End to end, capture and import: the real sunvale on an X server with the
// test-pattern camera, a photo in the Pictures folder of a private home, real
// clicks from xdotool and xwd screenshots. The photo is picked through the
// picker (full screen on the phone, in the popover on the tablet), cropped on
// the crop screen, and checked in edit mode: the preview stops following the
// moving camera, shows the photo's colours and still has the light over it.
#include "E2EHarness.h"

#include "edit/ResourceImage.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using e2e::lightCorrelation;
using e2e::meanDifference;

struct Means {
    double red = 0, green = 0, blue = 0;
};

// NaN means when the area misses the shot (and the test fails).
Means meanColour(const QImage& shot, const QRect& area)
{
    const QRect r = e2e::clipped(shot, area);
    if (r.isEmpty())
        return {e2e::nothing(), e2e::nothing(), e2e::nothing()};
    Means m;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y)); // readXwd makes RGB32
        for (int x = r.left(); x <= r.right(); ++x) {
            m.red += qRed(row[x]);
            m.green += qGreen(row[x]);
            m.blue += qBlue(row[x]);
        }
    }
    const double n = double(r.width()) * r.height();
    m.red /= n;
    m.green /= n;
    m.blue /= n;
    return m;
}

// 640 x 480: the left and right 80 columns red (cut away by the centred crop),
// the top half of the middle blue, the bottom half flat dark grey.
QImage pictureToPick()
{
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(QColor(24, 24, 24));
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 80, 480), QColor(220, 0, 0));
    p.fillRect(QRect(560, 0, 80, 480), QColor(220, 0, 0));
    p.fillRect(QRect(80, 0, 480, 240), QColor(0, 0, 210));
    p.end();
    return img;
}

// Sunvale started in a private home whose Pictures folder holds the photo to pick.
class App : public e2e::App {
public:
    App() : e2e::App(QStringLiteral("capture")) {}

    bool start(const QString& device, QString* why)
    {
        const QString home = e2e::homeFor(device);
        QDir(home).mkpath(QStringLiteral("Pictures"));
        pictureToPick().save(home + QStringLiteral("/Pictures/wide.png"));
        return e2e::App::start(device, home, why,
                               {{QStringLiteral("XDG_PICTURES_DIR"), home + QStringLiteral("/Pictures")}});
    }
};

// Where things are, in window pixels at scale 1.
struct Layout {
    const char* device;
    int previewSide;
    QPointF album;        // centre of the album button
    QPointF firstPhoto;   // centre of the picker's first cell
    QPointF accept;       // centre of the crop screen's accept button
    QRect cropWindow;     // the crop screen's 320-point window
};

bool isPhotoInEditMode(const QImage& shot, int side)
{
    // Top half blue, bottom half dark (the light may brighten it), no red.
    const Means top = meanColour(shot, QRect(side / 4, side / 8, side / 2, side / 4));
    const Means bottom = meanColour(shot, QRect(side / 4, side * 5 / 8, side / 2, side / 4));
    return top.blue > top.red + 80 && bottom.blue < top.blue - 60;
}

class CaptureE2ETest : public e2e::E2ETest {
};

TEST_F(CaptureE2ETest, PickCropAndEditOnPhoneAndTablet)
{
    // Tablet: the popover opens above the album button (10 points from the
    // window's left edge, its content 8 further in, 490 tall, above y 696 - 13).
    const QPointF tabletContent(10 + 8, 696 - 13 - 506 + 8);
    const Layout layouts[] = {
        {"phone", 320, {40.5 + 22, 410 + 13 + 22}, {4 + 37.5, 44 + 4 + 37.5}, {160, 400 + 40}, {0, 62, 320, 320}},
        {"tablet", 668, {123.5 + 22, 668 + 28 + 22}, tabletContent + QPointF(4 + 37.5, 44 + 4 + 37.5),
         tabletContent + QPointF(160, 44 + 356 + 40), QRect(int(tabletContent.x()), int(tabletContent.y()) + 44 + 23, 320, 320)},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.device);
        App app;
        QString why;
        ASSERT_TRUE(app.start(QString::fromLatin1(l.device), &why)) << why.toStdString();
        const QRect preview(0, 0, l.previewSide, l.previewSide);
        const QImage camera1 = app.screenshot();
        app.expectScreen([&](const QImage& later) {
            EXPECT_GT(meanDifference(camera1, later, preview), 0.5) << "the camera's frames flow";
        });

        // The picker, then the first (only) photo: not square, so the crop screen.
        app.clickAndSettle(l.album.x(), l.album.y(),
                           QRect(int(l.firstPhoto.x()) - 20, int(l.firstPhoto.y()) - 20, 40, 40));
        // The crop screen slides in: its accept button must be in place.
        app.clickAndSettle(l.firstPhoto.x(), l.firstPhoto.y(),
                           QRect(int(l.accept.x()) - 15, int(l.accept.y()) - 15, 30, 30));
        const QRect window = l.cropWindow;
        QImage shot = app.waitForScreenshot([&](const QImage& s) {
            // The photo's blue top half shows through the crop window.
            const Means m = meanColour(s, QRect(window.x() + 100, window.y() + 40, 120, 60));
            return m.blue > 150 && m.red < 60;
        });
        {
            const Means inWindow = meanColour(shot, QRect(window.x() + 100, window.y() + 40, 120, 60));
            EXPECT_GT(inWindow.blue, 150) << "the crop screen shows the photo";
        }

        // Accept: the centred square goes into edit mode, the picker goes away.
        app.click(l.accept.x(), l.accept.y());
        const QRect band(0, int(l.previewSide * 0.55), l.previewSide, int(l.previewSide * 0.4));
        app.expectScreens(400, [&](const QImage& edit, const QImage& later) {
            EXPECT_TRUE(isPhotoInEditMode(edit, l.previewSide)) << "the photo is the preview";
            // The red side columns were cut away.
            const Means edges = meanColour(edit, QRect(0, 0, 8, l.previewSide));
            EXPECT_LT(edges.red, edges.blue + 40) << "the crop kept the middle";
            // Light 1 over the photo's flat dark half.
            EXPECT_GT(lightCorrelation(edit, resourceImage(QStringLiteral("Rays1.jpg")), l.previewSide, band), 0.8);
            // A still photo: the preview no longer changes with the camera.
            EXPECT_LT(meanDifference(edit, later, preview), 0.2);
        });
        EXPECT_TRUE(app.running());
    }
}

// The take button with the test-pattern camera: the picture freezes in edit mode
// and flows again back in capture mode (phone: the album button, now "No";
// tablet: the take button again).
TEST_F(CaptureE2ETest, TakeAPhotoAndGoBackToTheCamera)
{
    struct Case {
        const char* device;
        int side;
        QPointF take;
        QPointF back;
    } cases[] = {
        {"phone-tall", 320, {125 + 35, 470 + 14 + 35}, {40.5 + 22, 470 + 27 + 22}},
        {"tablet", 668, {291 + 43, 668 + 7 + 43}, {291 + 43, 668 + 7 + 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        App app;
        QString why;
        ASSERT_TRUE(app.start(QString::fromLatin1(c.device), &why)) << why.toStdString();
        const QRect preview(0, 0, c.side, c.side);
        app.click(c.take.x(), c.take.y());
        app.expectScreens(400, [&](const QImage& still, const QImage& later) {
            EXPECT_LT(meanDifference(still, later, preview), 0.2) << "edit mode: the photo stands still";
            // The pattern's colour bars are in the photo.
            const Means bars = meanColour(still, QRect(0, 0, c.side, c.side / 3));
            EXPECT_GT(bars.red + bars.green + bars.blue, 300);
        });

        app.click(c.back.x(), c.back.y());
        app.expectScreens(400, [&](const QImage& live, const QImage& later) {
            EXPECT_GT(meanDifference(live, later, preview), 0.5) << "capture mode: frames flow again";
        });
        EXPECT_TRUE(app.running());
    }
}

} // namespace
