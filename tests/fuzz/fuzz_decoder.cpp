// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// libFuzzer target: any bytes must decode or be refused, never crash or
// leak.

#include <QCoreApplication>
#include <QRect>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "services/bmp/decoder.h"
#include "services/bmp/shown_part.h"

// Qt finds its JPEG reader, a plugin, through the application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

namespace {

// Pictures within the decoder's limits can be a hundred megabytes, which
// take the sanitizers a second each: left to itself, the fuzzer would
// spend its time allocating. Those edges are the decoder tests' to check;
// here a declared size stops at this many pixels, far past every fast
// path's threshold.
constexpr std::uint64_t kMostPixels = 1 << 20;

bool DeclaresAtMost(const std::uint8_t* data, std::size_t size, std::uint64_t pixels)
{
    constexpr std::size_t kInfo = 14, kCoreHeader = 12;
    const auto field = [&](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | data[at + static_cast<std::size_t>(i)];
        return value;
    };
    if (size < kInfo + 12)
        return true;
    const bool core = field(kInfo, 4) == kCoreHeader;
    const std::int64_t width = core ? field(kInfo + 4, 2) : static_cast<std::int32_t>(field(kInfo + 4, 4));
    const std::int64_t height = core ? field(kInfo + 6, 2) : static_cast<std::int32_t>(field(kInfo + 8, 4));
    return static_cast<std::uint64_t>(width < 0 ? -width : width) * static_cast<std::uint64_t>(height < 0 ? -height : height)
        <= pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!DeclaresAtMost(data, size, kMostPixels))
        return -1; // not added to the corpus
    try {
        // A part inside the picture, as the window paints it, then the whole.
        bmp::Picture picture = bmp::DecodePicture(data, size, {}, bmp::RowOrder::AsStored);
        const QSize whole = picture.size();
        bmp::ShownPart(picture, QRect(whole.width() / 3, whole.height() / 4, std::max(1, whole.width() / 2),
                                      std::max(1, whole.height() / 2)));
        bmp::Settled(std::move(picture));
    } catch (const bmp::Error&) {
    }
    return 0;
}
