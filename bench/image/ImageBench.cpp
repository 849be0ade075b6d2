// Decode and encode speed of the picture codecs at photo sizes.
// The export budget is 0.2 s on 2 cores for decode 3000² + processing + encode
// 3000² at quality 100; run with --benchmark_filter and taskset -c 0,1 to see
// the 2-core figures.
#include "platform/image/ColourSpace.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/JpegEncoder.h"
#include "platform/image/Metadata.h"
#include "platform/image/Orientation.h"
#include "tests/image/ExifFixtures.h"

#include <benchmark/benchmark.h>

#include <QColorSpace>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <map>

namespace {

// Photo-like content: smooth light with fine grain, so the entropy coder has
// about as much to do as with a camera picture at this quality.
QImage photoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBX8888);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 28) - 8;
            p[0] = uchar(std::clamp(x * 200 / width + 30 + grain, 0, 255));
            p[1] = uchar(std::clamp(y * 180 / height + 40 + grain, 0, 255));
            p[2] = uchar(std::clamp((x + y) * 120 / (width + height) + 90 + grain, 0, 255));
            p[3] = 255;
        }
    }
    return image;
}

const QImage& picture(int width, int height)
{
    static std::map<std::pair<int, int>, QImage> cache;
    auto& image = cache[{width, height}];
    if (image.isNull())
        image = photoLike(width, height);
    return image;
}

const QByteArray& jpeg(int width, int height)
{
    static std::map<std::pair<int, int>, QByteArray> cache;
    auto& bytes = cache[{width, height}];
    if (bytes.isEmpty())
        bytes = imageio::JpegEncoder::encodeWhole(picture(width, height), 100);
    return bytes;
}

void BM_DecodeJpeg(benchmark::State& state)
{
    const QByteArray& bytes = jpeg(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        imageio::DecodedImage d = imageio::decodeBytes(bytes);
        if (!d)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(d.image.constBits());
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpeg)->Args({3000, 3000})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void BM_EncodeJpegWhole(benchmark::State& state)
{
    const QImage& image = picture(int(state.range(0)), int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(imageio::JpegEncoder::encodeWhole(image, 100).size());
}
BENCHMARK(BM_EncodeJpegWhole)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_EncodeJpegStrips(benchmark::State& state)
{
    const QImage& image = picture(3000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(imageio::JpegEncoder::encodeStrips(image, 100, int(state.range(0))).size());
}
BENCHMARK(BM_EncodeJpegStrips)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the app calls: strips on as many cores as there are (up to 8).
void BM_EncodeJpeg(benchmark::State& state)
{
    const QImage& image = picture(3000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(imageio::encodeJpeg(image, 100).size());
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApplyOrientation(benchmark::State& state)
{
    const QImage& image = picture(4000, 3000);
    const int orientation = int(state.range(0));
    for (auto _ : state) {
        QImage copy = image.copy(); // in-place orientations need their own pixels
        benchmark::DoNotOptimize(imageio::applyOrientation(std::move(copy), orientation).constBits());
    }
}
BENCHMARK(BM_ApplyOrientation)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Our own files (the photo cache, exports) carry restart markers at whole MCU
// rows and decode in bands on all cores.
void BM_DecodeOwnJpeg(benchmark::State& state)
{
    static const QByteArray bytes = imageio::encodeJpeg(picture(3000, 3000), 100);
    for (auto _ : state) {
        imageio::DecodedImage d = imageio::decodeBytes(bytes);
        if (!d)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(d.image.constBits());
    }
}
BENCHMARK(BM_DecodeOwnJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decode 3000² of our own file, then encode it again at quality 100: the
// codec's share of the export.
void BM_ExportCodecs(benchmark::State& state)
{
    static const QByteArray bytes = imageio::encodeJpeg(picture(3000, 3000), 100);
    for (auto _ : state) {
        imageio::DecodedImage d = imageio::decodeBytes(bytes);
        benchmark::DoNotOptimize(imageio::encodeJpeg(d.image, 100).size());
    }
}
BENCHMARK(BM_ExportCodecs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// The export's real first step: the photo cache file read from disk and decoded.
void BM_DecodeOwnJpegFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.pic");
    if (imageio::saveJpeg(picture(3000, 3000), path) != imageio::ImageError::None) {
        state.SkipWithError("could not write the file");
        return;
    }
    for (auto _ : state) {
        imageio::DecodedImage d = imageio::decodeFile(path);
        if (!d)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(d.image.constBits());
    }
}
BENCHMARK(BM_DecodeOwnJpegFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// A camera-sized photo (12 megapixels, no restart markers, as a camera writes
// it) decoded untagged, with an sRGB profile, and with an Adobe RGB profile:
// what the conversion to sRGB adds to a decode.
void BM_DecodeTaggedJpeg(benchmark::State& state)
{
    static const QByteArray untagged = jpeg(4000, 3000);
    const QColorSpace::NamedColorSpace spaces[] = {QColorSpace::SRgb, QColorSpace::SRgb, QColorSpace::AdobeRgb};
    QByteArray bytes = untagged;
    if (state.range(0) > 0) {
        const QByteArray payload = QByteArray("ICC_PROFILE\0\1\1", 14) + QColorSpace(spaces[state.range(0)]).iccProfile();
        const int length = int(payload.size()) + 2;
        bytes.insert(2, QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload);
    }
    for (auto _ : state) {
        imageio::DecodedImage d = imageio::decodeBytes(bytes);
        if (!d)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(d.image.constBits());
    }
    state.SetLabel(state.range(0) == 0 ? "untagged" : state.range(0) == 1 ? "sRGB" : "Adobe RGB");
}
BENCHMARK(BM_DecodeTaggedJpeg)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conversion alone on a 12-megapixel frame: ours in bands on several
// threads (0), Qt's QImage::convertToColorSpace in one piece (1).
void BM_ConvertToSRgb(benchmark::State& state)
{
    const QImage& frame = picture(4000, 3000);
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    for (auto _ : state) {
        state.PauseTiming();
        QImage image = frame.copy();
        image.setColorSpace(adobe);
        state.ResumeTiming();
        if (state.range(0) == 0)
            imageio::convertToSRgb(image, adobe);
        else
            image.convertToColorSpace(QColorSpace::SRgb);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(state.range(0) == 0 ? "bands" : "Qt whole");
}
BENCHMARK(BM_ConvertToSRgb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Putting a camera's EXIF into a 12-megapixel saved picture.
void BM_CopyExif(benchmark::State& state)
{
    static const QByteArray saved = imageio::encodeJpeg(picture(4000, 3000), 95);
    static const QByteArray original = exiffixtures::withLibraryExif(
        jpeg(400, 300), exiffixtures::cameraExif(imageio::encodeJpeg(picture(160, 120), 80)));
    for (auto _ : state) {
        QByteArray bytes = saved;
        if (!imageio::copyExif(original, bytes))
            state.SkipWithError("copy failed");
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_CopyExif)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
