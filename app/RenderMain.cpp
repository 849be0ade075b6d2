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
#include "captions/CaptionView.h"
#include "platform/gpu/Pipeline.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/JpegRowDecoder.h"
#include "platform/image/Metadata.h"
#include "platform/kit/View.h"
#include "platform/storage/Directories.h"

#include <QBuffer>
#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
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

// The recipe's captions, each rendered once, here on the thread that owns their
// views: what is left can be drawn from any thread, over any picture size.
std::vector<ExportCaption> renderedCaptions(const RenderRecipe& r)
{
    std::vector<ExportCaption> captions;
    if (r.captions.empty() || r.previewWidth <= 0)
        return captions;
    // The stand-ins for the recommended fonts, before any font is looked up; a
    // picture without captions looks up none and does without them.
    static std::once_flag fonts;
    std::call_once(fonts, [] { FontManager::loadFontConfiguration(); });
    kit::View preview(QRectF(0, 0, r.previewWidth, r.previewWidth));
    for (const recipe::CaptionState& s : r.captions)
        preview.addSubview(captions::makeCaption(s, nullptr));
    captions = captions::exportCaptions(&preview);
    for (ExportCaption& c : captions) {
        const QImage image = c.render ? c.render() : QImage();
        c.render = [image] { return image; };
    }
    return captions;
}

// The outcome of rendering a photo while it is decoded.
struct Streamed {
    enum Outcome { Declined, Rendered, Failed };
    Outcome outcome = Declined; // Declined: not a photo for this route, nothing done
    QString error;              // Failed: the reason, for the user
    int code = 0;               // Failed: the exit status it calls for
    // Rendered but left to commitStreamed: the whole file, not yet in place.
    std::shared_ptr<imageio::JpegEncoder::StripFile> uncommitted;
};

// Puts a streamed picture in place, the step that waits for the disk. With
// `keepExisting`, a picture that has appeared at `target` meanwhile is kept.
Streamed commitStreamed(imageio::JpegEncoder::StripFile& file, const QString& target, bool keepExisting)
{
    Streamed result;
    result.outcome = Streamed::Failed;
    // Checked again here: the file may have appeared while the photo was rendered.
    if (keepExisting && QFileInfo::exists(target)) {
        result.error = QStringLiteral("%1 exists, not overwritten (use --overwrite).").arg(target);
        result.code = 3;
        return result;
    }
    if (!file.commit()) {
        result.error = file.error();
        result.code = 5;
        return result;
    }
    result.outcome = Streamed::Rendered;
    return result;
}

using LitFor = std::function<std::shared_ptr<const LitPhotoBands>(QSize)>;

// Band buffers handed on from one photo of a batch to the next, so that their
// pages are faulted in and cleared once a batch, not once a photo.
class BandBuffers {
public:
    std::unique_ptr<uchar[]> take(size_t bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_free.begin(); it != m_free.end(); ++it) {
                if (it->bytes == bytes) {
                    std::unique_ptr<uchar[]> buffer = std::move(it->buffer);
                    m_free.erase(it);
                    return buffer;
                }
            }
        }
        return std::unique_ptr<uchar[]>(new uchar[bytes]);
    }
    void give(std::unique_ptr<uchar[]> buffer, size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        // Photos of many sizes would keep buffers of every size: only the latest are kept.
        if (m_free.size() >= kKept)
            m_free.erase(m_free.begin());
        m_free.push_back(Free{bytes, std::move(buffer)});
    }

private:
    static constexpr size_t kKept = 32;
    struct Free {
        size_t bytes;
        std::unique_ptr<uchar[]> buffer;
    };
    std::mutex m_mutex;
    std::vector<Free> m_free;
};

// Renders a JPEG photo to a JPEG picture band by band: one thread decodes rows
// (cut to the square in the decoder) into a few band buffers, while `workers`
// threads (the caller's among them) light, filter and caption the bands already
// read and encode each as soon as it is done; the file is written in order as the
// bands come. The pixels are those of the whole-picture route.
//
// Made in two steps, so that the decoding starts as early as it can: the
// constructor opens the photo and starts decoding and making the light and table
// (`litFor` gives them for the square's size; null: not streamed); finish()
// renders the captions on the calling thread meanwhile, then joins the work.
// With `keepExisting`, a picture already at `target` is left alone.
class StreamedRender {
public:
    StreamedRender(const QString& photo, QString target, const RenderRecipe& r, LitFor litFor, int workers,
                   bool keepExisting, BandBuffers* buffers = nullptr)
        : m_target(std::move(target))
        , m_buffers(buffers)
        , m_previewWidth(r.previewWidth)
        , m_keepExisting(keepExisting)
        , m_workers(std::max(1, workers))
    {
        m_decoder = imageio::JpegRowDecoder::open(photo, true);
        if (!m_decoder)
            return;
        m_size = m_decoder->size();
        // A photo the pipeline would scale down is composed whole, at the scaled size.
        if (std::max(m_size.width(), m_size.height()) > gpu::Pipeline::shared().maxTextureSide())
            return;
        // Bands of about a quarter of a megapixel: a few of them stay in cache,
        // and there are enough for the workers to share evenly. They start where
        // the encoder's MCU rows and the captions' strips do.
        const int width = m_size.width();
        const int unit = std::lcm(imageio::JpegEncoder::StripFile::rowUnit(r.quality), BandCaptions::kRowAlignment);
        const int tallest = imageio::JpegEncoder::StripFile::maxBandRows(width, r.quality) / unit * unit;
        if (tallest < unit)
            return;
        m_bandRows = std::clamp((262144 / width + unit / 2) / unit * unit, unit, tallest);
        m_file = std::make_shared<imageio::JpegEncoder::StripFile>(m_target, m_size, r.quality, m_bandRows,
                                                                   m_decoder->exif(), r.keepLocation);
        m_stride = qsizetype(width) * 4;
        // Enough buffers for the decoder to run ahead while the light, the table
        // and the captions are made, and not to wait for the workers after.
        m_bufferBytes = size_t(m_stride) * size_t(m_bandRows);
        for (int i = 0; i < m_workers + 6; ++i)
            m_free.push_back(Band{-1, m_buffers ? m_buffers->take(m_bufferBytes)
                                                : std::unique_ptr<uchar[]>(new uchar[m_bufferBytes])});
        m_decoding = std::thread([this] { decode(); });
        m_making = std::async(std::launch::async, [litFor = std::move(litFor), size = m_size] { return litFor(size); });
        m_started = true;
    }

    ~StreamedRender()
    {
        stop();
        if (m_buffers) {
            for (std::deque<Band>* bands : {&m_free, &m_ready, &m_lit}) {
                for (Band& band : *bands)
                    m_buffers->give(std::move(band.rows), m_bufferBytes);
            }
        }
    }
    StreamedRender(const StreamedRender&) = delete;
    StreamedRender& operator=(const StreamedRender&) = delete;

    // Not a photo for this route: nothing was started, and finish() declines.
    bool declined() const { return !m_started; }

    // With `commit` false, a rendered picture is handed back uncommitted. With
    // `captionsAside`, `captions` only waits for captions made elsewhere and is
    // called on a thread of its own.
    Streamed finish(const std::function<std::vector<ExportCaption>()>& captions, bool commit = true,
                    bool captionsAside = false)
    {
        Streamed result;
        if (!m_started)
            return result;
        // The other workers light and filter the first bands while the captions
        // are rendered here (or awaited aside, while every worker lights); their
        // drawing and the encoding wait for them.
        {
            std::vector<std::jthread> helpers;
            for (int i = 1; i < m_workers; ++i)
                helpers.emplace_back([this] { work(); });
            if (captionsAside)
                helpers.emplace_back([this, &captions] { takeCaptions(captions); });
            else
                takeCaptions(captions);
            work();
        }
        m_decoding.join();
        if (m_noLight) {
            m_started = false;
            return result;
        }

        result.outcome = Streamed::Failed;
        if (m_damaged) {
            result.error = m_decoder->error();
            result.code = 3;
            return result;
        }
        if (m_failed) {
            result.error = m_file->error();
            result.code = result.error.startsWith(QLatin1String("Cannot write")) ? 5 : 4;
            return result;
        }
        if (commit)
            return commitStreamed(*m_file, m_target, m_keepExisting);
        result.outcome = Streamed::Rendered;
        result.uncommitted = m_file;
        return result;
    }

private:
    struct Band {
        int index = -1;
        std::unique_ptr<uchar[]> rows;
    };

    void takeCaptions(const std::function<std::vector<ExportCaption>()>& captions)
    {
        std::vector<ExportCaption> rendered = captions ? captions() : std::vector<ExportCaption>{};
        {
            std::lock_guard lock(m_mutex);
            m_captions.emplace(m_size, m_previewWidth, rendered);
        }
        m_changed.notify_all();
    }

    // Stops the decoder, if it still runs; what was written is dropped with the file.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_failed = true;
        }
        m_changed.notify_all();
        if (m_decoding.joinable())
            m_decoding.join();
        if (m_making.valid())
            m_making.wait();
    }

    void decode()
    {
        const int bands = m_file->bandCount();
        bool ok = true;
        for (int b = 0; b < bands && ok; ++b) {
            Band band;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return !m_free.empty() || m_failed; });
                if (m_failed)
                    return;
                band = std::move(m_free.front());
                m_free.pop_front();
            }
            ok = m_decoder->readRows(band.rows.get(), m_stride, std::min(m_bandRows, m_size.height() - b * m_bandRows));
            band.index = b;
            if (ok) {
                std::lock_guard lock(m_mutex);
                m_ready.push_back(std::move(band));
            }
            m_changed.notify_all();
        }
        ok = ok && m_decoder->finish();
        std::lock_guard lock(m_mutex);
        m_decoded = true;
        if (!ok)
            m_failed = m_damaged = true;
        m_changed.notify_all();
    }

    // The light and table, once made; null (and everything stopped) when they
    // cannot be, which declines the photo.
    const LitPhotoBands* light()
    {
        std::call_once(m_litOnce, [this] {
            m_lightAndTable = m_making.get();
            if (!m_lightAndTable) {
                {
                    std::lock_guard lock(m_mutex);
                    m_noLight = m_failed = true;
                }
                m_changed.notify_all();
            }
        });
        return m_lightAndTable.get();
    }

    // Takes bands as they are decoded and lights and filters them in place; once
    // the captions are there, draws them over the lit bands and encodes those.
    void work()
    {
        const LitPhotoBands* lit = light();
        if (!lit)
            return;
        const int width = m_size.width();
        for (;;) {
            Band band;
            bool lighting = false;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_failed || !m_ready.empty() || (m_captions && !m_lit.empty())
                        || (m_decoded && m_ready.empty() && m_lit.empty() && m_lighting == 0);
                });
                if (m_failed)
                    return;
                if (m_captions && !m_lit.empty()) {
                    band = std::move(m_lit.front());
                    m_lit.pop_front();
                } else if (!m_ready.empty()) {
                    band = std::move(m_ready.front());
                    m_ready.pop_front();
                    lighting = true;
                    ++m_lighting;
                } else {
                    return; // everything decoded, lit and encoded
                }
            }
            const int y0 = band.index * m_bandRows;
            const int rows = std::min(m_bandRows, m_size.height() - y0);
            auto* pixels = reinterpret_cast<std::uint32_t*>(band.rows.get());
            if (lighting) {
                // Each row is read whole before it is written, so the lit rows can
                // take the decoded rows' place.
                lit->compose(pixels, width, 0xFF000000u, y0, y0 + rows, pixels, width);
                {
                    std::lock_guard lock(m_mutex);
                    --m_lighting;
                    m_lit.push_back(std::move(band));
                }
                m_changed.notify_all();
                continue;
            }
            // The lit rows are opaque: a band no caption reaches is encoded as it is.
            QImage done(band.rows.get(), width, rows, m_stride, QImage::Format_RGBA8888);
            const bool added = !m_captions->crosses(y0, rows)
                ? m_file->addBand(band.index, done)
                : m_file->addBand(band.index, m_captions->draw(std::move(done), y0));
            {
                std::lock_guard lock(m_mutex);
                m_free.push_back(std::move(band));
                if (!added)
                    m_failed = true;
            }
            m_changed.notify_all();
            if (!added)
                return;
        }
    }

    QString m_target;
    BandBuffers* m_buffers; // null: the buffers are this photo's own
    size_t m_bufferBytes = 0;
    qreal m_previewWidth;
    bool m_keepExisting;
    int m_workers;
    bool m_started = false;
    std::unique_ptr<imageio::JpegRowDecoder> m_decoder;
    QSize m_size;
    int m_bandRows = 0;
    qsizetype m_stride = 0;
    std::shared_ptr<imageio::JpegEncoder::StripFile> m_file;
    std::future<std::shared_ptr<const LitPhotoBands>> m_making;
    std::once_flag m_litOnce;
    std::shared_ptr<const LitPhotoBands> m_lightAndTable;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<BandCaptions> m_captions; // set once rendered
    // Band buffers: free, decoded, and lit waiting for their captions and encoding.
    std::deque<Band> m_free, m_ready, m_lit;
    int m_lighting = 0; // bands being lit
    bool m_decoded = false, m_failed = false, m_damaged = false, m_noLight = false;
    std::thread m_decoding;
};

// A photo of a batch, streamed; a rendered picture comes back uncommitted.
// `captions` may be called on any thread.
Streamed renderStreamed(const QString& photo, const QString& target, const RenderRecipe& r, const LitFor& litFor,
                        const std::function<std::vector<ExportCaption>()>& captions, int workers, bool keepExisting,
                        BandBuffers* buffers)
{
    StreamedRender render(photo, target, r, litFor, workers, keepExisting, buffers);
    return render.finish(captions, false, true);
}

// With SUNVALE_DEBUG_RENDER=1, which route each photo took, on stderr.
void traceRoute(const QString& photo, bool streamed)
{
    static const bool enabled = qEnvironmentVariableIntValue("SUNVALE_DEBUG_RENDER") == 1;
    if (enabled)
        std::fprintf(stderr, "sunvale-render: %s: %s\n", qPrintable(photo), streamed ? "streamed" : "whole picture");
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

// The most a batch holds for the light layers it keeps for the photos of each
// size, all sizes together (one photo of 16 megapixels).
constexpr qint64 kLightLayerBytes = qint64(64) << 20;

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
        QFuture<Streamed> streamed;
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

    ImageInfo info;
    recipe::applyEditState(r.edit, info);
    // JPEG pictures of JPEG photos are streamed, three photos at a time so that
    // their decoders keep the cores busy; a photo that cannot be streamed
    // (another format, a colour profile, an EXIF turn) takes the route below.
    // The captions are rendered here once the streams have started, so that
    // the first photos are decoded and lit meanwhile.
    std::promise<std::vector<ExportCaption>> captionsMade;
    const std::shared_future<std::vector<ExportCaption>> captionsReady = captionsMade.get_future().share();
    // The light and table of one size serve every photo of that size; with
    // more photos to come, the light layer is made once for all of them.
    std::mutex litMutex;
    std::map<std::pair<int, int>, std::shared_ptr<const LitPhotoBands>> litBySize;
    const bool several = std::count_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.error.isEmpty(); }) > 1;
    qint64 layerBytesLeft = several ? kLightLayerBytes : 0;
    const LitFor litFor = [&](QSize size) {
        std::lock_guard lock(litMutex);
        std::shared_ptr<const LitPhotoBands>& lit = litBySize[{size.width(), size.height()}];
        if (!lit) {
            std::unique_ptr<LitPhotoBands> made = LitPhotoBands::create(info, size);
            if (made && made->keepLightLayer(layerBytesLeft))
                layerBytesLeft -= qint64(size.width()) * size.height() * 4;
            lit = std::move(made);
        }
        return lit;
    };
    BandBuffers buffers;
    QThreadPool streams;
    constexpr int kStreams = 3;
    streams.setMaxThreadCount(kStreams);
    if (!r.png) {
        const int bandWorkers = std::max(1, QThread::idealThreadCount() / kStreams);
        for (Job& job : jobs) {
            if (job.error.isEmpty())
                job.streamed = QtConcurrent::run(&streams, [&r, &litFor, &captionsReady, &buffers, bandWorkers,
                                                            photo = job.photo, target = job.target] {
                    return renderStreamed(photo, target, r, litFor, [&captionsReady] { return captionsReady.get(); },
                                          bandWorkers, !r.overwrite, &buffers);
                });
        }
    }
    const std::vector<ExportCaption> captions = renderedCaptions(r);
    captionsMade.set_value(captions);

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
            if (job.error.isEmpty() && !job.streamed.isValid())
                job.read = QtConcurrent::run(&workers, readPhoto, job.photo);
        }
    };
    std::deque<size_t> writing;
    auto finishOldestWrite = [&] {
        Job& job = jobs[writing.front()];
        writing.pop_front();
        job.error = job.written.result();
    };

    Progress progress(int(jobs.size()));
    for (size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        progress.show(int(i) + 1, QFileInfo(job.photo).fileName());
        readAhead(i + kReadAhead);
        if (!job.error.isEmpty())
            continue;
        ReadPhoto read;
        if (job.streamed.isValid()) {
            Streamed streamed = job.streamed.result();
            job.streamed = {};
            // Put in place here, so that the photo's stream can go on to the next
            // photo while this one's file is made durable.
            if (streamed.uncommitted)
                streamed = commitStreamed(*streamed.uncommitted, job.target, !r.overwrite);
            traceRoute(job.photo, streamed.outcome != Streamed::Declined);
            if (streamed.outcome == Streamed::Rendered)
                continue;
            if (streamed.outcome == Streamed::Failed) {
                job.error = streamed.error;
                continue;
            }
            read = readPhoto(job.photo);
        } else {
            traceRoute(job.photo, false);
            read = job.read.takeResult();
            job.read = {};
        }
        if (!read.error.isEmpty()) {
            job.error = read.error;
            continue;
        }
        QImage picture = composeLitPhoto(std::move(read.photo), info);
        if (picture.isNull()) {
            job.error = QStringLiteral("The picture could not be composed.");
            continue;
        }
        picture = drawCaptions(std::move(picture), r.previewWidth, captions);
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

// The edit state of a recipe, for the single-photo routes.
ImageInfo editStateOf(const RenderRecipe& r)
{
    ImageInfo info;
    recipe::applyEditState(r.edit, info);
    return info;
}

// A single JPEG photo to a JPEG picture: the route that can start decoding
// before the application and its fonts are up.
bool mayStream(const RenderRecipe& r)
{
    return r.outputDirectory.isEmpty() && !r.demo && outputFormat(r.output) == OutputFormat::Jpeg;
}

} // namespace

int main(int argc, char** argv)
{
    imageio::installQuietImageReading();
    // A single photo starts decoding at once, while the application and its
    // fonts start up; should the application take some of the arguments as its
    // own, the start is dropped below and the photo is rendered from scratch.
    QStringList early;
    for (int i = 1; i < argc; ++i)
        early << QString::fromLocal8Bit(argv[i]);
    std::optional<RenderRecipe> earlyRecipe;
    ImageInfo earlyInfo;
    std::unique_ptr<StreamedRender> started;
    if (RecipeResult e = parseRenderArguments(early); e.recipe && !e.helpRequested && mayStream(*e.recipe)) {
        earlyRecipe = std::move(e.recipe);
        applyConfiguredLimits(earlyRecipe->maxImagePixels, earlyRecipe->maxTextureSide);
        earlyInfo = editStateOf(*earlyRecipe);
        started = std::make_unique<StreamedRender>(
            earlyRecipe->photo, earlyRecipe->output, *earlyRecipe,
            [&earlyInfo](QSize size) {
                return std::shared_ptr<const LitPhotoBands>(LitPhotoBands::create(earlyInfo, size));
            },
            QThread::idealThreadCount(), false);
    }

    // Captions need fonts and the toolkit's views, so this is a GUI application,
    // on the offscreen platform unless told otherwise: it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gPreviousHandler = qInstallMessageHandler(quietPlatformStart);
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args != early)
        started.reset();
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

    const ImageInfo info = editStateOf(r);
    const bool png = outputFormat(r.output) == OutputFormat::Png;
    // Rendered once, for whichever route the photo takes.
    std::optional<std::vector<ExportCaption>> rendered;
    auto captions = [&] {
        if (!rendered)
            rendered = renderedCaptions(r);
        return *rendered;
    };
    if (mayStream(r)) {
        if (!started) {
            started = std::make_unique<StreamedRender>(
                r.photo, r.output, r,
                [&info](QSize size) { return std::shared_ptr<const LitPhotoBands>(LitPhotoBands::create(info, size)); },
                QThread::idealThreadCount(), false);
        }
        const Streamed streamed = started->finish(captions);
        started.reset();
        traceRoute(r.photo, streamed.outcome != Streamed::Declined);
        if (streamed.outcome == Streamed::Rendered)
            return 0;
        if (streamed.outcome == Streamed::Failed)
            return failWith(streamed.code == 3 ? QStringLiteral("%1: %2").arg(r.photo, streamed.error) : streamed.error,
                            streamed.code);
    } else if (!r.demo) {
        traceRoute(r.photo, false);
    }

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

    QImage picture = composeLitPhoto(std::move(photo), info);
    if (picture.isNull())
        return failWith(QStringLiteral("The picture could not be composed."), 4);
    // The captions are made as the app makes them, on a preview of the recipe's width.
    picture = drawCaptions(std::move(picture), r.previewWidth, captions());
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
