// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "embedded.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "byte_order.h"
#include "colour.h"
#include "jpeg_scans.h"
#include "png_colours.h"
#include "refuse.h"
#include "stream_bytes.h"
#include "stored_deflate.h"
#include "stream_work.h"

namespace bmp {

namespace {

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kJpegSignature[] = {0xff, 0xd8, 0xff};

[[noreturn]] void RefuseWork(const char* format)
{
    Refuse(QCoreApplication::translate("bmp", "embedded %1 would take too long to decode").arg(format));
}

bool StartsWith(std::span<const std::uint8_t> stream, std::span<const std::uint8_t> signature)
{
    return stream.size() >= signature.size() && std::equal(signature.begin(), signature.end(), stream.begin());
}

// The stream's own size must be the header's, and its picture, held
// twice with the decode's work beside it, must fit our budget.
struct Allowance {
    std::uint64_t streamBytes; // what the budget leaves the stream
    std::uint64_t pictureBytes;
};

Allowance StreamAllowance(const char* format, std::uint64_t width, std::uint64_t height,
                              std::uint64_t heldPerPixel, std::uint64_t work, const Header& header)
{
    const bool tooLarge = width > static_cast<std::uint64_t>(kMaxSidePixels)
        || height > static_cast<std::uint64_t>(kMaxSidePixels)
        || 2 * width * height * heldPerPixel + work > kMemoryBudget;
    if (tooLarge)
        RefuseTooLarge(width, height);
    if (width != static_cast<std::uint64_t>(header.width) || height != static_cast<std::uint64_t>(header.height))
        Refuse(QCoreApplication::translate("bmp", "embedded %1 is %2 x %3, its header says %4 x %5")
                   .arg(format)
                   .arg(width)
                   .arg(height)
                   .arg(header.width)
                   .arg(header.height));
    const std::uint64_t picture = width * height * heldPerPixel;
    return {kMemoryBudget - 2 * picture - work, picture};
}

// The stream Qt is to read, growing within what the budget leaves it.
class KeptBytes {
public:
    explicit KeptBytes(const char* format)
        : m_format(format)
    {
    }

    // At most what the allowance leaves the stream kept. Room is made at
    // once for the stream as the file holds it, so that it is not copied
    // each time it grows, but for no more than its picture takes: a stream
    // larger than its picture is no stream a writer makes, and grows as it
    // is read.
    void allow(const Allowance& allowance, std::uint64_t streamBytes)
    {
        m_allowance = allowance.streamBytes;
        m_bytes.reserve(static_cast<qsizetype>(std::min({allowance.streamBytes, streamBytes, allowance.pictureBytes})));
    }
    void append(const std::uint8_t* bytes, std::size_t count)
    {
        room(count);
        m_bytes.append(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
    }
    void appendFrom(StreamBytes& in, std::uint64_t at, std::size_t count)
    {
        room(count);
        const qsizetype end = m_bytes.size();
        m_bytes.resize(end + static_cast<qsizetype>(count));
        in.copy(at, reinterpret_cast<std::uint8_t*>(m_bytes.data()) + end, count);
    }
    const QByteArray& bytes() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }

private:
    void room(std::size_t count) const
    {
        if (static_cast<std::uint64_t>(m_bytes.size()) + count > m_allowance)
            Refuse(QCoreApplication::translate("bmp", "embedded %1 stream is too large").arg(m_format));
    }

    const char* m_format;
    std::uint64_t m_allowance = kMemoryBudget;
    QByteArray m_bytes;
};

// PNG.

// The chunks Qt needs for the pixels; any other critical chunk too, so
// that libpng refuses it as it would.
bool KeptForQt(const char (&type)[5])
{
    const bool critical = type[0] >= 'A' && type[0] <= 'Z';
    return critical || std::strcmp(type, "tRNS") == 0;
}

EmbeddedStream ReadPng(StreamBytes& in, const Header& header)
{
    constexpr std::size_t kSignature = sizeof kPngSignature;
    constexpr std::size_t kChunkFrame = 12; // length, type, CRC
    constexpr std::size_t kHeaderData = 13;
    const std::span<const std::uint8_t> lead = in.peek(0, kSignature + kChunkFrame + kHeaderData);
    if (!StartsWith(lead, kPngSignature))
        Refuse(QCoreApplication::translate("bmp", "embedded stream is not PNG"));
    if (lead.size() < kSignature + kChunkFrame + kHeaderData || std::memcmp(lead.data() + kSignature + 4, "IHDR", 4) != 0
        || BigEndian(lead.data() + kSignature, 4) != kHeaderData)
        Refuse(QCoreApplication::translate("bmp", "embedded PNG stream has no header"));

    const std::uint8_t* fields = lead.data() + kSignature + 8;
    const std::uint64_t width = BigEndian(fields, 4), height = BigEndian(fields + 4, 4);
    const unsigned depth = fields[8];
    const unsigned channels = fields[9] == 0 || fields[9] == 3 ? 1 : fields[9] == 2 ? 3 : fields[9] == 4 ? 2 : 4;
    // Qt makes 16-bit channels 64-bit pixels, gray ones by way of a copy.
    constexpr unsigned kDeepChannelBits = 16;
    const bool deep = depth == kDeepChannelBits;
    const std::uint64_t area = width * height;
    KeptBytes kept("PNG");
    const Allowance allowance = StreamAllowance("PNG", width, height, deep ? 8 : 4, deep ? 2 * area : 0, header);
    kept.allow(allowance, header.pixelBytes);

    // Deflate never needs more than its input and a little; the raw rows
    // are a filter byte and the packed pixels each.
    const std::uint64_t rawBytes = height * (1 + (width * channels * std::max(depth, 1u) + 7) / 8);
    const std::uint64_t mostData = 2 * rawBytes + StreamBytes::kBlockBytes;
    const std::uint64_t mostChunks = kMostPngChunks + area / kPixelsPerPngChunk;

    const auto tooMuchMetadata = [] {
        Refuse(QCoreApplication::translate("bmp", "embedded PNG has too much metadata (more than %1 MiB)")
                   .arg(kMaxStreamMetadataBytes >> 20));
    };
    kept.append(kPngSignature, kSignature);
    PngColours colours;
    std::uint64_t pos = kSignature, chunks = 0, data = 0, metadata = 0;
    for (;;) {
        const std::span<const std::uint8_t> head = in.peek(pos, 8);
        if (head.size() < 8)
            Refuse(QCoreApplication::translate("bmp", "embedded PNG stream is truncated"));
        const std::uint32_t length = BigEndian(head.data(), 4);
        char type[5] = {};
        std::memcpy(type, head.data() + 4, 4);
        constexpr std::uint32_t kLongestChunk = 0x7fffffff;
        if (length > kLongestChunk || !in.has(pos, kChunkFrame + std::uint64_t(length)))
            Refuse(QCoreApplication::translate("bmp", "embedded PNG stream is truncated"));
        if (++chunks > mostChunks)
            Refuse(QCoreApplication::translate("bmp", "embedded PNG has too many chunks (more than %1)")
                       .arg(mostChunks));
        const bool pixels = std::strcmp(type, "IDAT") == 0;
        if (pixels && (data += length) > mostData)
            Refuse(QCoreApplication::translate("bmp", "embedded PNG holds more data than its pixels need"));
        if (!pixels && (metadata += length) > kMaxStreamMetadataBytes)
            tooMuchMetadata();
        if (KeptForQt(type)) {
            kept.appendFrom(in, pos, kChunkFrame + length);
        } else if (PngColours::wanted(type)) {
            QByteArray chunk(static_cast<qsizetype>(length), '\0');
            in.copy(pos + 8, reinterpret_cast<std::uint8_t*>(chunk.data()), length);
            if ((metadata += colours.read(type, chunk, kMaxStreamMetadataBytes - metadata)) > kMaxStreamMetadataBytes)
                tooMuchMetadata();
        }
        if (std::strcmp(type, "IEND") == 0)
            break;
        pos += kChunkFrame + length;
    }
    // Stored data costs its reader a copy; compressed, its decoding.
    StoredDeflate stored;
    const QByteArray& bytes = kept.bytes();
    for (qsizetype at = kSignature; at + qsizetype(kChunkFrame) <= bytes.size();) {
        const auto* chunk = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + at;
        const std::uint32_t length = BigEndian(chunk, 4);
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
            stored.feed({chunk + 8, length});
        at += qsizetype(kChunkFrame + length);
    }
    const std::uint64_t work = rawBytes * kPngWorkPerRawByte + stored.storedBytes() * kPngWorkPerStoredByte
        + (data - std::min(data, stored.storedBytes())) * kPngWorkPerDataByte;
    return {kept.take(), colours.profile(), work, deep};
}

// JPEG.

constexpr std::uint8_t kMarker = 0xff;
constexpr std::uint8_t kStartOfImage = 0xd8, kEndOfImage = 0xd9, kStartOfScan = 0xda;
constexpr std::uint8_t kApp0 = 0xe0, kApp2 = 0xe2, kApp14 = 0xee;

bool IsRestart(std::uint8_t marker)
{
    return marker >= 0xd0 && marker <= 0xd7;
}

bool IsFrame(std::uint8_t marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool IsArithmetic(std::uint8_t marker)
{
    return IsFrame(marker) && marker >= 0xc9;
}

bool IsProgressive(std::uint8_t marker)
{
    return marker == 0xc2 || marker == 0xc6;
}

// ICC profiles cut into APP2 segments, each numbered, put back together
// once every piece is there.
class JpegProfile {
public:
    void add(const QByteArray& segment)
    {
        static const QByteArray kTag("ICC_PROFILE\0", 12);
        if (!segment.startsWith(kTag) || segment.size() < kTag.size() + 2)
            return;
        const int number = static_cast<std::uint8_t>(segment[kTag.size()]);
        const int count = static_cast<std::uint8_t>(segment[kTag.size() + 1]);
        if (number == 0 || number > count || (m_count != 0 && count != m_count) || m_pieces.count(number) != 0)
            return;
        m_count = count;
        m_bytes += static_cast<std::uint64_t>(segment.size());
        m_pieces[number] = segment.mid(kTag.size() + 2);
    }

    QByteArray profile() const
    {
        if (m_count == 0 || m_pieces.size() != static_cast<std::size_t>(m_count) || m_bytes > kMaxProfileBytes)
            return {};
        QByteArray whole;
        for (const auto& [number, piece] : m_pieces)
            whole += piece;
        return whole;
    }

private:
    int m_count = 0;
    std::uint64_t m_bytes = 0;
    std::map<int, QByteArray> m_pieces;
};

// The frame header, checked: its picture, held twice with the
// coefficients libjpeg keeps where it buffers them, must fit our budget.
Allowance CheckFrame(const JpegScans& scans, std::uint8_t marker, const Header& header)
{
    const JpegScans::Frame& frame = scans.frame();
    if (frame.components.empty())
        Refuse(QCoreApplication::translate("bmp", "embedded JPEG stream has no frame header"));
    if (IsArithmetic(marker))
        Refuse(QCoreApplication::translate("bmp", "embedded JPEG is arithmetic-coded"));
    // Grey, colour or CMYK, all Qt decodes.
    const std::size_t components = frame.components.size();
    if (components != 1 && components != 3 && components != 4)
        Refuse(QCoreApplication::translate("bmp", "embedded JPEG has %1 colour components").arg(components));
    return StreamAllowance("JPEG", frame.width, frame.height, components == 1 ? 1 : 4,
                           scans.buffered() ? scans.coefficientBytes() : 0, header);
}

EmbeddedStream ReadJpeg(StreamBytes& in, const Header& header)
{
    if (!StartsWith(in.peek(0, sizeof kJpegSignature), kJpegSignature))
        Refuse(QCoreApplication::translate("bmp", "embedded stream is not JPEG"));
    const auto area = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const std::uint64_t mostEntropy = area * kMaxJpegBytesPerPixel;
    const int mostScans = static_cast<int>(std::min<std::uint64_t>(kMaxJpegScans, kMaxJpegScanPixels / area));
    KeptBytes kept("JPEG");
    constexpr std::uint8_t kStart[] = {kMarker, kStartOfImage};
    kept.append(kStart, 2);
    JpegProfile profile;
    std::optional<JpegScans> scans;
    std::uint8_t frameMarker = 0;
    bool hasApp0 = false, hasApp14 = false;
    std::uint64_t pos = 2, metadata = 0, entropy = 0;
    for (;;) {
        const std::span<const std::uint8_t> head = in.peek(pos, 4);
        if (head.size() < 2)
            break;
        if (head[0] != kMarker || head[1] == kMarker) {
            ++pos; // fill bytes, or bytes libjpeg would skip with a warning
            continue;
        }
        const std::uint8_t marker = head[1];
        if (marker == kEndOfImage) {
            kept.append(head.data(), 2);
            break;
        }
        if (marker == 0x01 || IsRestart(marker) || marker == kStartOfImage || marker == 0) {
            pos += 2; // markers that stand alone, out of place here
            continue;
        }
        if (head.size() < 4)
            break;
        const std::uint32_t length = BigEndian(head.data() + 2, 2);
        if (length < 2 || !in.has(pos + 2, length))
            break;
        if ((metadata += length) > kMaxStreamMetadataBytes)
            Refuse(QCoreApplication::translate("bmp", "embedded JPEG has too much metadata (more than %1 MiB)")
                       .arg(kMaxStreamMetadataBytes >> 20));
        const bool application = marker >= kApp0 && marker <= kApp0 + 15;
        bool keep = !application && marker != 0xfe; // no comments
        const auto segment = [&] {
            std::vector<std::uint8_t> bytes(length - 2);
            if (!bytes.empty())
                in.copy(pos + 4, bytes.data(), bytes.size());
            return bytes;
        };
        if (IsFrame(marker) && !scans) {
            scans.emplace(JpegScans::readFrame(segment(), IsProgressive(marker)));
            frameMarker = marker;
            const Allowance allowance = CheckFrame(*scans, marker, header);
            kept.allow(allowance, header.pixelBytes);
        } else if (marker == kStartOfScan) {
            if (!scans)
                Refuse(QCoreApplication::translate("bmp", "embedded JPEG stream has no frame header"));
            const bool buffered = scans->buffered();
            scans->addScan(segment());
            if (scans->buffered() && !buffered) // its coefficients are kept after all
                kept.allow(CheckFrame(*scans, frameMarker, header), header.pixelBytes);
            if (scans->scans() > mostScans)
                Refuse(QCoreApplication::translate("bmp", "embedded JPEG has too many scans (more than %1)")
                           .arg(mostScans));
        } else if (marker == kApp0 || marker == kApp14) {
            // JFIF and Adobe say how the colours are coded; the first of each.
            bool& seen = marker == kApp0 ? hasApp0 : hasApp14;
            keep = !seen;
            seen = true;
        } else if (marker == kApp2) {
            QByteArray segment(static_cast<qsizetype>(length - 2), '\0');
            in.copy(pos + 4, reinterpret_cast<std::uint8_t*>(segment.data()), length - 2);
            profile.add(segment);
        }
        if (keep)
            kept.appendFrom(in, pos, 2 + std::size_t(length));
        pos += 2 + std::uint64_t(length);
        if (marker != kStartOfScan)
            continue;
        // Entropy-coded data runs to the next marker that is no stuffed
        // zero and no restart.
        for (;;) {
            const std::span<const std::uint8_t> block = in.peek(pos, StreamBytes::kBlockBytes);
            if (block.size() < 2) {
                kept.append(block.data(), block.size());
                pos += block.size();
                break;
            }
            std::size_t at = 0;
            bool ends = false;
            while (!ends) {
                const void* found = std::memchr(block.data() + at, kMarker, block.size() - 1 - at);
                if (!found) {
                    at = block.size() - 1;
                    break;
                }
                at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - block.data());
                const std::uint8_t after = block[at + 1];
                ends = after != 0 && !IsRestart(after);
                if (!ends)
                    at += 2;
                if (at >= block.size() - 1)
                    break;
            }
            if ((entropy += at) > mostEntropy)
                Refuse(QCoreApplication::translate("bmp", "embedded JPEG holds more data than its pixels need"));
            scans->addEntropyBytes(at);
            if (scans->work() > kMaxStreamWork)
                RefuseWork("JPEG");
            kept.append(block.data(), at);
            pos += at;
            if (ends)
                break;
        }
    }
    if (!scans)
        Refuse(QCoreApplication::translate("bmp", "embedded JPEG stream has no frame header"));
    return {kept.take(), profile.profile(), scans->work(), false};
}

} // namespace

EmbeddedStream ReadEmbeddedStream(Source& source, const Header& header)
{
    StreamBytes in(source, header.pixelOffset, header.pixelBytes);
    return header.compression == Compression::Png ? ReadPng(in, header) : ReadJpeg(in, header);
}

void CheckStreamWork(const EmbeddedStream& stream, const Header& header, const Colours& colours, const Target& target)
{
    const auto pixels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    const std::uint64_t conversion = ColoursChange(colours, target)
        ? ConversionWork(pixels, stream.deep, colours.profile, target.profile())
        : 0;
    if (stream.work + conversion > kMaxStreamWork)
        RefuseWork(header.compression == Compression::Png ? "PNG" : "JPEG");
}

QImage DecodeEmbeddedStream(const EmbeddedStream& stream, const Header& header)
{
    const char* format = header.compression == Compression::Png ? "PNG" : "JPEG";
    QByteArray bytes = stream.bytes;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // Ours are checked already; Qt's own limit, a megabyte over the largest
    // picture the budget lets through, only backs them. It holds for every
    // reader of the process, on every thread, so it is set once, before
    // the first stream is read, and never changed.
    [[maybe_unused]] static const bool limited = [] {
        QImageReader::setAllocationLimit(static_cast<int>(kMemoryBudget / 2 >> 20) + 1);
        return true;
    }();
    // Qt's readers say no more than that they failed, so the picture is
    // made here, in the format the stream's header gives, for the reader
    // to fill: where its memory cannot be had, that is why. Where Qt cannot
    // read the stream's header, its size is unknown and its format unset,
    // any value at all, so the format is asked only once the size is known.
    QImage picture;
    if (reader.size().isValid()) {
        picture = QImage(static_cast<int>(header.width), static_cast<int>(header.height), reader.imageFormat());
        if (picture.isNull())
            throw std::bad_alloc();
    }
    if (reader.read(&picture))
        return picture;
    Refuse(QCoreApplication::translate("bmp", "cannot decode the embedded %1 stream").arg(format));
}

} // namespace bmp
