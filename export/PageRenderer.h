#pragma once

#include "CRefCountObject.h"
#include "Geometry.h"

#include <climits>
#include <cstdint>
#include <memory>

class CAGGraphics;
class CSComic;
class PAImage;
class QString;

// Draws one page of a comic at a chosen resolution into a picture, the way
// every export does: the whole paper, the margins in the comic's background
// colour, the page content inside them. The drawing context is kept while
// the pixel size stays the same, so a comic renders into one context.
class PageRenderer
{
public:
    // Pictures larger than this many pixels are refused rather than allocated.
    static constexpr double kMaxPixels = 200'000'000.0;
    // A page thumbnail is this fraction of the paper's size.
    static constexpr float kThumbnailScale = 1.0f / 7.0f;
    // The largest side libjpeg writes (its JPEG_MAX_DIMENSION), below the
    // 65535 a JPEG frame header could hold.
    static constexpr int kMaxJpegSide = 65500;

    // Whether a page drawn at a pixel size makes a picture, told before
    // anything is drawn.
    enum class Fit {
        Fits,
        TooSmall, // less than one pixel wide or high
        TooLarge, // more than a drawing context holds, or a side past the format's limit
    };
    // The pixel size truncated to whole pixels; maxSide is the limit of the
    // format the picture goes into. A size that is not finite is TooLarge.
    static Fit fit(Size pixels, int maxSide = INT_MAX);
    // The largest side a picture file of this extension (no dot, any case)
    // can have; INT_MAX for formats limited by the drawing context only.
    static int maxSideForExtension(const QString& extension);

    explicit PageRenderer(CSComic& comic);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // The paper at dots per inch: the oriented paper size x dpi / 72.
    Size pixelSize(float dotsPerInch) const;
    static Size pixelSize(Size paper, float dotsPerInch);
    // fit() for the comic's pages at dotsPerInch; a resolution that is not
    // positive and finite is TooLarge, as renderPage refuses it.
    static Fit fitAt(const CSComic& comic, float dotsPerInch, int maxSide = INT_MAX);
    // Page index from 0. Sets the stylesheet's "OutputDPI" while it draws, so
    // that pictures filter for the resolution, and puts back the value it
    // found. 32 bits with alpha or 24 without.
    // Null for a page that does not exist, a resolution that is not positive
    // and finite, or a picture too large to allocate.
    RefPtr<PAImage> renderPage(int index, float dotsPerInch, bool withAlpha);
    // As renderPage, drawn at dotsPerInch with "OutputDPI" set to outputDPI:
    // printing draws at the sheet's resolution, or prints pictures from their
    // screen form (72).
    RefPtr<PAImage> renderPage(int index, float dotsPerInch, bool withAlpha, std::int32_t outputDPI);

    // The page as the page pane shows it: kThumbnailScale of the paper, 32
    // bits, shadows shrunk with it. Null as for renderPage.
    RefPtr<PAImage> renderThumbnail(int index);
    // Gives the page a fresh thumbnail; false (the old one stays) when it
    // cannot be drawn.
    bool updateThumbnail(int index);

private:
    RefPtr<PAImage> render(int index, float dotsPerInch, float deviceScale, bool withAlpha, std::int32_t outputDPI);
    bool prepareContext(Size pixels, float deviceScale);

    CSComic& m_comic;
    std::unique_ptr<CAGGraphics> m_context;
    Size m_contextSize;
    float m_contextDeviceScale = 1.0f;
};
