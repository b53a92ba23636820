/*
 * Records the comic's stylesheet OutputDPI (0 without a stylesheet), optionally sets another, and
 * restores the recorded value on destruction.
 */
#include "OutputDPIGuard.h"

#include "CSComic.h"
#include "CSStylesheet.h"

OutputDPIGuard::OutputDPIGuard(CSComic& comic)
    : m_comic(comic), m_found(comic.stylesheet() ? comic.stylesheet()->outputDPI() : 0)
{
}

OutputDPIGuard::OutputDPIGuard(CSComic& comic, std::int32_t dotsPerInch) : OutputDPIGuard(comic)
{
    m_comic.setOutputDPI(dotsPerInch);
}

OutputDPIGuard::~OutputDPIGuard() { m_comic.setOutputDPI(m_found); }
