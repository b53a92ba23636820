#pragma once

#include "CRefCountObject.h"
#include "Geometry.h"

#include <cstdint>
#include <memory>

class CAGGraphics;
class CSComic;
class PAImage;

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

    explicit PageRenderer(CSComic& comic);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // The paper at dots per inch: the oriented paper size x dpi / 72.
    Size pixelSize(float dotsPerInch) const;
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
