#include "platform/image/ImageCodec.h"
#include "tests/common/TestSupport.h"
#include "tests/image/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcOurs, "sunvale.test")
Q_LOGGING_CATEGORY(lcJpegPlugin, "qt.gui.imageio.jpeg")
Q_LOGGING_CATEGORY(lcLookalike, "qt.gui.imageiox")

// Stands for the console: while capturing, records "category: message" for
// every message that reaches it; otherwise passes them on to the handler it
// replaced.
QMutex gMutex;
QStringList gReached;
bool gCapturing = false;
QtMessageHandler gReplaced = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        const QMutexLocker lock(&gMutex);
        if (gCapturing) {
            gReached.append(
                QStringLiteral("%1: %2").arg(QString::fromUtf8(context.category ? context.category : ""), message));
            return;
        }
    }
    gReplaced(type, context, message);
}

void setCapturing(bool on)
{
    const QMutexLocker lock(&gMutex);
    gCapturing = on;
}

QStringList takeReached()
{
    const QMutexLocker lock(&gMutex);
    return std::exchange(gReached, {});
}

bool anyFrom(const QStringList& lines, const QString& category)
{
    for (const QString& line : lines) {
        if (line.startsWith(category + QLatin1Char(':')) || line.startsWith(category + QLatin1Char('.')))
            return true;
    }
    return false;
}

TEST(QuietImageReading, ReadersMessagesStayOffTheConsoleOthersGetThrough)
{
    const QByteArray png = testsupport::encoded(testsupport::gradientImage(24, 16), "PNG");
    const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    ASSERT_GT(profile.size(), 80);
    // Both decode (libpng and Qt pass over a bad profile), with messages on the way.
    const QByteArray damaged[] = {
        codecfixtures::withIccProfile(png, codecfixtures::profileWithWrongIlluminant(profile)),
        codecfixtures::withIccProfile(png, "not a colour profile at all"),
    };

    // The console, and the next handler in the chain once ours is installed.
    setCapturing(true);
    gReplaced = qInstallMessageHandler(capture);
    for (const QByteArray& bytes : damaged)
        ASSERT_TRUE(imageio::decodeBytes(bytes));
    const QStringList unfiltered = takeReached();
    // Without the quiet handler these pictures do reach the console, so the
    // checks below can fail.
    ASSERT_TRUE(anyFrom(unfiltered, "qt.gui.imageio")) << qPrintable(unfiltered.join('\n'));
    ASSERT_TRUE(anyFrom(unfiltered, "qt.gui.icc")) << qPrintable(unfiltered.join('\n'));

    imageio::installQuietImageReading();
    for (const QByteArray& bytes : damaged)
        EXPECT_TRUE(imageio::decodeBytes(bytes));
    qCWarning(lcJpegPlugin, "a sub-category of the readers'");
    qWarning("a warning of our own");
    qCInfo(lcOurs, "a category of our own");
    qCWarning(lcLookalike, "a category that only begins like the readers'");
    const QStringList reached = takeReached();
    EXPECT_EQ(reached, (QStringList{QStringLiteral("default: a warning of our own"),
                                    QStringLiteral("sunvale.test: a category of our own"),
                                    QStringLiteral("qt.gui.imageiox: a category that only begins like the readers'")}));

    // Calling it again neither doubles the chain nor loops in it.
    imageio::installQuietImageReading();
    qWarning("once");
    EXPECT_EQ(takeReached(), QStringList{QStringLiteral("default: once")});
    // The capture stays in the chain (ours calls it); from here it passes the
    // run's messages on to where they went before.
    setCapturing(false);
}

} // namespace
