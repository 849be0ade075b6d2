// Pipeline benchmarks. Targets are for two cores: run as
//   taskset -c 0,1 bench_gpu
// EditRefresh: one edit-mode refresh (submit light, photo, table; one blended frame
// handed to a preview sink) at preview sizes; targets 1.5 ms at 640 and 6 ms at 1336.
// Export: the three stages over 3000 x 3000 inputs read back as one picture; target a
// few tens of ms, with peak memory of at most three frames (photo source, light
// source, blend output): the counters report the peak in frames.
// Kernels: each kernel per instruction set, and the export's light resize against
// Qt's smooth scaling.
#include "platform/gpu/Kernels.h"
#include "platform/gpu/Pipeline.h"
#include "platform/gpu/PreviewSink.h"
#include "platform/gpu/Resize.h"
#include "platform/gpu/Sources.h"
#include "platform/gpu/Stages.h"
#include "platform/image/ImageCodec.h"
#include "resources/Resources.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>

#include <atomic>
#include <random>

namespace {

QImage randomImage(int w, int h, unsigned seed, QImage::Format format = QImage::Format_RGBX8888)
{
    QImage img(w, h, format);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = rng() | 0xFF000000u;
    }
    return img;
}

// A smooth picture: photos and lights are mostly gradients, which keeps table reads
// as local as they are in real use.
QImage smoothImage(int w, int h, int phase)
{
    QImage img(w, h, QImage::Format_RGBX8888);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t r = std::uint32_t((x * 255) / std::max(1, w - 1));
            const std::uint32_t g = std::uint32_t((y * 255) / std::max(1, h - 1));
            const std::uint32_t b = std::uint32_t(((x + y + phase) * 255) / std::max(1, w + h - 2)) & 0xFF;
            row[x] = r | (g << 8) | (b << 16) | 0xFF000000u;
        }
    }
    return img;
}

QImage lookupTable()
{
    QImage t = randomImage(512, 512, 7);
    return t;
}

// The built-in sample photo stretched to the size.
QImage samplePhoto(int w, int h)
{
    return QImage(resourcePath(QStringLiteral("Sample.jpg")))
        .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGBX8888);
}

// Counts the frames it is handed on the processing queue, where the frame is
// converted for the window; what is then posted to the main thread is not shown.
class NullSink : public gpu::PreviewSink {
public:
    void presentFrame(const QImage&) override {}
    std::atomic<int> frames{0};

protected:
    void receiveFrame(const gpu::Frame& frame, int index) override
    {
        ++frames;
        gpu::PreviewSink::receiveFrame(frame, index);
    }
};

void BM_EditRefresh(benchmark::State& state)
{
    const int side = int(state.range(0));
    auto& pipeline = gpu::Pipeline::shared();
    const int defaultThreads = pipeline.workerThreads();
    if (state.range(1) > 0)
        pipeline.setWorkerThreads(int(state.range(1)));
    auto light = gpu::StillImageSource::create(smoothImage(side, side, 0));
    auto photo = gpu::StillImageSource::create(smoothImage(side, side, 97));
    auto table = gpu::StillImageSource::create(lookupTable());
    auto hue = std::make_shared<gpu::ShaderStage>(gpu::programs::hueRotation());
    hue->setFloat("hueAdjust", 1.3f);
    hue->setFloat("opacity", 0.8f);
    auto lookup = std::make_shared<gpu::LookupStage>();
    auto blend = std::make_shared<gpu::ScreenBlendStage>();
    // The preview is the blend's only target, as in the application: the blend
    // is evaluated straight into the window's format.
    auto sink = std::make_shared<NullSink>();
    light->addTarget(hue);
    photo->addTarget(lookup);
    table->addTarget(lookup, 1);
    hue->addTarget(blend);
    lookup->addTarget(blend);
    blend->addTarget(sink);
    for (auto _ : state) {
        light->processImage();
        photo->processImage();
        table->processImage();
        pipeline.waitUntilIdle();
    }
    if (sink->frames != int(state.iterations()))
        state.SkipWithError("not one blended frame per refresh");
    state.counters["threads"] = pipeline.workerThreads();
    pipeline.setWorkerThreads(defaultThreads);
}
// Second argument: worker threads (0: the default, the CPUs this process may use).
BENCHMARK(BM_EditRefresh)
    ->Args({640, 0})
    ->Args({1336, 0})
    ->Args({640, 1})
    ->Args({1336, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

long statusKb(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeak()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_Export(benchmark::State& state)
{
    const int side = int(state.range(0));
    const double frameKb = double(side) * side * 4 / 1024;
    double peakFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The export hands over its decoded photo and its turned light: two frames.
        QImage lightImage = smoothImage(side, side, 0);
        QImage photoImage = smoothImage(side, side, 97);
        resetPeak();
        const long before = statusKb("VmRSS:");
        state.ResumeTiming();

        auto light = gpu::StillImageSource::create(std::move(lightImage));
        auto photo = gpu::StillImageSource::create(std::move(photoImage));
        auto table = gpu::StillImageSource::create(lookupTable());
        auto hue = std::make_shared<gpu::ShaderStage>(gpu::programs::hueRotation());
        hue->setFloat("hueAdjust", 0.7f);
        hue->setFloat("opacity", 0.9f);
        auto lookup = std::make_shared<gpu::LookupStage>();
        table->addTarget(lookup, 1);
        table->processImage();
        light->addTarget(hue);
        photo->addTarget(lookup);
        auto blend = std::make_shared<gpu::ScreenBlendStage>();
        hue->addTarget(blend);
        lookup->addTarget(blend);
        light->processImage();
        photo->processImage();
        QImage out = blend->readBack();
        benchmark::DoNotOptimize(out.constBits());

        state.PauseTiming();
        const long peak = statusKb("VmHWM:");
        if (before > 0 && peak > 0)
            peakFrames = std::max(peakFrames, 2.0 + double(peak - before) / frameKb);
        if (out.size() != QSize(side, side))
            state.SkipWithError("wrong output size");
        state.ResumeTiming();
    }
    state.counters["peak_frames"] = peakFrames;
}
BENCHMARK(BM_Export)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Kernels alone over a 1336 x 1336 frame on one thread, per instruction set.
void BM_Kernel(benchmark::State& state)
{
    const auto isa = gpu::kernels::Isa(state.range(0));
    const int kernel = int(state.range(1));
    gpu::kernels::forceIsa(isa);
    if (gpu::kernels::activeIsa() != isa) {
        state.SkipWithError("instruction set not available");
        gpu::kernels::useBestIsa();
        return;
    }
    if (isa == gpu::kernels::Isa::Avx512 && kernel < 2) {
        state.SkipWithError("only the lookup has an AVX-512 form");
        gpu::kernels::useBestIsa();
        return;
    }
    constexpr int n = 1336 * 1336;
    const QImage a = randomImage(1336, 1336, 1), b = smoothImage(1336, 1336, 3), t = lookupTable();
    std::vector<std::uint32_t> out(n);
    const gpu::kernels::LookupTable prepared(reinterpret_cast<const std::uint32_t*>(t.constBits()), 512);
    const auto* pa = reinterpret_cast<const std::uint32_t*>(a.constBits());
    const auto* pb = reinterpret_cast<const std::uint32_t*>(b.constBits());
    // A real photo through a real filter ("Vivid"): what the preview runs.
    const QImage photo = samplePhoto(1336, 1336);
    const QImage filter = QImage(resourcePath(QStringLiteral("lookup9.png"))).convertToFormat(QImage::Format_RGBA8888);
    const gpu::kernels::LookupTable preparedFilter(reinterpret_cast<const std::uint32_t*>(filter.constBits()),
                                                   int(filter.bytesPerLine() / 4));
    const auto* pp = reinterpret_cast<const std::uint32_t*>(photo.constBits());
    // Colours from a small corner of one tile pair, so that the entries read stay in
    // the L1 cache: the lookup's arithmetic alone.
    std::vector<std::uint32_t> nearby(pa, pa + n);
    for (std::uint32_t& p : nearby)
        p = (p & 0x0F0F0Fu) | 0x00400000u | 0xFF000000u;
    for (auto _ : state) {
        switch (kernel) {
        case 0:
            gpu::kernels::screenBlend(pa, 0, pb, 0, out.data(), n);
            break;
        case 1:
            gpu::kernels::hueRotation(pa, out.data(), n, 1.4f, 0.8f);
            break;
        case 2:
            gpu::kernels::lookup(pb, 0, prepared, out.data(), n);
            break;
        case 3:
            gpu::kernels::lookup(pa, 0, prepared, out.data(), n);
            break;
        case 4:
            gpu::kernels::lookup(pp, 0xFF000000u, preparedFilter, out.data(), n);
            break;
        case 5:
            gpu::kernels::lookup(nearby.data(), 0, prepared, out.data(), n);
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    gpu::kernels::useBestIsa();
    static const char* names[] = {"blend", "hue", "lookup(smooth)", "lookup(random)", "lookup(photo)",
                                  "lookup(in L1)"};
    state.SetLabel(std::string(names[kernel]) + " " + gpu::kernels::isaName(isa) + ", one thread");
    state.counters["ns/px"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Kernel)
    ->ArgsProduct({{int(gpu::kernels::Isa::Scalar), int(gpu::kernels::Isa::Sse2), int(gpu::kernels::Isa::Avx2),
                    int(gpu::kernels::Isa::Avx512)},
                   {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);

// The same kernels as the stages call them, one short row at a time (the 640-pixel
// preview), with the best instruction set: what a per-call cost would show in.
void BM_KernelRows(benchmark::State& state)
{
    const int kernel = int(state.range(0));
    constexpr int w = 640, h = 640;
    const QImage a = randomImage(w, h, 1), b = smoothImage(w, h, 3), t = lookupTable();
    const gpu::kernels::LookupTable prepared(reinterpret_cast<const std::uint32_t*>(t.constBits()), 512);
    benchmark::DoNotOptimize(prepared.neighbourhoods());
    std::vector<std::uint32_t> out(std::size_t(w) * h);
    const auto* pa = reinterpret_cast<const std::uint32_t*>(a.constBits());
    const auto* pb = reinterpret_cast<const std::uint32_t*>(b.constBits());
    for (auto _ : state) {
        bool opaque = true;
        for (int y = 0; y < h; ++y) {
            const std::ptrdiff_t at = std::ptrdiff_t(y) * w;
            switch (kernel) {
            case 0:
                gpu::kernels::screenBlend(pa + at, 0, pb + at, 0, out.data() + at, w);
                break;
            case 1:
                gpu::kernels::hueRotation(pa + at, out.data() + at, w, 1.4f, 0.8f);
                break;
            case 2:
                gpu::kernels::lookup(pb + at, 0, prepared, out.data() + at, w);
                break;
            case 3:
                opaque &= gpu::kernels::toDisplay(pa + at, 0xFF000000u, out.data() + at, w);
                break;
            }
        }
        benchmark::DoNotOptimize(opaque);
        benchmark::DoNotOptimize(out.data());
    }
    static const char* names[] = {"blend", "hue", "lookup(smooth)", "display"};
    state.SetLabel(std::string(names[kernel]) + " " + gpu::kernels::isaName(gpu::kernels::activeIsa())
                   + ", 640-pixel rows, one thread");
    state.counters["ns/px"] = benchmark::Counter(double(w) * h * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KernelRows)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The preview's stretches on one thread: the tablet's camera crop enlarged to the
// preview (835 -> 1336) and the phone's shrunk (960 -> 640).
void BM_Stretch(benchmark::State& state)
{
    const int from = int(state.range(0)), to = int(state.range(1));
    const QImage src = samplePhoto(from, from);
    std::vector<std::uint32_t> out(std::size_t(to) * std::size_t(to));
    const gpu::kernels::SampleMap map = gpu::kernels::stretchMap(from, from, to, to);
    for (auto _ : state) {
        gpu::kernels::sampleRows(reinterpret_cast<const std::uint32_t*>(src.constBits()), from, from, from,
                                 0xFF000000u, map, 0, to, out.data(), to, to);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns/px"] = benchmark::Counter(double(to) * double(to) * double(state.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Stretch)->Args({835, 1336})->Args({960, 640})->Args({720, 640})->Unit(benchmark::kMillisecond);

// A filter change's fixed costs: decoding a table image, and preparing it for the
// lookup kernel (its neighbourhoods), each on one thread.
void BM_TableLoad(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        // As the app does: the stored bytes, then the decoder every picture goes through.
        const imageio::DecodedImage t
            = imageio::decodeBytes(resourceBytes(QStringLiteral("lookup%1.png").arg(n++ % 21)));
        benchmark::DoNotOptimize(t.image.constBits());
    }
}
BENCHMARK(BM_TableLoad)->Unit(benchmark::kMillisecond);

void BM_TablePrepare(benchmark::State& state)
{
    const QImage t = QImage(resourcePath(QStringLiteral("lookup9.png"))).convertToFormat(QImage::Format_RGBA8888);
    for (auto _ : state) {
        const gpu::kernels::LookupTable prepared(reinterpret_cast<const std::uint32_t*>(t.constBits()), 512);
        benchmark::DoNotOptimize(prepared.neighbourhoods());
    }
}
BENCHMARK(BM_TablePrepare)->Unit(benchmark::kMillisecond);

void BM_ResizeLight(benchmark::State& state)
{
    const QImage light = smoothImage(1024, 1024, 5);
    for (auto _ : state) {
        QImage out = gpu::resizeBilinear(light, QSize(3000, 3000));
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel("1024 -> 3000, rows split");
}
BENCHMARK(BM_ResizeLight)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResizeLightQtSmooth(benchmark::State& state)
{
    const QImage light = smoothImage(1024, 1024, 5);
    for (auto _ : state) {
        QImage out = light.scaled(3000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(out.constBits());
    }
    state.SetLabel("1024 -> 3000, QImage::scaled smooth (for comparison)");
}
BENCHMARK(BM_ResizeLightQtSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
