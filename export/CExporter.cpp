/*
 * Holds the machinery exporters share. A subclass calls setComic(), then createRenderer() and
 * startProgress(), then advanceProgress() and renderPage() or renderFlatPage() for each page, and
 * finally closeProgress() and deleteRenderer(). Only createRenderer clears the cancelled flag; the
 * progress's cancel or markCancelled sets it.
 */
#include "CExporter.h"

#include "CSComic.h"
#include "ExportProgress.h"
#include "PAImage.h"
#include "PageRenderer.h"
#include "Resources.h"

#include <QPainter>

CExporter::CExporter() = default;

CExporter::~CExporter() = default;

bool CExporter::exportComic(CSComic& comic, const QString&)
{
    setComic(comic);
    return true;
}

int CExporter::firstPage() const { return 1; }

int CExporter::lastPage() const { return m_comic ? m_comic->pageCount() : 0; }

int CExporter::progressSteps() const { return m_comic ? m_comic->pageCount() : 0; }

void CExporter::createRenderer()
{
    // Without a comic no renderer exists, and renderPage then returns null.
    m_renderer = m_comic ? std::make_unique<PageRenderer>(*m_comic) : nullptr;
    m_cancelled = false;
}

void CExporter::deleteRenderer() { m_renderer.reset(); }

RefPtr<PAImage> CExporter::renderPage(int index, float dotsPerInch, bool withAlpha)
{
    if (!m_renderer)
        return nullptr;
    return m_renderer->renderPage(index, dotsPerInch, withAlpha);
}

QImage CExporter::flattenedOnWhite(const QImage& picture)
{
    // Every pixel starts white and the picture is painted over it, so partly transparent pixels
    // blend onto white and the result has no alpha.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

QImage CExporter::renderFlatPage(int index, float dotsPerInch)
{
    const RefPtr<PAImage> page = renderPage(index, dotsPerInch, true);
    return page ? flattenedOnWhite(page->image()) : QImage();
}

void CExporter::startProgress()
{
    if (m_progress)
        m_progress->start(localizedString(u"exporting comic"_key), progressSteps());
}

void CExporter::advanceProgress(int step)
{
    if (!m_progress)
        return;
    m_progress->advance(step);
    // The flag is only set here, never cleared, so one cancel lasts until the next createRenderer.
    if (m_progress->cancelRequested())
        m_cancelled = true;
}

void CExporter::closeProgress()
{
    if (m_progress)
        m_progress->close();
}
