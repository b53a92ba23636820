#include "Filters.h"

#include "FilterExecution.h"
#include "Texture.h"
#include "WorkingImage.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Screen angles of cyan, magenta, yellow and black, in degrees.
constexpr float kInkAngles[4] = {-75.0f, -15.0f, 0.0f, -45.0f};
// Ink far outside 0..1 (an image pushed far out of range by earlier steps)
// would make dots wider than any picture; such dots are left out.
constexpr float kFarthestReach = 1.0e6f;
// Rows drawn together.
constexpr int kBandRows = 256;

struct Screen
{
    const Texture<Quad>& texture;
    int width;
    int height;
    float spacing;
    std::vector<float> grid; // the grid coordinates from -2D while below 2D
};

// Where the dots of the rows firstRow..endRow - 1 add up: one plane of floats
// per ink, row firstRow first, so that inks drawn on different threads never
// share a value.
struct Dots
{
    float* planes;
    std::size_t planeSize;
    int firstRow;
    int endRow;

    float* row(int ink, int y, int width) const
    {
        return planes + std::size_t(ink) * planeSize + std::size_t(y - firstRow) * std::size_t(width);
    }
};

// The picture's own memory read as inks: its rows are turned into inks as
// the drawing comes near them.
class InkRows final : public Texture<Quad>
{
public:
    InkRows(Quad* image, int width, int height) : Texture<Quad>(image, width, height) {}
};

// Adds one dot of radius r at (t, v) into the ink's plane, for the rows of
// dots only: 1 inside the radius, a one-pixel soft edge outside.
void drawDot(const Screen& screen, const Dots& dots, int ink, float t, float v, float r)
{
    const int i0 = std::max(0, int(std::floor(t - r)) - 1);
    const int i1 = std::min(screen.width - 1, int(std::floor(t + r)) + 2);
    const int j0 = std::max(dots.firstRow, int(std::floor(v - r)) - 1);
    const int j1 = std::min(dots.endRow - 1, int(std::floor(v + r)) + 2);
    const float inner = r * r;
    const float outer = (r + 1.0f) * (r + 1.0f);
    for (int j = j0; j <= j1; ++j) {
        float* row = dots.row(ink, j, screen.width);
        const float dy = v - (float(j) + 0.5f);
        for (int i = i0; i <= i1; ++i) {
            const float dx = t - (float(i) + 0.5f);
            const float q = dx * dx + dy * dy;
            if (q < outer)
                row[i] += q <= inner ? 1.0f : 1.0f - (std::sqrt(q) - r);
        }
    }
}

// Narrows [low, high] to the x for which offset + coefficient x lies strictly
// between from and to.
void narrow(double coefficient, double offset, double from, double to, double& low, double& high)
{
    if (std::fabs(coefficient) < 1e-12) {
        if (!(offset > from && offset < to))
            high = low - 1.0;
        return;
    }
    const double a = (from - offset) / coefficient;
    const double b = (to - offset) / coefficient;
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
}

// One ink's dots, in grid order, for the rows of dots. With everyCell
// every grid point is tried; otherwise only those whose cell may touch the
// picture and whose dot may reach those rows (the rest have nothing to draw,
// so the result is the same).
void screenInk(const Screen& screen, const Dots& dots, int ink, float angleOffset, float reach, bool everyCell)
{
    const int firstRow = dots.firstRow;
    const int endRow = dots.endRow;
    const float theta = kInkAngles[ink] * 3.14159265f / 180.0f + angleOffset;
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float d = screen.spacing;
    const float half = d / 2.0f;
    const float cx = float(screen.width) / 2.0f;
    const float cy = float(screen.height) / 2.0f;
    const int steps = int(screen.grid.size());
    const double margin = double(d) + 2.0;

    for (int ky = 0; ky < steps; ++ky) {
        const float y = screen.grid[std::size_t(ky)];
        const float yt = (y - cy) * s;
        const float yv = (y - cy) * c;
        int kx0 = 0;
        int kx1 = steps - 1;
        if (!everyCell) {
            // t = X c - yt + cx and v = X s + yv + cy with X = x - cx.
            double low = -1e30, high = 1e30;
            narrow(c, double(cx) - yt, -half - margin, screen.width + half + margin, low, high);
            narrow(s, double(yv) + cy, double(firstRow) - reach - margin, double(endRow) + reach + margin, low, high);
            if (!(low <= high))
                continue;
            const double origin = screen.grid.front();
            kx0 = int(std::max(0.0, std::floor((low + cx - origin) / d) - 1.0));
            kx1 = int(std::min(double(steps - 1), std::ceil((high + cx - origin) / d) + 1.0));
        }
        for (int kx = kx0; kx <= kx1; ++kx) {
            const float x = screen.grid[std::size_t(kx)];
            const float t = (x - cx) * c - yt + cx;
            const float v = (x - cx) * s + yv + cy;
            const auto [ink_sum, weight] = screen.texture.areaOf(t - half, v - half, t + half, v + half,
                                                                 [ink](const Quad& q) { return q[ink]; });
            if (weight > 0.0f && ink_sum > 0.0f) {
                const float r = std::sqrt(ink_sum * 0.31830987f);
                if (r < kFarthestReach)
                    drawDot(screen, dots, ink, t, v, r);
            }
        }
    }
}

} // namespace

CICMYKHalftone::CICMYKHalftone(float angleOffset, float blackGeneration, float sharpness, float underColorRemoval,
                               float spacing)
    : m_angleOffset(angleOffset)
    , m_blackGeneration(blackGeneration)
    , m_sharpness(sharpness)
    , m_underColorRemoval(underColorRemoval)
    , m_spacing(spacing)
{
}

void CICMYKHalftone::apply(Quad* image, int width, int height, const FilterReference*) const
{
    run(image, width, height, false);
}

void CICMYKHalftone::applyVisitingEveryCell(Quad* image, int width, int height) const
{
    run(image, width, height, true);
}

void CICMYKHalftone::run(Quad* image, int width, int height, bool everyCell) const
{
    // A spacing of zero or less would never step across the grid; below one
    // pixel a dot no longer covers a pixel.
    if (width <= 0 || height <= 0 || !(m_spacing > 0.0f) || !std::isfinite(m_spacing))
        return;
    const float d = std::max(m_spacing, 1.0f);
    const std::size_t w = std::size_t(width);

    const InkRows texture(image, width, height);
    Screen screen{texture, width, height, d, {}};
    const float extent = 2.0f * float(std::max(width, height));
    for (int k = 0;; ++k) {
        const float value = -extent + float(k) * d;
        if (!(value < extent))
            break;
        screen.grid.push_back(value);
    }

    // How far a dot can reach: its radius for the most ink a cell can hold.
    float most = 0.0f;
    std::mutex mostGuard;
    FilterExecution::forEachRowBand(height, w, [&](int first, int end) {
        float bandMost = 0.0f;
        for (std::size_t i = std::size_t(first) * w, n = std::size_t(end) * w; i < n; ++i) {
            const Quad inks = rgbToCmyk(image[i].r, image[i].g, image[i].b, m_blackGeneration, m_underColorRemoval);
            for (int ink = 0; ink < 4; ++ink)
                bandMost = std::max(bandMost, inks[ink]);
        }
        const std::lock_guard<std::mutex> lock(mostGuard);
        most = std::max(most, bandMost);
    });
    float reach = std::sqrt(most * (d + 2.0f) * (d + 2.0f) * 0.31830987f) + 3.0f;
    if (!(reach < kFarthestReach))
        reach = kFarthestReach;

    // The inks take the place of the colours (black in the alpha's, which is
    // kept aside), rows first..end - 1.
    const auto toInks = [&](int first, int end, float* keptAlpha) {
        FilterExecution::forEachRowBand(end - first, w, [&](int from, int to) {
            for (std::size_t i = std::size_t(from) * w, n = std::size_t(to) * w; i < n; ++i) {
                Quad& p = image[std::size_t(first) * w + i];
                keptAlpha[i] = p.a;
                p = rgbToCmyk(p.r, p.g, p.b, m_blackGeneration, m_underColorRemoval);
            }
        });
    };
    // The picture written again, rows first..end - 1, pixel by pixel from its
    // own inks and dots.
    const float s = std::clamp(m_sharpness, 0.0f, 1.0f);
    const auto writeOut = [&](int first, int end, const Dots& dots, const float* keptAlpha) {
        FilterExecution::forEachRowBand(end - first, w, [&](int from, int to) {
            for (std::size_t i = std::size_t(from) * w, n = std::size_t(to) * w; i < n; ++i) {
                Quad& p = image[std::size_t(first) * w + i];
                const Quad base = p;
                const Quad dot{dots.planes[i], dots.planes[dots.planeSize + i], dots.planes[2 * dots.planeSize + i],
                               dots.planes[3 * dots.planeSize + i]};
                const float cyan = base.r + (dot.r - base.r) * s;
                const float magenta = base.g + (dot.g - base.g) * s;
                const float yellow = base.b + (dot.b - base.b) * s;
                const float black = base.a + (dot.a - base.a) * s;
                p.r = 1.0f - (cyan * (1.0f - black) + black);
                p.g = 1.0f - (magenta * (1.0f - black) + black);
                p.b = 1.0f - (yellow * (1.0f - black) + black);
                p.a = keptAlpha[i];
            }
        });
    };
    const auto allocate = [](std::size_t count, bool zeroed) {
        PixelBuffer<float> buffer = allocatePixels<float>(count, zeroed);
        if (!buffer)
            throw std::bad_alloc();
        return buffer;
    };

    if (everyCell) {
        const std::size_t pixelCount = w * std::size_t(height);
        const PixelBuffer<float> alpha = allocate(pixelCount, false);
        const PixelBuffer<float> planes = allocate(4 * pixelCount, true);
        toInks(0, height, alpha.get());
        const Dots dots{planes.get(), pixelCount, 0, height};
        for (int ink = 0; ink < 4; ++ink)
            screenInk(screen, dots, ink, m_angleOffset, reach, true);
        writeOut(0, height, dots, alpha.get());
        return;
    }

    // Bands of rows are drawn in order, each band's four inks on parallel
    // threads, and a band is written out as soon as no later band's dots
    // read its inks: only the bands near the one being drawn hold dots and
    // kept alpha, not the whole picture. Every pixel still receives its dots
    // in grid order.
    const int bands = (height + kBandRows - 1) / kBandRows;
    const auto bandFirst = [](int band) { return band * kBandRows; };
    const auto bandEnd = [height](int band) { return std::min(height, (band + 1) * kBandRows); };
    // The rows beyond its own whose inks a band reads: dot centres within
    // reach and the cell margin of it, one grid step more, and half a cell
    // around each centre; a few rows more for rounding.
    const double spread = std::ceil(double(reach) + 2.5 * double(d) + 2.0) + 4.0;
    std::vector<PixelBuffer<float>> keptAlpha(static_cast<std::size_t>(bands));
    std::vector<PixelBuffer<float>> dotPlanes(static_cast<std::size_t>(bands));
    int converted = 0; // bands whose rows hold inks
    int written = 0;   // bands written out
    for (int band = 0; band < bands; ++band) {
        const double needed = std::min(double(height), double(bandEnd(band)) + spread);
        for (; converted < bands && double(bandFirst(converted)) < needed; ++converted) {
            const std::size_t count = std::size_t(bandEnd(converted) - bandFirst(converted)) * w;
            keptAlpha[std::size_t(converted)] = allocate(count, false);
            toInks(bandFirst(converted), bandEnd(converted), keptAlpha[std::size_t(converted)].get());
        }

        const std::size_t planeSize = std::size_t(bandEnd(band) - bandFirst(band)) * w;
        dotPlanes[std::size_t(band)] = allocate(4 * planeSize, true);
        const Dots dots{dotPlanes[std::size_t(band)].get(), planeSize, bandFirst(band), bandEnd(band)};
        FilterExecution::forEachRowBand(4, planeSize, [&](int firstInk, int endInk) {
            for (int ink = firstInk; ink < endInk; ++ink)
                screenInk(screen, dots, ink, m_angleOffset, reach, false);
        });

        const double stillRead = band + 1 < bands ? double(bandFirst(band + 1)) - spread : double(height);
        for (; written <= band && double(bandEnd(written)) <= stillRead; ++written) {
            const std::size_t planes = std::size_t(bandEnd(written) - bandFirst(written)) * w;
            writeOut(bandFirst(written), bandEnd(written),
                     Dots{dotPlanes[std::size_t(written)].get(), planes, bandFirst(written), bandEnd(written)},
                     keptAlpha[std::size_t(written)].get());
            dotPlanes[std::size_t(written)].reset();
            keptAlpha[std::size_t(written)].reset();
        }
    }
}
