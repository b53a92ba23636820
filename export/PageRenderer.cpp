/*
 * Converts a paper size in points to pixels (points × dpi / 72) and checks the result against the
 * format's, the renderer's and the drawing context's limits. Pages are drawn into a CAGGraphics
 * context that is kept across calls of the same size and scale. Every drawing call goes through
 * render. render refuses what does not fit, sets OutputDPI through an OutputDPIGuard only while
 * drawing, fills the paper with the background colour, draws the page, and returns a PAImage copy
 * with 32 or 24 bits.
 */
#include "PageRenderer.h"

#include "CAGGraphics.h"
#include "CSComic.h"
#include "CSPage.h"
#include "GifWriter.h"
#include "GraphicsParams.h"
#include "OutputDPIGuard.h"
#include "PAImage.h"
#include "ScopedCurrentContext.h"

#include <QString>

#include <algorithm>
#include <cmath>

PageRenderer::PageRenderer(CSComic& comic) : m_comic(comic) {}

PageRenderer::~PageRenderer() = default;

Size PageRenderer::pixelSize(float dotsPerInch) const { return pixelSize(m_comic.orientedSize(), dotsPerInch); }

Size PageRenderer::pixelSize(Size paper, float dotsPerInch)
{
    // Multiplied before dividing, in double: 420 x 150 / 72 is exactly 875,
    // where 420 x (150 / 72) in floats falls just short and truncates to 874.
    return Size{float(double(paper.width) * dotsPerInch / 72.0), float(double(paper.height) * dotsPerInch / 72.0)};
}

PageRenderer::Fit PageRenderer::fit(Size pixels, int maxSide)
{
    // Checked first, because a NaN would fail every comparison below and pass as Fits.
    if (!std::isfinite(pixels.width) || !std::isfinite(pixels.height))
        return Fit::TooLarge;
    // Truncated as render truncates: 420 × 595 pt at 150 dpi is 875 × 1239.58 pixels, tested as
    // 875 × 1239, while 0.9 pixels wide is TooSmall.
    const double width = std::floor(double(pixels.width));
    const double height = std::floor(double(pixels.height));
    if (width < 1.0 || height < 1.0)
        return Fit::TooSmall;
    // The limits applied are the smaller of the caller's and the context's.
    const double side = double(std::min(maxSide, CAGGraphics::kMaxSide));
    const double budget = std::min(kMaxPixels, double(CAGGraphics::kMaxPixels));
    if (width > side || height > side || width * height > budget)
        return Fit::TooLarge;
    return Fit::Fits;
}

int PageRenderer::maxSideForExtension(const QString& extension)
{
    const QString lower = extension.toLower();
    if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg") || lower == QLatin1String("jpe")
        || lower == QLatin1String("jfif"))
        return kMaxJpegSide;
    if (lower == QLatin1String("gif"))
        return GifWriter::kMaxSide;
    return INT_MAX;
}

PageRenderer::Fit PageRenderer::fitAt(const CSComic& comic, float dotsPerInch, int maxSide)
{
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0.0f)
        return Fit::TooLarge;
    return fit(pixelSize(comic.orientedSize(), dotsPerInch), maxSide);
}

bool PageRenderer::prepareContext(Size pixels, float deviceScale)
{
    // The same size and scale reuse the context; only the transform left by the previous page is
    // reset.
    if (m_context && pixels == m_contextSize && deviceScale == m_contextDeviceScale) {
        m_context->ResetTransform();
        return true;
    }
    // The old context is released before a new one is made, so two are never held at once; a
    // failed creation leaves it null, so the next call tries again.
    m_context.reset();
    GraphicsParams params;
    params.width = pixels.width;
    params.height = pixels.height;
    params.deviceScaleX = deviceScale;
    params.deviceScaleY = deviceScale;
    params.clearValue = 256;
    m_context = CreateGraphicsContext(params);
    m_contextSize = pixels;
    m_contextDeviceScale = deviceScale;
    return m_context != nullptr;
}

RefPtr<PAImage> PageRenderer::renderPage(int index, float dotsPerInch, bool withAlpha)
{
    // OutputDPI follows the drawing resolution, rounded: 150.4 dpi draws with an OutputDPI of 150.
    return render(index, dotsPerInch, 1.0f, withAlpha, std::int32_t(std::lround(dotsPerInch)));
}

RefPtr<PAImage> PageRenderer::renderPage(int index, float dotsPerInch, bool withAlpha, std::int32_t outputDPI)
{
    return render(index, dotsPerInch, 1.0f, withAlpha, outputDPI);
}

RefPtr<PAImage> PageRenderer::renderThumbnail(int index)
{
    // About 10.29 dpi with a device scale of 1/7: a paper 595 pt wide comes to about 85 pixels,
    // with an OutputDPI of 10.
    const float dotsPerInch = 72.0f * kThumbnailScale;
    return render(index, dotsPerInch, kThumbnailScale, true, std::int32_t(std::lround(dotsPerInch)));
}

bool PageRenderer::updateThumbnail(int index)
{
    const RefPtr<PAImage> thumbnail = renderThumbnail(index);
    if (!thumbnail)
        return false;
    // The page exists here, because render returns a picture only after finding it.
    m_comic.pageAt(index)->setThumbnail(thumbnail.get());
    return true;
}

RefPtr<PAImage> PageRenderer::render(int index, float dotsPerInch, float deviceScale, bool withAlpha,
                                     std::int32_t outputDPI)
{
    CSPage* page = m_comic.pageAt(index);
    if (!page || !std::isfinite(dotsPerInch) || dotsPerInch <= 0.0f)
        return nullptr;
    const Size pixels = pixelSize(dotsPerInch);
    // Only the context's limits apply here; format limits are left to callers, who check them
    // through fitAt.
    if (fit(pixels) != Fit::Fits)
        return nullptr;
    const double width = std::floor(pixels.width);
    const double height = std::floor(pixels.height);
    if (!prepareContext(pixels, deviceScale))
        return nullptr;

    // The resolution holds for this drawing only: a thumbnail drawn between
    // two repaints must not leave the page view or the next export drawing
    // pictures for the thumbnail's resolution.
    const OutputDPIGuard resolution(m_comic, outputDPI);
    {
        ScopedCurrentContext current(m_context.get());
        const float scale = dotsPerInch / 72.0f;
        // The margins show the paper's colour; the page fills its content.
        m_context->FillRectangle(m_comic.backgroundColor(), Rect(0, 0, float(width), float(height)));
        m_context->ScaleTransform(scale, scale);
        m_context->TranslateTransform(m_comic.leftMargin() * scale, m_comic.topMargin() * scale);
        page->drawPage(m_comic);
    }

    // Copied once the context is no longer current.
    const QImage drawn = m_context->copyImage();
    // Premultiplied ARGB keeps the alpha channel; RGB888 drops it for 24-bit output.
    QImage converted = withAlpha ? drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                 : drawn.convertToFormat(QImage::Format_RGB888);
    if (converted.isNull())
        return nullptr;
    return RefPtr<PAImage>(new PAImage(converted));
}
