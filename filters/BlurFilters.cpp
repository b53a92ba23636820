/*
 * Blur-based filters that rewrite an image of Quads in place: a plain Gaussian blur, gloom and
 * unsharp mask, which mix each colour channel with a blurred version, and a noise reduction that
 * either smooths or sharpens each pixel. Gloom and unsharp mask both go through combineWithBlur,
 * which takes blurred rows one at a time from gaussianBlurRowByRow and scales the radius to the
 * reference picture. Without a reference, gloom and unsharp mask leave the image untouched. Noise
 * reduction splits the rows into bands, each with an OriginalRows copy of the unfiltered rows it
 * reads, so bands can write in parallel without reading each other's output. The three
 * colour-mixing filters never write alpha.
 */
#include "Filters.h"

#include "FilterExecution.h"
#include "GaussianBlur.h"
#include "PixelLoops.h"
#include "Texture.h"
#include "WorkingImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A radius chosen for the reference picture, scaled to the working image:
// r x sqrt((H / h)^2 + (W / w)^2), sqrt 2 x r at the picture's own size.
float scaledRadius(float radius, int width, int height, const FilterReference& reference)
{
    const float sy = float(reference.height) / float(height);
    const float sx = float(reference.width) / float(width);
    // Example: a 4000 x 3000 reference worked on at 1000 x 750 gives sy = sx = 4, so a radius of
    // 10 becomes 10 x sqrt(32), about 56.6.
    return radius * std::sqrt(sy * sy + sx * sx);
}

// Sets each colour channel x to combine(x, blurred x), the picture blurred at
// the radius scaled to the reference, row by row without a blurred copy.
// Without a reference nothing happens.
template <class Combine>
void combineWithBlur(Quad* image, int width, int height, const FilterReference* reference, float radius,
                     Combine combine)
{
    if (!reference || width <= 0 || height <= 0)
        return;
    const std::size_t length = std::size_t(width);
    // Row y arrives blurred while rows from y on are still unchanged, so writing row y here keeps
    // the later blurred rows correct.
    gaussianBlurRowByRow(image, width, height, scaledRadius(radius, width, height, *reference),
                         [=](int y, const Quad* blurred) {
                             Quad* row = image + std::size_t(y) * length;
                             for (std::size_t x = 0; x < length; ++x) {
                                 Quad& p = row[x];
                                 const Quad& q = blurred[x];
                                 p.r = combine(p.r, q.r);
                                 p.g = combine(p.g, q.g);
                                 p.b = combine(p.b, q.b);
                             }
                         });
}

} // namespace

CIGaussianBlur::CIGaussianBlur(float radius) : m_radius(radius) {}

void CIGaussianBlur::apply(Quad* image, int width, int height, const FilterReference*) const
{
    if (width <= 0 || height <= 0)
        return;
    // The radius is used as given and the reference is ignored, unlike gloom and unsharp mask;
    // alpha is blurred along with the colours.
    gaussianBlurImage(image, width, height, m_radius);
}

CIGloom::CIGloom(float radius, float intensity) : m_radius(radius), m_intensity(intensity) {}

void CIGloom::apply(Quad* image, int width, int height, const FilterReference* reference) const
{
    const float t = std::clamp(m_intensity, 0.0f, 1.0f);
    // Only darkens: where the blur is brighter the pixel stays as it is, otherwise it moves
    // towards the blur by t. For example, x 0.8, blurred 0.5 and t 0.5 give 0.65.
    combineWithBlur(image, width, height, reference, m_radius,
                    [t](float x, float blurred) { return x + (std::min(x, blurred) - x) * t; });
}

CIUnsharpMask::CIUnsharpMask(float intensity, float radius) : m_intensity(intensity), m_radius(radius) {}

void CIUnsharpMask::apply(Quad* image, int width, int height, const FilterReference* reference) const
{
    const float t = std::clamp(m_intensity, 0.0f, 1.0f);
    // Adds back the difference from the blur without clamping. For example, x 0.6, blurred 0.4 and
    // t 1 give 0.8, so results can leave 0..1.
    combineWithBlur(image, width, height, reference, m_radius,
                    [t](float x, float blurred) { return x + (x - blurred) * t; });
}

CINoiseReduction::CINoiseReduction(float noiseLevel, float sharpness)
    : m_noiseLevel(noiseLevel), m_sharpness(sharpness)
{
}

namespace {

// The rows of the picture as it was before a filter started writing over it,
// for one band of rows: the band's own rows pass through a ring of five as
// the band goes down, the two rows on either side of the band are copied
// before any band starts. Each row comes with its texture luminance.
class OriginalRows
{
public:
    // The 5 x 5 smoothing kernel needs two rows above and two below each pixel.
    static constexpr int kReach = 2;

    OriginalRows(const Quad* image, int width, int height, int first, int end)
        : m_image(image), m_width(std::size_t(width)), m_height(height), m_first(first), m_end(end),
          m_loaded(first), m_rows(std::size_t(kRing + 2 * kReach) * m_width), m_luminance(m_rows.size())
    {
        // Neighbouring rows outside the picture are not stored; slot() clamps y first, so they are
        // never asked for.
        for (int k = 0; k < kReach; ++k) {
            if (first - kReach + k >= 0)
                store(first - kReach + k, kRing + k);
            if (end + k < height)
                store(end + k, kRing + kReach + k);
        }
    }

    // Makes rows up to last (within the band) available; call with rising
    // values, before the rows are overwritten.
    void loadThrough(int last)
    {
        last = std::min(last, m_end - 1);
        // Row y goes into ring slot y % 5. Loading y + 2 replaces row y - 3, which no later row of
        // the band needs, so loading must keep pace with filtering.
        for (; m_loaded <= last; ++m_loaded)
            store(m_loaded, m_loaded % kRing);
    }

    // Row y of the original, y clamped into the picture.
    const Quad* row(int y) const { return m_rows.data() + slot(y) * m_width; }
    const float* luminance(int y) const { return m_luminance.data() + slot(y) * m_width; }

private:
    static constexpr int kRing = 2 * kReach + 1;

    std::size_t slot(int y) const
    {
        // Slots 0..4 hold the band's rows, 5 and 6 hold rows first - 2 and first - 1, and 7 and 8
        // hold rows end and end + 1. With first 10 and end 20, y 9 maps to slot 6, y 21 to slot 8
        // and y 13 to slot 3.
        y = std::clamp(y, 0, m_height - 1);
        if (y < m_first)
            return std::size_t(kRing + y - (m_first - kReach));
        if (y >= m_end)
            return std::size_t(kRing + kReach + y - m_end);
        return std::size_t(y % kRing);
    }

    void store(int y, int slotIndex)
    {
        const Quad* in = m_image + std::size_t(y) * m_width;
        Quad* out = m_rows.data() + std::size_t(slotIndex) * m_width;
        float* lum = m_luminance.data() + std::size_t(slotIndex) * m_width;
        for (std::size_t x = 0; x < m_width; ++x) {
            out[x] = in[x];
            lum[x] = textureLuminance(in[x]);
        }
    }

    const Quad* m_image;
    std::size_t m_width;
    int m_height;
    int m_first;
    int m_end;
    int m_loaded;
    std::vector<Quad> m_rows;
    std::vector<float> m_luminance;
};

} // namespace

void CINoiseReduction::apply(Quad* image, int width, int height, const FilterReference*) const
{
    if (width <= 0 || height <= 0)
        return;
    const float level = m_noiseLevel;
    // The weights sum to 273, the divisor used when smoothing.
    static const float kSmoothing[5][5] = {
        {1, 4, 7, 4, 1}, {4, 16, 26, 16, 4}, {7, 26, 41, 26, 7}, {4, 16, 26, 16, 4}, {1, 4, 7, 4, 1}};

    // Bands fixed here, so that each band's neighbouring rows are copied
    // before any band writes.
    const int bandCount = std::clamp(FilterExecution::threadCount(), 1, height);
    std::vector<std::unique_ptr<OriginalRows>> bands;
    bands.reserve(std::size_t(bandCount));
    for (int band = 0; band < bandCount; ++band)
        bands.push_back(std::make_unique<OriginalRows>(image, width, height,
                                                       int(std::int64_t(height) * band / bandCount),
                                                       int(std::int64_t(height) * (band + 1) / bandCount)));

    auto filterRow = [&](OriginalRows& original, int y) {
        // This must come before row y is written below; rows y + 1 and y + 2 are still unfiltered
        // because each band works in rising order.
        original.loadThrough(y + OriginalRows::kReach);
        Quad* outRow = image + std::size_t(y) * std::size_t(width);
        const Quad* rows[5];
        const float* lumRows[3];
        for (int k = 0; k < 5; ++k)
            rows[k] = original.row(y + k - 2);
        for (int k = 0; k < 3; ++k)
            lumRows[k] = original.luminance(y + k - 1);
        for (int x = 0; x < width; ++x) {
            Quad& out = outRow[x];
            int columns[5];
            for (int k = 0; k < 5; ++k)
                columns[k] = std::clamp(x + k - 2, 0, width - 1);
            const int* c = columns + 1; // c[0], c[1], c[2]: x - 1, x, x + 1
            const float own = lumRows[1][c[1]];
            // Absolute luminance differences to the eight neighbours, with diagonals weighted
            // 0.707.
            const float edges = std::fabs(lumRows[0][c[0]] - own) * 0.707f + std::fabs(lumRows[0][c[1]] - own)
                                + std::fabs(lumRows[0][c[2]] - own) * 0.707f + std::fabs(lumRows[1][c[0]] - own)
                                + std::fabs(lumRows[1][c[2]] - own) + std::fabs(lumRows[2][c[0]] - own) * 0.707f
                                + std::fabs(lumRows[2][c[1]] - own) + std::fabs(lumRows[2][c[2]] - own) * 0.707f;
            // Flat areas are smoothed and edges sharpened. For example, own 0.5 with one straight
            // neighbour at 0.9 and the rest equal gives edges 0.4, or 0.05 after scaling, so a
            // level of 0.1 smooths.
            if (edges * 0.125f < level) {
                float r = 0.0f, g = 0.0f, b = 0.0f;
                for (int j = 0; j < 5; ++j)
                    for (int i = 0; i < 5; ++i) {
                        // Reads only the saved original rows, never outRow, so pixels already
                        // written in this row do not feed their neighbours.
                        const Quad& q = rows[j][columns[i]];
                        const float w = kSmoothing[j][i];
                        r += w * q.r;
                        g += w * q.g;
                        b += w * q.b;
                    }
                out.r = r / 273.0f;
                out.g = g / 273.0f;
                out.b = b / 273.0f;
            } else {
                const Quad& centre = rows[2][c[1]];
                // Twice the centre minus one eighth of each of the eight neighbours; the weights
                // sum to 1, so flat regions keep their value. A centre of 0.5 among neighbours at
                // 0.3 gives 0.7, with no clamping.
                float r = 2.0f * centre.r, g = 2.0f * centre.g, b = 2.0f * centre.b;
                for (int j = 1; j <= 3; ++j)
                    for (int i = 0; i < 3; ++i) {
                        if (j == 2 && i == 1)
                            continue;
                        const Quad& q = rows[j][c[i]];
                        r -= 0.125f * q.r;
                        g -= 0.125f * q.g;
                        b -= 0.125f * q.b;
                    }
                out.r = r;
                out.g = g;
                out.b = b;
            }
        }
    };
    FilterExecution::forEachRowBand(bandCount, std::size_t(height / bandCount + 1) * std::size_t(width) * 25,
                                    [&](int firstBand, int endBand) {
                                        for (int band = firstBand; band < endBand; ++band) {
                                            // These are the same bounds used to build the
                                            // OriginalRows, so each band reads its own copy.
                                            const int first = int(std::int64_t(height) * band / bandCount);
                                            const int end = int(std::int64_t(height) * (band + 1) / bandCount);
                                            for (int y = first; y < end; ++y)
                                                filterRow(*bands[std::size_t(band)], y);
                                        }
                                    });
}
