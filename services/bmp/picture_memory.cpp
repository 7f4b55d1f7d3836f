// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "picture_memory.h"

#include <cstdlib>
#include <limits>

namespace bmp {

namespace {

// The block of the last large picture given up, kept for the next: never
// destroyed, since a picture may be given up as the program ends.
struct Spare {
    void* block = nullptr;
    std::size_t bytes = 0;
};

Spare spare;

struct Block {
    void* memory;
    std::size_t bytes;
};

// Where the picture's last copy goes: its block kept in place of a
// smaller one.
void GiveBack(void* info)
{
    auto* given = static_cast<Block*>(info);
    if (given->bytes >= spare.bytes) {
        std::free(spare.block);
        spare.block = given->memory;
        spare.bytes = given->bytes;
    } else {
        std::free(given->memory);
    }
    delete given;
}

} // namespace

QImage NewPictureMemory(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (static_cast<qsizetype>(width) * depth + 31) / 32 * 4;
    const auto bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || bytes < kLeastKeptPictureBytes
        || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(width, height, format);
    auto* block = new Block{nullptr, 0};
    if (spare.bytes >= bytes) {
        *block = {spare.block, spare.bytes};
        spare = Spare{};
    } else {
        // Given up first, so that no more is held than without it.
        std::free(spare.block);
        spare = Spare{};
        *block = {std::malloc(bytes), bytes};
        if (!block->memory) {
            delete block;
            return {};
        }
    }
    QImage image(static_cast<uchar*>(block->memory), width, height, bytesPerLine, format, GiveBack, block);
    if (image.isNull())
        GiveBack(block);
    return image;
}

} // namespace bmp
