// libFuzzer target: any bytes must decode or be refused, never crash.

#include <cstddef>
#include <cstdint>

#include "services/bmp/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        bmp::Decode(data, size);
    } catch (const bmp::Error&) {
    }
    return 0;
}
