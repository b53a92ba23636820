/*
 * Resamples an axis-aligned picture into AGG spans in two passes. The constructor fixes the
 * filter's reach along each axis. generate caches the horizontal taps of a span, keyed on its x
 * and length, and works out the vertical taps of its row. It then asks filteredRow for each source
 * row those taps name. filteredRow converts only the needed columns of a row to floats, filters
 * them across into a ring slot, and keeps them there for the destination rows that follow.
 * generate then weighs the ring rows down and packs premultiplied bytes; a new x or length
 * rebuilds the columns and empties the ring.
 */
#include "SeparablePictureSpans.h"

#include <agg_span_interpolator_linear.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kSubpixelShift = agg::image_subpixel_shift;  // 1/256 pixel
constexpr int kSubpixelMask = agg::image_subpixel_mask;
constexpr double kSubpixelScale = double(int(agg::image_subpixel_scale));
// This caps both the reach along each axis and the product of the two scales, in picture pixels
// per device pixel.
constexpr double kScaleLimit = 200.0;
// The filtered sums are truncated like the integer resampler's; this keeps
// a sum that should be a whole level from falling one short by rounding.
constexpr float kTruncationBias = 1.0e-3f;

// The resampler's reach along one axis, in 1/256 of its filter's step.
void filterScales(const agg::trans_affine& deviceToPicture, int& rx, int& rxInverse, int& ry, int& ryInverse)
{
    double scaleX, scaleY;
    deviceToPicture.scaling_abs(&scaleX, &scaleY);
    const double scaleXY = scaleX * scaleY;
    // When the two scales multiply past the limit, each is multiplied by limit / product: a 300 by
    // 1 shrink becomes 200 and 0.67, and the clamp below lifts the 0.67 to 1.
    if (scaleXY > kScaleLimit) {
        scaleX = scaleX * kScaleLimit / scaleXY;
        scaleY = scaleY * kScaleLimit / scaleXY;
    }
    // Below 1 (an enlargement) the filter keeps its natural width.
    scaleX = std::clamp(scaleX, 1.0, kScaleLimit);
    scaleY = std::clamp(scaleY, 1.0, kScaleLimit);
    // The reach and its inverse are in 1/256 units: a scale of 2 gives rx 512 and rxInverse 128.
    rx = int(agg::uround(scaleX * kSubpixelScale));
    rxInverse = int(agg::uround(1.0 / scaleX * kSubpixelScale));
    ry = int(agg::uround(scaleY * kSubpixelScale));
    ryInverse = int(agg::uround(1.0 / scaleY * kSubpixelScale));
}

int maxTaps(int diameter, int inverseScale)
{
    // This is one more than the taps addTaps can emit, because positions start below one step and
    // advance by inverseScale until they reach diameter*256. Diameter 4 at inverse scale 128 gives
    // 1024/128 + 2 = 10. The max keeps a zero inverse from dividing.
    return (diameter << kSubpixelShift) / std::max(inverseScale, 1) + 2;
}

} // namespace

SeparablePictureSpans::SeparablePictureSpans(const std::uint8_t* bits, int width, int height, int stride,
                                             int bytesPerPixel, const agg::trans_affine& deviceToPicture,
                                             const agg::image_filter_lut& filter)
    : m_bits(bits),
      m_width(width),
      m_height(height),
      m_stride(stride),
      m_bytesPerPixel(bytesPerPixel),
      m_deviceToPicture(deviceToPicture),
      m_weights(filter.weight_array()),
      m_diameter(int(filter.diameter()))
{
    filterScales(deviceToPicture, m_rx, m_rxInverse, m_ry, m_ryInverse);
    m_maxTapsY = maxTaps(m_diameter, m_ryInverse);
}

bool SeparablePictureSpans::fits(int spanLength) const
{
    // The per-pixel cost of the ring rows, the horizontal taps and eight floats is multiplied by
    // the span length; a zero or negative length never fits.
    const std::size_t perPixel = std::size_t(m_maxTapsY) * 4 * sizeof(float)
        + std::size_t(maxTaps(m_diameter, m_rxInverse)) * sizeof(Tap) + 8 * sizeof(float);
    return spanLength > 0 && perPixel * std::size_t(spanLength) <= kMaxRingBytes;
}

void SeparablePictureSpans::addTaps(int coordinate, int radius, int inverseScale, int limit, std::vector<Tap>& taps,
                                    Pixel& pixel) const
{
    const int filterScale = m_diameter << kSubpixelShift;
    // start is the first source position under the filter: half a pixel on from coordinate and
    // back by the radius. position is that pixel's place in the weight table, advancing by
    // inverseScale. At scale 1 and diameter 2, coordinate 2688 (centre of pixel 10) gives start
    // 2560, then taps for pixels 10 and 11 at positions 255 and 511.
    const int start = coordinate + agg::image_subpixel_scale / 2 - radius;
    int index = start >> kSubpixelShift;
    int position = ((kSubpixelMask - (start & kSubpixelMask)) * inverseScale) >> kSubpixelShift;
    pixel.first = int(taps.size());
    int sum = 0;
    for (;;) {
        const int weight = m_weights[position];
        // Indices outside the picture are clamped, so edge pixels repeat; the loop always pushes
        // at least one tap.
        taps.push_back(Tap{std::clamp(index, 0, limit - 1), float(weight)});
        sum += weight;
        position += inverseScale;
        if (position >= filterScale)
            break;
        ++index;
    }
    pixel.count = int(taps.size()) - pixel.first;
    // Weights that sum to zero give a zero factor, so that pixel comes out as zeros instead of
    // dividing by zero.
    pixel.inverseSum = sum != 0 ? 1.0f / float(sum) : 0.0f;
}

void SeparablePictureSpans::buildColumns(int x, int y, unsigned length)
{
    // With no shear, a device x maps to the same picture x on every row, so these taps serve each
    // row until x or length changes.
    m_spanX = x;
    m_spanLength = length;
    m_haveColumns = true;
    m_columnTaps.clear();
    m_columns.assign(length, Pixel{});

    // The same source coordinates as the general resampler's interpolator.
    agg::span_interpolator_linear<> interpolator(m_deviceToPicture);
    interpolator.begin(x + 0.5, y + 0.5, length);
    const int radius = (m_diameter * m_rx) >> 1;
    for (unsigned i = 0; i < length; ++i, ++interpolator) {
        int sx, sy;
        interpolator.coordinates(&sx, &sy);
        addTaps(sx, radius, m_rxInverse, m_width, m_columnTaps, m_columns[i]);
    }
    // This is the column range all taps touch. m_sourceRow holds only that range, which is never
    // empty because every pixel has a tap.
    m_firstColumn = m_width;
    m_lastColumn = -1;
    for (const Tap& tap : m_columnTaps) {
        m_firstColumn = std::min(m_firstColumn, tap.index);
        m_lastColumn = std::max(m_lastColumn, tap.index);
    }
    m_sourceRow.assign(std::size_t(m_lastColumn - m_firstColumn + 1) * 4, 0.0f);
    // A new span length makes the old filtered rows useless, so every ring slot is marked empty
    // with -1.
    m_ring.assign(std::size_t(m_maxTapsY) * length * 4, 0.0f);
    m_ringRows.assign(std::size_t(m_maxTapsY), -1);
}

void SeparablePictureSpans::convertRow(int row)
{
    // Columns m_firstColumn to m_lastColumn of one row become four floats each, in memory order;
    // 3-byte pixels get 255 as the fourth.
    const std::uint8_t* p = m_bits + std::ptrdiff_t(row) * m_stride + std::ptrdiff_t(m_firstColumn) * m_bytesPerPixel;
    float* out = m_sourceRow.data();
    const int count = m_lastColumn - m_firstColumn + 1;
    if (m_bytesPerPixel == 4) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        for (int i = 0; i < count; ++i, p += 4, out += 4) {
            std::int32_t pixel;
            std::memcpy(&pixel, p, 4);
            // The four bytes widen to 16 and then 32 bits before converting, one pixel per store.
            const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero);
            _mm_storeu_ps(out, _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
        }
#else
        for (int i = 0; i < count * 4; ++i)
            out[i] = float(p[i]);
#endif
    } else {
        for (int i = 0; i < count; ++i, p += 3, out += 4) {
            out[0] = float(p[0]);
            out[1] = float(p[1]);
            out[2] = float(p[2]);
            out[3] = 255.0f;
        }
    }
}

const float* SeparablePictureSpans::filteredRow(int row)
{
    // A row's slot is its index modulo the ring size; a slot that already holds this row is
    // returned without work.
    const int slot = row % m_maxTapsY;
    float* out = m_ring.data() + std::size_t(slot) * m_spanLength * 4;
    if (m_ringRows[std::size_t(slot)] == row)
        return out;
    convertRow(row);
    // The pointer is shifted back by m_firstColumn, so absolute tap indices address m_sourceRow
    // directly.
    const float* source = m_sourceRow.data() - std::ptrdiff_t(m_firstColumn) * 4;
    for (unsigned i = 0; i < m_spanLength; ++i, out += 4) {
        const Pixel& pixel = m_columns[i];
        const Tap* tap = m_columnTaps.data() + pixel.first;
        const Tap* end = tap + pixel.count;
#if defined(__SSE2__)
        __m128 sum = _mm_setzero_ps();
        for (; tap != end; ++tap)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(tap->weight), _mm_loadu_ps(source + tap->index * 4)));
        _mm_storeu_ps(out, _mm_mul_ps(sum, _mm_set1_ps(pixel.inverseSum)));
#else
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (; tap != end; ++tap)
            for (int c = 0; c < 4; ++c)
                sum[c] += tap->weight * source[tap->index * 4 + c];
        for (int c = 0; c < 4; ++c)
            out[c] = sum[c] * pixel.inverseSum;
#endif
    }
    m_ringRows[std::size_t(slot)] = row;
    return m_ring.data() + std::size_t(slot) * m_spanLength * 4;
}

void SeparablePictureSpans::generate(agg::rgba8* span, int x, int y, unsigned length)
{
    if (length == 0)
        return;
    // The taps depend only on x and length, so a new y reuses them.
    if (!m_haveColumns || x != m_spanX || length != m_spanLength)
        buildColumns(x, y, length);

    double deviceX = x + 0.5, deviceY = y + 0.5;
    // The vertical taps come from the transformed centre of the span's first pixel; with no shear,
    // every pixel of the row shares that picture y.
    m_deviceToPicture.transform(&deviceX, &deviceY);
    Pixel rows;
    m_rowTaps.clear();
    addTaps(agg::iround(deviceY * kSubpixelScale), (m_diameter * m_ry) >> 1, m_ryInverse, m_height,
            m_rowTaps, rows);

    // The filtered rows this destination row needs, then one pass over the
    // span that weighs them and packs the result.
    m_rows.clear();
    for (const Tap& tap : m_rowTaps)
        m_rows.push_back(filteredRow(tap.index));
    // The ring holds as many rows as a pixel has taps, so the rows of one
    // destination row never share a slot; should they, the slow way is right.
    for (std::size_t j = 0; j < m_rowTaps.size(); ++j)
        if (m_ringRows[std::size_t(m_rowTaps[j].index % m_maxTapsY)] != m_rowTaps[j].index)
            return generateSlowly(span, length, rows.inverseSum);

    const float scale = rows.inverseSum;
    const bool opaque = m_bytesPerPixel == 3;
    const std::size_t taps = m_rowTaps.size();
#if defined(__SSE2__)
    const __m128 bias = _mm_set1_ps(kTruncationBias);
    const __m128 scaleVector = _mm_set1_ps(scale);
    const __m128 zero = _mm_setzero_ps();
    const __m128 full = _mm_set1_ps(255.0f);
    // This mask selects lane 3 only, the alpha lane; for 3-byte sources it replaces alpha with
    // 255.
    const __m128 opaqueAlpha = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    for (unsigned i = 0; i < length; ++i, ++span) {
        __m128 sum = zero;
        for (std::size_t j = 0; j < taps; ++j)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(m_rowTaps[j].weight), _mm_loadu_ps(m_rows[j] + 4 * i)));
        // The sum is scaled by the vertical inverse sum, nudged by the bias and held at zero or
        // above.
        __m128 v = _mm_max_ps(_mm_add_ps(_mm_mul_ps(sum, scaleVector), bias), zero);
        if (opaque)
            v = _mm_or_ps(_mm_andnot_ps(opaqueAlpha, v), _mm_and_ps(opaqueAlpha, full));
        // Colours no larger than alpha, alpha no larger than 255.
        const __m128 alpha = _mm_min_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)), full);
        v = _mm_min_ps(v, alpha);
        // B, G, R, A to the span's R, G, B, A.
        v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
        // A truncating conversion is followed by saturating packs to bytes, so values above 255
        // become 255.
        const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_setzero_si128());
        const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, _mm_setzero_si128()));
        std::memcpy(static_cast<void*>(span), &bytes, 4);
    }
#else
    // Without SSE2, every row goes the per-tap way.
    generateSlowly(span, length, scale);
#endif
}

void SeparablePictureSpans::generateSlowly(agg::rgba8* span, unsigned length, float scale)
{
    // Whole rows are accumulated one tap at a time. Each filteredRow call comes right before its
    // row is read, so rows that share a ring slot are recomputed instead of lost.
    std::vector<float>& sums = m_sums;
    sums.assign(std::size_t(length) * 4, 0.0f);
    for (const Tap& tap : m_rowTaps) {
        const float* row = filteredRow(tap.index);
        for (std::size_t i = 0; i < std::size_t(length) * 4; ++i)
            sums[i] += tap.weight * row[i];
    }
    const float* sum = sums.data();
    const bool opaque = m_bytesPerPixel == 3;
    for (unsigned i = 0; i < length; ++i, sum += 4, ++span) {
        const auto level = [&](int c) {
            const float v = sum[c] * scale + kTruncationBias;
            // This truncates like the fast path and clamps to 0 through 255. Colours are then held
            // to alpha, and 3-byte sources take alpha 255.
            return v <= 0.0f ? 0 : v >= 255.0f ? 255 : int(v);
        };
        const int a = opaque ? 255 : level(3);
        span->b = agg::int8u(std::min(level(0), a));
        span->g = agg::int8u(std::min(level(1), a));
        span->r = agg::int8u(std::min(level(2), a));
        span->a = agg::int8u(a);
    }
}
