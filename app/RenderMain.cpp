// sunvale-render: composes a photo with a light, a filter and captions, as the app's
// export does.
#include "app/Limits.h"
#include "app/RenderRecipe.h"
#include "captions/CaptionRecipe.h"
#include "edit/ImageFilter.h"
#include "edit/ImageInfo.h"
#include "edit/ResourceImage.h"
#include "edit/ShareImage.h"
#include "styling/FontManager.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/Metadata.h"
#include "platform/storage/Directories.h"

#include <QBuffer>
#include <QApplication>
#include <QImageWriter>
#include <QFileInfo>

#include <cstdio>

namespace {

int failWith(const QString& message, int code)
{
    std::fprintf(stderr, "sunvale-render: %s\n", qPrintable(message));
    return code;
}

// A PNG of the picture, opaque (the picture has no transparency to keep).
QByteArray encodePng(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        return {};
    return bytes;
}

// The offscreen platform asks for the runtime folder as it starts and warns,
// where the session provides none (a bare container, a build machine), that a
// default is taken: nothing a batch tool's user can act on, so not shown.
QtMessageHandler gPreviousHandler = nullptr;

void quietPlatformStart(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    gPreviousHandler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    imageio::installQuietImageReading();
    // Captions need fonts and the toolkit's views, so this is a GUI application,
    // on the offscreen platform unless told otherwise: it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gPreviousHandler = qInstallMessageHandler(quietPlatformStart);
    QApplication app(argc, argv);
    // The stand-ins for the recommended fonts, before any font is looked up.
    FontManager::loadFontConfiguration();
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        std::fputs(qPrintable(renderUsage()), stderr);
        return 2;
    }
    const RecipeResult parsed = parseRenderArguments(args);
    if (parsed.helpRequested) {
        std::fputs(qPrintable(renderUsage()), stdout);
        return 0;
    }
    if (!parsed.recipe)
        return failWith(parsed.error + QStringLiteral(" Try --help."), 2);
    const RenderRecipe& r = *parsed.recipe;
    applyConfiguredLimits(r.maxImagePixels, r.maxTextureSide);

    QImage photo;
    QByteArray exif; // the photo's camera data, for the output
    if (r.demo) {
        photo = resourceImage(QStringLiteral("Sample.jpg"));
        if (photo.isNull())
            return failWith(QStringLiteral("The sample picture is missing from this build."), 3);
    } else {
        imageio::DecodedImage decoded = imageio::decodeFile(r.photo);
        if (!decoded)
            return failWith(QStringLiteral("%1: %2").arg(r.photo, decoded.message), 3);
        photo = std::move(decoded.image);
        // The decoder picks out the EXIF of JPEGs and PNGs; other formats' is
        // read from the file.
        exif = decoded.exif.isEmpty() ? imageio::readExifBlock(r.photo) : decoded.exif;
    }
    // Pictures are edited as squares: a photo that is not one is cut to its centre,
    // as the camera does.
    if (photo.width() != photo.height())
        photo = ImageFilter::cropSquare(photo);

    ImageInfo info;
    recipe::applyEditState(r.editState(), info);

    QImage picture = composeLitPhoto(std::move(photo), info);
    if (picture.isNull())
        return failWith(QStringLiteral("The picture could not be composed."), 4);
    // The captions are made as the app makes them, on a preview of the recipe's width.
    picture = captions::drawCaptionStates(std::move(picture), r.previewWidth, r.captions);
    const bool png = outputFormat(r.output) == OutputFormat::Png;
    QByteArray encoded = png ? encodePng(picture) : imageio::encodeJpeg(picture, r.quality);
    picture = QImage();
    if (encoded.isEmpty())
        return failWith(QStringLiteral("The picture could not be encoded."), 4);
    // A photo without EXIF leaves the picture as it is; PNGs carry none.
    if (!png)
        imageio::copyExif(exif, encoded, r.keepLocation);
    if (!storage::writeFileAtomically(r.output, encoded))
        return failWith(QStringLiteral("Cannot write %1.").arg(r.output), 5);
    return 0;
}
