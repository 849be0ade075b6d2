#include "platform/image/JpegEncoder.h"

#include "platform/image/Metadata.h"

#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif
#include <QThread>

#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace imageio::JpegEncoder {
namespace {

// Below this many pixels a second thread costs more than it saves.
constexpr qint64 kParallelThreshold = 1'000'000;
constexpr int kMaxThreads = 8;

struct Source {
    QImage image; // keeps converted pixels alive
    int pixelFormat = TJPF_RGBX;
    int subsampling = TJSAMP_444;
};

// The image's own pixels wherever TurboJPEG can read them as they are.
std::optional<Source> prepare(const QImage& image, int quality)
{
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return std::nullopt;
    Source s;
    s.subsampling = quality >= 90 ? TJSAMP_444 : TJSAMP_420;
    switch (image.format()) {
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        s.image = image;
        s.pixelFormat = TJPF_RGBX;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        s.image = image;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        s.pixelFormat = TJPF_BGRX;
#else
        s.pixelFormat = TJPF_XRGB;
#endif
        break;
    case QImage::Format_RGB888:
        s.image = image;
        s.pixelFormat = TJPF_RGB;
        break;
    case QImage::Format_BGR888:
        s.image = image;
        s.pixelFormat = TJPF_BGR;
        break;
    case QImage::Format_Grayscale8:
        s.image = image;
        s.pixelFormat = TJPF_GRAY;
        s.subsampling = TJSAMP_GRAY;
        break;
    default:
        // Premultiplied and all other formats: straight colour in RGBA order.
        s.image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
        s.pixelFormat = TJPF_RGBX;
        break;
    }
    if (s.image.isNull())
        return std::nullopt;
    return s;
}

// A band's rows as they are where TurboJPEG can read them: premultiplied
// pixels that are all opaque hold their straight colours already.
std::optional<Source> prepareOpaque(const QImage& image, int quality)
{
    QImage straight = image;
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        straight.reinterpretAsFormat(QImage::Format_RGB32);
    else if (image.format() == QImage::Format_RGBA8888_Premultiplied)
        straight.reinterpretAsFormat(QImage::Format_RGBX8888);
    return prepare(straight, quality);
}

// Encodes rows [firstRow, firstRow + rows) of the source as a JPEG of its own.
QByteArray compressRows(const Source& s, int firstRow, int rows, int quality)
{
    tjhandle tj = tjInitCompress();
    if (!tj)
        return {};
    const int width = s.image.width();
    const unsigned long capacity = tjBufSize(width, rows, s.subsampling);
    QByteArray out;
    if (capacity != static_cast<unsigned long>(-1)) {
        out.resize(qsizetype(capacity));
        auto* buffer = reinterpret_cast<unsigned char*>(out.data());
        unsigned long size = capacity;
        // The worst-case buffer is reserved up front so TurboJPEG never
        // reallocates (and copies) while it writes.
        if (tjCompress2(tj, s.image.constScanLine(firstRow), width, int(s.image.bytesPerLine()), rows, s.pixelFormat,
                        &buffer, &size, s.subsampling, quality, TJFLAG_NOREALLOC)
            == 0) {
            out.resize(qsizetype(size));
        } else {
            out.clear();
        }
    }
    tjDestroy(tj);
    return out;
}

// A whole source as a JPEG of its own, for a band of a picture being streamed:
// each thread keeps its TurboJPEG handle and its worst-case output buffer from
// band to band, so a band costs no fresh memory. The bytes stay in that buffer
// (wrapped, not copied) until the thread's next band: the caller copies what it
// keeps longer.
QByteArray compressBand(const Source& s, int quality)
{
    struct Encoder {
        tjhandle tj = tjInitCompress();
        std::vector<unsigned char> buffer;
        ~Encoder()
        {
            if (tj)
                tjDestroy(tj);
        }
    };
    thread_local Encoder encoder;
    if (!encoder.tj)
        return {};
    const int width = s.image.width(), rows = s.image.height();
    const unsigned long capacity = tjBufSize(width, rows, s.subsampling);
    if (capacity == static_cast<unsigned long>(-1))
        return {};
    if (encoder.buffer.size() < capacity)
        encoder.buffer.resize(capacity);
    unsigned char* buffer = encoder.buffer.data();
    unsigned long size = capacity;
    if (tjCompress2(encoder.tj, s.image.constBits(), width, int(s.image.bytesPerLine()), rows, s.pixelFormat, &buffer,
                    &size, s.subsampling, quality, TJFLAG_NOREALLOC)
        != 0)
        return {};
    return QByteArray::fromRawData(reinterpret_cast<const char*>(buffer), qsizetype(size));
}

quint16 be16(const uchar* p) { return quint16(p[0] << 8 | p[1]); }

// Where the parts of a TurboJPEG baseline stream lie: the frame header's
// height field, the start of the SOS segment, and the entropy-coded data.
struct StreamLayout {
    qsizetype heightField = -1;
    qsizetype sosStart = -1;
    qsizetype dataStart = -1;
    qsizetype dataEnd = -1; // the EOI marker
};

std::optional<StreamLayout> layoutOf(const QByteArray& jpeg)
{
    const auto* d = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8 || d[n - 2] != 0xFF || d[n - 1] != 0xD9)
        return std::nullopt;
    StreamLayout l;
    qsizetype pos = 2;
    while (pos + 4 <= n && d[pos] == 0xFF) {
        const uchar marker = d[pos + 1];
        const qsizetype length = be16(d + pos + 2);
        if (length < 2 || pos + 2 + length > n)
            return std::nullopt;
        if (marker == 0xC0) {
            if (length < 7)
                return std::nullopt;
            l.heightField = pos + 5;
        } else if (marker == 0xDA) {
            l.sosStart = pos;
            l.dataStart = pos + 2 + length;
            l.dataEnd = n - 2;
            break;
        } else if (marker == 0xDD || (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)) {
            return std::nullopt; // not the plain baseline stream we expect
        }
        pos += 2 + length;
    }
    if (l.heightField < 0 || l.sosStart < 0 || l.dataStart > l.dataEnd)
        return std::nullopt;
    return l;
}

// Headers of two bands must match byte for byte apart from the frame height.
bool sameHeaders(const QByteArray& a, const StreamLayout& la, const QByteArray& b, const StreamLayout& lb)
{
    if (la.dataStart != lb.dataStart || la.heightField != lb.heightField)
        return false;
    const char* pa = a.constData();
    const char* pb = b.constData();
    const qsizetype h = la.heightField;
    return std::memcmp(pa, pb, size_t(h)) == 0
        && std::memcmp(pa + h + 2, pb + h + 2, size_t(la.dataStart - h - 2)) == 0;
}

} // namespace

QByteArray encodeWhole(const QImage& image, int quality)
{
    quality = std::clamp(quality, 1, 100);
    const std::optional<Source> s = prepare(image, quality);
    if (!s)
        return {};
    return compressRows(*s, 0, s->image.height(), quality);
}

QByteArray encodeStrips(const QImage& image, int quality, int threads)
{
    quality = std::clamp(quality, 1, 100);
    threads = std::clamp(threads, 1, kMaxThreads);
    const std::optional<Source> s = prepare(image, quality);
    if (!s)
        return {};
    const int width = s->image.width();
    const int height = s->image.height();
    const int mcuWidth = tjMCUWidth[s->subsampling];
    const int mcuHeight = tjMCUHeight[s->subsampling];
    const qint64 mcusPerRow = (width + mcuWidth - 1) / mcuWidth;
    const qint64 mcuRows = (height + mcuHeight - 1) / mcuHeight;

    // The restart interval is a 16-bit count of MCUs and the same for every
    // band, so a band is at most 65535 MCUs. Use a multiple of the thread
    // count of bands so the workers get equal shares.
    const qint64 maxRowsPerBand = std::max<qint64>(1, 65535 / mcusPerRow);
    qint64 bands = std::max<qint64>(threads, (mcuRows + maxRowsPerBand - 1) / maxRowsPerBand);
    bands = (bands + threads - 1) / threads * threads;
    const qint64 rowsPerBand = (mcuRows + bands - 1) / bands;
    bands = (mcuRows + rowsPerBand - 1) / rowsPerBand;
    if (bands < 2)
        return compressRows(*s, 0, height, quality);
    const int bandHeight = int(rowsPerBand * mcuHeight);

    std::vector<QByteArray> parts(static_cast<size_t>(bands));
    std::atomic<qint64> next{0};
    auto work = [&] {
        for (qint64 b = next++; b < bands; b = next++) {
            const int first = int(b * bandHeight);
            parts[size_t(b)] = compressRows(*s, first, std::min(bandHeight, height - first), quality);
        }
    };
    {
        std::vector<std::jthread> workers;
        for (int t = 1; t < std::min<qint64>(threads, bands); ++t)
            workers.emplace_back(work);
        work();
    }

    std::vector<StreamLayout> layouts;
    qsizetype total = 0;
    for (const QByteArray& part : parts) {
        const std::optional<StreamLayout> l = part.isEmpty() ? std::nullopt : layoutOf(part);
        if (!l || (!layouts.empty() && !sameHeaders(parts[0], layouts[0], part, *l)))
            return compressRows(*s, 0, height, quality);
        layouts.push_back(*l);
        total += l->dataEnd - l->dataStart + 2;
    }

    const QByteArray& head = parts[0];
    const StreamLayout& h = layouts[0];
    QByteArray out;
    out.reserve(h.dataStart + 6 + total);
    out.append(head.constData(), h.sosStart);
    out[h.heightField] = char(height >> 8);
    out[h.heightField + 1] = char(height & 0xFF);
    const quint16 interval = quint16(rowsPerBand * mcusPerRow);
    const char dri[] = {char(0xFF), char(0xDD), 0, 4, char(interval >> 8), char(interval & 0xFF)};
    out.append(dri, sizeof dri);
    out.append(head.constData() + h.sosStart, h.dataStart - h.sosStart);
    for (size_t b = 0; b < parts.size(); ++b) {
        const StreamLayout& l = layouts[b];
        out.append(parts[b].constData() + l.dataStart, l.dataEnd - l.dataStart);
        if (b + 1 < parts.size()) {
            const char rst[] = {char(0xFF), char(0xD0 + b % 8)};
            out.append(rst, 2);
        }
    }
    const char eoi[] = {char(0xFF), char(0xD9)};
    out.append(eoi, 2);
    return out;
}

// ---------------------------------------------------------------------------
// StripFile

struct StripFile::State {
    struct Part {
        QByteArray jpeg; // the band as a JPEG of its own
        StreamLayout layout;
        bool done = false;
    };

    QSaveFile file;
    QSize size;
    int quality = 100;
    int bandRows = 0;
    int bands = 0;
    int mcusPerRow = 0;
    QByteArray exif;
    bool keepLocation = false;

    std::mutex mutex; // guards everything below and the file
    std::vector<Part> parts;
    QByteArray head;  // the first band's headers, for comparing the others
    StreamLayout headLayout;
    int nextToWrite = 0;
    bool failed = false;
    QString error;

    explicit State(const QString& path) : file(path) {}

    void fail(const QString& why)
    {
        if (!failed)
            error = why;
        failed = true;
    }
    bool writeBytes(const char* data, qsizetype size)
    {
        if (file.write(data, size) != size) {
            fail(QStringLiteral("Cannot write %1.").arg(file.fileName()));
            return false;
        }
        return true;
    }
    bool writeHeader(const QByteArray& first, const StreamLayout& l);
    bool writeBand(const QByteArray& jpeg, const StreamLayout& l);
    void writeReady();
    void startWriteBack();
    qint64 writtenBack = 0; // bytes whose write-out has been started
};

namespace {

// Where the SOS segment of a JPEG ends and its entropy-coded data begins.
qsizetype scanDataStart(const QByteArray& jpeg)
{
    const auto* d = reinterpret_cast<const uchar*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return -1;
    qsizetype pos = 2;
    while (pos + 4 <= n && d[pos] == 0xFF) {
        const qsizetype length = be16(d + pos + 2);
        if (length < 2 || pos + 2 + length > n)
            return -1;
        if (d[pos + 1] == 0xDA)
            return pos + 2 + length;
        pos += 2 + length;
    }
    return -1;
}

} // namespace

// The whole picture's headers: the first band's with the full height and the
// restart interval, and the photo's camera data when it has some.
bool StripFile::State::writeHeader(const QByteArray& first, const StreamLayout& l)
{
    QByteArray header;
    header.reserve(l.dataStart + 6);
    header.append(first.constData(), l.sosStart);
    header[l.heightField] = char(size.height() >> 8);
    header[l.heightField + 1] = char(size.height() & 0xFF);
    const quint16 interval = quint16(bandRows / rowUnit(quality) * mcusPerRow);
    const char dri[] = {char(0xFF), char(0xDD), 0, 4, char(interval >> 8), char(interval & 0xFF)};
    header.append(dri, sizeof dri);
    header.append(first.constData() + l.sosStart, l.dataStart - l.sosStart);
    if (!exif.isEmpty()) {
        // The metadata library writes whole files: it is given the headers over
        // the first band's data, and its headers are kept.
        const QByteArray data = first.mid(l.dataStart, l.dataEnd - l.dataStart) + QByteArray("ÿÙ", 2);
        QByteArray withExif = header + data;
        if (copyExif(exif, withExif, keepLocation)) {
            const qsizetype start = scanDataStart(withExif);
            if (start < 0 || withExif.size() - start != data.size()
                || std::memcmp(withExif.constData() + start, data.constData(), size_t(data.size())) != 0) {
                fail(QStringLiteral("The picture could not be encoded."));
                return false;
            }
            withExif.truncate(start);
            header = std::move(withExif);
        }
    }
    return writeBytes(header.constData(), header.size());
}

// Writes band nextToWrite, encoded as `jpeg`, and the marker after it.
bool StripFile::State::writeBand(const QByteArray& jpeg, const StreamLayout& l)
{
    if (nextToWrite == 0 && !writeHeader(jpeg, l))
        return false;
    if (!writeBytes(jpeg.constData() + l.dataStart, l.dataEnd - l.dataStart))
        return false;
    const char marker[] = {char(0xFF), char(nextToWrite + 1 < bands ? 0xD0 + nextToWrite % 8 : 0xD9)};
    if (!writeBytes(marker, 2))
        return false;
    ++nextToWrite;
    return true;
}

// Writes the bands that are done and next in line, and lets their bytes go.
void StripFile::State::writeReady()
{
    while (!failed && nextToWrite < bands && parts[size_t(nextToWrite)].done) {
        Part& p = parts[size_t(nextToWrite)];
        if (!writeBand(p.jpeg, p.layout))
            return;
        p.jpeg = QByteArray();
    }
    startWriteBack();
}

// The file is made durable when it is committed; starting the write-out of
// what is written as the bands come makes that last wait a short one.
void StripFile::State::startWriteBack()
{
    constexpr qint64 kStep = qint64(2) << 20;
    if (failed || file.pos() - writtenBack < kStep || !file.flush())
        return;
    const qint64 end = file.pos();
#ifdef Q_OS_LINUX
    ::sync_file_range(file.handle(), writtenBack, end - writtenBack, SYNC_FILE_RANGE_WRITE);
#endif
    writtenBack = end;
}

StripFile::StripFile(const QString& path, QSize size, int quality, int bandRows, QByteArray exif, bool keepLocation)
    : m_state(std::make_unique<State>(path))
{
    State& s = *m_state;
    s.size = size;
    s.quality = std::clamp(quality, 1, 100);
    s.bandRows = bandRows;
    s.exif = std::move(exif);
    s.keepLocation = keepLocation;
    const int unit = rowUnit(s.quality);
    if (size.isEmpty() || size.width() > 65535 || size.height() > 65535 || bandRows <= 0 || bandRows % unit != 0
        || bandRows > maxBandRows(size.width(), s.quality)) {
        s.fail(QStringLiteral("The picture could not be encoded."));
        return;
    }
    const int mcuWidth = s.quality >= 90 ? tjMCUWidth[TJSAMP_444] : tjMCUWidth[TJSAMP_420];
    s.mcusPerRow = (size.width() + mcuWidth - 1) / mcuWidth;
    s.bands = (size.height() + bandRows - 1) / bandRows;
    s.parts.resize(size_t(s.bands));
    s.file.setDirectWriteFallback(false); // never write in place, even where renaming is refused
    if (!s.file.open(QIODevice::WriteOnly))
        s.fail(QStringLiteral("Cannot write %1.").arg(path));
}

StripFile::~StripFile()
{
    if (m_state->file.isOpen())
        m_state->file.cancelWriting();
}

int StripFile::rowUnit(int quality)
{
    return quality >= 90 ? tjMCUHeight[TJSAMP_444] : tjMCUHeight[TJSAMP_420];
}

int StripFile::maxBandRows(int width, int quality)
{
    const int mcuWidth = quality >= 90 ? tjMCUWidth[TJSAMP_444] : tjMCUWidth[TJSAMP_420];
    const int mcusPerRow = std::max(1, (width + mcuWidth - 1) / mcuWidth);
    return 65535 / mcusPerRow * rowUnit(quality);
}

int StripFile::bandCount() const
{
    return m_state->bands;
}

bool StripFile::addBand(int index, const QImage& rows)
{
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (s.failed)
            return false;
        const int expected = index >= 0 && index < s.bands ? std::min(s.bandRows, s.size.height() - index * s.bandRows) : -1;
        if (expected < 0 || s.parts[size_t(index)].done || rows.width() != s.size.width() || rows.height() != expected) {
            s.fail(QStringLiteral("The picture could not be encoded."));
            return false;
        }
    }
    const std::optional<Source> source = prepareOpaque(rows, s.quality);
    QByteArray jpeg = source ? compressBand(*source, s.quality) : QByteArray();
    const std::optional<StreamLayout> layout = jpeg.isEmpty() ? std::nullopt : layoutOf(jpeg);

    std::lock_guard lock(s.mutex);
    if (!layout) {
        s.fail(QStringLiteral("The picture could not be encoded."));
        return false;
    }
    // Every band must share the first's tables, or the joined file would lie.
    if (s.head.isEmpty()) {
        s.head = jpeg.left(layout->dataStart);
        s.headLayout = *layout;
    } else if (!sameHeaders(s.head, s.headLayout, jpeg, *layout)) {
        s.fail(QStringLiteral("The picture could not be encoded."));
        return false;
    }
    State::Part& part = s.parts[size_t(index)];
    part.done = true;
    if (index == s.nextToWrite) {
        // Next in line: written straight from the encoder's buffer.
        if (!s.writeBand(jpeg, *layout))
            return false;
    } else {
        // Kept until the bands before it are written; the encoder's buffer is
        // this thread's next band's.
        part.jpeg = QByteArray(jpeg.constData(), jpeg.size());
        part.layout = *layout;
    }
    s.writeReady();
    return !s.failed;
}

bool StripFile::commit()
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (!s.failed && s.nextToWrite != s.bands)
        s.fail(QStringLiteral("The picture could not be encoded."));
    if (s.failed) {
        if (s.file.isOpen())
            s.file.cancelWriting();
        return false;
    }
    if (!s.file.commit()) {
        s.fail(QStringLiteral("Cannot write %1.").arg(s.file.fileName()));
        return false;
    }
    return true;
}

QString StripFile::error() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->error;
}

QByteArray encode(const QImage& image, int quality)
{
    const int threads = std::min(QThread::idealThreadCount(), kMaxThreads);
    if (threads < 2 || qint64(image.width()) * image.height() < kParallelThreshold)
        return encodeWhole(image, quality);
    return encodeStrips(image, quality, threads);
}

} // namespace imageio::JpegEncoder
