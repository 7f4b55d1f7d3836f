// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Writes the decoder's test fixtures into a folder, to seed the fuzzer.

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"
#include "tests/support/huffman_writer.h"
#include "tests/support/png_chunks.h"
#include "tests/support/profiles.h"
#include "tests/support/raw_profiles.h"

namespace {

// The name comes without its extension, which is added here. An existing file is truncated, so a
// second run into the same folder replaces the seeds. A file that cannot be opened is passed over
// and the remaining seeds are still written, so names must differ or the later seed overwrites the
// earlier.
void Write(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder + "/" + name + ".bmp");
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt finds its JPEG plugin through the application, so this has to exist before the JPEG
    // streams further down are encoded.
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates missing parents too, and an existing folder is no error.
    QDir().mkpath(folder);
    const std::vector<QRgb> palette = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00};
    const int width = 5, height = 3;
    // One value for each of the 5 x 3 pixels, row after row: pixel (x, y) is at y * width + x, so
    // (1, 2) takes element 11, which is 3. No value passes 3, the last entry of the palette, and a
    // change of width or height needs a list of matching length.
    const std::vector<std::uint64_t> indices = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2};

    // Each header size with each depth, less the two pairs skipped below: 8 x 8 - 2 = 62 files,
    // named like h40-b8.bmp.
    for (int headerSize : {12, 16, 40, 52, 56, 64, 108, 124}) {
        for (int bits : {1, 2, 4, 8, 16, 24, 32, 64}) {
            if (headerSize == 12 && bits > 24)
                continue;
            BmpLayout layout = bmp_writer::Layout(headerSize, bits);
            // At 1 bit the palette gets two colours, at 2, 4 and 8 bits all four. The last two
            // depths therefore have fewer colours than their indices could name, 4 of 16 and 4 of
            // 256.
            if (bits <= 8)
                layout.palette.assign(palette.begin(), palette.begin() + std::min(4, 1 << bits));
            Write(folder, QString("h%1-b%2").arg(headerSize).arg(bits),
                  bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices)));
        }
    }
    for (auto [compression, bits] : {std::pair{3u, 16}, {3u, 32}, {6u, 32}}) {
        BmpLayout layout = bmp_writer::Layout(40, bits, compression);
        // The same masks serve both depths. In the 16-bit file the red and alpha masks lie wholly
        // above the pixel's bits, and only green and blue fall inside them.
        layout.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
        Write(folder, QString("masked-c%1-b%2").arg(compression).arg(bits),
              bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices)));
    }
    // The hex is the compressed pixel data itself, commands and all, so it goes to the file
    // without passing through Rows. The pictures are all 4 x 2, and 24-bit ones get no palette.
    const auto rle = [&](const char* name, int headerSize, int bits, std::uint32_t compression, const char* hex) {
        BmpLayout layout = bmp_writer::Layout(headerSize, bits, compression);
        if (bits <= 8)
            layout.palette = palette;
        Write(folder, name, bmp_writer::File(layout, 4, 2, QByteArray::fromHex(hex)));
    };
    rle("rle8", 40, 8, 1, "0400000000030102030002010101000200010001");
    rle("rle4", 40, 4, 2, "04010000000312300000023300020101" "0001");
    rle("rle24", 64, 24, 4, "010000ff0003ff000000ff000000ff000001");
    {
        // What a compression number means depends on the header: with the 64-byte OS/2 header 3 is
        // Huffman and 4, just above, is RLE24, while with the 40-byte one 3 means masks and 4 an
        // embedded JPEG.
        BmpLayout layout = bmp_writer::Layout(64, 1, 3);
        layout.palette = {0xffffffff, 0xff000000};
        Write(folder, "huffman",
              bmp_writer::File(layout, 70, 3, huffman_writer::Encode("eol w2 b3 w65 eol w0 b70 fill4 eol w70 rtc")));
    }

    // A Windows 5 header with an embedded colour profile after the pixels.
    {
        const BmpLayout layout = bmp_writer::Layout(124, 24);
        const QByteArray file = bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices));
        Write(folder, "profiled", bmp_writer::WithProfile(file, QColorSpace(QColorSpace::DisplayP3).iccProfile()));
    }

    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, palette[static_cast<std::size_t>(indices[static_cast<std::size_t>(y * width + x)])]);
    // One see-through pixel gives the PNG streams made from this picture an alpha worth carrying.
    // JPEG has no alpha.
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    // The bit count is 0 because an embedded stream states its own depth.
    for (auto [compression, format] : {std::pair{4u, "JPEG"}, {5u, "PNG"}})
        Write(folder, QString("embedded-%1").arg(format).toLower(),
              bmp_writer::File(bmp_writer::Layout(40, 0, compression), width, height, encoded::Stream(picture, format)));
    Write(folder, "embedded-progressive-jpeg",
          bmp_writer::File(bmp_writer::Layout(40, 0, 4), width, height, encoded::Stream(picture, "JPEG", true)));
    Write(folder, "embedded-jpeg-a-scan-a-component",
          bmp_writer::File(bmp_writer::Layout(40, 0, 4), 16, 16, encoded::GreyBlocks(16, 16, 3, 1)));
    // Every colour chunk a PNG's colours are read from.
    Write(folder, "embedded-png-colour-chunks",
          bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height,
                           png_chunks::WithChunks(encoded::Stream(picture, "PNG"),
                                                  png_chunks::Chunk("cICP", QByteArray::fromHex("0c0d0001"))
                                                      + png_chunks::Iccp(profiles::Swapped())
                                                      + png_chunks::Chunk("gAMA", QByteArray::fromHex("0000b18f"))
                                                      + png_chunks::Chunk("cHRM", QByteArray(32, '\1')))));

    // Past the sizes at which the decoder takes its faster paths: every
    // 16-bit value in a table, 24-bit rows kept as they are and read in
    // more calls than one takes, all 256 indices of RLE8 with pixels left.
    const int wide = 260, tall = 260;
    // Sized for the larger of its uses: 64 x 1100 is 70,400 values, and 260 x 260 needs 67,600.
    std::vector<std::uint64_t> many(static_cast<std::size_t>(64 * 1100));
    // The multiplier is odd, so the low 16 bits of the first 65,536 products take each 16-bit
    // value exactly once, in scattered order. The 67,600 pixels of the 16-bit picture are enough
    // to cover them all.
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = (i * 2654435761u) & 0xffffff;
    for (int bits : {16, 24}) {
        const BmpLayout layout = bmp_writer::Layout(40, bits);
        Write(folder, QString("large-b%1").arg(bits), bmp_writer::File(layout, wide, tall, bmp_writer::Rows(layout, wide, tall, many)));
    }
    {
        const BmpLayout layout = bmp_writer::Layout(40, 24);
        Write(folder, "many-rows-b24", bmp_writer::File(layout, 64, 1100, bmp_writer::Rows(layout, 64, 1100, many)));
    }
    {
        BmpLayout layout = bmp_writer::Layout(40, 8, 1);
        for (int i = 0; i < 256; ++i)
            layout.palette.push_back(qRgb(i, 255 - i, i / 2));
        QByteArray data;
        // A run of one pixel for each index, which fills 256 of the first row's 300 pixels.
        for (int i = 0; i < 256; ++i)
            data += QByteArray("\x01", 1) + char(i);
        data += QByteArray::fromHex("0002" "0303" "0000" "0001");
        Write(folder, "rle8-every-index", bmp_writer::File(layout, 300, 4, data));
        // Runs and literals of a few pixels, as a dithered picture has them.
        QByteArray dithered;
        for (int row = 0; row < 4; ++row) {
            // Even lengths become runs, odd ones literals. Literals start at 3 because 0, 1 and 2
            // after a zero byte are escapes, and an odd one takes a padding byte to end on a
            // 16-bit boundary: length 3 is written as 00 03, then four bytes of 03, the last of
            // them padding.
            for (int length = 3; length <= 17; ++length) // 150 pixels a row of 300
                dithered += length % 2 == 0 ? QByteArray(1, char(length)) + char(row)
                                            : QByteArray(1, 0) + char(length) + QByteArray(length + 1, char(length));
            dithered += QByteArray::fromHex("0000");
        }
        Write(folder, "rle8-short-commands", bmp_writer::File(layout, 300, 4, dithered + QByteArray::fromHex("0001")));
    }
    // Colours: a profile of lookup tables and a gray one in the file; a PNG
    // with its own profile and gamma, of 16 bits a channel; a JPEG with an
    // APP2 profile.
    {
        const BmpLayout layout = bmp_writer::Layout(124, 24);
        const QByteArray file = bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices));
        Write(folder, "profiled-lookup-tables", bmp_writer::WithProfile(file, profiles::LookupTables(2.1, 0.2, 0.05)));
        Write(folder, "profiled-gray", bmp_writer::WithProfile(file, profiles::Gray(1.8)));
    }
    QImage coloured = picture;
    // This only tags the copy and leaves its pixel values alone; picture itself stays untagged for
    // the seeds below.
    coloured.setColorSpace(QColorSpace::fromIccProfile(profiles::Swapped()));
    Write(folder, "embedded-png-iccp",
          bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height, encoded::Stream(coloured, "PNG")));
    Write(folder, "embedded-jpeg-app2",
          bmp_writer::File(bmp_writer::Layout(40, 0, 4), width, height, encoded::Stream(coloured, "JPEG")));
    Write(folder, "embedded-png-gama",
          bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height,
                           png_chunks::WithChunks(encoded::Stream(picture, "PNG"),
                                                  png_chunks::Chunk("gAMA", QByteArray::fromHex("000186a0")))));
    Write(folder, "embedded-png-16-bit",
          bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height,
                           encoded::Stream(picture.convertToFormat(QImage::Format_RGBA64), "PNG")));
    // Profiles that cost far more than their bytes: one grid listed again
    // and again, grids declared without their data, thousands of stages;
    // in the file, and in an embedded PNG's iCCP, one of them gray in a
    // 16-bit gray PNG.
    {
        const BmpLayout layout = bmp_writer::Layout(124, 24);
        const QByteArray file = bmp_writer::File(layout, width, height, bmp_writer::Rows(layout, width, height, indices));
        Write(folder, "profiled-shared-grid", bmp_writer::WithProfile(file, raw_profiles::SharedGrid(100000)));
        Write(folder, "profiled-grid-without-data-lut16", bmp_writer::WithProfile(file, raw_profiles::GridWithoutData("mft2")));
        // Type signatures are four bytes, so the trailing space belongs to the name.
        Write(folder, "profiled-grid-without-data-mab", bmp_writer::WithProfile(file, raw_profiles::GridWithoutData("mAB ")));
        Write(folder, "profiled-grid-without-data-float", bmp_writer::WithProfile(file, raw_profiles::GridWithoutData("mpet")));
        Write(folder, "profiled-many-stages", bmp_writer::WithProfile(file, raw_profiles::ManyStages(16000)));
    }
    // PNG compresses the profile in iCCP, so a repetitive one can be listed five times as often as
    // in the file above and still make a small seed.
    Write(folder, "embedded-png-iccp-shared-grid",
          bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height,
                           png_chunks::WithChunks(encoded::Stream(picture, "PNG"),
                                                  png_chunks::Iccp(raw_profiles::SharedGrid(500000)))));
    // A gray PNG may carry only a gray profile, hence the conversion to Grayscale16 together with
    // the gray variant of the profile.
    Write(folder, "embedded-png-16-bit-gray-many-stages",
          bmp_writer::File(bmp_writer::Layout(40, 0, 5), width, height,
                           png_chunks::WithChunks(encoded::Stream(picture.convertToFormat(QImage::Format_Grayscale16), "PNG"),
                                                  png_chunks::Iccp(raw_profiles::ManyStages(10000, true)))));
    return 0;
}
