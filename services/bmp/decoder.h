// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include <sys/uio.h>

#include "colour.h"
#include "header.h"
#include "picture.h"

namespace bmp {

// Where the decoder takes a file's bytes from. The caller owns the file
// and its errors; the decoder asks only for what the headers place.
class Source {
public:
    virtual ~Source() = default;
    // The file's length in bytes.
    virtual std::uint64_t size() const = 0;
    // Fills each buffer in turn with the file's bytes from offset on, or
    // throws where the file ends first.
    virtual void read(std::uint64_t offset, std::span<iovec> buffers) = 0;
};

// The order a caller takes a picture's rows in. Rows read straight into
// the picture, as large 24-bit and 8-bit ones are, come in one read where
// the caller takes them as the file stores them, bottom row first in most
// files (the picture's rows say which).
enum class RowOrder { TopDown, AsStored };

// The picture a BMP file holds, its colours in the target's and its alpha
// premultiplied, in a format close to the file's that Qt draws as it
// stands: 24-bit rows as Format_BGR888 (small pictures as Format_RGB32),
// palette pictures as 8-bit indices with their colour table (1-bit ones,
// Modified Huffman's among them, as Format_Mono), other opaque pixels as Format_RGB32, and premultiplied ARGB
// where the file leaves some pixels see-through (an alpha mask, 64-bit
// pixels, skipped run-length pixels); an embedded PNG or JPEG in the
// format Qt's reader makes. Colours come from the file's own profile, or
// an embedded stream's, and are sRGB's where there is none.
//
// First a header phase reads the headers, an embedded stream's own
// structure included, and refuses whatever breaks the format or our
// limits; then the pixel phase reads what they place and decodes it. What
// can still refuse there: pixel data that ends before the header's file
// size says (a file cut while read), Modified Huffman codes that break
// their rows, Qt's reader on an embedded stream it cannot decode, and
// memory that cannot be had. The same bytes and target always give the
// same picture; what is no picture throws Error.
//
// A picture too large to be held beside another of its size, as a caller
// that shows one picture while it reads the next would hold them, is
// decoded only after makeRoom, where given, has run between the phases:
// there the caller gives up the picture it holds.
using MakeRoom = std::function<void()>;

// DecodePicture leaves a picture as it is held: 16- and 64-bit pixels as
// the file's words, run-length data as stored (walked whole, so refused
// whole), alpha straight and colours the file's where they change, for
// ShownPart to finish the part on show (an embedded stream's picture,
// which Qt's reader makes whole, finished whole).
Picture DecodePicture(Source& source, const Target& target = {}, RowOrder order = RowOrder::TopDown,
                      const MakeRoom& makeRoom = {});
Picture DecodePicture(const std::uint8_t* data, std::size_t size, const Target& target = {},
                      RowOrder order = RowOrder::TopDown, const MakeRoom& makeRoom = {});

// The whole picture finished, top row first: colours in the target's,
// alpha premultiplied, in the format the picture is held in (16-bit
// pixels made RGB32 or ARGB32_Premultiplied, 64-bit ones the latter,
// run-length data decoded as ShownPart decodes a part), through what
// ShownPart does.
QImage Decode(Source& source, const Target& target = {}, const MakeRoom& makeRoom = {});

// From a whole file in memory.
QImage Decode(const std::uint8_t* data, std::size_t size, const Target& target = {}, const MakeRoom& makeRoom = {});

} // namespace bmp
