// The export's steps at 3000 x 3000, one by one, to show where sunvale-render's time
// goes. Run pinned to two cores: taskset -c 0,1 build/bench/render/bench_export
#include "edit/ImageInfo.h"
#include "edit/ShareImage.h"
#include "platform/image/ImageCodec.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times decoding, light building, composing and JPEG encoding separately, then decode, compose and
// encode as one chain. The steps share one generated JPEG and one set of edit settings, so their
// times can be set against the whole. Each benchmark prepares its inputs ahead of its loop, apart
// from the JPEG, which is built on first use and then kept.
constexpr int kSide = 3000;

// A photo-like picture: smooth gradients with texture, so JPEG has real work to do.
const QByteArray& photoJpeg()
{
    static const QByteArray bytes = [] {
        QImage img(kSide, kSide, QImage::Format_RGBX8888);
        for (int y = 0; y < kSide; ++y) {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < kSide; ++x) {
                const double n = std::sin(x * 0.013 + std::sin(y * 0.007) * 3) * 0.5 + 0.5;
                // The unsigned products wrap modulo 2^32, giving repeatable noise: every run
                // encodes the same pixels.
                const unsigned h = (x * 73856093u) ^ (y * 19349663u);
                // With n between 0 and 1, red peaks at 40 + 150 + 15 = 205, so the cast to uchar
                // cannot wrap; green and blue stay below 196.
                row[4 * x + 0] = uchar(40 + 150 * n + (h & 15));
                row[4 * x + 1] = uchar(60 + 120 * (1 - n) + ((h >> 4) & 15));
                row[4 * x + 2] = uchar(80 + 100 * (y / double(kSide)) + ((h >> 8) & 15));
                // RGBX8888 requires the unused fourth byte to be 255.
                row[4 * x + 3] = 255;
            }
        }
        return imageio::encodeJpeg(img, 92);
    }();
    return bytes;
}

ImageInfo benchInfo()
{
    ImageInfo info;
    info.setLight(12);
    info.setHue(0.7f);
    info.setOpacity(0.8f);
    info.setFilter(9);
    return info;
}

void BM_DecodePhoto(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(imageio::decodeBytes(photoJpeg()));
}

void BM_BuildLight(benchmark::State& state)
{
    ImageInfo info = benchInfo();
    // Argument 1 adds a quarter turn (pi/2 radians) and a mirror; argument 0 measures the upright
    // case.
    info.setRotate(state.range(0) ? 1.5707964f : 0.0f);
    info.setHorizontalFlip(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildExportLight(info, QSize(kSide, kSide)));
}

void BM_ComposeLitPhoto(benchmark::State& state)
{
    // Decoded outside the loop, so only composing is timed.
    const QImage photo = imageio::decodeBytes(photoJpeg()).image;
    const ImageInfo info = benchInfo();
    for (auto _ : state)
        benchmark::DoNotOptimize(composeLitPhoto(photo, info));
}

void BM_EncodeResult(benchmark::State& state)
{
    const QImage picture = composeLitPhoto(imageio::decodeBytes(photoJpeg()).image, benchInfo());
    for (auto _ : state)
        benchmark::DoNotOptimize(imageio::encodeJpeg(picture, 100));
}

void BM_WholeExport(benchmark::State& state)
{
    const ImageInfo info = benchInfo();
    for (auto _ : state) {
        QImage picture = composeLitPhoto(imageio::decodeBytes(photoJpeg()).image, info);
        benchmark::DoNotOptimize(imageio::encodeJpeg(picture, 100));
    }
}

// Wall-clock time also covers work done on other threads, which the main thread's CPU time would
// miss.
BENCHMARK(BM_DecodePhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildLight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeLitPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeResult)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WholeExport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt takes its own options out of argv first, leaving the rest for the benchmark library.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
