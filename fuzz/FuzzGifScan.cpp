// The scan for a GIF's transparent colour index, which walks the file's
// block structure before the picture is decoded.
#include "GifTransparencyScanner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const int index = GifTransparencyScanner::transparentIndex(bytes);
    if (index < -1 || index > 255)
        __builtin_trap();
    return 0;
}
