// Each preset and each filter on a seeded synthetic picture (3000 x 2000), on
// one thread and on every core. Reported: time (median of the repetitions),
// megapixels per second and the peak of memory allocated during a run.
//
//   bench_filters --benchmark_filter=Preset
#include "FilterExecution.h"
#include "Filters.h"
#include "PaneloraFilter.h"
#include "WorkingImage.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <new>
#include <random>

// Every allocation is counted, so that a run's peak can be reported (picture
// buffers, which bypass operator new, are counted by the filters' own tally).
namespace {
// Bytes held by blocks that came through the replaced operators below. Each block counts as its
// malloc_usable_size rather than the requested size, so the amount added on allocation always
// equals the amount taken off on release.
std::atomic<std::size_t> g_allocated{0};
// Highest value g_allocated has reached. Each benchmark sets it to the current g_allocated before
// timing, so afterwards it shows only what the run added on top.
std::atomic<std::size_t> g_peak{0};

void* counted(std::size_t size)
{
    // A zero-byte request asks for one byte, because malloc(0) may return null and operator new
    // would then take that null as a failure and throw.
    void* p = std::malloc(size ? size : 1);
    if (p) {
        const std::size_t now = g_allocated += malloc_usable_size(p);
        std::size_t peak = g_peak;
        // On failure compare_exchange_weak reloads peak, so the loop ends when this store succeeds
        // or another thread has already stored a value of at least now. Example: peak 100 and now
        // 150 stores 150; peak 200 and now 150 leaves 200.
        while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

void uncounted(void* p)
{
    if (p) {
        // Takes off the same usable size that counted added, so allocating and then freeing a
        // block leaves g_allocated unchanged. A null pointer is skipped.
        g_allocated -= malloc_usable_size(p);
        std::free(p);
    }
}
} // namespace

// Replacing the global operators sends every new and delete in the process through the tally,
// including those made inside Qt and the benchmark library. On failure it throws std::bad_alloc,
// as a throwing new must.
void* operator new(std::size_t size)
{
    if (void* p = counted(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
// The sized forms ignore the size and use malloc_usable_size, so they subtract the same amount as
// the unsized forms.
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }

namespace {

// 3000 x 2000 unless PANELORA_BENCH_PICTURE gives another size, such as
// 4900x3265 for a 16 MP photograph.
QSize pictureSize()
{
    // Parsed once, on the first call. "4900x3265" splits into two positive numbers; inputs such as
    // "4900", "0x100" or "axb" fall back to 3000 x 2000.
    static const QSize size = [] {
        const QStringList parts = QString::fromLocal8Bit(qgetenv("PANELORA_BENCH_PICTURE")).split(QLatin1Char('x'));
        if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
            return QSize(parts[0].toInt(), parts[1].toInt());
        return QSize(3000, 2000);
    }();
    return size;
}
// Set during static initialisation from pictureSize, before any benchmark runs. All sizes and MP/s
// figures derive from these.
const int kWidth = pictureSize().width();
const int kHeight = pictureSize().height();

// A photograph-like test picture: smooth colour fields, hard-edged shapes and
// grain, always the same for the seed.
const QImage& syntheticPicture()
{
    // Built once and then cached. The fixed seed makes the pixels the same on every run, so
    // results stay comparable.
    static const QImage picture = [] {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        std::mt19937 random(20240611);
        std::normal_distribution<float> grain(0.0f, 6.0f);
        struct Disc
        {
            float x, y, r;
            int red, green, blue;
        };
        std::vector<Disc> discs;
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // 60 discs with centres anywhere on the picture, radii from 40 to 300 and random colours.
        for (int i = 0; i < 60; ++i)
            discs.push_back({unit(random) * kWidth, unit(random) * kHeight, 40.0f + unit(random) * 260.0f,
                             int(unit(random) * 255), int(unit(random) * 255), int(unit(random) * 255)});
        for (int y = 0; y < kHeight; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                // Base colours are slow sine and cosine waves, each channel within 28 to 228.
                float r = 128 + 100 * std::sin(x * 0.002f + y * 0.001f);
                float g = 128 + 100 * std::sin(x * 0.0013f - y * 0.0021f + 1.0f);
                float b = 128 + 100 * std::cos(y * 0.0017f + 2.0f);
                // A later disc overwrites an earlier one where they overlap, so the last disc
                // covering a pixel sets its colour. This costs 60 tests per pixel.
                for (const Disc& d : discs)
                    if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) < d.r * d.r) {
                        r = float(d.red);
                        g = float(d.green);
                        b = float(d.blue);
                    }
                // One grain sample is added to all three channels, so the noise is grey. The sums
                // are clamped to 0..255.
                const float n = grain(random);
                row[x] = qRgb(std::clamp(int(r + n), 0, 255), std::clamp(int(g + n), 0, 255), std::clamp(int(b + n), 0, 255));
            }
        }
        return image;
    }();
    return picture;
}

const WorkingImage& syntheticWorkingImage()
{
    // Converted once from syntheticPicture. filterBenchmark copies these pixels into its own
    // buffer each round, because the filters change the pixels in place.
    static const WorkingImage image = [] {
        WorkingImage working;
        workingImageFromPicture(syntheticPicture(), working);
        return working;
    }();
    return image;
}

void report(benchmark::State& state, std::size_t baseline, std::size_t pixelBaseline)
{
    // With kIsIterationInvariantRate the value is multiplied by the iteration count and divided by
    // the time. Example: 6 MP in 0.2 s gives 30 MP/s.
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    // Growth of the operator-new peak plus growth of the pixel-buffer peak, in MiB. The two peaks
    // are tracked separately and then added.
    state.counters["peak_MB"] = double(g_peak - baseline + pixelMemoryPeak() - pixelBaseline) / (1024.0 * 1024.0);
    state.counters["threads"] = FilterExecution::threadCount();
}

void presetBenchmark(benchmark::State& state, const QString& name)
{
    // range(0) is 1 or 0 (see configure); the header describes these as one thread and every core.
    FilterExecution::setThreadCount(int(state.range(0)));
    const QImage& picture = syntheticPicture();
    // The baseline is taken after syntheticPicture has been built, so the test picture itself is
    // not counted in the peak.
    const std::size_t baseline = g_allocated;
    g_peak = baseline;
    const std::size_t pixelBaseline = pixelMemoryInUse();
    resetPixelMemoryPeak();
    for (auto _ : state) {
        QImage result = applyPreset(name, picture, false, false, 0);
        benchmark::DoNotOptimize(result.constBits());
    }
    report(state, baseline, pixelBaseline);
    // Puts the thread count back to 0 so the next registered benchmark does not inherit this run's
    // setting.
    FilterExecution::setThreadCount(0);
}

void filterBenchmark(benchmark::State& state, const std::function<CIFilter*()>& make)
{
    FilterExecution::setThreadCount(int(state.range(0)));
    std::unique_ptr<CIFilter> filter(make());
    const FilterReference reference{kWidth, kHeight};
    // The buffer is allocated before the baseline, so its size does not count toward the run's
    // peak.
    WorkingImage image = WorkingImage::create(kWidth, kHeight);
    const std::size_t baseline = g_allocated;
    g_peak = baseline;
    const std::size_t pixelBaseline = pixelMemoryInUse();
    resetPixelMemoryPeak();
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is made with timing paused, so only filter->apply is timed.
        std::copy(syntheticWorkingImage().pixels(), syntheticWorkingImage().pixels() + image.pixelCount(), image.pixels());
        state.ResumeTiming();
        filter->apply(image.pixels(), kWidth, kHeight, &reference);
        benchmark::DoNotOptimize(image.pixels());
    }
    report(state, baseline, pixelBaseline);
    FilterExecution::setThreadCount(0);
}

void pipelineBenchmark(benchmark::State& state)
{
    // Goes through applyPreset with the preset named "None"; registered as Pipeline/round_trip.
    presetBenchmark(state, QStringLiteral("None"));
}

template <class B>
void configure(B* b)
{
    // Each benchmark runs for threads 1 and 0. Each repetition is a single iteration, repeated 3
    // times, and only the aggregates are reported. Time is wall-clock.
    b->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
        ->ReportAggregatesOnly(true)->UseRealTime();
}

// Registration happens during static initialisation; the lambda's return value is otherwise
// unused.
const int registered = [] {
    configure(benchmark::RegisterBenchmark("Pipeline/round_trip", pipelineBenchmark));
    for (const QString& name : presetNames())
        configure(benchmark::RegisterBenchmark(("Preset/" + name.toStdString()).c_str(),
                                               [name](benchmark::State& s) { presetBenchmark(s, name); }));
    const Point centre{150, 150};
    const std::vector<std::pair<const char*, std::function<CIFilter*()>>> filters = {
        {"CICMYKHalftone", [] { return new CICMYKHalftone(1.328957f, 0.0f, 0.321656f, 1.0f, 3.0f); }},
        {"CIColorControls", [] { return new CIColorControls(0.4585987f, 2.387739f, 1.191083f); }},
        {"CIColorInvert", [] { return new CIColorInvert; }},
        {"CIColorMonochrome", [] { return new CIColorMonochrome(Quad{1, 0.5f, 0, 1}, 0.5f); }},
        {"CIColorPosterize", [] { return new CIColorPosterize(5.834395f); }},
        {"CIFalseColor", [] { return new CIFalseColor(Quad{0.04f, 0.02f, 0, 1}, Quad{1, 0.83f, 0.67f, 1}); }},
        {"CIGaussianBlur/26.4", [] { return new CIGaussianBlur(26.43312f); }},
        {"CIGaussianBlur/0.96", [] { return new CIGaussianBlur(0.9554141f); }},
        {"CIGloom/7.3", [] { return new CIGloom(7.324841f, 1.0f); }},
        {"CINoiseReduction", [] { return new CINoiseReduction(0.1f, 2.0f); }},
        {"CISharpenLuminance", [] { return new CISharpenLuminance(2.0f); }},
        {"CIUnsharpMask/26.4", [] { return new CIUnsharpMask(0.9904459f, 26.43312f); }},
        {"CIUnsharpMask/91.4", [] { return new CIUnsharpMask(0.8121019f, 91.40128f); }},
        {"CIHatchedScreen", [centre] { return new CIHatchedScreen(centre, 1.997424f, 8.585988f, 1.0f); }},
        {"CILineScreen", [centre] { return new CILineScreen(2.411693f, centre, 1.0f, 4.904459f); }},
        {"CILineScreenOldVersion", [centre] { return new CILineScreenOldVersion(1.570796f, centre, 0.85f, 3.375796f); }},
    };
    // make = make copies the std::function into the lambda, because C++17 does not allow a
    // structured binding to be captured directly.
    for (const auto& [name, make] : filters)
        configure(benchmark::RegisterBenchmark((std::string("Filter/") + name).c_str(),
                                               [make = make](benchmark::State& s) { filterBenchmark(s, make); }));
    return 0;
}();

} // namespace
