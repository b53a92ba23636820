#pragma once

#include "CAGGraphicsPath.h"
#include "CGraphicsInterface.h"
#include "CoverageCache.h"
#include "GraphicsParams.h"
#include "ShadowBlur.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_rasterizer_sl_clip.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <QRect>

#include <array>

#include <memory>
#include <vector>

// The drawing context on AGG. Surfaces (all of the context's size, owned):
//   main: 32-bit premultiplied BGRA, where all drawing lands;
//   shadow: 8-bit coverage of the shape being shadowed, all zero between
//     shadowed operations (allocated on the first shadow);
//   mask: 8-bit coverage of the clip path (allocated on the first clip).
//
// Paths are flattened at the CTM's scale, mapped by the double-precision CTM
// and rasterised with the non-zero rule, clipping in double precision to the
// surface (or the clip's box), so huge or non-finite coordinates cannot
// overflow the fixed-point rasteriser: non-finite vertices are dropped.
//
// Setting a clip renders its path into the mask, clearing only the box the
// previous clip touched; setting the clip that is already in the mask under
// the same CTM (every Restore inside a clipped panel) renders nothing.
//
// Solid path fills and strokes keep their coverage in a CoverageCache, so a
// context that draws the same picture again (a page view repainting) replays
// them instead of rasterising them anew, with the same pixels.
class CAGGraphics : public CGraphicsInterface
{
public:
    // Sides above this, or more pixels than kMaxPixels, are refused.
    static constexpr int kMaxSide = 65536;
    static constexpr long long kMaxPixels = 128LL * 1024 * 1024;

    // A new context, or null when the parameters are unusable or the surfaces
    // cannot be allocated.
    static std::unique_ptr<CAGGraphics> create(const GraphicsParams& params);
    ~CAGGraphics() override;

    float GetWidth() const override { return float(m_width); }
    float GetHeight() const override { return float(m_height); }
    Size GetDeviceScale() const override { return m_deviceScale; }
    void Clear() override;

    QImage image() override;
    QImage copyImage(const QRect* source = nullptr) const override;
    void DrawToPainter(QPainter& painter, const QRectF* destination = nullptr,
                       const QRect* source = nullptr) override;

    int Save() override;
    void Restore(int token = 0) override;
    void ResetTransform() override;
    AffineTransform GetTransform() const override;
    void RotateTransform(float degrees) override;
    void ScaleTransform(float sx, float sy) override;
    void TranslateTransform(float dx, float dy) override;
    void MultiplyTransform(const AffineTransform& matrix) override;
    Point TransformPoint(Point p) const override;
    void SetInterpolationMode(int mode) override { m_state.interpolationMode = mode; }
    void SetSmoothingMode(int mode) override;
    void SetPixelOffsetMode(int) override {}
    void SetCompositingQuality(int) override {}

    void FillRectangle(PackedColor color, const Rect& rect) override;
    void FillRectangleGradient(const LinearGradientBrush& brush, const Rect& rect) override;
    void DrawLineSegments(const GraphicsPen& pen, const Point* points, int count) override;
    void DrawLines(const GraphicsPen& pen, const Point* points, int count) override;
    void DrawPath(const GraphicsPen& pen, const CAGGraphicsPath& path) override;
    void FillPath(const SolidBrush& brush, const CAGGraphicsPath& path) override;
    void DrawImage(const PAImage& picture, const Rect& rect) override;
    void FillPathGradient(const LinearGradientBrush& brush, const CAGGraphicsPath& path) override;
    void SetShadow(const CShadow& shadow) override;
    void SetClip(const CAGGraphicsPath* path) override;

    // A rectangle of device pixels outside which nothing is written, besides
    // the clip path; kept across Save, Restore, SetClip and Clear. Inside it
    // the pixels equal drawing without it. Solid shapes are still
    // rasterised whole, so stored coverage keeps its keys and replays while
    // the rectangle moves; picture and gradient spans are made only in its rows.
    void setDeviceClip(const QRect& rect);
    void clearDeviceClip();
    bool hasDeviceClip() const { return m_hasDeviceClip; }
    QRect deviceClipRect() const { return QRect(QPoint(m_deviceClip.x1, m_deviceClip.y1), QPoint(m_deviceClip.x2, m_deviceClip.y2)); }

    // --- Inspection (tests, output code) --------------------------------
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    int stride() const { return m_width * 4; }
    const std::uint8_t* pixels() const { return m_main.get(); }
    std::uint8_t* pixels() { return m_main.get(); }
    int savedStateCount() const { return int(m_saved.size()); }
    bool hasClip() const { return m_state.clip != nullptr; }
    bool isShadowOn() const { return m_state.shadowOn; }
    bool isSmoothing() const { return m_state.smoothing; }
    int interpolationMode() const { return m_state.interpolationMode; }
    const CShadow& shadow() const { return m_state.shadow; }
    // How often a clip path was rasterised into the mask.
    int clipRenderCount() const { return m_clipRenders; }
    const CoverageCache& coverageCache() const { return m_coverage; }
    // The CTM's scale: the length of the image of (0.7071, 0.7071).
    double transformScale() const;
    // Pictures without rotation or shear are resampled in two one-dimensional
    // passes, and pictures within half a pixel of their own size are copied
    // (on by default); off, every picture takes the general two-dimensional
    // resampler. For comparing the two in tests and benchmarks.
    void setSeparablePictures(bool on) { m_separablePictures = on; }
    bool separablePictures() const { return m_separablePictures; }
    // The setting new contexts start with (on).
    static void setSeparablePicturesByDefault(bool on);

private:
    struct State
    {
        agg::trans_affine ctm;
        std::unique_ptr<CAGGraphicsPath> clip;
        // The CTM the clip was set under; a Restore renders it again under this one.
        agg::trans_affine clipCtm;
        bool smoothing = false;
        bool shadowOn = false;
        CShadow shadow;
        int interpolationMode = 0;
    };
    struct Box
    {
        // Constructors rather than member initialisers: clang refuses those in
        // a nested struct used before the enclosing class is complete.
        constexpr Box() : x1(0), y1(0), x2(-1), y2(-1) {}
        constexpr Box(int left, int top, int right, int bottom) : x1(left), y1(top), x2(right), y2(bottom) {}
        int x1, y1, x2, y2;  // inclusive; empty when x2 < x1
        bool isEmpty() const { return x2 < x1 || y2 < y1; }
    };
    using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip_dbl>;
    // A path and what is done with it, for the coverage cache.
    struct CachedShape
    {
        const CAGGraphicsPath& path;
        CoverageCache::Operation operation;
    };

    CAGGraphics(int width, int height, Size deviceScale, int clearValue);
    bool allocate();
    bool ensureShadowSurface();
    bool ensureMaskSurface();

    // Rasterising into m_rasterizer, clipped to box.
    void resetRasterizer(const Box& box);
    void addFill(const CAGGraphicsPath& path, const agg::trans_affine& ctm);
    void addStroke(const GraphicsPen& pen, const CAGGraphicsPath& path, const agg::trans_affine& ctm);
    void addRectangle(const Rect& rect, const agg::trans_affine& ctm);
    // The boxes drawing may touch: the whole surface, or the clip's box.
    Box surfaceBox() const;
    Box drawBox() const;
    // The box cut to the device clip, when one is set.
    Box limited(const Box& box) const;
    // Only its rows: spans keep the columns they start at.
    Box limitedRows(const Box& box) const;

    // Fills m_rasterizer with addShape(ctm) clipped to box, or finds the
    // shape's coverage in the cache (never without a shape). Returns the
    // stored coverage to render, or null to render m_rasterizer.
    template <class AddShape>
    CoverageCache::Entry* rasterize(const CachedShape* shape, const agg::trans_affine& ctm, const Box& box,
                                    AddShape&& addShape);

    bool fillPixelAlignedRectangle(PackedColor color, const Rect& rect);
    using Edges = std::array<double, 4>;  // left, top, right, bottom
    // A shadow pass and the shape in one colour; addShape(ctm) fills the
    // rasteriser, shape (when given) names it for the coverage cache;
    // `rectangle`, when the shape is one, lets an opaque fill skip the
    // shadow it hides.
    template <class AddShape>
    void drawSolid(PackedColor color, bool throughClip, const CachedShape* shape, AddShape&& addShape,
                   const Edges* rectangle = nullptr);
    // The device pixels an axis-aligned rectangle fills completely under the
    // current transform; empty when the transform turns it.
    Box coveredPixels(const Edges& rect) const;
    // Calls use(scanline) with a scanline that applies the clip mask.
    template <class Use> void withMaskScanline(Use&& use);
    // Renders m_rasterizer with a span generator, through the clip when one is set.
    template <class Renderer, class Spans> void renderSpans(Renderer& renderer, Spans& spans);
    // Renders the stored coverage, or m_rasterizer, in a solid colour.
    template <class Renderer>
    void renderSolidCoverage(CoverageCache::Entry* stored, Renderer& renderer,
                             const typename Renderer::color_type& color, bool masked);
    // Renders the stored coverage, or m_rasterizer, in a solid colour into the main surface.
    void renderSolid(CoverageCache::Entry* stored, PackedColor color, bool throughClip);
    // The same for an opaque fill that covers the pixels of `covered` whole
    // and is not clipped: those are filled directly, the rest rendered.
    void renderSolidAround(CoverageCache::Entry* stored, PackedColor color, const Box& covered);
    // Shadow pass before a shape's own pass: addShape(ctm) fills the
    // rasteriser under the shadow's transform (or the cache has the shape),
    // renderShape(renderer, alpha, stored) renders it into the shadow
    // surface; the result is blurred and composited.
    template <class AddShape, class RenderShape>
    // Nothing is composited inside `hidden`, pixels the shape's own pass covers opaquely.
    void shadowPass(std::uint8_t shapeAlpha, const CachedShape* shape, AddShape&& addShape,
                    RenderShape&& renderShape, const Box& hidden = Box());
    // Where a shadow of a shape with device box `box` is written (the box
    // grown by the blur margin, within the device clip) and the part of the
    // shadow surface its blur reads.
    struct ShadowArea
    {
        float radius = 0;
        Box write;
        Box read;
    };
    ShadowArea shadowArea(const Box& box) const;
    template <class RenderShape>
    void renderShadowPiece(const ShadowArea& area, const Box& box, unsigned alpha, CoverageCache::Entry* stored,
                           RenderShape& renderShape);
    // Blurs the coverage rendered into `rendered` of the shadow surface and
    // composites it; the surface is left all zero.
    void compositeShadow(const ShadowArea& area, const Box& rendered);
    agg::trans_affine shadowTransform() const;

    template <class SourcePixfmt>
    void drawPicture(SourcePixfmt& source, int pictureWidth, int pictureHeight, const Rect& rect, bool opaque);
    template <class SourcePixfmt>
    void copyPicture(SourcePixfmt& source, int pictureWidth, int pictureHeight, double tx, double ty, const Box& box);
    bool renderClipMask(const CAGGraphicsPath& path);

    int m_width;
    int m_height;
    Size m_deviceScale;
    int m_clearValue;
    std::unique_ptr<std::uint8_t[]> m_main;
    std::unique_ptr<std::uint8_t[]> m_shadow;
    std::unique_ptr<std::uint8_t[]> m_mask;

    State m_state;
    std::vector<State> m_saved;
    CAGGraphicsPath m_scratch;

    // What the mask holds: the path and CTM it was rendered from, and the box it touched.
    std::unique_ptr<CAGGraphicsPath> m_maskPath;
    agg::trans_affine m_maskCtm;
    Box m_maskBox;
    // The part of the surface the mask was rendered in (the device clip then).
    Box m_maskRendered;
    Box m_deviceClip;
    bool m_hasDeviceClip = false;
    int m_clipRenders = 0;
    bool m_separablePictures = true;

    Rasterizer m_rasterizer;
    agg::scanline_u8 m_scanline;
    // For solid shapes without a mask: a run of one coverage stays one span,
    // so a large fill is swept, kept and blended a run at a time.
    agg::scanline_p8 m_packedScanline;
    CoverageCache m_coverage;
    ShadowBlur m_blur;
    std::vector<std::uint8_t> m_blurBuffer;
};

// CreateGraphicsContext of the drawing code: a new context with identity
// CTM, no clip, shadows off and smoothing mode 1, or null.
std::unique_ptr<CAGGraphics> CreateGraphicsContext(const GraphicsParams& params);
