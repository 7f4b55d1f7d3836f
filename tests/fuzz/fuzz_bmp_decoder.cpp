// libFuzzer target: any bytes must decode or be refused, never crash.

#include <cstddef>
#include <cstdint>

#include "services/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        services::DecodeBmp(data, size);
    } catch (const services::BmpError&) {
    }
    return 0;
}
