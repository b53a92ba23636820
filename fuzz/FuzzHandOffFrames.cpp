// What a second start (or any local process of the user) sends the running
// program. The first byte chooses how the rest is split into arrivals.
#include "HandOffFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = std::size_t(data[0]) + 1;
    HandOffFrameReader reader;
    int frames = 0;
    for (std::size_t at = 1; at < size; at += chunk) {
        reader.append(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(std::min(chunk, size - at))));
        HandOffRequest request;
        HandOffFrameReader::Status status;
        while ((status = reader.next(&request)) == HandOffFrameReader::Status::Frame) {
            if (!isAcceptableHandOff(request) || ++frames > kHandOffMaxFrames)
                std::abort();
        }
        if (status == HandOffFrameReader::Status::Refused)
            break;
    }
    return 0;
}
