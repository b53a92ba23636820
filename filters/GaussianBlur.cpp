#include "GaussianBlur.h"

#include "FilterExecution.h"
#include "WorkingImage.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PANELORA_HAVE_AVX2_PATH 1
#endif

GaussianKernel gaussianKernel(float radius)
{
    GaussianKernel kernel;
    if (!(radius > 0.0f))
        return kernel;
    const int h = int(std::min(std::ceil(double(radius)), double(kMaximumBlurHalfWidth)));
    const double sigma = double(radius * 0.33333334f);
    const double scale = 1.0 / std::sqrt(2.0 * M_PI * sigma);
    std::vector<double> weights(std::size_t(2 * h + 1));
    double sum = 0.0;
    for (int i = -h; i <= h; ++i) {
        const double w = std::clamp(std::exp(-double(i) * double(i) / (2.0 * sigma * sigma)) * scale, 0.0, 1.0);
        weights[std::size_t(i + h)] = w;
        sum += w;
    }
    kernel.halfWidth = h;
    kernel.taps.resize(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        kernel.taps[i] = float(weights[i] / sum);
    return kernel;
}

namespace {

// Rows blurred together, so that the transposed writes go out in runs.
constexpr int kBlockRows = 8;

// The blur's sums: out[j] = centre tap x sample(h, j), then for each l < h
// + tap l x (sample(l, j) + sample(2h - l, j)), where sample(k, j) points at
// the sample k - h away from output j, and the samples of outputs j, j + 1 ...
// lie side by side. Four outputs at a time keep independent sums in flight;
// every output is computed with the same operations in the same order.
// Output j is written only after every output before it, and reads no
// sample before sample(0, j), so a row may be blurred into itself.
template <class Sample>
void blurSumsPlain(const Sample& sample, Quad* out, int from, int length, const float* taps, int h)
{
    const float centre = taps[h];
    int j = from;
    for (; j + 4 <= length; j += 4) {
        const Quad* c = sample(h, j);
        Quad acc0 = centre * c[0];
        Quad acc1 = centre * c[1];
        Quad acc2 = centre * c[2];
        Quad acc3 = centre * c[3];
        for (int l = 0; l < h; ++l) {
            const float t = taps[l];
            const Quad* a = sample(l, j);
            const Quad* b = sample(2 * h - l, j);
            acc0 = acc0 + t * (a[0] + b[0]);
            acc1 = acc1 + t * (a[1] + b[1]);
            acc2 = acc2 + t * (a[2] + b[2]);
            acc3 = acc3 + t * (a[3] + b[3]);
        }
        out[j] = acc0;
        out[j + 1] = acc1;
        out[j + 2] = acc2;
        out[j + 3] = acc3;
    }
    for (; j < length; ++j) {
        Quad acc = centre * *sample(h, j);
        for (int l = 0; l < h; ++l)
            acc = acc + taps[l] * (*sample(l, j) + *sample(2 * h - l, j));
        out[j] = acc;
    }
}

#ifdef PANELORA_HAVE_AVX2_PATH
// The same sums, two pixels to a register and eight pixels per step.
template <class Sample>
__attribute__((target("avx2"))) void blurSumsAvx2(const Sample& sample, Quad* out, int length, const float* taps, int h)
{
    const auto at = [&sample](int k, int j) { return reinterpret_cast<const float*>(sample(k, j)); };
    const __m256 centre = _mm256_set1_ps(taps[h]);
    int j = 0;
    for (; j + 8 <= length; j += 8) {
        const float* c = at(h, j);
        __m256 acc0 = _mm256_mul_ps(centre, _mm256_loadu_ps(c));
        __m256 acc1 = _mm256_mul_ps(centre, _mm256_loadu_ps(c + 8));
        __m256 acc2 = _mm256_mul_ps(centre, _mm256_loadu_ps(c + 16));
        __m256 acc3 = _mm256_mul_ps(centre, _mm256_loadu_ps(c + 24));
        for (int l = 0; l < h; ++l) {
            const __m256 t = _mm256_set1_ps(taps[l]);
            const float* a = at(l, j);
            const float* b = at(2 * h - l, j);
            acc0 = _mm256_add_ps(acc0, _mm256_mul_ps(t, _mm256_add_ps(_mm256_loadu_ps(a), _mm256_loadu_ps(b))));
            acc1 = _mm256_add_ps(acc1, _mm256_mul_ps(t, _mm256_add_ps(_mm256_loadu_ps(a + 8), _mm256_loadu_ps(b + 8))));
            acc2 = _mm256_add_ps(acc2, _mm256_mul_ps(t, _mm256_add_ps(_mm256_loadu_ps(a + 16), _mm256_loadu_ps(b + 16))));
            acc3 = _mm256_add_ps(acc3, _mm256_mul_ps(t, _mm256_add_ps(_mm256_loadu_ps(a + 24), _mm256_loadu_ps(b + 24))));
        }
        float* o = reinterpret_cast<float*>(out + j);
        _mm256_storeu_ps(o, acc0);
        _mm256_storeu_ps(o + 8, acc1);
        _mm256_storeu_ps(o + 16, acc2);
        _mm256_storeu_ps(o + 24, acc3);
    }
    blurSumsPlain(sample, out, j, length, taps, h);
}
#endif

// out[j] for a row padded by h samples on each side (padded[k] is the sample at k - h).
void blurRow(const Quad* padded, Quad* out, int length, const float* taps, int h)
{
    const auto sample = [padded](int k, int j) { return padded + j + k; };
#ifdef PANELORA_HAVE_AVX2_PATH
    if (FilterExecution::useAvx2())
        blurSumsAvx2(sample, out, length, taps, h);
    else
#endif
        blurSumsPlain(sample, out, 0, length, taps, h);
}

} // namespace

void gaussianBlur(const Quad* source, Quad* destination, int rowLength, int rowCount, float radius, BlurEdge edge)
{
    if (rowLength <= 0 || rowCount <= 0)
        return;
    const GaussianKernel kernel = gaussianKernel(radius);
    const int h = kernel.halfWidth;
    const float* taps = kernel.taps.data();
    const int blocks = (rowCount + kBlockRows - 1) / kBlockRows;
    const std::size_t length = std::size_t(rowLength);
    const std::size_t count = std::size_t(rowCount);

    FilterExecution::forEachRowBand(blocks, length * std::size_t(h + 1) * kBlockRows, [&](int firstBlock, int endBlock) {
        std::vector<Quad> padded(length + 2 * std::size_t(h));
        std::vector<Quad> out(length * kBlockRows);
        for (int block = firstBlock; block < endBlock; ++block) {
            const int firstRow = block * kBlockRows;
            const int rows = std::min(kBlockRows, rowCount - firstRow);
            for (int r = 0; r < rows; ++r) {
                const Quad* in = source + std::size_t(firstRow + r) * length;
                for (std::size_t k = 0; k < padded.size(); ++k) {
                    const std::ptrdiff_t position = std::ptrdiff_t(k) - h;
                    if (position >= 0 && std::size_t(position) < length)
                        padded[k] = in[position];
                    else if (edge == BlurEdge::Zero)
                        padded[k] = Quad{};
                    else
                        padded[k] = in[position < 0 ? 0 : length - 1];
                }
                Quad* row = out.data() + std::size_t(r) * length;
                blurRow(padded.data(), row, rowLength, taps, h);
            }
            for (std::size_t j = 0; j < length; ++j) {
                Quad* to = destination + j * count + std::size_t(firstRow);
                for (int r = 0; r < rows; ++r)
                    to[r] = out[std::size_t(r) * length + j];
            }
        }
    });
}

namespace {

// Columns blurred together in the second pass: their samples of one row lie
// side by side, so gathering and scattering them reads whole cache lines.
constexpr int kStripColumns = 16;

// One row blurred along, padded with repeated edge samples into padded
// (width + 2h samples); out may be the row itself.
void blurRowAlong(const Quad* row, Quad* out, int width, std::vector<Quad>& padded, const float* taps, int h)
{
    std::fill(padded.begin(), padded.begin() + h, row[0]);
    std::copy(row, row + width, padded.begin() + h);
    std::fill(padded.begin() + h + std::ptrdiff_t(width), padded.end(), row[width - 1]);
    blurRow(padded.data(), out, width, taps, h);
}

// The row blur in place.
void blurRowsInPlace(Quad* image, int width, int height, const float* taps, int h)
{
    const std::size_t length = std::size_t(width);
    FilterExecution::forEachRowBand(height, length * std::size_t(h + 1), [&](int first, int end) {
        std::vector<Quad> padded(length + 2 * std::size_t(h));
        for (int y = first; y < end; ++y) {
            Quad* row = image + std::size_t(y) * length;
            blurRowAlong(row, row, width, padded, taps, h);
        }
    });
}

// The column blur in place: each strip of columns is gathered into padded
// column buffers, blurred by the row code and scattered back.
void blurColumnsInPlace(Quad* image, int width, int height, const float* taps, int h)
{
    const std::size_t stride = std::size_t(width);
    const std::size_t paddedLength = std::size_t(height) + 2 * std::size_t(h);
    const int strips = (width + kStripColumns - 1) / kStripColumns;
    FilterExecution::forEachRowBand(strips, std::size_t(height) * std::size_t(h + 1) * kStripColumns, [&](int firstStrip, int endStrip) {
        std::vector<Quad> padded(paddedLength * kStripColumns);
        for (int strip = firstStrip; strip < endStrip; ++strip) {
            const int firstColumn = strip * kStripColumns;
            const int columns = std::min(kStripColumns, width - firstColumn);
            for (int y = 0; y < height; ++y) {
                const Quad* in = image + std::size_t(y) * stride + std::size_t(firstColumn);
                for (int c = 0; c < columns; ++c)
                    padded[std::size_t(c) * paddedLength + std::size_t(h + y)] = in[c];
            }
            for (int c = 0; c < columns; ++c) {
                Quad* column = padded.data() + std::size_t(c) * paddedLength;
                std::fill(column, column + h, column[h]);
                std::fill(column + h + height, column + paddedLength, column[h + height - 1]);
                blurRow(column, column, height, taps, h);
            }
            for (int y = 0; y < height; ++y) {
                Quad* to = image + std::size_t(y) * stride + std::size_t(firstColumn);
                for (int c = 0; c < columns; ++c)
                    to[c] = padded[std::size_t(c) * paddedLength + std::size_t(y)];
            }
        }
    });
}

} // namespace

void gaussianBlurImage(Quad* image, int width, int height, float radius)
{
    if (width <= 0 || height <= 0)
        return;
    const GaussianKernel kernel = gaussianKernel(radius);
    blurRowsInPlace(image, width, height, kernel.taps.data(), kernel.halfWidth);
    blurColumnsInPlace(image, width, height, kernel.taps.data(), kernel.halfWidth);
}

namespace {

// Rows of the result worked out together, and the columns of one piece of
// them: the rows blurred along that one piece needs stay in the cache.
constexpr int kRowsAtOnce = 16;
constexpr int kColumnsAtOnce = 256;

} // namespace

void gaussianBlurRowByRow(Quad* image, int width, int height, float radius,
                          const std::function<void(int y, const Quad* blurred)>& takeRow)
{
    if (width <= 0 || height <= 0)
        return;
    const GaussianKernel kernel = gaussianKernel(radius);
    const int h = kernel.halfWidth;
    const float* taps = kernel.taps.data();
#ifdef PANELORA_HAVE_AVX2_PATH
    const bool avx2 = FilterExecution::useAvx2();
#endif
    const std::size_t length = std::size_t(width);
    const int bandCount = std::clamp(FilterExecution::threadCount(), 1, height);
    if (std::int64_t(kRowsAtOnce + 2 * h) * bandCount >= height) {
        // The rows held would come to the whole picture: a blurred copy costs no more.
        WorkingImage blurred = WorkingImage::copyOf(image, width, height);
        gaussianBlurImage(blurred.pixels(), width, height, radius);
        for (int y = 0; y < height; ++y)
            takeRow(y, blurred.row(y));
        return;
    }
    // Counted with the picture memory, so that a benchmark's peak sees them beside the picture.
    const auto rowBuffer = [length](int rows) {
        PixelBuffer<Quad> buffer = allocatePixels<Quad>(std::size_t(std::max(rows, 1)) * length, false);
        if (!buffer)
            throw std::bad_alloc();
        return buffer;
    };

    // Row y blurred along, as the rows pass of gaussianBlurImage leaves it.
    const auto blurAlong = [&](int y, Quad* out, std::vector<Quad>& padded) {
        blurRowAlong(image + std::size_t(y) * length, out, width, padded, taps, h);
    };

    // Bands fixed here, so that the rows each band reads beyond its own are
    // blurred along before any band's rows are written over.
    struct Band
    {
        int first, end;
        int aboveFirst, belowEnd;
        PixelBuffer<Quad> above, below;
    };
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    {
        std::vector<Quad> padded(length + 2 * std::size_t(h));
        for (int index = 0; index < bandCount; ++index) {
            Band& band = bands[std::size_t(index)];
            band.first = int(std::int64_t(height) * index / bandCount);
            band.end = int(std::int64_t(height) * (index + 1) / bandCount);
            band.aboveFirst = std::max(0, band.first - h);
            band.belowEnd = int(std::min<std::int64_t>(height, std::int64_t(band.end) + h));
            band.above = rowBuffer(band.first - band.aboveFirst);
            band.below = rowBuffer(band.belowEnd - band.end);
            for (int y = band.aboveFirst; y < band.first; ++y)
                blurAlong(y, band.above.get() + std::size_t(y - band.aboveFirst) * length, padded);
            for (int y = band.end; y < band.belowEnd; ++y)
                blurAlong(y, band.below.get() + std::size_t(y - band.end) * length, padded);
        }
    }

    const int ringRows = kRowsAtOnce + 2 * h;
    FilterExecution::forEachRowBand(bandCount, std::size_t(height / bandCount + 1) * length * std::size_t(h + 1),
                                    [&](int firstBand, int endBand) {
        std::vector<Quad> padded(length + 2 * std::size_t(h));
        const PixelBuffer<Quad> ring = rowBuffer(ringRows);
        const PixelBuffer<Quad> out = rowBuffer(kRowsAtOnce);
        std::vector<const Quad*> sources(2 * std::size_t(h) + 1);
        for (int index = firstBand; index < endBand; ++index) {
            const Band& band = bands[std::size_t(index)];
            // Row k blurred along, k clamped into the picture as the columns
            // pass pads its columns.
            const auto along = [&](int k) -> const Quad* {
                k = std::clamp(k, 0, height - 1);
                if (k < band.first)
                    return band.above.get() + std::size_t(k - band.aboveFirst) * length;
                if (k >= band.end)
                    return band.below.get() + std::size_t(k - band.end) * length;
                return ring.get() + std::size_t(k % ringRows) * length;
            };
            int loaded = band.first;
            for (int y = band.first; y < band.end; y += kRowsAtOnce) {
                const int rows = std::min(kRowsAtOnce, band.end - y);
                // Rows below the ones being written over are still the picture's own.
                for (const int last = std::min(band.end - 1, y + rows - 1 + h); loaded <= last; ++loaded)
                    blurAlong(loaded, ring.get() + std::size_t(loaded % ringRows) * length, padded);
                for (int x0 = 0; x0 < width; x0 += kColumnsAtOnce) {
                    const int columns = std::min(kColumnsAtOnce, width - x0);
                    for (int r = 0; r < rows; ++r) {
                        for (int k = 0; k <= 2 * h; ++k)
                            sources[std::size_t(k)] = along(y + r - h + k) + x0;
                        const Quad* const* rows = sources.data();
                        const auto sample = [rows](int k, int j) { return rows[k] + j; };
                        Quad* sums = out.get() + std::size_t(r) * length + std::size_t(x0);
#ifdef PANELORA_HAVE_AVX2_PATH
                        if (avx2)
                            blurSumsAvx2(sample, sums, columns, taps, h);
                        else
#endif
                            blurSumsPlain(sample, sums, 0, columns, taps, h);
                    }
                }
                for (int r = 0; r < rows; ++r)
                    takeRow(y + r, out.get() + std::size_t(r) * length);
            }
        }
    });
}
