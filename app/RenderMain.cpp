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
#include <QDir>
#include <QImageWriter>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <deque>
#include <unistd.h>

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


// A photo read for a batch, cut to its square (on a worker thread).
struct ReadPhoto {
    QImage photo;
    QByteArray exif;
    QString error; // empty: read
};

ReadPhoto readPhoto(const QString& path)
{
    imageio::DecodedImage decoded = imageio::decodeFile(path);
    if (!decoded)
        return {{}, {}, decoded.message};
    ReadPhoto read;
    read.exif = decoded.exif.isEmpty() ? imageio::readExifBlock(path) : decoded.exif;
    read.photo = std::move(decoded.image);
    if (read.photo.width() != read.photo.height())
        read.photo = ImageFilter::cropSquare(read.photo);
    return read;
}

// Encodes a finished picture and writes it (on a worker thread); the reason
// it was not written, or empty.
QString writePicture(QImage picture, const QByteArray& exif, const RenderRecipe& r, const QString& target)
{
    QByteArray encoded = r.png ? encodePng(picture) : imageio::encodeJpeg(picture, r.quality);
    picture = QImage();
    if (encoded.isEmpty())
        return QStringLiteral("The picture could not be encoded.");
    if (!r.png)
        imageio::copyExif(exif, encoded, r.keepLocation);
    // Checked again here: the file may have appeared while the photo was rendered.
    if (!r.overwrite && QFileInfo::exists(target))
        return QStringLiteral("%1 exists, not overwritten (use --overwrite).").arg(target);
    if (!storage::writeFileAtomically(target, encoded))
        return QStringLiteral("Cannot write %1.").arg(target);
    return {};
}

// Progress on stderr: a bar redrawn in place on a terminal, else one line a photo.
class Progress {
public:
    explicit Progress(int total)
        : m_total(total)
        , m_terminal(isatty(fileno(stderr)))
    {
    }
    void show(int done, const QString& name)
    {
        if (!m_terminal) {
            std::fprintf(stderr, "sunvale-render: %d/%d %s\n", done, m_total, qPrintable(name));
            return;
        }
        constexpr int kWidth = 30;
        const int filled = m_total > 0 ? done * kWidth / m_total : kWidth;
        const QString bar = QString(filled, QLatin1Char('#')) + QString(kWidth - filled, QLatin1Char('.'));
        // Padded so that a shorter name covers a longer one drawn before it.
        std::fprintf(stderr, "\r[%s] %d/%d %-40.40s", qPrintable(bar), done, m_total, qPrintable(name));
        std::fflush(stderr);
    }
    void finish()
    {
        if (m_terminal)
            std::fputc('\n', stderr);
    }

private:
    int m_total;
    bool m_terminal;
};

// Renders every photo of the recipe into its output folder. The picture pipeline
// composes one photo at a time on this thread (the captions need the toolkit's
// views, which live here too); meanwhile the next photos are read and the
// finished ones encoded and written on a small pool of workers.
int renderBatch(const RenderRecipe& r)
{
    const QString folder = QDir(r.outputDirectory).absolutePath();
    if (!QDir().mkpath(folder))
        return failWith(QStringLiteral("Cannot make the folder %1.").arg(folder), 5);

    struct Job {
        QString photo;
        QString target;
        QString error;
        QFuture<ReadPhoto> read;
        QFuture<QString> written;
    };
    std::vector<Job> jobs;
    QHash<QString, QString> claimed; // target -> the photo that takes it
    const QString extension = r.png ? QStringLiteral(".png") : QStringLiteral(".jpg");
    for (const QString& photo : r.photos) {
        Job job;
        job.photo = photo;
        job.target = folder + QLatin1Char('/') + QFileInfo(photo).completeBaseName() + extension;
        if (const auto first = claimed.constFind(job.target); first != claimed.cend())
            job.error = QStringLiteral("%1 is already the picture of %2.").arg(job.target, *first);
        else if (!r.overwrite && QFileInfo::exists(job.target))
            job.error = QStringLiteral("%1 exists, not overwritten (use --overwrite).").arg(job.target);
        else
            claimed.insert(job.target, photo);
        jobs.push_back(std::move(job));
    }

    // Each photo is decoded in bands and each picture encoded in strips on
    // threads of their own, so a few workers keep every core busy; a bound on
    // what is read ahead and waiting to be written keeps memory to a few pictures.
    QThreadPool workers;
    workers.setMaxThreadCount(3);
    constexpr size_t kReadAhead = 2;
    constexpr size_t kWritesInFlight = 2;
    size_t nextRead = 0;
    auto readAhead = [&](size_t upTo) {
        for (; nextRead < jobs.size() && nextRead <= upTo; ++nextRead) {
            Job& job = jobs[nextRead];
            if (job.error.isEmpty())
                job.read = QtConcurrent::run(&workers, readPhoto, job.photo);
        }
    };
    std::deque<size_t> writing;
    auto finishOldestWrite = [&] {
        Job& job = jobs[writing.front()];
        writing.pop_front();
        job.error = job.written.result();
    };

    ImageInfo info;
    recipe::applyEditState(r.edit, info);
    Progress progress(int(jobs.size()));
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        progress.show(int(i) + 1, QFileInfo(job.photo).fileName());
        readAhead(i + kReadAhead);
        if (!job.error.isEmpty())
            continue;
        ReadPhoto read = job.read.takeResult();
        job.read = {};
        if (!read.error.isEmpty()) {
            job.error = read.error;
            continue;
        }
        QImage picture = composeLitPhoto(std::move(read.photo), info);
        if (picture.isNull()) {
            job.error = QStringLiteral("The picture could not be composed.");
            continue;
        }
        picture = captions::drawCaptionStates(std::move(picture), r.previewWidth, r.captions);
        while (writing.size() >= kWritesInFlight)
            finishOldestWrite();
        job.written = QtConcurrent::run(&workers, writePicture, std::move(picture), std::move(read.exif), std::cref(r),
                                        job.target);
        writing.push_back(i);
    }
    while (!writing.empty())
        finishOldestWrite();
    progress.finish();

    int failures = 0;
    for (const Job& job : jobs)
        failures += job.error.isEmpty() ? 0 : 1;
    if (failures == 0)
        return 0;
    std::fprintf(stderr, "sunvale-render: %d of %d photos not rendered:\n", failures, int(jobs.size()));
    for (const Job& job : jobs) {
        if (!job.error.isEmpty())
            std::fprintf(stderr, "  %s: %s\n", qPrintable(job.photo), qPrintable(job.error));
    }
    return 3;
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
    useRecipeScreen(r);
    if (!r.outputDirectory.isEmpty())
        return renderBatch(r);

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
    recipe::applyEditState(r.edit, info);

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
