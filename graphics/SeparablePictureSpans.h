#pragma once

#include <agg_color_rgba.h>
#include <agg_image_filters.h>
#include <agg_trans_affine.h>

#include <cstdint>
#include <vector>

// Span generator for a picture drawn without rotation or shear (a scale and
// perhaps a flip per axis). It gives the colours of AGG's two-dimensional
// resampler (span_image_resample_rgba_affine with the same filter table,
// scale limit and blur 1, edge pixels repeated) within one level, in two
// one-dimensional passes: each picture row the destination needs is filtered
// across once into a small ring of float rows, and each destination row is
// then filtered down from that ring. Only the spans asked for are computed,
// so a clipped drawing costs only what shows.
//
// Source pixels are 24-bit BGR or 32-bit premultiplied BGRA; the spans are
// premultiplied (colour channels no larger than alpha).
class SeparablePictureSpans
{
public:
    // The ring of filtered rows is kept below this many bytes; larger needs
    // (a picture shrunk hundreds of times on a very wide surface) go the
    // general way.
    static constexpr std::size_t kMaxRingBytes = 64u * 1024 * 1024;

    // deviceToPicture must have no rotation or shear (shx and shy zero).
    SeparablePictureSpans(const std::uint8_t* bits, int width, int height, int stride, int bytesPerPixel,
                          const agg::trans_affine& deviceToPicture, const agg::image_filter_lut& filter);

    // True when the matrix is a scale and translation only.
    static bool isAxisAligned(const agg::trans_affine& m) { return m.shx == 0.0 && m.shy == 0.0; }
    // True when spans up to spanLength pixels long stay within kMaxRingBytes.
    bool fits(int spanLength) const;

    void prepare() {}
    void generate(agg::rgba8* span, int x, int y, unsigned length);

private:
    struct Tap
    {
        int index;     // source column or row, clamped into the picture
        float weight;  // from the filter table
    };
    // The taps of one destination pixel along one axis: taps[first, first + count).
    struct Pixel
    {
        int first = 0;
        int count = 0;
        float inverseSum = 0.0f;
    };

    // Taps of the filter centred on a source coordinate in 1/256 pixels.
    void addTaps(int coordinate, int radius, int inverseScale, int limit, std::vector<Tap>& taps, Pixel& pixel) const;
    void buildColumns(int x, int y, unsigned length);
    const float* filteredRow(int row);
    void convertRow(int row);
    // The destination row from the filtered rows one tap at a time (no
    // vector instructions, or rows that do not fit the ring together).
    void generateSlowly(agg::rgba8* span, unsigned length, float scale);

    const std::uint8_t* m_bits;
    int m_width;
    int m_height;
    int m_stride;
    int m_bytesPerPixel;
    agg::trans_affine m_deviceToPicture;
    const std::int16_t* m_weights;
    int m_diameter;
    int m_rx, m_rxInverse, m_ry, m_ryInverse;
    int m_maxTapsY;

    // Horizontal taps of the current span (x, length).
    int m_spanX = 0;
    unsigned m_spanLength = 0;
    bool m_haveColumns = false;
    std::vector<Tap> m_columnTaps;
    std::vector<Pixel> m_columns;
    int m_firstColumn = 0, m_lastColumn = -1;

    // One source row's needed columns as floats (B, G, R, A).
    std::vector<float> m_sourceRow;
    // Ring of horizontally filtered rows: slot i holds the row m_ringRows[i].
    std::vector<float> m_ring;
    std::vector<int> m_ringRows;

    std::vector<Tap> m_rowTaps;
    // The weighted sum of one destination row; the filtered rows it weighs.
    std::vector<float> m_sums;
    std::vector<const float*> m_rows;
};
