// Drawing the sample comic's pages as an export does: at 72 dpi with the
// pictures already filtered (a repaint), and at 300 dpi from scratch, the
// pictures filtered for that resolution, or with them already prepared.
// The photographs tools/fetch-sample-photos fetches are used when
// PANELORA_SAMPLE_PHOTOS names their folder (or ~/.cache/panelora/photos
// holds them). The 300 dpi benchmarks take an argument for the picture
// resampler: 1 separable (the program's), 0 the general two-dimensional one.
// The peer, BM_PlainAggBilinearPictures, draws the same prepared pictures
// at the same places with AGG's plain bilinear filter and nothing else.

#include "CAGGraphics.h"
#include "CImageFile_Exporter.h"
#include "CSComic.h"
#include "CSImageElement.h"
#include "CSPage.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "SampleComic.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <agg_image_accessors.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgb.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Shares one application and one comic, plus the folder and photographs it was built from. The
// application is a static local created in the constructor, so it finishes construction before
// this object and is destroyed after it, leaving it alive while the destructor destroys the comic.
struct Sample
{
    Sample()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_export";
        static char* argv[] = {name, nullptr};
        static QGuiApplication application(argc, argv);
        const QString images = folder.path() + QStringLiteral("/Images");
        SampleComic::writeGeneratedPictures(images);
        photos = qEnvironmentVariable("PANELORA_SAMPLE_PHOTOS");
        // The environment variable wins; the cache folder is used only when it is a directory;
        // otherwise photos stays empty and only the generated pictures are used.
        if (photos.isEmpty() && QFileInfo(QDir::homePath() + QStringLiteral("/.cache/panelora/photos")).isDir())
            photos = QDir::homePath() + QStringLiteral("/.cache/panelora/photos");
        comic = SampleComic::build(images, photos);
    }
    // Builds another comic from the same pictures and photographs; the caller owns it and must
    // pass it to CSComic::destroy.
    CSComic* build() const { return SampleComic::build(folder.path() + QStringLiteral("/Images"), photos); }
    ~Sample() { CSComic::destroy(comic); }

    QTemporaryDir folder;
    QString photos;
    CSComic* comic = nullptr;
};

Sample& sample()
{
    static Sample instance;
    return instance;
}

void BM_RedrawSamplePage72(benchmark::State& state)
{
    PageRenderer renderer(*sample().comic);
    const int page = int(state.range(0));
    // One untimed draw first, so the pictures are already filtered for 72 dpi and the loop
    // measures a repaint.
    renderer.renderPage(page, 72.0f, true);
    for (auto _ : state) {
        RefPtr<PAImage> picture = renderer.renderPage(page, 72.0f, true);
        benchmark::DoNotOptimize(picture.get());
    }
}

// Page 2 (index 1) is the one with five photographs.
void BM_DrawSamplePage300(benchmark::State& state)
{
    const int page = int(state.range(0));
    // Sets a process-wide default that the later lines put back to true, so benchmarks that run
    // afterwards get the separable resampler.
    CAGGraphics::setSeparablePicturesByDefault(state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh comic each time: nothing filtered for 300 dpi yet.
        CSComic* comic = sample().build();
        PageRenderer renderer(*comic);
        state.ResumeTiming();
        RefPtr<PAImage> picture = renderer.renderPage(page, 300.0f, true);
        benchmark::DoNotOptimize(picture.get());
        state.PauseTiming();
        // The picture is released before its comic is destroyed.
        picture = nullptr;
        CSComic::destroy(comic);
        state.ResumeTiming();
    }
    CAGGraphics::setSeparablePicturesByDefault(true);
    state.SetLabel(sample().photos.isEmpty() ? "generated pictures only" : "with the photographs");
}

void BM_DrawSamplePage300Prepared(benchmark::State& state)
{
    const int page = int(state.range(0));
    CAGGraphics::setSeparablePicturesByDefault(state.range(1) != 0);
    PageRenderer renderer(*sample().comic);
    // The untimed first draw prepares the shared comic's pictures for 300 dpi, so each timed draw
    // reuses them.
    renderer.renderPage(page, 300.0f, true);
    for (auto _ : state) {
        RefPtr<PAImage> picture = renderer.renderPage(page, 300.0f, true);
        benchmark::DoNotOptimize(picture.get());
    }
    CAGGraphics::setSeparablePicturesByDefault(true);
    state.SetLabel(sample().photos.isEmpty() ? "generated pictures only" : "with the photographs");
}

// Walks the element tree depth first, adding an element before its children, so pictures come in
// drawing order.
void collectPictures(const CSElement& element, std::vector<const CSImageElement*>& found)
{
    if (const auto* image = dynamic_cast<const CSImageElement*>(&element))
        found.push_back(image);
    for (const CSElement* child : element.children())
        collectPictures(*child, found);
}

// These tag types carry the AGG filter as a template alias; the draw lambda reads it from the type
// of a null pointer argument, since only the type matters.
struct RgbBilinear
{
    template <class Accessor>
    using type = agg::span_image_filter_rgb_bilinear<Accessor, agg::span_interpolator_linear<>>;
};
struct RgbaBilinear
{
    template <class Accessor>
    using type = agg::span_image_filter_rgba_bilinear<Accessor, agg::span_interpolator_linear<>>;
};

// The peer: the prepared output pictures of the page drawn where the page
// draws them, with AGG's bilinear filter, no clip, shadow or frame.
void BM_PlainAggBilinearPictures(benchmark::State& state)
{
    const int page = int(state.range(0));
    CSComic& comic = *sample().comic;
    PageRenderer renderer(comic);
    // Draws the page once so each picture element has a prepared output picture; elements without
    // one are skipped below.
    renderer.renderPage(page, 300.0f, true);
    std::vector<const CSImageElement*> pictures;
    collectPictures(*comic.pageAt(page), pictures);
    const Size size = renderer.pixelSize(300.0f);
    const int width = int(size.width), height = int(size.height);
    std::vector<agg::int8u> surface(std::size_t(width) * std::size_t(height) * 4);
    // Page points to 300-dpi pixels: a frame at x 10.6 with a left margin of 24 gives floor 10
    // plus 24 = 34, times 4.1667, about 141.7 pixels.
    const double scale = 300.0 / 72.0;
    int drawn = 0;
    for (auto _ : state) {
        // Refilled with opaque white each iteration, and the fill is timed as part of the peer's
        // work.
        std::fill(surface.begin(), surface.end(), agg::int8u(255));
        agg::rendering_buffer buffer(surface.data(), unsigned(width), unsigned(height), width * 4);
        agg::pixfmt_bgra32_pre pixfmt(buffer);
        agg::renderer_base<agg::pixfmt_bgra32_pre> base(pixfmt);
        drawn = 0;
        for (const CSImageElement* element : pictures) {
            const PAImage* output = element->outputPicture();
            if (!output)
                continue;
            const QImage& image = output->image();
            // The const_cast only fits AGG's buffer type; the source pixels are only read through
            // the accessor.
            agg::rendering_buffer source(const_cast<agg::int8u*>(image.constBits()), unsigned(image.width()),
                                         unsigned(image.height()), int(image.bytesPerLine()));
            const Rect f = element->frame();
            const double x = (std::floor(f.x()) + comic.leftMargin()) * scale;
            const double y = (std::floor(f.y()) + comic.topMargin()) * scale;
            const double w = std::ceil(f.width()) * scale, h = std::ceil(f.height()) * scale;
            // Scales the image to w by h and then moves it to (x, y); it is inverted because the
            // interpolator maps each destination pixel back into the source.
            agg::trans_affine inverse = agg::trans_affine_scaling(w / image.width(), h / image.height())
                * agg::trans_affine_translation(x, y);
            inverse.invert();
            // The rectangle marks the destination area whose pixels are filtered.
            agg::rasterizer_scanline_aa<> rasterizer;
            rasterizer.move_to_d(x, y);
            rasterizer.line_to_d(x + w, y);
            rasterizer.line_to_d(x + w, y + h);
            rasterizer.line_to_d(x, y + h);
            agg::scanline_u8 scanline;
            agg::span_allocator<agg::rgba8> allocator;
            agg::span_interpolator_linear<> interpolator(inverse);
            // image_accessor_clone repeats the edge pixels for samples that fall outside the
            // source.
            const auto draw = [&](auto& sourcePixfmt, auto* filterTag) {
                using Pixfmt = std::remove_reference_t<decltype(sourcePixfmt)>;
                using Accessor = agg::image_accessor_clone<Pixfmt>;
                using Spans = typename std::remove_pointer_t<decltype(filterTag)>::template type<Accessor>;
                Accessor accessor(sourcePixfmt);
                Spans spans(accessor, interpolator);
                agg::render_scanlines_aa(rasterizer, scanline, base, allocator, spans);
            };
            // BGR888 images are read as 24-bit BGR with the RGB filter; every other format is read
            // as premultiplied BGRA.
            if (image.format() == QImage::Format_BGR888) {
                agg::pixfmt_bgr24 pixels(source);
                draw(pixels, static_cast<RgbBilinear*>(nullptr));
            } else {
                agg::pixfmt_bgra32_pre pixels(source);
                draw(pixels, static_cast<RgbaBilinear*>(nullptr));
            }
            ++drawn;
        }
        benchmark::DoNotOptimize(surface.data());
    }
    // The label reports how many pictures the last iteration drew.
    state.SetLabel(std::to_string(drawn) + " pictures");
}

// The whole picture export of the three pages at 300 dpi, as PNG and JPEG;
// the argument: 1 encodes each page on a worker while the next is drawn,
// 0 draws and writes one page at a time. Wall time: the worker runs beside.
void BM_ExportSampleAt300Dpi(benchmark::State& state, const char* extension)
{
    // Builds its own comic rather than using the shared one, so the first export starts with
    // nothing filtered; it is destroyed at the end.
    CSComic* comic = sample().build();
    QTemporaryDir parent;
    int run = 0;
    for (auto _ : state) {
        CImageFile_Exporter exporter;
        exporter.setEncodeWhileDrawing(state.range(0) != 0);
        CImageFile_Exporter::Choices choices;
        // Each run writes its own names, run1.png and so on, and the output folder is removed with
        // timing paused.
        choices.chosenFile = parent.filePath(QStringLiteral("run%1.").arg(++run) + QLatin1String(extension));
        choices.dotsPerInch = 300;
        exporter.setChoices(choices);
        if (!exporter.exportComic(*comic, QString()))
            state.SkipWithError("the export failed");
        state.PauseTiming();
        QDir(exporter.folder()).removeRecursively();
        state.ResumeTiming();
    }
    // Items are iterations times the page count, reported as pages per second.
    state.SetItemsProcessed(state.iterations() * comic->pageCount());
    CSComic::destroy(comic);
}
BENCHMARK_CAPTURE(BM_ExportSampleAt300Dpi, png, "png")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_ExportSampleAt300Dpi, jpg, "jpg")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK(BM_RedrawSamplePage72)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Pages 0 to 2, each with both resamplers, make six runs; two iterations each, since every
// iteration builds and filters from scratch.
BENCHMARK(BM_DrawSamplePage300)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(2);
// Only page 1, with both resamplers, for comparison with the peer below, which also draws page 1.
BENCHMARK(BM_DrawSamplePage300Prepared)->ArgsProduct({{1}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAggBilinearPictures)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
