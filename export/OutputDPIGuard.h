#pragma once

#include <cstdint>

class CSComic;

// Sets the stylesheet's "OutputDPI" for the length of an export or a print
// job and puts back the value it found when it goes, whatever the outcome:
// left at an output value, the page view would go on drawing pictures in
// their output form.
class OutputDPIGuard
{
public:
    // Only remembers the value found.
    explicit OutputDPIGuard(CSComic& comic);
    OutputDPIGuard(CSComic& comic, std::int32_t dotsPerInch);
    ~OutputDPIGuard();
    OutputDPIGuard(const OutputDPIGuard&) = delete;
    OutputDPIGuard& operator=(const OutputDPIGuard&) = delete;

    std::int32_t foundValue() const { return m_found; }

private:
    CSComic& m_comic;
    std::int32_t m_found = 0;
};
