/*
 * Renders fills, strokes, linear gradients and pictures with the Anti-Grain Geometry library into
 * a 32-bit premultiplied BGRA surface, which can be handed out as a QImage or drawn onto a
 * QPainter. A state record (matrix, clip path with its own matrix, smoothing, shadow,
 * interpolation mode) is pushed and popped by Save and Restore. A clip path is rendered once into
 * an 8-bit mask, which clipped drawing reads as per-pixel coverage. Solid shapes go through
 * rasterize, which can store or replay coverage in a CoverageCache, and through shadowPass, which
 * renders coverage into a separate 8-bit surface, blurs it and composites it before the shape is
 * drawn over it. An optional device clip limits the rows and columns all of this touches, and
 * changing it renders the clip mask again.
 */
#include "CAGGraphics.h"

#include "FiniteVertexFilter.h"
#include "PAImage.h"
#include "PathFlattener.h"
#include "SeparablePictureSpans.h"

#include <agg_alpha_mask_u8.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_image_accessors.h>
#include <agg_image_filters.h>
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_image_filter_rgb.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

using MainPixfmt = agg::pixfmt_bgra32;         // straight colours blended into premultiplied pixels
using MainPixfmtPre = agg::pixfmt_bgra32_pre;  // premultiplied spans (pictures)
using GrayPixfmt = agg::pixfmt_gray8;
using MaskScanline = agg::scanline_u8_am<agg::alpha_mask_gray8>;

// Pi divided by 180: RotateTransform takes degrees, while AGG's rotation takes radians.
constexpr double kDegreesToRadians = 0.017453292519943295;
// Bounds for the stroker: round joins of a stroke this many device pixels
// wide are approximated with a few thousand points, not billions.
constexpr double kMaxStrokeDeviceWidth = 1.0e5;
// A dash pattern is drawn solid when one period is shorter than this many
// device pixels or the path would need more periods than kMaxDashes.
constexpr double kMinDashPeriod = 1.0;
constexpr double kMaxDashes = 1.0e6;

// The colour stays straight, not premultiplied, because MainPixfmt blends straight colours. The
// channels come from the PackedColor accessors, so this code does not depend on how PackedColor is
// packed.
agg::rgba8 aggColor(PackedColor c)
{
    return agg::rgba8(colorRed(c), colorGreen(c), colorBlue(c), colorAlpha(c));
}

// The six values map in order to sx, shy, shx, sy, tx, ty, so b is how y changes with x and c is
// how x changes with y. GetTransform reads them back in the same order.
agg::trans_affine aggMatrix(const AffineTransform& m)
{
    return agg::trans_affine(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

// The scale is the length of the image of the unit diagonal (1/√2, 1/√2) under the linear part.
// The identity gives 1, a uniform scale by 3 gives 3, and a rotation keeps 1. An overflowing or
// NaN matrix yields 0, which addStroke treats as nothing to stroke.
double scaleOf(const agg::trans_affine& m)
{
    const double x = 0.707106781 * (m.sx + m.shx);
    const double y = 0.707106781 * (m.shy + m.sy);
    const double s = std::sqrt(x * x + y * y);
    return std::isfinite(s) ? s : 0.0;
}

// The comparison is exact, with no tolerance. A matrix that differs only by rounding makes
// renderClipMask render again, and a NaN coefficient never compares equal.
bool sameMatrix(const agg::trans_affine& a, const agg::trans_affine& b)
{
    return a.sx == b.sx && a.shy == b.shy && a.shx == b.shx && a.sy == b.sy && a.tx == b.tx && a.ty == b.ty;
}

// Paths are equal only with the same vertex count and each vertex equal in order. The same outline
// started at another corner counts as different.
bool samePath(const CAGGraphicsPath& a, const CAGGraphicsPath& b)
{
    const int count = a.vertexCount();
    if (count != b.vertexCount())
        return false;
    for (int i = 0; i < count; ++i)
        if (!(a.vertexAt(i) == b.vertexAt(i)))
            return false;
    return true;
}

// The length of the path as it is stroked (flattened, up to its stop vertex).
double flattenedLength(const CAGGraphicsPath& path, double scale)
{
    // Walks the same flattened vertices, at the same scale, that addStroke feeds to the dasher, so
    // the period count it checks matches what would be drawn. A move-to starts a subpath without
    // adding length, and a close adds the edge back to its start: a closed square of side 10 gives
    // 40.
    PathFlattener flat(path, scale);
    double length = 0.0, lastX = 0.0, lastY = 0.0, startX = 0.0, startY = 0.0;
    double x, y;
    unsigned command;
    while (!agg::is_stop(command = flat.vertex(&x, &y))) {
        if (agg::is_move_to(command)) {
            startX = lastX = x;
            startY = lastY = y;
        } else if (agg::is_vertex(command)) {
            length += std::hypot(x - lastX, y - lastY);
            lastX = x;
            lastY = y;
        } else if (agg::is_closed(command)) {
            length += std::hypot(startX - lastX, startY - lastY);
            lastX = startX;
            lastY = startY;
        }
    }
    return length;
}

agg::image_filter_lut& lanczosFilter()
{
    // The table is built once, on first use, and shared by every context. The second argument asks
    // AGG to normalise the weights.
    static agg::image_filter_lut lut(agg::image_filter_lanczos(2.0), true);
    return lut;
}

agg::image_filter_lut& bicubicFilter()
{
    static agg::image_filter_lut lut(agg::image_filter_bicubic(), true);
    return lut;
}

// The two-colour table of a linear gradient, computed once per fill: entry i
// weighs the end colour by f = floor(i / 255 x 256 + 0.5) / 256, every channel
// (alpha included) interpolated with a shift that rounds toward minus infinity.
agg::pod_auto_array<agg::rgba8, 256> gradientTable(PackedColor start, PackedColor end)
{
    agg::pod_auto_array<agg::rgba8, 256> table;
    // Example of the flooring shift: from 255 to 0 at f = 129, (-255 x 129) >> 8 is -129, giving
    // 126, while rising from 0 to 255 at the same f gives 128.
    const auto channel = [](int from, int to, int f) { return agg::int8u(from + (((to - from) * f) >> 8)); };
    for (int i = 0; i < 256; ++i) {
        // i = 0 gives f = 0, exactly the start colour. i = 255 gives f = 256, exactly the end
        // colour. i = 128 gives 128 / 255 x 256 + 0.5 = 129.0, so f = 129.
        const int f = int(std::floor(double(i) / 255.0 * 256.0 + 0.5));
        table[i] = agg::rgba8(channel(colorRed(start), colorRed(end), f),
                              channel(colorGreen(start), colorGreen(end), f),
                              channel(colorBlue(start), colorBlue(end), f),
                              channel(colorAlpha(start), colorAlpha(end), f));
    }
    return table;
}

// Span generator of a linear gradient: the gradient coordinate (0 at the
// start, 100 at the end of the axis) is linear along a span, so it is mapped
// once per span and stepped per pixel; below 0 takes the first entry, above
// 100 the last.
class LinearGradientSpans
{
public:
    using Table = agg::pod_auto_array<agg::rgba8, 256>;

    // The table is held by reference, so it must outlive the generator; FillPathGradient keeps
    // both on its stack for the whole render.
    LinearGradientSpans(const agg::trans_affine& deviceToGradient, const Table& table)
        : m_toGradient(deviceToGradient), m_table(table)
    {
    }
    // AGG's span generator interface requires prepare; there is nothing to set up.
    void prepare() {}
    void generate(agg::rgba8* span, int x, int y, unsigned length)
    {
        // Each pixel is sampled at its centre, (x + 0.5, y + 0.5), mapped into gradient units.
        double u = x + 0.5, v = y + 0.5;
        m_toGradient.transform(&u, &v);
        // Gradient units 0..100 become table positions 0..256. One pixel to the right adds sx
        // gradient units, since u' = sx·x + shx·y + tx. Example: an axis 200 device pixels long,
        // running horizontally, has sx = 0.5, so each pixel steps 1.28 entries.
        const double start = u * 2.56, step = m_toGradient.sx * 2.56;
        // A singular or overflowing mapping would give NaN positions, so the whole span takes the
        // start colour instead.
        if (!std::isfinite(start) || !std::isfinite(step)) {
            std::fill(span, span + length, m_table[0]);
            return;
        }
        for (unsigned i = 0; i < length; ++i) {
            const double d = start + step * double(i);
            // Negative positions clamp to the first entry. Positions of 255 and above (gradient
            // unit 99.6 or more) take the last entry.
            span[i] = m_table[d < 0.0 ? 0u : d >= 255.0 ? 255u : unsigned(d)];
        }
    }

private:
    agg::trans_affine m_toGradient;
    const Table& m_table;
};

// Whether a path is one axis-aligned rectangle (as AddRectangle makes it),
// and its edges (left, top, right, bottom) if so.
bool axisAlignedRectangle(const CAGGraphicsPath& path, std::array<double, 4>& edges)
{
    const int count = path.vertexCount();
    // At most six vertices can form the rectangle: the move-to, three or four line-tos and one
    // trailing non-point command such as a close. Fewer than four cannot.
    if (count < 4 || count > 6)
        return false;
    std::array<PathVertex, 5> corners;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const PathVertex v = path.vertexAt(i);
        if (v.command == kPathStop)
            break;
        // A non-point command is accepted only as the last vertex or just before the stop; a close
        // in the middle rejects the path.
        if (!isPathPointCommand(v.command)) {
            if (i != count - 1 && path.vertexAt(i + 1).command != kPathStop)
                return false;
            continue;
        }
        // The first vertex must be the move-to and every later point a line-to. A sixth point is
        // rejected before it could be written past the five corners.
        if ((i == 0) != (v.command == kPathMoveTo) || (i > 0 && v.command != kPathLineTo) || n == 5)
            return false;
        corners[size_t(n++)] = v;
    }
    // A fifth point is allowed only when it returns exactly to the first corner.
    if (n == 5 && (corners[4].x != corners[0].x || corners[4].y != corners[0].y))
        return false;
    if (n < 4)
        return false;
    const auto& p = corners;
    // Both windings pass: "across" starts with a horizontal edge, "down" with a vertical one, and
    // either may run clockwise or anticlockwise.
    const bool across = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool down = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!across && !down)
        return false;
    // Opposite corners 0 and 2 give the edges whatever the winding: corners (10,20) and (0,5) give
    // left 0, top 5, right 10, bottom 20.
    edges = {std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y), std::max(p[0].x, p[2].x), std::max(p[0].y, p[2].y)};
    return true;
}

// Nearest copies source pixels. Lanczos is used when no coefficient reaches one in magnitude, and
// Bicubic otherwise (see chooseFilter).
enum class PictureFilter { Nearest, Lanczos, Bicubic };

bool nearZeroOrOne(double v)
{
    // Only +1 counts as one. A flipped coefficient of -1 fails this test, so only chooseFilter's
    // near-unit snapping sends flipped pictures to nearest-neighbour.
    return std::fabs(v) < 1e-6 || std::fabs(v - 1.0) < 1e-6;
}

// Sweeps only the rows the renderer keeps: a large shape under a small
// device clip (the strip a scroll uncovers) costs the rows it shows. A row's
// coverage comes from its own cells alone, so those rows are the same.
template <class Rasterizer, class Scanline, class Renderer, class Color>
void renderSolidRows(Rasterizer& rasterizer, Scanline& scanline, Renderer& renderer, const Color& color)
{
    // rewind_scanlines is false when no cells were added or all fell outside the rasteriser's clip
    // box; there are then no rows to sweep.
    if (!rasterizer.rewind_scanlines())
        return;
    const int first = std::max(rasterizer.min_y(), renderer.ymin());
    const int last = std::min(rasterizer.max_y(), renderer.ymax());
    // navigate_scanline starts the sweep at the first kept row without producing the rows above
    // it.
    if (first > last || !rasterizer.navigate_scanline(first))
        return;
    // The scanline is sized to the shape's full horizontal range; the renderer clips the columns
    // itself.
    scanline.reset(rasterizer.min_x(), rasterizer.max_x());
    // The sweep stops after the last row the renderer keeps instead of sweeping the shape's
    // remaining rows.
    while (rasterizer.sweep_scanline(scanline) && scanline.y() <= last)
        agg::render_scanline_aa_solid(scanline, renderer, color);
}

// Replays stored coverage over the rows the renderer keeps only.
template <class Scanline, class Renderer, class Color>
void replaySolidRows(const CoverageCache::Entry& stored, Scanline& scanline, Renderer& renderer, const Color& color)
{
    // replayRows gets the renderer's row range, and each row it hands back is blended exactly as a
    // live sweep would blend it.
    CoverageCache::replayRows(stored, renderer.ymin(), renderer.ymax(), scanline,
                              [&](const Scanline& row) { agg::render_scanline_aa_solid(row, renderer, color); });
}

// The filter for a picture-to-device matrix, which is snapped to whole
// pixels when it is an axis-aligned unit scale. With snapNearUnit, a
// picture whose device size differs from its own by at most half a pixel
// and a thousandth of its size (a picture prepared at the output's
// resolution) is snapped too, flipped or not, so it is copied pixel for
// pixel.
PictureFilter chooseFilter(agg::trans_affine& f, int pictureWidth, int pictureHeight, bool snapNearUnit)
{
    // A scale is unit here when each of sx and sy is within 1e-6 of 0 or +1; a flip does not
    // count.
    const bool unit = nearZeroOrOne(f.sx) && nearZeroOrOne(f.sy);
    // Snapping is tried only without rotation or shear, and only when the scale is not already
    // unit.
    if (snapNearUnit && !unit && f.shx == 0.0 && f.shy == 0.0) {
        const auto nearUnit = [](double scale, int side) {
            const double a = std::fabs(scale);
            // Both limits must hold. An 800-pixel-wide picture at sx = 1.0004 grows by 0.32 pixels
            // and is snapped; at sx = 1.001 it grows by 0.8 pixels and is not.
            return std::fabs(a - 1.0) <= 1.0e-3 && std::fabs(a * side - side) <= 0.5;
        };
        if (nearUnit(f.sx, pictureWidth) && nearUnit(f.sy, pictureHeight)) {
            // The device rectangle keeps its rounded top-left corner.
            const auto snap = [](double& scale, double& offset, int side) {
                // low is the device left (or top) edge whether flipped or not, since a negative
                // scale puts the picture's first column on the right.
                const double low = std::min(offset, offset + scale * side);
                const double start = std::floor(low + 0.5);
                scale = scale < 0.0 ? -1.0 : 1.0;
                // A flipped axis is anchored at start + side, so the picture still covers the
                // pixels from start to start + side - 1. Example: sx = -1, tx = 810.3, width 800
                // gives low 10.3, start 10 and tx 810.
                offset = scale < 0.0 ? start + side : start;
            };
            snap(f.sx, f.tx, pictureWidth);
            snap(f.sy, f.ty, pictureHeight);
            return PictureFilter::Nearest;
        }
    }
    // Nearest is used when every coefficient is within 1e-6 of 0 or 1, which includes an exact
    // swap of the axes. The translation is then floored so that source pixels land on whole device
    // pixels.
    const double coefficients[4] = {f.sx, f.shy, f.shx, f.sy};
    if (std::all_of(std::begin(coefficients), std::end(coefficients), nearZeroOrOne)) {
        f.tx = std::floor(f.tx);
        f.ty = std::floor(f.ty);
        return PictureFilter::Nearest;
    }
    // Lanczos is used when every coefficient stays below 1.000001 in magnitude, and bicubic when
    // any coefficient reaches it.
    if (std::none_of(std::begin(coefficients), std::end(coefficients),
                     [](double v) { return std::fabs(v) >= 1.000001; }))
        return PictureFilter::Lanczos;
    return PictureFilter::Bicubic;
}

// Builds the span generator for a picture under the picture-to-device matrix
// and hands it to use(generator). With separable, a picture without rotation
// or shear is resampled in two one-dimensional passes for spans up to
// spanLimit pixels long.
template <class SourcePixfmt, class Use>
void withPictureSpans(SourcePixfmt& source, const agg::trans_affine& pictureToDevice, PictureFilter filter,
                      bool separable, int spanLimit, Use&& use)
{
    using Accessor = agg::image_accessor_clone<SourcePixfmt>;
    using Interpolator = agg::span_interpolator_linear<>;
    // Three-byte pixels select AGG's RGB span classes, and four-byte pixels the RGBA classes.
    constexpr bool kRgb = SourcePixfmt::pix_width == 3;
    // The clone accessor repeats edge pixels for samples outside the picture, so filters near the
    // border see no transparent surround.
    Accessor accessor(source);
    // Spans ask where each device pixel comes from, so the interpolator takes the inverse matrix.
    // drawPicture's place has already rejected matrices whose inverse is too large for it.
    agg::trans_affine deviceToPicture = pictureToDevice;
    deviceToPicture.invert();
    Interpolator interpolator(deviceToPicture);
    if (filter == PictureFilter::Nearest) {
        if constexpr (kRgb) {
            agg::span_image_filter_rgb_nn<Accessor, Interpolator> spans(accessor, interpolator);
            use(spans);
        } else {
            agg::span_image_filter_rgba_nn<Accessor, Interpolator> spans(accessor, interpolator);
            use(spans);
        }
        return;
    }
    agg::image_filter_lut& lut = filter == PictureFilter::Lanczos ? lanczosFilter() : bicubicFilter();
    // The two-pass resampler needs a device-to-picture matrix without rotation or shear, and fits
    // must accept spanLimit. Otherwise the general affine resampler below is used.
    if (separable && SeparablePictureSpans::isAxisAligned(deviceToPicture)) {
        SeparablePictureSpans spans(source.row_ptr(0), int(source.width()), int(source.height()), source.stride(),
                                    SourcePixfmt::pix_width, deviceToPicture, lut);
        if (spans.fits(spanLimit)) {
            use(spans);
            return;
        }
    }
    if constexpr (kRgb) {
        agg::span_image_resample_rgb_affine<Accessor> spans(accessor, interpolator, lut);
        // scale_limit caps the downscale factor the resampler widens its filter for at 200.
        spans.scale_limit(200);
        spans.blur(1.0);
        use(spans);
    } else {
        agg::span_image_resample_rgba_affine<Accessor> spans(accessor, interpolator, lut);
        spans.scale_limit(200);
        spans.blur(1.0);
        use(spans);
    }
}

// Turns picture spans into shadow coverage: the picture's alpha scaled by
// the shadow's.
template <class Inner>
class ShadowAlphaSpans
{
public:
    // The multiplier is shadowAlpha + 1. An alpha of 255 keeps the picture's alpha (a x 256 >> 8 =
    // a), and 0 removes it. At 128, a picture alpha of 200 becomes 200 x 129 >> 8 = 100.
    ShadowAlphaSpans(Inner& inner, unsigned shadowAlpha) : m_inner(inner), m_scale(shadowAlpha + 1) {}
    void prepare() { m_inner.prepare(); }
    void generate(agg::gray8* span, int x, int y, unsigned length)
    {
        // The colour buffer is reused from span to span. resize does not shrink its capacity, so
        // only a longer span allocates.
        m_colors.resize(length);
        m_inner.generate(m_colors.data(), x, y, length);
        for (unsigned i = 0; i < length; ++i)
            span[i] = agg::gray8(255, agg::int8u((unsigned(m_colors[i].a) * m_scale) >> 8));
    }

private:
    Inner& m_inner;
    unsigned m_scale;
    std::vector<agg::rgba8> m_colors;
};

// A closed rectangle as a vertex source.
class RectangleSource
{
public:
    // Corners are stored in the order (x1,y1), (x2,y1), (x2,y2), (x1,y1 → y2) — that is, (x1,y1),
    // (x2,y1), (x2,y2), (x1,y2).
    RectangleSource(double x1, double y1, double x2, double y2) : m_x{x1, x2, x2, x1}, m_y{y1, y1, y2, y2} {}
    void rewind(unsigned) { m_index = 0; }
    // Emits a move-to and three line-tos, then one end-poly with the close flag, then stop on
    // every later call until rewind.
    unsigned vertex(double* x, double* y)
    {
        if (m_index < 4) {
            *x = m_x[m_index];
            *y = m_y[m_index];
            return m_index++ == 0 ? agg::path_cmd_move_to : agg::path_cmd_line_to;
        }
        if (m_index++ == 4)
            return unsigned(agg::path_cmd_end_poly) | unsigned(agg::path_flags_close);
        return agg::path_cmd_stop;
    }

private:
    double m_x[4], m_y[4];
    int m_index = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Creation

std::unique_ptr<CAGGraphics> CreateGraphicsContext(const GraphicsParams& params)
{
    return CAGGraphics::create(params);
}

namespace {
// The flag is read only when a context is constructed; a change affects later contexts, not
// existing ones.
std::atomic<bool> separablePicturesByDefault{true};
} // namespace

void CAGGraphics::setSeparablePicturesByDefault(bool on)
{
    separablePicturesByDefault = on;
}

std::unique_ptr<CAGGraphics> CAGGraphics::create(const GraphicsParams& params)
{
    // Only 32-bit surfaces are supported; any other depth returns null.
    if (params.bitsPerPixel != 32)
        return nullptr;
    // The sizes are checked as floats before conversion. Converting an infinite, NaN or oversized
    // float to int would be undefined, so sides of kMaxSide + 1 or more return null here.
    if (!std::isfinite(params.width) || !std::isfinite(params.height) || params.width < 0.0f
        || params.height < 0.0f || params.width >= float(kMaxSide) + 1.0f || params.height >= float(kMaxSide) + 1.0f)
        return nullptr;
    // Fractional sides are truncated, and a side below one becomes one pixel: 0.5 by 300.9 gives 1
    // by 300.
    const int width = std::max(1, int(params.width));
    const int height = std::max(1, int(params.height));
    // The pixel count is formed in 64-bit arithmetic, so two large sides cannot overflow before
    // being compared with kMaxPixels.
    if (width > kMaxSide || height > kMaxSide || (long long)width * (long long)height > kMaxPixels)
        return nullptr;
    // A zero, negative or non-finite device scale falls back to 1.
    const auto usableScale = [](float s) { return std::isfinite(s) && s > 0.0f ? s : 1.0f; };
    const Size scale{usableScale(params.deviceScaleX), usableScale(params.deviceScaleY)};
    // If either the object or its pixel buffer cannot be allocated, create returns null instead of
    // throwing.
    std::unique_ptr<CAGGraphics> context(new (std::nothrow) CAGGraphics(width, height, scale, params.clearValue));
    if (!context || !context->allocate())
        return nullptr;
    // Mode 1 turns smoothing off (see SetSmoothingMode).
    context->SetSmoothingMode(1);
    return context;
}

CAGGraphics::CAGGraphics(int width, int height, Size deviceScale, int clearValue)
    : m_width(width)
    , m_height(height)
    , m_deviceScale(deviceScale)
    , m_clearValue(clearValue)
    , m_coverage(CoverageCache::budgetForSurface(width, height))
{
    m_separablePictures = separablePicturesByDefault;
    // With the non-zero rule, overlapping subpaths wound the same way fill their overlap instead
    // of leaving a hole.
    m_rasterizer.filling_rule(agg::fill_non_zero);
}

CAGGraphics::~CAGGraphics() = default;

bool CAGGraphics::allocate()
{
    // The buffer holds four bytes per pixel, with rows packed without padding.
    const size_t bytes = size_t(m_width) * size_t(m_height) * 4;
    m_main.reset(new (std::nothrow) std::uint8_t[bytes]);
    if (!m_main)
        return false;
    // The low byte of the clear value: 256, for callers that paint every
    // pixel themselves, still starts the surface zeroed rather than uninitialised.
    std::memset(m_main.get(), m_clearValue & 0xFF, bytes);
    return true;
}

bool CAGGraphics::ensureShadowSurface()
{
    if (!m_shadow)
        m_shadow.reset(new (std::nothrow) std::uint8_t[size_t(m_width) * size_t(m_height)]());
    return m_shadow != nullptr;
}

bool CAGGraphics::ensureMaskSurface()
{
    // The mask starts zeroed, so any pixel the clip path never reached reads as no coverage.
    if (!m_mask)
        m_mask.reset(new (std::nothrow) std::uint8_t[size_t(m_width) * size_t(m_height)]());
    return m_mask != nullptr;
}

void CAGGraphics::Clear()
{
    std::memset(m_main.get(), m_clearValue & 0xFF, size_t(m_width) * size_t(m_height) * 4);
    // The shadow and mask surfaces are zeroed too, so no stale coverage survives a Clear.
    if (m_shadow)
        std::memset(m_shadow.get(), 0, size_t(m_width) * size_t(m_height));
    if (m_mask)
        std::memset(m_mask.get(), 0, size_t(m_width) * size_t(m_height));
    // The mask no longer holds the clip it was rendered from.
    m_maskPath.reset();
    m_maskBox = Box();
    // The current clip is drawn again into the zeroed mask, so clipped drawing after Clear still
    // sees it.
    if (m_state.clip)
        renderClipMask(*m_state.clip);
}

// ---------------------------------------------------------------------------
// Output

QImage CAGGraphics::image()
{
    // QImage wraps the surface without copying. The image is valid only while this context lives
    // and shows later drawing; copyImage makes an independent copy.
    return QImage(m_main.get(), m_width, m_height, stride(), QImage::Format_ARGB32_Premultiplied);
}

QImage CAGGraphics::copyImage(const QRect* source) const
{
    const QImage view(m_main.get(), m_width, m_height, stride(), QImage::Format_ARGB32_Premultiplied);
    // A null source copies the whole surface.
    return source ? view.copy(*source) : view.copy();
}

void CAGGraphics::DrawToPainter(QPainter& painter, const QRectF* destination, const QRect* source)
{
    const QImage view = image();
    const QRect from = source ? *source : view.rect();
    const QRectF to = destination ? *destination : QRectF(from);
    // save and restore keep the caller's painter state unchanged.
    painter.save();
    // Source mode replaces the destination pixels, alpha included, instead of blending the surface
    // over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Smooth scaling is turned on only when the sizes differ, so a one-to-one copy stays exact.
    if (to.size() != QSizeF(from.size()))
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(to, view, QRectF(from));
    painter.restore();
}

// ---------------------------------------------------------------------------
// State

int CAGGraphics::Save()
{
    State copy;
    copy.ctm = m_state.ctm;
    copy.clipCtm = m_state.clipCtm;
    // The clip path is cloned, so the saved state owns its own copy and later SetClip calls cannot
    // change it.
    copy.clip.reset(m_state.clip ? m_state.clip->Clone() : nullptr);
    copy.smoothing = m_state.smoothing;
    copy.shadowOn = m_state.shadowOn;
    copy.shadow = m_state.shadow;
    copy.interpolationMode = m_state.interpolationMode;
    m_saved.push_back(std::move(copy));
    // Returns the stack depth after the push, starting at 1.
    return int(m_saved.size());
}

void CAGGraphics::Restore(int)
{
    // The argument is ignored. Each call pops exactly the most recent Save, and a Restore with
    // nothing saved does nothing.
    if (m_saved.empty())
        return;
    State saved = std::move(m_saved.back());
    m_saved.pop_back();
    m_state.ctm = saved.ctm;
    m_state.clipCtm = saved.clipCtm;
    m_state.clip = std::move(saved.clip);
    // The mask holds only the current clip, so a restored clip is rendered again; renderClipMask
    // skips the work when the path, matrix and area already match. A restored null clip leaves the
    // mask pixels as they are, and clipped drawing checks m_state.clip before reading them.
    if (m_state.clip)
        renderClipMask(*m_state.clip);
    m_state.smoothing = saved.smoothing;
    m_state.shadowOn = saved.shadowOn;
    m_state.shadow = saved.shadow;
    m_state.interpolationMode = saved.interpolationMode;
}

void CAGGraphics::ResetTransform()
{
    m_state.ctm.reset();
}

AffineTransform CAGGraphics::GetTransform() const
{
    const agg::trans_affine& m = m_state.ctm;
    // The coefficients are narrowed to float, so large translations lose precision.
    return AffineTransform(float(m.sx), float(m.shy), float(m.shx), float(m.sy), float(m.tx), float(m.ty));
}

void CAGGraphics::RotateTransform(float degrees)
{
    // multiply appends, so the rotation applies after the current matrix, about the device origin.
    // ScaleTransform and TranslateTransform below work the same way.
    m_state.ctm.multiply(agg::trans_affine_rotation(double(degrees) * kDegreesToRadians));
}

void CAGGraphics::ScaleTransform(float sx, float sy)
{
    m_state.ctm.multiply(agg::trans_affine_scaling(sx, sy));
}

void CAGGraphics::TranslateTransform(float dx, float dy)
{
    m_state.ctm.multiply(agg::trans_affine_translation(dx, dy));
}

void CAGGraphics::MultiplyTransform(const AffineTransform& matrix)
{
    // premultiply puts the given matrix first: it applies in user space, before the current
    // matrix.
    m_state.ctm.premultiply(aggMatrix(matrix));
}

Point CAGGraphics::TransformPoint(Point p) const
{
    double x = p.x, y = p.y;
    m_state.ctm.transform(&x, &y);
    return {float(x), float(y)};
}

void CAGGraphics::SetSmoothingMode(int mode)
{
    // Only modes 1 (off) and 4 (on) change the state; any other value leaves it as it was.
    if (mode == 1)
        m_state.smoothing = false;
    else if (mode == 4)
        m_state.smoothing = true;
}

double CAGGraphics::transformScale() const
{
    return scaleOf(m_state.ctm);
}

void CAGGraphics::SetShadow(const CShadow& shadow)
{
    m_state.shadow = shadow;
    // The shadow stays on until Restore brings back a state saved without one.
    m_state.shadowOn = true;
}

void CAGGraphics::SetClip(const CAGGraphicsPath* path)
{
    if (!path) {
        // Removing the clip leaves the mask pixels in place; drawing ignores them while no clip is
        // set.
        m_state.clip.reset();
        return;
    }
    m_state.clip.reset(path->Clone());
    // The clip keeps the matrix current when it was set, so later transform changes do not move
    // it.
    m_state.clipCtm = m_state.ctm;
    renderClipMask(*m_state.clip);
}

bool CAGGraphics::renderClipMask(const CAGGraphicsPath& path)
{
    // If the mask surface cannot be allocated, the clip's box is left empty, so clipped drawing
    // draws nothing, and false is returned.
    if (!ensureMaskSurface()) {
        m_maskPath.reset();
        m_maskBox = Box();
        return false;
    }
    // Nothing reads the mask outside the device clip, so only that much of
    // it is rendered; the box stays the whole clip's, as drawing sizes its
    // spans by it.
    const Box wanted = limited(surfaceBox());
    // An empty wanted box counts as contained, so a device clip entirely off the surface never
    // forces a render.
    const auto within = [](const Box& inner, const Box& outer) {
        return inner.isEmpty()
            || (inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2);
    };
    // The mask is reused when the same path under the same matrix was already rendered over at
    // least the area now wanted; a larger device clip renders it again.
    if (m_maskPath && sameMatrix(m_maskCtm, m_state.clipCtm) && samePath(*m_maskPath, path)
        && within(wanted, m_maskRendered))
        return true;
    // Clear only what the previous clip touched.
    const Box written{std::max(m_maskBox.x1, m_maskRendered.x1), std::max(m_maskBox.y1, m_maskRendered.y1),
                      std::min(m_maskBox.x2, m_maskRendered.x2), std::min(m_maskBox.y2, m_maskRendered.y2)};
    // Rows are zeroed one at a time over the box's columns. The mask stride is the surface width,
    // one byte per pixel.
    if (!written.isEmpty())
        for (int y = written.y1; y <= written.y2; ++y)
            std::memset(m_mask.get() + size_t(y) * size_t(m_width) + size_t(written.x1), 0,
                        size_t(written.x2 - written.x1 + 1));
    m_maskBox = Box();
    m_maskRendered = wanted;
    // The rasteriser is clipped to the whole surface, not to the wanted box, so its bounds give
    // the whole clip's extent for m_maskBox even when only part is rendered.
    resetRasterizer(surfaceBox());
    addFill(path, m_state.clipCtm);
    if (m_rasterizer.rewind_scanlines()) {
        // The rasteriser's bounds are clamped to the surface. A clip that adds no cells leaves
        // m_maskBox empty, and clipped drawing then draws nothing.
        m_maskBox = Box{std::max(0, m_rasterizer.min_x()), std::max(0, m_rasterizer.min_y()),
                        std::min(m_width - 1, m_rasterizer.max_x()), std::min(m_height - 1, m_rasterizer.max_y())};
        if (!wanted.isEmpty()) {
            agg::rendering_buffer buffer(m_mask.get(), unsigned(m_width), unsigned(m_height), m_width);
            GrayPixfmt pixfmt(buffer);
            agg::renderer_base<GrayPixfmt> renderer(pixfmt);
            // Only the wanted rows and columns of the mask are written.
            renderer.clip_box(wanted.x1, wanted.y1, wanted.x2, wanted.y2);
            renderSolidRows(m_rasterizer, m_packedScanline, renderer, agg::gray8(255, 255));
        }
    }
    // The path and matrix are remembered for the reuse test above.
    m_maskPath.reset(path.Clone());
    m_maskCtm = m_state.clipCtm;
    // The counter counts actual renders; reuses return before reaching it.
    ++m_clipRenders;
    return true;
}

// ---------------------------------------------------------------------------
// Rasterising

CAGGraphics::Box CAGGraphics::surfaceBox() const
{
    // The box is inclusive: the last column is m_width - 1.
    return Box{0, 0, m_width - 1, m_height - 1};
}

CAGGraphics::Box CAGGraphics::drawBox() const
{
    // With a clip set, clipped drawing is bounded by the clip's device box, which may be empty.
    return m_state.clip ? m_maskBox : surfaceBox();
}

// Without a device clip the box passes unchanged. The intersection may come out with x1 > x2 or y1
// > y2.
CAGGraphics::Box CAGGraphics::limited(const Box& box) const
{
    if (!m_hasDeviceClip)
        return box;
    return Box{std::max(box.x1, m_deviceClip.x1), std::max(box.y1, m_deviceClip.y1), std::min(box.x2, m_deviceClip.x2),
               std::min(box.y2, m_deviceClip.y2)};
}

// Only rows are trimmed; columns stay whole, so spans start where they would without a device
// clip.
CAGGraphics::Box CAGGraphics::limitedRows(const Box& box) const
{
    if (!m_hasDeviceClip)
        return box;
    return Box{box.x1, std::max(box.y1, m_deviceClip.y1), box.x2, std::min(box.y2, m_deviceClip.y2)};
}

void CAGGraphics::setDeviceClip(const QRect& rect)
{
    m_hasDeviceClip = true;
    // QRect's right() and bottom() are inclusive, like Box's edges.
    m_deviceClip = rect.isEmpty() ? Box() : Box{rect.left(), rect.top(), rect.right(), rect.bottom()};
    // The mask may have been rendered for a smaller box.
    if (m_state.clip)
        renderClipMask(*m_state.clip);
}

void CAGGraphics::clearDeviceClip()
{
    // Clearing the device clip can enlarge the area the mask must cover, so the clip is rendered
    // again for the whole surface.
    m_hasDeviceClip = false;
    m_deviceClip = Box();
    if (m_state.clip)
        renderClipMask(*m_state.clip);
}

void CAGGraphics::resetRasterizer(const Box& box)
{
    m_rasterizer.reset();
    if (box.isEmpty())
        m_rasterizer.clip_box(0.0, 0.0, 0.0, 0.0);
    else
        m_rasterizer.clip_box(box.x1, box.y1, double(box.x2) + 1.0, double(box.y2) + 1.0);
}

void CAGGraphics::addFill(const CAGGraphicsPath& path, const agg::trans_affine& ctm)
{
    // The flattener gets the matrix's scale, so curves are split finely enough for their device
    // size before the matrix is applied.
    PathFlattener flat(path, scaleOf(ctm));
    agg::conv_transform<PathFlattener, const agg::trans_affine> transformed(flat, ctm);
    FiniteVertexFilter<decltype(transformed)> finite(transformed);
    m_rasterizer.add_path(finite);
}

void CAGGraphics::addRectangle(const Rect& rect, const agg::trans_affine& ctm)
{
    // The right and bottom edges are summed in double, the same way FillRectangle builds its
    // Edges, so both agree exactly.
    RectangleSource source(rect.x(), rect.y(), double(rect.x()) + rect.width(), double(rect.y()) + rect.height());
    agg::conv_transform<RectangleSource, const agg::trans_affine> transformed(source, ctm);
    FiniteVertexFilter<decltype(transformed)> finite(transformed);
    m_rasterizer.add_path(finite);
}

void CAGGraphics::addStroke(const GraphicsPen& pen, const CAGGraphicsPath& path, const agg::trans_affine& ctm)
{
    const double scale = scaleOf(ctm);
    // A vanishing or non-finite scale (scaleOf returns 0 on overflow) strokes nothing; the
    // hairline width below divides by it.
    if (!(scale > 1e-12))
        return;
    double width = std::isfinite(pen.width()) ? std::fabs(double(pen.width())) : 0.0;
    // Example: at scale 2 the hairline becomes 0.9 user units, which the matrix turns into 1.8
    // device pixels.
    if (width < 1e-6)
        width = 1.8 / scale;  // hairline: 1.8 device pixels
    // The stroker works in user units before the matrix, so its approximation scale is the matrix
    // scale, lowered for very wide strokes. Width 1000 at scale 2 keeps 2; width 10000 at scale
    // 100 (a million device pixels) gets 1e5 / 1e4 = 10.
    const double approximation = std::min(scale, kMaxStrokeDeviceWidth / width);

    const auto finish = [&](auto& stroke) {
        stroke.width(width);
        stroke.line_join(agg::round_join);
        stroke.line_cap(agg::butt_cap);
        stroke.miter_limit(10.0);
        stroke.approximation_scale(approximation);
        using Stroke = std::remove_reference_t<decltype(stroke)>;
        agg::conv_transform<Stroke, const agg::trans_affine> transformed(stroke, ctm);
        FiniteVertexFilter<decltype(transformed)> finite(transformed);
        m_rasterizer.add_path(finite);
    };

    PathFlattener flat(path, scale);
    const double dash = pen.dashLength(), gap = pen.gapLength();
    // Dashing needs a finite, positive dash and gap, and a period of at least one device pixel.
    // Example: dash 3 and gap 2 at scale 0.1 give a 0.5-pixel period, so the line is drawn solid.
    bool dashed = pen.isDashed() && std::isfinite(dash) && std::isfinite(gap) && dash > 0.0 && gap > 0.0
        && (dash + gap) * scale >= kMinDashPeriod;
    if (dashed)
        dashed = flattenedLength(path, scale) / (dash + gap) <= kMaxDashes;
    if (dashed) {
        agg::conv_dash<PathFlattener> dasher(flat);
        dasher.add_dash(dash, gap);
        dasher.dash_start(0.0);
        agg::conv_stroke<agg::conv_dash<PathFlattener>> stroke(dasher);
        finish(stroke);
    } else {
        agg::conv_stroke<PathFlattener> stroke(flat);
        finish(stroke);
    }
}

// Either returns cached coverage or leaves the shape in m_rasterizer, clipped to box. With a
// shape, the cache key is its path, operation, matrix and box, and a hit returns the stored entry
// without rasterising. On a miss the shape is added and, if the cache supplies an entry, swept
// into it and committed. A null result means the caller sweeps m_rasterizer itself.
template <class AddShape>
CoverageCache::Entry* CAGGraphics::rasterize(const CachedShape* shape, const agg::trans_affine& ctm, const Box& box,
                                             AddShape&& addShape)
{
    if (shape) {
        m_coverage.prepare(shape->path, shape->operation, ctm, box.x1, box.y1, box.x2, box.y2);
        if (CoverageCache::Entry* stored = m_coverage.find())
            return stored;
    }
    resetRasterizer(box);
    addShape(ctm);
    CoverageCache::Entry* entry = shape ? m_coverage.entryToStore() : nullptr;
    if (!entry)
        return nullptr;
    CoverageCache::Writer writer(*entry);
    // The entry's bounds are set only when the rasteriser has cells; otherwise the entry is
    // finished with no rows written.
    if (m_rasterizer.rewind_scanlines()) {
        entry->minX = m_rasterizer.min_x();
        entry->minY = m_rasterizer.min_y();
        entry->maxX = m_rasterizer.max_x();
        entry->maxY = m_rasterizer.max_y();
        agg::render_scanlines(m_rasterizer, m_packedScanline, writer);
    }
    writer.finish();
    // A dropped entry leaves the rasteriser, which can be swept again.
    return m_coverage.commit();
}

template <class Renderer>
void CAGGraphics::renderSolidCoverage(CoverageCache::Entry* stored, Renderer& renderer,
                                      const typename Renderer::color_type& color, bool masked)
{
    // Stored coverage is replayed; otherwise the live rasteriser is swept. masked sends coverage
    // through the mask scanline, which scales each pixel by its mask byte.
    if (stored) {
        if (masked)
            withMaskScanline([&](auto& scanline) { replaySolidRows(*stored, scanline, renderer, color); });
        else
            replaySolidRows(*stored, m_packedScanline, renderer, color);
        return;
    }
    if (masked)
        withMaskScanline([&](auto& scanline) { renderSolidRows(m_rasterizer, scanline, renderer, color); });
    else
        renderSolidRows(m_rasterizer, m_packedScanline, renderer, color);
}

void CAGGraphics::renderSolid(CoverageCache::Entry* stored, PackedColor color, bool throughClip)
{
    agg::rendering_buffer buffer(m_main.get(), unsigned(m_width), unsigned(m_height), stride());
    MainPixfmt pixfmt(buffer);
    agg::renderer_base<MainPixfmt> renderer(pixfmt);
    // Only a clipped draw is bounded by the clip's box and reads the mask; FillRectangle passes
    // throughClip false, so its fill ignores the clip.
    const bool clipped = throughClip && m_state.clip;
    const Box box = limited(clipped ? m_maskBox : surfaceBox());
    if (box.isEmpty())
        return;
    renderer.clip_box(box.x1, box.y1, box.x2, box.y2);
    renderSolidCoverage(stored, renderer, aggColor(color), clipped);
}

template <class Use>
void CAGGraphics::withMaskScanline(Use&& use)
{
    // The mask is read as one byte per pixel with stride m_width, the layout renderClipMask
    // writes.
    agg::rendering_buffer maskBuffer(m_mask.get(), unsigned(m_width), unsigned(m_height), m_width);
    agg::alpha_mask_gray8 mask(maskBuffer);
    MaskScanline scanline(mask);
    use(scanline);
}

template <class Renderer, class Spans>
void CAGGraphics::renderSpans(Renderer& renderer, Spans& spans)
{
    // Span fills are never cached. The mask applies whenever a clip is set, and the unpacked
    // m_scanline is used instead of m_packedScanline.
    agg::span_allocator<typename Renderer::color_type> allocator;
    if (m_state.clip)
        withMaskScanline([&](auto& scanline) {
            agg::render_scanlines_aa(m_rasterizer, scanline, renderer, allocator, spans);
        });
    else
        agg::render_scanlines_aa(m_rasterizer, m_scanline, renderer, allocator, spans);
}

// ---------------------------------------------------------------------------
// Shadows

agg::trans_affine CAGGraphics::shadowTransform() const
{
    // The offset is scaled by the shadow's own scale and appended after the current matrix, so it
    // moves the shape in device pixels whatever the rotation: offset (3, 4) at scale (2, 2) shifts
    // it 6 right and 8 down. A non-finite product falls back to 0.
    const CShadow& shadow = m_state.shadow;
    double dx = double(shadow.offset().width) * shadow.scale().width;
    double dy = double(shadow.offset().height) * shadow.scale().height;
    if (!std::isfinite(dx))
        dx = 0.0;
    if (!std::isfinite(dy))
        dy = 0.0;
    agg::trans_affine m = m_state.ctm;
    m.multiply(agg::trans_affine_translation(dx, dy));
    return m;
}

template <class AddShape, class RenderShape>
void CAGGraphics::shadowPass(std::uint8_t shapeAlpha, const CachedShape* shape, AddShape&& addShape,
                             RenderShape&& renderShape, const Box& hidden)
{
    // Draws the shadow before the shape. The shape is rasterised under the shadow matrix over the
    // whole surface, and the areas the blur writes and reads are worked out. Coverage is then
    // rendered, blurred and composited, either in one piece or in pieces around hidden, the pixels
    // the shape's own opaque fill will cover.
    if (!m_state.shadowOn || !ensureShadowSurface())
        return;
    // The shape's alpha is scaled by the shadow colour's alpha plus one. A shape alpha of 255 with
    // a shadow alpha of 128 gives 255 x 129 >> 8 = 128.
    const unsigned alpha = (unsigned(shapeAlpha) * (unsigned(colorAlpha(m_state.shadow.color())) + 1)) >> 8;
    if (alpha == 0)
        return;
    // The shadow is rasterised over the whole surface, not the clip's box; the clip applies only
    // when compositing, through the mask.
    CoverageCache::Entry* stored = rasterize(shape, shadowTransform(), surfaceBox(), addShape);
    Box cells;
    if (stored) {
        // Stored bounds with maxX below minX mean the shape has no cells.
        if (stored->maxX < stored->minX)
            return;
        cells = Box{stored->minX, stored->minY, stored->maxX, stored->maxY};
    } else {
        if (!m_rasterizer.rewind_scanlines())
            return;
        cells = Box{m_rasterizer.min_x(), m_rasterizer.min_y(), m_rasterizer.max_x(), m_rasterizer.max_y()};
    }
    // Cell bounds can reach past the surface; clamping gives the shape's box on the surface.
    const Box box{std::max(0, cells.x1), std::max(0, cells.y1), std::min(m_width - 1, cells.x2),
                  std::min(m_height - 1, cells.y2)};
    if (box.isEmpty())
        return;
    const ShadowArea area = shadowArea(box);
    if (area.write.isEmpty() || area.read.isEmpty())
        return;
    // The shape's own opaque fill covers its shadow wherever it fills whole
    // pixels, so only the rest of the written box needs a shadow: nothing at
    // all when a device clip lies inside a page sheet or a panel.
    const Box c{std::max(hidden.x1, area.write.x1), std::max(hidden.y1, area.write.y1),
                std::min(hidden.x2, area.write.x2), std::min(hidden.y2, area.write.y2)};
    // When nothing of the write area is hidden, the whole area is rendered in one piece.
    if (c.isEmpty()) {
        renderShadowPiece(area, box, alpha, stored, renderShape);
        return;
    }
    const Box& w = area.write;
    // The hidden box covers the whole write area, so no shadow pixel would show.
    if (c.x1 == w.x1 && c.y1 == w.y1 && c.x2 == w.x2 && c.y2 == w.y2)
        return;
    // The half-resolution blur of printing reads the whole box.
    if (IsPrinting()) {
        renderShadowPiece(area, box, alpha, stored, renderShape);
        return;
    }
    const int m = int(std::ceil(area.radius));
    // The four pieces are the bands above and below the hidden box across the full width, and the
    // strips to its left and right between those rows. Together they tile the rest of the write
    // area without overlap.
    const Box pieces[4] = {Box{w.x1, w.y1, w.x2, c.y1 - 1}, Box{w.x1, c.y2 + 1, w.x2, w.y2},
                           Box{w.x1, c.y1, c.x1 - 1, c.y2}, Box{c.x2 + 1, c.y1, w.x2, c.y2}};
    for (const Box& piece : pieces) {
        if (piece.isEmpty())
            continue;
        ShadowArea part = area;
        part.write = piece;
        // Each piece reads m pixels around itself, but never beyond the shape's box grown by m,
        // which is as far as shadowArea reads.
        part.read = Box{std::max(box.x1 - m, piece.x1 - m), std::max(box.y1 - m, piece.y1 - m),
                        std::min(box.x2 + m, piece.x2 + m), std::min(box.y2 + m, piece.y2 + m)};
        renderShadowPiece(part, box, alpha, stored, renderShape);
    }
}

template <class RenderShape>
void CAGGraphics::renderShadowPiece(const ShadowArea& area, const Box& box, unsigned alpha,
                                    CoverageCache::Entry* stored, RenderShape& renderShape)
{
    // Only the coverage the blur reads is rendered: a large shape crossing
    // a small device clip costs no more than the clip and its blur margin.
    const Box rendered{std::max(box.x1, area.read.x1), std::max(box.y1, area.read.y1), std::min(box.x2, area.read.x2),
                       std::min(box.y2, area.read.y2)};
    // A piece whose read area misses the shape's box has no coverage to blur.
    if (rendered.isEmpty())
        return;
    // Coverage goes into the shared 8-bit shadow surface; compositeShadow empties that box again
    // right after.
    agg::rendering_buffer buffer(m_shadow.get(), unsigned(m_width), unsigned(m_height), m_width);
    GrayPixfmt pixfmt(buffer);
    agg::renderer_base<GrayPixfmt> renderer(pixfmt);
    renderer.clip_box(rendered.x1, rendered.y1, rendered.x2, rendered.y2);
    // renderShape writes coverage only inside the rendered box, and compositeShadow moves exactly
    // that box out of the surface.
    renderShape(renderer, alpha, stored);
    compositeShadow(area, rendered);
}

CAGGraphics::Box CAGGraphics::coveredPixels(const Edges& rect) const
{
    const agg::trans_affine& m = m_state.ctm;
    // Any rotation or shear returns an empty box, so the caller draws the shadow and the fill
    // whole.
    if (m.shx != 0.0 || m.shy != 0.0)
        return Box();
    double x1 = rect[0], y1 = rect[1], x2 = rect[2], y2 = rect[3];
    m.transform(&x1, &y1);
    m.transform(&x2, &y2);
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return Box();
    // The rasteriser rounds edges to the nearest subpixel, never past the
    // whole pixel beyond them, so these pixels get full coverage.
    const double left = std::clamp(std::ceil(std::min(x1, x2)), 0.0, double(m_width));
    const double right = std::clamp(std::floor(std::max(x1, x2)), 0.0, double(m_width));
    const double top = std::clamp(std::ceil(std::min(y1, y2)), 0.0, double(m_height));
    const double bottom = std::clamp(std::floor(std::max(y1, y2)), 0.0, double(m_height));
    // The edges round inward: device x from 10.3 to 20.7 gives ceil 11 and floor 20, pixels 11 to
    // 19. A rectangle narrower than a pixel gives x2 below x1.
    return Box{int(left), int(top), int(right) - 1, int(bottom) - 1};
}

CAGGraphics::ShadowArea CAGGraphics::shadowArea(const Box& box) const
{
    const CShadow& shadow = m_state.shadow;
    ShadowArea area;
    // The radius is the blur radius times the shadow's horizontal scale, limited by clampRadius; m
    // is the radius rounded up to whole pixels.
    area.radius = ShadowBlur::clampRadius(shadow.blurRadius() * shadow.scale().width);
    const int m = int(std::ceil(area.radius));
    // The write area is the shape's box grown by m on every side, trimmed to the surface and to
    // the device clip.
    area.write = limited(Box{std::max(0, box.x1 - m), std::max(0, box.y1 - m), std::min(m_width - 1, box.x2 + m),
                             std::min(m_height - 1, box.y2 + m)});
    // The blurred pixels at the written ones read at most m pixels around
    // them, and the blur repeats its edge pixels only where the shape's box
    // grown by m ends, so blurring just that much of it (a shape crossing
    // the device clip) gives the same pixels. The half-resolution blur of
    // printing depends on the buffer's origin and blurs it all.
    area.read = Box{box.x1 - m, box.y1 - m, box.x2 + m, box.y2 + m};
    // The read area can run past the surface; compositeShadow sizes its buffer by it and leaves
    // those pixels zero. Outside printing it is also trimmed to the write area grown by m: for a
    // device clip 100 rows high and a radius of 8, at most 116 rows are blurred.
    if (!IsPrinting())
        area.read = Box{std::max(area.read.x1, area.write.x1 - m), std::max(area.read.y1, area.write.y1 - m),
                        std::min(area.read.x2, area.write.x2 + m), std::min(area.read.y2, area.write.y2 + m)};
    return area;
}

void CAGGraphics::compositeShadow(const ShadowArea& area, const Box& rendered)
{
    const CShadow& shadow = m_state.shadow;
    const float radius = area.radius;
    const Box& write = area.write;
    const Box& read = area.read;
    const int bufferWidth = read.x2 - read.x1 + 1;
    const int bufferHeight = read.y2 - read.y1 + 1;
    // assign zeroes the reused buffer, so pixels off the surface or outside the rendered box read
    // as no coverage.
    m_blurBuffer.assign(size_t(bufferWidth) * size_t(bufferHeight), 0);

    // Take the shape's coverage out of the shadow surface, leaving it all
    // zero; nothing outside the rendered box was written.
    const int renderedWidth = rendered.x2 - rendered.x1 + 1;
    for (int y = rendered.y1; y <= rendered.y2; ++y) {
        std::uint8_t* source = m_shadow.get() + size_t(y) * size_t(m_width) + size_t(rendered.x1);
        std::memcpy(m_blurBuffer.data() + size_t(y - read.y1) * size_t(bufferWidth) + size_t(rendered.x1 - read.x1),
                    source, size_t(renderedWidth));
        // Zeroing the copied rows keeps the shadow surface all zero between passes, since the next
        // renderShape blends into it.
        std::memset(source, 0, size_t(renderedWidth));
    }
    if (IsPrinting())
        m_blur.blurHalfResolution(m_blurBuffer.data(), bufferWidth, bufferHeight, radius);
    else
        m_blur.blur(m_blurBuffer.data(), bufferWidth, bufferHeight, radius);

    const int originX = read.x1, originY = read.y1;
    const int x1 = write.x1, y1 = write.y1, x2 = write.x2, y2 = write.y2;
    const unsigned red = colorRed(shadow.color()), green = colorGreen(shadow.color()), blue = colorBlue(shadow.color());
    const bool clipped = m_state.clip != nullptr;
    for (int y = y1; y <= y2; ++y) {
        const std::uint8_t* blurred = m_blurBuffer.data() + size_t(y - originY) * size_t(bufferWidth);
        const std::uint8_t* mask = clipped ? m_mask.get() + size_t(y) * size_t(m_width) : nullptr;
        std::uint8_t* pixel = m_main.get() + (size_t(y) * size_t(m_width) + size_t(x1)) * 4;
        for (int x = x1; x <= x2; ++x, pixel += 4) {
            // The write area lies inside the read area, so x - originX and y - originY stay inside
            // the buffer.
            unsigned a = blurred[x - originX];
            if (mask)
                a = (unsigned(mask[x]) * (a + 1)) >> 8;
            if (a == 0)
                continue;
            // Premultiplied source over: the shadow colour at coverage a.
            const unsigned keep = 256 - a;
            // The bytes are blue, green, red, alpha, as pixfmt_bgra32 lays them out. For a = 255,
            // keep is 1, so the old channel drops to 0 and the shadow colour is written in full
            // (colour x 256 >> 8). For a = 128 over zero with red 255, red becomes 128 and alpha
            // 128.
            pixel[0] = std::uint8_t(((pixel[0] * keep) >> 8) + ((blue * (a + 1)) >> 8));
            pixel[1] = std::uint8_t(((pixel[1] * keep) >> 8) + ((green * (a + 1)) >> 8));
            pixel[2] = std::uint8_t(((pixel[2] * keep) >> 8) + ((red * (a + 1)) >> 8));
            pixel[3] = std::uint8_t(((pixel[3] * keep) >> 8) + a);
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing

bool CAGGraphics::fillPixelAlignedRectangle(PackedColor color, const Rect& rect)
{
    // An opaque, axis-aligned rectangle on whole device pixels (a page
    // background) needs no rasterising: its rows are filled directly.
    const agg::trans_affine& m = m_state.ctm;
    // Only an opaque colour under a matrix without rotation or shear qualifies; otherwise false is
    // returned and the caller rasterises.
    if (colorAlpha(color) != 255 || m.shx != 0.0 || m.shy != 0.0)
        return false;
    double x1 = rect.minX(), y1 = rect.minY(), x2 = rect.maxX(), y2 = rect.maxY();
    m.transform(&x1, &y1);
    m.transform(&x2, &y2);
    const double edges[4] = {x1, y1, x2, y2};
    // Each transformed edge must lie within 1e-7 of a whole pixel; an edge at 10.5 fails, so its
    // antialiasing is not lost.
    for (const double e : edges)
        if (!std::isfinite(e) || std::fabs(e - std::round(e)) > 1e-7)
            return false;
    // Clamped while still a double: an edge far off the surface (a page
    // scaled absurdly) does not fit an int.
    const auto pixelEdge = [](double edge, int limit) { return int(std::clamp(std::round(edge), 0.0, double(limit))); };
    // Right and bottom are exclusive: a rectangle from 10 to 30 device units fills columns 10 to
    // 29.
    int left = pixelEdge(std::min(x1, x2), m_width);
    int right = pixelEdge(std::max(x1, x2), m_width);
    int top = pixelEdge(std::min(y1, y2), m_height);
    int bottom = pixelEdge(std::max(y1, y2), m_height);
    // The device clip's inclusive right and bottom become exclusive with + 1. An empty overlap
    // still returns true: the rectangle is handled by drawing nothing.
    if (m_hasDeviceClip) {
        left = std::max(left, m_deviceClip.x1);
        right = std::min(right, m_deviceClip.x2 + 1);
        top = std::max(top, m_deviceClip.y1);
        bottom = std::min(bottom, m_deviceClip.y2 + 1);
        if (left >= right)
            return true;
    }
    const std::uint32_t pixel = color;  // opaque: premultiplied and straight agree
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m_main.get() + size_t(y) * size_t(stride()));
        std::fill(row + left, row + right, pixel);
    }
    return true;
}

template <class AddShape>
void CAGGraphics::drawSolid(PackedColor color, bool throughClip, const CachedShape* shape, AddShape&& addShape,
                            const Edges* rectangle)
{
    // A fully transparent colour draws neither the shape nor its shadow.
    if (colorAlpha(color) == 0)
        return;
    // Where an opaque fill that no clip thins covers whole pixels, no shadow
    // shows, and the pixels simply take its colour.
    Box covered;
    // Covered pixels are used only for an opaque rectangle that no clip thins; under a clip,
    // shadow pixels could still show through the fill.
    if (rectangle && colorAlpha(color) == 255 && !(throughClip && m_state.clip))
        covered = coveredPixels(*rectangle);
    // The shadow comes first, so the shape blends over it. Its coverage is drawn with grey 255 at
    // the shadow alpha and without the mask, which compositeShadow applies itself.
    shadowPass(
        colorAlpha(color), shape, addShape,
        [&](agg::renderer_base<GrayPixfmt>& renderer, unsigned alpha, CoverageCache::Entry* stored) {
            renderSolidCoverage(stored, renderer, agg::gray8(255, agg::int8u(alpha)), false);
        },
        covered);
    // With throughClip the fill is rasterised only inside the clip's device box; an empty clip
    // draws nothing.
    const Box box = throughClip ? drawBox() : surfaceBox();
    if (box.isEmpty())
        return;
    CoverageCache::Entry* stored = rasterize(shape, m_state.ctm, box, addShape);
    // With covered pixels, the interior is filled directly and only the edge bands use coverage.
    if (covered.isEmpty())
        renderSolid(stored, color, throughClip);
    else
        renderSolidAround(stored, color, covered);
}

void CAGGraphics::renderSolidAround(CoverageCache::Entry* stored, PackedColor color, const Box& covered)
{
    // This is reached only when no clip thins the fill, so the surface trimmed to the device clip
    // is the bound.
    const Box box = limited(surfaceBox());
    const Box inner{std::max(box.x1, covered.x1), std::max(box.y1, covered.y1), std::min(box.x2, covered.x2),
                    std::min(box.y2, covered.y2)};
    if (box.isEmpty())
        return;
    // When the covered pixels all lie outside the device clip, the fill is drawn normally.
    if (inner.isEmpty()) {
        renderSolid(stored, color, false);
        return;
    }
    const std::uint32_t pixel = color;  // opaque: premultiplied and straight agree
    for (int y = inner.y1; y <= inner.y2; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m_main.get() + size_t(y) * size_t(stride()));
        std::fill(row + inner.x1, row + inner.x2 + 1, pixel);
    }
    agg::rendering_buffer buffer(m_main.get(), unsigned(m_width), unsigned(m_height), stride());
    MainPixfmt pixfmt(buffer);
    agg::renderer_base<MainPixfmt> renderer(pixfmt);
    // The same coverage is rendered once per band, with the renderer clipped to that band, so no
    // pixel is blended twice and the interior is not blended over its direct fill.
    const Box around[4] = {Box{box.x1, box.y1, box.x2, inner.y1 - 1}, Box{box.x1, inner.y2 + 1, box.x2, box.y2},
                           Box{box.x1, inner.y1, inner.x1 - 1, inner.y2}, Box{inner.x2 + 1, inner.y1, box.x2, inner.y2}};
    for (const Box& part : around) {
        if (part.isEmpty())
            continue;
        renderer.clip_box(part.x1, part.y1, part.x2, part.y2);
        renderSolidCoverage(stored, renderer, aggColor(color), false);
    }
}

void CAGGraphics::FillRectangle(PackedColor color, const Rect& rect)
{
    // The pixel-aligned path draws no shadow, so it is skipped while a shadow is on. A transparent
    // colour goes to drawSolid, which returns at once.
    if (colorAlpha(color) != 0 && !m_state.shadowOn && fillPixelAlignedRectangle(color, rect))
        return;
    // The fill ignores the clip; its shadow pass does not.
    // The edges as addRectangle makes them.
    const Edges edges{rect.x(), rect.y(), double(rect.x()) + rect.width(), double(rect.y()) + rect.height()};
    // With a null shape, rectangle fills are neither looked up in nor stored in the coverage
    // cache.
    drawSolid(color, false, nullptr, [&](const agg::trans_affine& m) { addRectangle(rect, m); }, &edges);
}

void CAGGraphics::FillRectangleGradient(const LinearGradientBrush& brush, const Rect& rect)
{
    CAGGraphicsPath path;
    // A gradient rectangle is filled like any path; gradient fills draw no shadow and are not
    // cached.
    path.AddRectangle(rect);
    FillPathGradient(brush, path);
}

void CAGGraphics::FillPath(const SolidBrush& brush, const CAGGraphicsPath& path)
{
    // An empty Operation marks a fill in the cache key, keeping it apart from strokes of the same
    // path.
    const CachedShape shape{path, CoverageCache::Operation{}};
    Edges rectangle;
    // The rectangle test runs only for opaque colours, the only ones drawSolid uses covered pixels
    // for.
    const bool isRectangle = colorAlpha(brush.color()) == 255 && axisAlignedRectangle(path, rectangle);
    drawSolid(brush.color(), true, &shape, [&](const agg::trans_affine& m) { addFill(path, m); },
              isRectangle ? &rectangle : nullptr);
}

void CAGGraphics::DrawPath(const GraphicsPen& pen, const CAGGraphicsPath& path)
{
    CoverageCache::Operation stroke;
    stroke.kind = CoverageCache::Operation::Stroke;
    // Width and dash pattern are part of the cache key, so strokes of one path with different pens
    // do not share coverage. The colour is not, since coverage is stored without it.
    stroke.width = double(pen.width());
    stroke.dashed = pen.isDashed();
    if (stroke.dashed) {
        stroke.dash = pen.dashLength();
        stroke.gap = pen.gapLength();
    }
    const CachedShape shape{path, stroke};
    drawSolid(pen.color(), true, &shape, [&](const agg::trans_affine& m) { addStroke(pen, path, m); });
}

void CAGGraphics::DrawLineSegments(const GraphicsPen& pen, const Point* points, int count)
{
    if (!points || count < 2)
        return;
    // m_scratch is reused across calls, so it is cleared first.
    m_scratch.clear();
    // Points are taken in pairs, and with an odd count the last point is dropped: five points draw
    // 0-1 and 2-3.
    for (int i = 0; i + 1 < count; i += 2) {
        m_scratch.AddMoveTo(points[i]);
        m_scratch.AddLineTo(points[i + 1]);
    }
    DrawPath(pen, m_scratch);
}

void CAGGraphics::DrawLines(const GraphicsPen& pen, const Point* points, int count)
{
    if (!points || count < 2)
        return;
    m_scratch.clear();
    // All points form one open polyline, which is not closed.
    m_scratch.AddMoveTo(points[0]);
    for (int i = 1; i < count; ++i)
        m_scratch.AddLineTo(points[i]);
    DrawPath(pen, m_scratch);
}

void CAGGraphics::FillPathGradient(const LinearGradientBrush& brush, const CAGGraphicsPath& path)
{
    double bx1, by1, bx2, by2;
    // A path without bounds draws nothing.
    if (!path.boundsDouble(bx1, by1, bx2, by2))
        return;
    const Box box = limited(drawBox());
    if (box.isEmpty())
        return;
    const double cx = (bx1 + bx2) / 2.0, cy = (by1 + by2) / 2.0;
    const double theta = brush.angleRadians();
    const double cosT = std::cos(theta), sinT = std::sin(theta);

    // The bounds turned by the angle about their centre, in whole units.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const double cornersX[4] = {bx1, bx2, bx2, bx1}, cornersY[4] = {by1, by1, by2, by2};
    for (int i = 0; i < 4; ++i) {
        const double dx = cornersX[i] - cx, dy = cornersY[i] - cy;
        const double x = cx + dx * cosT - dy * sinT, y = cy + dx * sinT + dy * cosT;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The rotated bounds are rounded outward to whole units; the axis spans them plus one unit.
    minX = std::floor(minX);
    minY = std::floor(minY);
    maxX = std::ceil(maxX);
    maxY = std::ceil(maxY);
    const double span = maxX - minX + 1.0;
    const double mx = (minX + maxX) / 2.0, my = (minY + maxY) / 2.0;
    // The axis from start (d = 0) to end (d = 100); y grows downwards, so a
    // positive angle points up.
    const double sx = mx - span / 2.0 * cosT, sy = my + span / 2.0 * sinT;
    // Example: bounds 0..100 by 0..50 at angle 0 give span 101 and centre (50, 25). The axis then
    // starts at (-0.5, 25) and ends at (100.5, 25), so length is 101.
    const double ex = mx + span / 2.0 * cosT, ey = my - span / 2.0 * sinT;
    const double length = std::hypot(ex - sx, ey - sy);
    if (!std::isfinite(length) || !(length > 0.0))
        return;

    agg::trans_affine gradient;
    // The matrix maps gradient units to user space: scale by length / 100, turn onto the axis,
    // move its start to (sx + 0.5, sy + 0.5), then apply the current matrix. Inverted, it takes
    // device pixels back to gradient units. In the example, the pixel at x = 0 (centre 0.5) maps
    // to 0.495 and entry 1, and x = 100 maps to 99.5 and entry 254.
    gradient *= agg::trans_affine_scaling(length / 100.0);
    gradient *= agg::trans_affine_rotation(std::atan2(ey - sy, ex - sx));
    gradient *= agg::trans_affine_translation(sx + 0.5, sy + 0.5);
    gradient *= m_state.ctm;
    // A singular matrix cannot be inverted, so nothing is drawn.
    if (std::fabs(gradient.determinant()) < 1e-300)
        return;
    gradient.invert();

    const LinearGradientSpans::Table colors = gradientTable(brush.startColor(), brush.endColor());
    LinearGradientSpans spans(gradient, colors);

    // Only rows outside the device clip are dropped from the rasteriser; the renderer's clip box
    // trims columns.
    resetRasterizer(limitedRows(drawBox()));
    addFill(path, m_state.ctm);
    agg::rendering_buffer buffer(m_main.get(), unsigned(m_width), unsigned(m_height), stride());
    MainPixfmt pixfmt(buffer);
    agg::renderer_base<MainPixfmt> renderer(pixfmt);
    renderer.clip_box(box.x1, box.y1, box.x2, box.y2);
    renderSpans(renderer, spans);
}

void CAGGraphics::DrawImage(const PAImage& picture, const Rect& rect)
{
    // An unloaded picture or one without pixels draws nothing.
    if (!picture.isLoaded())
        return;
    const QImage& image = picture.image();
    const int pw = image.width(), ph = image.height();
    if (pw <= 0 || ph <= 0)
        return;
    // AGG's rendering buffer takes a non-const pointer, but the picture's pixels are only read
    // through it.
    std::uint8_t* bits = const_cast<std::uint8_t*>(image.constBits());
    agg::rendering_buffer source(bits, unsigned(pw), unsigned(ph), int(image.bytesPerLine()));
    switch (image.format()) {
    // Three bytes per pixel in blue, green, red order are read with pixfmt_bgr24 and drawn as
    // opaque.
    case QImage::Format_BGR888: {
        agg::pixfmt_bgr24 pixfmt(source);
        drawPicture(pixfmt, pw, ph, rect, true);
        break;
    }
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied: {
        MainPixfmtPre pixfmt(source);
        // RGB32 is drawn as opaque. Premultiplied ARGB32 matches the surface's layout and is read
        // through the premultiplied pixel format.
        drawPicture(pixfmt, pw, ph, rect, image.format() == QImage::Format_RGB32);
        break;
    }
    default:
        break;  // other depths are not drawn
    }
}

// A picture on whole device pixels at its own size (a screen copy): its rows
// are blended straight in, through the clip mask's coverage, as the nearest
// neighbour spans would blend them.
template <class SourcePixfmt>
void CAGGraphics::copyPicture(SourcePixfmt& source, int pw, int ph, double tx, double ty, const Box& box)
{
    // The limits are computed in double, since tx + pw can exceed int range. Example: tx = -5, pw
    // = 20 and box columns 0 to 99 give device columns 0 to 14, read from picture columns 5 to 19.
    const double left = std::max(double(box.x1), tx), right = std::min(double(box.x2), tx + pw - 1);
    const double top = std::max(double(box.y1), ty), bottom = std::min(double(box.y2), ty + ph - 1);
    if (!(left <= right) || !(top <= bottom))
        return;
    const int x1 = int(left), x2 = int(right), y1 = int(top), y2 = int(bottom);
    // tx and ty are whole numbers here, because drawPicture calls this only after chooseFilter has
    // snapped or floored them.
    const int ox = int(tx), oy = int(ty);
    agg::rendering_buffer buffer(m_main.get(), unsigned(m_width), unsigned(m_height), stride());
    MainPixfmtPre pixfmt(buffer);
    const unsigned length = unsigned(x2 - x1 + 1);
    if constexpr (std::is_same_v<SourcePixfmt, MainPixfmtPre>) {
        // Premultiplied pixels as the surface stores them: an opaque one at
        // full coverage is copied, any other blended as the spans would.
        for (int y = y1; y <= y2; ++y) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(source.pix_ptr(x1 - ox, y - oy));
            auto* to = reinterpret_cast<std::uint32_t*>(m_main.get() + size_t(y) * size_t(stride())) + x1;
            const std::uint8_t* covers = m_state.clip ? m_mask.get() + size_t(y) * size_t(m_width) + size_t(x1) : nullptr;
            for (unsigned i = 0; i < length; ++i) {
                // Without a clip every pixel has full coverage; with one, coverage is the mask
                // byte at the same device pixel.
                const std::uint8_t cover = covers ? covers[i] : std::uint8_t(agg::cover_full);
                if (cover == agg::cover_full && (from[i] >> 24) == 0xFFu) {
                    to[i] = from[i];
                } else if (cover != 0) {
                    const agg::rgba8 color = source.pixel(x1 + int(i) - ox, y - oy);
                    pixfmt.blend_color_hspan(x1 + int(i), y, 1, &color, &cover, agg::cover_full);
                }
            }
        }
        return;
    }
    // Other formats (three-byte BGR) are converted row by row into a colour buffer and blended
    // with the mask row as covers, or at full coverage when covers is null.
    std::vector<agg::rgba8> colors(length);
    for (int y = y1; y <= y2; ++y) {
        for (unsigned i = 0; i < length; ++i)
            colors[i] = source.pixel(x1 + int(i) - ox, y - oy);
        const std::uint8_t* covers = m_state.clip ? m_mask.get() + size_t(y) * size_t(m_width) + size_t(x1) : nullptr;
        pixfmt.blend_color_hspan(x1, y, length, colors.data(), covers, agg::cover_full);
    }
}

template <class SourcePixfmt>
void CAGGraphics::drawPicture(SourcePixfmt& source, int pw, int ph, const Rect& rect, bool opaque)
{
    // Maps picture pixels onto rect: a 200 x 100 picture in a rect 50 by 25 at (10, 20) is scaled
    // by 0.25 and moved to (10, 20). The current matrix is applied after it.
    const agg::trans_affine placement = agg::trans_affine_scaling(double(rect.width()) / pw, double(rect.height()) / ph)
        * agg::trans_affine_translation(rect.x(), rect.y());
    // The picture-to-device matrix and its filter; null when the picture
    // would be shrunk so far that it cannot show (and its inverse would
    // overflow the span interpolator's fixed point).
    const auto place = [&](const agg::trans_affine& ctm, agg::trans_affine& f) {
        f = placement * ctm;
        const double determinant = f.determinant();
        if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-300)
            return false;
        agg::trans_affine inverse = f;
        inverse.invert();
        const double largest = std::max({std::fabs(inverse.sx), std::fabs(inverse.shy), std::fabs(inverse.shx),
                                         std::fabs(inverse.sy)});
        // Example: a 1000-pixel picture drawn 0.05 units wide has sx = 5e-5 and an inverse
        // coefficient of 2e4, above the 1e4 limit, so it is skipped. A non-finite translation is
        // rejected too.
        return std::isfinite(largest) && largest <= 1.0e4 && std::isfinite(f.tx) && std::isfinite(f.ty);
    };
    // The picture's own rectangle in pixel units. Each use copies it, so iteration starts from the
    // first corner.
    const RectangleSource pictureRect(0.0, 0.0, pw, ph);
    const auto addPicture = [&](const agg::trans_affine& f) {
        RectangleSource shape = pictureRect;
        agg::conv_transform<RectangleSource, const agg::trans_affine> transformed(shape, f);
        FiniteVertexFilter<decltype(transformed)> finite(transformed);
        m_rasterizer.add_path(finite);
    };

    if (m_state.shadowOn) {
        agg::trans_affine f;
        if (place(shadowTransform(), f)) {
            // The filter is chosen for the shadow's placement. shadowPass gets no cache shape, and
            // its addShape ignores the matrix it receives and adds the already placed rectangle f.
            const PictureFilter filter = chooseFilter(f, pw, ph, m_separablePictures);
            shadowPass(
                255, nullptr, [&](const agg::trans_affine&) { addPicture(f); },
                [&](agg::renderer_base<GrayPixfmt>& renderer, unsigned alpha, CoverageCache::Entry*) {
                    // An opaque picture's shadow is its rectangle's coverage at the shadow alpha.
                    // A translucent picture's shadow takes the picture's own alpha through
                    // ShadowAlphaSpans, scaled by the shadow colour's alpha.
                    if (opaque) {
                        renderSolidRows(m_rasterizer, m_packedScanline, renderer, agg::gray8(255, agg::int8u(alpha)));
                        return;
                    }
                    // The two-pass resampler may take spans up to the surface width here.
                    withPictureSpans(source, f, filter, m_separablePictures, m_width, [&](auto& spans) {
                        ShadowAlphaSpans<std::remove_reference_t<decltype(spans)>> shadowSpans(
                            spans, unsigned(colorAlpha(m_state.shadow.color())));
                        agg::span_allocator<agg::gray8> allocator;
                        agg::render_scanlines_aa(m_rasterizer, m_scanline, renderer, allocator, shadowSpans);
                    });
                });
        }
    }

    agg::trans_affine f;
    // The resampler is chosen by the span length the whole drawing allows,
    // so a device clip cannot change the pixels it keeps.
    const Box whole = drawBox();
    const Box box = limited(whole);
    // An empty drawing area, or a matrix place rejects, draws nothing.
    if (box.isEmpty() || !place(m_state.ctm, f))
        return;
    // chooseFilter can snap f, so the tests below see the snapped matrix.
    const PictureFilter filter = chooseFilter(f, pw, ph, m_separablePictures);
    // Only an exact, unscaled and unflipped placement is copied row by row; a flipped
    // nearest-neighbour picture still goes through the spans.
    if (filter == PictureFilter::Nearest && f.sx == 1.0 && f.sy == 1.0 && f.shx == 0.0 && f.shy == 0.0) {
        copyPicture(source, pw, ph, f.tx, f.ty, box);
        return;
    }
    // Spans are interpolated from where they start, so they keep their
    // columns and only lose the rows outside the device clip.
    resetRasterizer(limitedRows(whole));
    addPicture(f);
    agg::rendering_buffer buffer(m_main.get(), unsigned(m_width), unsigned(m_height), stride());
    MainPixfmtPre pixfmt(buffer);
    agg::renderer_base<MainPixfmtPre> renderer(pixfmt);
    renderer.clip_box(box.x1, box.y1, box.x2, box.y2);
    withPictureSpans(source, f, filter, m_separablePictures, whole.x2 - whole.x1 + 1,
                     [&](auto& spans) { renderSpans(renderer, spans); });
}
