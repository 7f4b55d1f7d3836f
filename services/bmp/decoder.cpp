// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "decoder.h"

#include <cstring>
#include <memory>
#include <vector>

#include "byte_order.h"
#include "colour.h"
#include "embedded.h"
#include "header_phase.h"
#include "huffman.h"
#include "pixel_rows.h"
#include "refuse.h"
#include "run_length.h"
#include "shown_part.h"
#include "stored_rows.h"
#include "stream_bytes.h"

namespace bmp {

namespace {

class MemorySource : public Source {
public:
    MemorySource(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint64_t size() const override { return m_size; }
    void read(std::uint64_t offset, std::span<iovec> buffers) override
    {
        for (const iovec& buffer : buffers) {
            if (offset > m_size || buffer.iov_len > m_size - offset)
                RefuseTruncated();
            std::memcpy(buffer.iov_base, m_data + offset, buffer.iov_len);
            offset += buffer.iov_len;
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// The file's own profile; empty where it has none.
QByteArray ReadProfile(Source& source, const Header& header)
{
    QByteArray profile(static_cast<qsizetype>(header.profileBytes), '\0');
    ReadBytes(source, header.profileOffset, reinterpret_cast<std::uint8_t*>(profile.data()), profile.size());
    return profile;
}

// Pixel data whose runs or codes cross rows, whole: from the lead where it
// is all there, else read, every byte of it read over, so not zeroed first.
std::unique_ptr<std::uint8_t[]> ReadCrossingData(Source& source, const Header& header, const std::uint8_t* lead,
                                                 std::size_t leadSize)
{
    const auto size = static_cast<std::size_t>(header.pixelBytes);
    auto data = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (header.pixelOffset + header.pixelBytes <= leadSize)
        std::memcpy(data.get(), lead + header.pixelOffset, size);
    else
        ReadBytes(source, header.pixelOffset, data.get(), size);
    return data;
}

// The picture of a file that stores its own pixels, but for run-length data.
QImage DecodeStored(Source& source, const Header& header, const std::uint8_t* lead, std::size_t leadSize,
                    RowOrder order, Rows& held)
{
    if (!header.huffman())
        return DecodeUncompressed(source, header, lead, leadSize, order, held);
    const std::unique_ptr<std::uint8_t[]> data = ReadCrossingData(source, header, lead, leadSize);
    QImage picture = NewPicture(header, QImage::Format_Mono);
    picture.setColorTable(ColourTable(header, 1));
    DecodeModifiedHuffman({data.get(), static_cast<std::size_t>(header.pixelBytes)}, header.topDown, picture);
    return picture;
}

} // namespace

Picture DecodePicture(Source& source, const Target& target, RowOrder order, const MakeRoom& makeRoom)
{
    const std::uint64_t fileSize = source.size();
    std::uint8_t lead[kLeadBytes];
    const auto leadSize = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kLeadBytes));
    ReadBytes(source, 0, lead, leadSize);
    const Header header = ReadHeader(lead, leadSize, fileSize);
    // The file's own profile first; an embedded stream's colour data
    // stands where the file gives none.
    Colours colours{ReadProfile(source, header), header.intent};
    Picture picture;
    if (header.layout == PixelLayout::Embedded) {
        const EmbeddedStream stream = ReadEmbeddedStream(source, header);
        if (colours.profile.isEmpty())
            colours.profile = stream.profile;
        CheckStreamWork(stream, header, colours, target);
        // Qt's reader makes the whole picture anyway: converted whole.
        picture.pixels = DecodeEmbeddedStream(stream, header);
        ConvertColours(picture.pixels, colours, target);
        return picture;
    }
    if (header.heldAlone && makeRoom)
        makeRoom();
    // Alpha stays straight, and colours the file's, until the part on show
    // is converted: a frame in sRGB shown in sRGB pays nothing for colours.
    if (header.runLength()) {
        // Kept as stored: each paint decodes the rows on show.
        picture.storage = Storage::RunLength;
        picture.runLength = ReadRunLength(ReadCrossingData(source, header, lead, leadSize),
                                          static_cast<std::size_t>(header.pixelBytes), header);
    } else {
        picture.pixels = DecodeStored(source, header, lead, leadSize, order, picture.rows);
    }
    if (header.layout == PixelLayout::Words16) {
        picture.storage = Storage::Words16;
        picture.masks = header.masks;
        picture.colours16 = target.colours16().tableFor(picture.masks, Area(header));
    }
    if (header.layout == PixelLayout::Deep64)
        picture.storage = Storage::Deep64;
    // 32-bit rows read straight are the file's words until shown: an
    // unused fourth byte made opaque, and on a big-endian machine every
    // word turned, costs a pass over the whole picture.
    if (header.layout == PixelLayout::Xrgb32 || (header.layout == PixelLayout::Argb32 && !kFileBytesAreNativeWords))
        picture.storage = Storage::Words32;
    if (ColoursChange(colours, target))
        picture.colours = PendingColours{std::move(colours), target};
    return picture;
}

Picture DecodePicture(const std::uint8_t* data, std::size_t size, const Target& target, RowOrder order,
                      const MakeRoom& makeRoom)
{
    MemorySource source(data, size);
    return DecodePicture(source, target, order, makeRoom);
}

QImage Decode(Source& source, const Target& target, const MakeRoom& makeRoom)
{
    return Settled(DecodePicture(source, target, RowOrder::TopDown, makeRoom));
}

QImage Decode(const std::uint8_t* data, std::size_t size, const Target& target, const MakeRoom& makeRoom)
{
    MemorySource source(data, size);
    return Decode(source, target, makeRoom);
}

} // namespace bmp
