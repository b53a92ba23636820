/*
 * Plain per-pixel versions of the byte encoding, the separable blur, the CMYK halftone and three
 * screens, whose outputs serve as expected images in the filter tests. Each filter reads a
 * WorkingImage and builds its result in a new image, leaving the input unchanged. The three
 * screens share helpers: one turns a pixel centre about the picture centre, one folds the turned
 * coordinate into a tile index, and others posterize and write a clamped grey. encode turns a
 * float channel into the byte the tests compare.
 */
#include "ReferenceFilters.h"

#include "GaussianBlur.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>

namespace ReferenceFilters {

// Non-positive values and NaN fail the test and give 0, and values above 1 are capped first, so
// the result lies in 0..255. Example: 0.25 raised to 1/1.8 is about 0.4629, times 255 is 118.05,
// floored to 118.
int encode(float value)
{
    if (!(value > 0.0f))
        return 0;
    value = std::min(value, 1.0f);
    return std::clamp(int(std::floor(std::pow(double(value), double(1.0f / 1.8f)) * 255.0)), 0, 255);
}

WorkingImage blur(const WorkingImage& image, float radius)
{
    const GaussianKernel kernel = gaussianKernel(radius);
    const int h = kernel.halfWidth;
    const int w = image.width(), ht = image.height();
    WorkingImage across = WorkingImage::create(w, ht);
    WorkingImage result = WorkingImage::create(w, ht);
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            // The kernel holds 2h+1 taps with the centre at index h. Tap l, for l below h, weights
            // both neighbours at distance h - l, so the inner loop adds symmetric pairs. Positions
            // are clamped, which repeats the edge pixel: with h = 2 at x = 0, l = 0 reads columns
            // 0 and 2.
            Quad sum = kernel.taps[std::size_t(h)] * image.at(x, y);
            for (int l = 0; l < h; ++l) {
                const Quad& a = image.at(std::clamp(x - h + l, 0, w - 1), y);
                const Quad& b = image.at(std::clamp(x + h - l, 0, w - 1), y);
                sum = sum + kernel.taps[std::size_t(l)] * (a + b);
            }
            across.at(x, y) = sum;
        }
    // The vertical pass reads the horizontal result, not the input, which gives the
    // two-dimensional blur.
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            Quad sum = kernel.taps[std::size_t(h)] * across.at(x, y);
            for (int l = 0; l < h; ++l) {
                const Quad& a = across.at(x, std::clamp(y - h + l, 0, ht - 1));
                const Quad& b = across.at(x, std::clamp(y + h - l, 0, ht - 1));
                sum = sum + kernel.taps[std::size_t(l)] * (a + b);
            }
            result.at(x, y) = sum;
        }
    return result;
}

namespace {

// Coverage weight of pixel column c in [from, to].
float coverage(int c, float from, float to)
{
    // This is the length of the overlap of [c, c+1] with [from, to], and zero when they do not
    // meet. Example: c = 2 over [1.5, 2.25] gives 0.25.
    const float left = std::max(from, float(c));
    const float right = std::min(to, float(c + 1));
    return std::max(0.0f, right - left);
}

} // namespace

WorkingImage halftone(const WorkingImage& image, float angleOffset, float g, float sharpness, float u, float d)
{
    const int w = image.width(), h = image.height();
    // Each pixel is converted once up front; channels 0 to 3 of the converted Quad are the four
    // inks, indexed by ink below.
    std::vector<Quad> cmyk(image.pixelCount());
    for (std::size_t i = 0; i < cmyk.size(); ++i)
        cmyk[i] = rgbToCmyk(image.pixels()[i].r, image.pixels()[i].g, image.pixels()[i].b, g, u);
    // Both indices are clamped, so cells that hang over the edge reuse border pixels.
    auto sample = [&](int c, int r) { return cmyk[std::size_t(std::clamp(r, 0, h - 1)) * std::size_t(w) + std::size_t(std::clamp(c, 0, w - 1))]; };
    std::vector<Quad> accumulator(image.pixelCount());
    const float angles[4] = {-75.0f, -15.0f, 0.0f, -45.0f};
    // The grid spans from -extent to extent, twice the larger side each way, so the turned grid
    // still reaches the whole picture.
    const float extent = 2.0f * float(std::max(w, h));
    for (int ink = 0; ink < 4; ++ink) {
        // The per-ink screen angle is converted from degrees to radians and the shared offset is
        // added.
        const float theta = angles[ink] * 3.14159265f / 180.0f + angleOffset;
        const float cs = std::cos(theta), sn = std::sin(theta);
        for (int ky = 0; -extent + float(ky) * d < extent; ++ky) {
            const float y = -extent + float(ky) * d;
            for (int kx = 0; -extent + float(kx) * d < extent; ++kx) {
                const float x = -extent + float(kx) * d;
                // (t, v) is the grid point turned about the picture centre. The cell is the d-by-d
                // square around it, and cells wholly outside the picture are skipped.
                const float t = (x - float(w) / 2.0f) * cs - (y - float(h) / 2.0f) * sn + float(w) / 2.0f;
                const float v = (x - float(w) / 2.0f) * sn + (y - float(h) / 2.0f) * cs + float(h) / 2.0f;
                const float x0 = t - d / 2.0f, x1 = t + d / 2.0f, y0 = v - d / 2.0f, y1 = v + d / 2.0f;
                if (x1 <= 0.0f || y1 <= 0.0f || x0 >= float(w) || y0 >= float(h))
                    continue;
                float sum = 0.0f, weight = 0.0f;
                // Each pixel that overlaps the square adds its ink times its overlap area, so sum
                // is the ink in the cell in pixel units. weight only guards against an empty
                // overlap.
                for (int r = int(std::floor(y0)); r <= int(std::floor(y1)); ++r)
                    for (int c = int(std::floor(x0)); c <= int(std::floor(x1)); ++c) {
                        const float cw = coverage(c, x0, x1) * coverage(r, y0, y1);
                        if (cw > 0.0f) {
                            sum += sample(c, r)[ink] * cw;
                            weight += cw;
                        }
                    }
                if (!(weight > 0.0f && sum > 0.0f))
                    continue;
                // The dot radius grows with the square root of the ink amount, so the dot's area
                // tracks that amount.
                const float radius = std::sqrt(sum * 0.31830987f);
                // The scan box pads the dot by one or two pixels; the bounds test below keeps
                // writes inside the picture.
                for (int j = int(std::floor(v - radius)) - 1; j <= int(std::floor(v + radius)) + 2; ++j)
                    for (int i = int(std::floor(t - radius)) - 1; i <= int(std::floor(t + radius)) + 2; ++i) {
                        if (i < 0 || j < 0 || i >= w || j >= h)
                            continue;
                        const float dx = t - (float(i) + 0.5f), dy = v - (float(j) + 0.5f);
                        const float q = dx * dx + dy * dy;
                        // Pixels whose centre lies within the radius add full coverage. Those up
                        // to one pixel beyond add a linear ramp: a centre 0.3 outside the edge
                        // adds 0.7.
                        if (q < (radius + 1.0f) * (radius + 1.0f))
                            accumulator[std::size_t(j) * std::size_t(w) + std::size_t(i)][ink] +=
                                q <= radius * radius ? 1.0f : 1.0f - (std::sqrt(q) - radius);
                    }
            }
        }
    }
    // The result starts as a copy so alpha passes through; only red, green and blue are rewritten.
    WorkingImage result = WorkingImage::copyOf(image.pixels(), w, h);
    // sharpness blends from the smooth converted ink at 0 to the drawn dots at 1.
    const float s = std::clamp(sharpness, 0.0f, 1.0f);
    for (std::size_t i = 0; i < cmyk.size(); ++i) {
        Quad k;
        for (int c = 0; c < 4; ++c)
            k[c] = cmyk[i][c] + (accumulator[i][c] - cmyk[i][c]) * s;
        // The fourth ink darkens on top of each coloured ink. Example: ink 0.5 with black 0.2
        // gives 0.5 × 0.8 + 0.2 = 0.6, so red becomes 0.4.
        result.pixels()[i].r = 1.0f - (k.r * (1.0f - k.a) + k.a);
        result.pixels()[i].g = 1.0f - (k.g * (1.0f - k.a) + k.a);
        result.pixels()[i].b = 1.0f - (k.b * (1.0f - k.a) + k.a);
    }
    return result;
}

namespace {

// The pixel centre (x, y) turned by angle about the centre of a w x h picture.
void turned(int x, int y, int w, int h, float angle, double& u, double& v)
{
    // For an odd width the middle pixel's offset is zero (w = 3, x = 1 gives 1.5 - 1.5 = 0), so
    // turned coordinates can fall exactly on period boundaries.
    const double px = x + 0.5 - w / 2.0;
    const double py = y + 0.5 - h / 2.0;
    u = px * std::cos(double(angle)) - py * std::sin(double(angle));
    v = px * std::sin(double(angle)) + py * std::cos(double(angle));
}

int tile(double coordinate, double period, double scale, int size)
{
    // fmod keeps the coordinate's sign and fabs folds negatives onto the positive side, mirroring
    // the pattern about zero. scale subdivides the period, and the clamp keeps the index in
    // 0..size-1. Example: -6.5 with period 4 and scale 1 gives fmod -2.5, then 2.5, then index 2.
    return std::clamp(int(std::floor(std::fabs(std::fmod(coordinate, period)) * scale)), 0, size - 1);
}

float lum(const Quad& q) { return 0.2125f * q.r + 0.7154f * q.g + 0.0721f * q.b; }

void posterize(Quad& q, float levels)
{
    // Example: levels 16 gives 15 steps, so 0.5 becomes floor(8) / 15 ≈ 0.533, which is then
    // scaled by alpha.
    const float k = std::floor(levels - 1.0f);
    for (int c = 0; c < 3; ++c)
        q[c] = std::floor(q[c] * k + 0.5f) / k * q.a;
}

void setGrey(Quad& q, float grey) { q.r = q.g = q.b = std::clamp(grey, 0.0f, 1.0f); }

} // namespace

WorkingImage lineScreenOldVersion(const WorkingImage& image, float storedAngle, int period)
{
    WorkingImage result = WorkingImage::copyOf(image.pixels(), image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Quad& q = result.at(x, y);
            double u, v;
            turned(x, y, image.width(), image.height(), storedAngle, u, v);
            // Only v picks the column. lines is a triangle wave across the period: period 4 gives
            // 0.75, 0.25, 0.25 and 0.75 for columns 0 to 3.
            const int column = tile(v, period, 1.0, period);
            const float lines = std::fabs(2.0f * (float(column) + 0.5f) / float(period) - 1.0f);
            // This luminance uses slightly different weights from lum, and the input is neither
            // clamped nor posterized here.
            setGrey(q, lines - 0.25f + (0.2126f * q.r + 0.7152f * q.g + 0.0722f * q.b));
        }
    return result;
}

WorkingImage lineScreen(const WorkingImage& image, float angle, int period)
{
    WorkingImage result = WorkingImage::copyOf(image.pixels(), image.width(), image.height());
    // Ten sub-columns per period give a finer triangle profile than the old screen.
    const int m = 10 * period;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Quad& q = result.at(x, y);
            // Channels are clamped before posterizing so out-of-range input cannot step past the
            // sixteen levels.
            for (int c = 0; c < 3; ++c)
                q[c] = std::clamp(q[c], 0.0f, 1.0f);
            posterize(q, 16.0f);
            const float l = lum(q);
            const float pi = 3.14159265f;
            // The tone curve is symmetric about 0.5, pulling darks down and lights up. Example: l
            // = 0.25 gives 0.25 × sin(π/4) ≈ 0.177, and l = 0.75 gives about 0.823.
            const float toned = l < 0.5f ? l * std::sin(pi * l) : 1.0f - (1.0f - l) * std::sin(pi * (1.0f - l));
            double u, v;
            turned(x, y, image.width(), image.height(), angle, u, v);
            const float a = std::fabs(2.0f * (float(tile(u, period, 10.0, m)) + 0.5f) / float(m) - 1.0f);
            // a is 0 at the middle of each period and nears 1 at its edges, so subtracting a²
            // darkens toward the edges.
            setGrey(q, 2.0f * toned - a * a);
        }
    return result;
}

WorkingImage hatchedScreen(const WorkingImage& image, float angle, float p)
{
    WorkingImage result = WorkingImage::copyOf(image.pixels(), image.width(), image.height());
    // There are m tiles per period at scale 10; for p = 3 that is 30. e = 0.5 / p marks a band at
    // each side of the period that stays clear of hatching.
    const int m = int(p * 10.0f);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Quad& q = result.at(x, y);
            posterize(q, 8.0f);
            double u, v;
            turned(x, y, image.width(), image.height(), angle, u, v);
            const int i = tile(u, p, 10.0, m);
            const int j = tile(v, p, 10.0, m);
            const float xv = (float(i) + 0.5f) / float(m);
            const float e = 0.5f / p;
            float hatch = -1.0f;
            // Inside that band hatch stays -1, so the grey rises by 1.2 and, for non-negative
            // luminance, clamps to white. Example with p = 3: i = 0 gives xv ≈ 0.017, below e ≈
            // 0.167.
            if (!(xv < e || xv >= 1.0f - e)) {
                const float a = std::fabs(2.0f * xv - 1.0f);
                const float b = 0.625f * std::fabs(2.0f * ((float(j) + 0.5f) / float(m)) - 1.0f);
                // f is 1 at the tile centre and falls toward its edges. The v direction is
                // weighted by 0.625, and cubing sharpens the peak.
                const float f = 1.0f - std::max(a, b);
                hatch = f * f * f;
            }
            setGrey(q, 2.0f * lum(q) - 1.2f * hatch);
        }
    return result;
}

} // namespace ReferenceFilters
