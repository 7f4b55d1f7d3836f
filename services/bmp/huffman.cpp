// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "huffman.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <cstring>

#include "header.h"
#include "refuse.h"

namespace bmp {

namespace {

// T.4's Table 2, terminating codes, and Table 3, make-up codes, with the
// extended make-up codes of Table 4, which both colours share.
constexpr RunCode kWhiteCodes[] = {
    {0, "00110101"},      {1, "000111"},        {2, "0111"},          {3, "1000"},          {4, "1011"},
    {5, "1100"},          {6, "1110"},          {7, "1111"},          {8, "10011"},         {9, "10100"},
    {10, "00111"},        {11, "01000"},        {12, "001000"},       {13, "000011"},       {14, "110100"},
    {15, "110101"},       {16, "101010"},       {17, "101011"},       {18, "0100111"},      {19, "0001100"},
    {20, "0001000"},      {21, "0010111"},      {22, "0000011"},      {23, "0000100"},      {24, "0101000"},
    {25, "0101011"},      {26, "0010011"},      {27, "0100100"},      {28, "0011000"},      {29, "00000010"},
    {30, "00000011"},     {31, "00011010"},     {32, "00011011"},     {33, "00010010"},     {34, "00010011"},
    {35, "00010100"},     {36, "00010101"},     {37, "00010110"},     {38, "00010111"},     {39, "00101000"},
    {40, "00101001"},     {41, "00101010"},     {42, "00101011"},     {43, "00101100"},     {44, "00101101"},
    {45, "00000100"},     {46, "00000101"},     {47, "00001010"},     {48, "00001011"},     {49, "01010010"},
    {50, "01010011"},     {51, "01010100"},     {52, "01010101"},     {53, "00100100"},     {54, "00100101"},
    {55, "01011000"},     {56, "01011001"},     {57, "01011010"},     {58, "01011011"},     {59, "01001010"},
    {60, "01001011"},     {61, "00110010"},     {62, "00110011"},     {63, "00110100"},
    {64, "11011"},        {128, "10010"},       {192, "010111"},      {256, "0110111"},     {320, "00110110"},
    {384, "00110111"},    {448, "01100100"},    {512, "01100101"},    {576, "01101000"},    {640, "01100111"},
    {704, "011001100"},   {768, "011001101"},   {832, "011010010"},   {896, "011010011"},   {960, "011010100"},
    {1024, "011010101"},  {1088, "011010110"},  {1152, "011010111"},  {1216, "011011000"},  {1280, "011011001"},
    {1344, "011011010"},  {1408, "011011011"},  {1472, "010011000"},  {1536, "010011001"},  {1600, "010011010"},
    {1664, "011000"},     {1728, "010011011"},
    {1792, "00000001000"},   {1856, "00000001100"},   {1920, "00000001101"},   {1984, "000000010010"},
    {2048, "000000010011"},  {2112, "000000010100"},  {2176, "000000010101"},  {2240, "000000010110"},
    {2304, "000000010111"},  {2368, "000000011100"},  {2432, "000000011101"},  {2496, "000000011110"},
    {2560, "000000011111"},
};

constexpr RunCode kBlackCodes[] = {
    {0, "0000110111"},    {1, "010"},           {2, "11"},            {3, "10"},            {4, "011"},
    {5, "0011"},          {6, "0010"},          {7, "00011"},         {8, "000101"},        {9, "000100"},
    {10, "0000100"},      {11, "0000101"},      {12, "0000111"},      {13, "00000100"},     {14, "00000111"},
    {15, "000011000"},    {16, "0000010111"},   {17, "0000011000"},   {18, "0000001000"},   {19, "00001100111"},
    {20, "00001101000"},  {21, "00001101100"},  {22, "00000110111"},  {23, "00000101000"},  {24, "00000010111"},
    {25, "00000011000"},  {26, "000011001010"}, {27, "000011001011"}, {28, "000011001100"}, {29, "000011001101"},
    {30, "000001101000"}, {31, "000001101001"}, {32, "000001101010"}, {33, "000001101011"}, {34, "000011010010"},
    {35, "000011010011"}, {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"}, {39, "000011010111"},
    {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"}, {44, "000001010100"},
    {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"}, {48, "000001100100"}, {49, "000001100101"},
    {50, "000001010010"}, {51, "000001010011"}, {52, "000000100100"}, {53, "000000110111"}, {54, "000000111000"},
    {55, "000000100111"}, {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"}, {59, "000000101011"},
    {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"},
    {64, "0000001111"},      {128, "000011001000"},   {192, "000011001001"},   {256, "000001011011"},
    {320, "000000110011"},   {384, "000000110100"},   {448, "000000110101"},   {512, "0000001101100"},
    {576, "0000001101101"},  {640, "0000001001010"},  {704, "0000001001011"},  {768, "0000001001100"},
    {832, "0000001001101"},  {896, "0000001110010"},  {960, "0000001110011"},  {1024, "0000001110100"},
    {1088, "0000001110101"}, {1152, "0000001110110"}, {1216, "0000001110111"}, {1280, "0000001010010"},
    {1344, "0000001010011"}, {1408, "0000001010100"}, {1472, "0000001010101"}, {1536, "0000001011010"},
    {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"},
    {1792, "00000001000"},   {1856, "00000001100"},   {1920, "00000001101"},   {1984, "000000010010"},
    {2048, "000000010011"},  {2112, "000000010100"},  {2176, "000000010101"},  {2240, "000000010110"},
    {2304, "000000010111"},  {2368, "000000011100"},  {2432, "000000011101"},  {2496, "000000011110"},
    {2560, "000000011111"},
};

// Runs of 64 and more are make-up codes, which a terminating code of the
// same colour must follow.
constexpr std::uint16_t kLeastMakeUp = 64;

// The longest code is 13 bits; no run's code starts with more than 7
// zeros (the tables' test checks both), so 8 of them can only begin an
// EOL, which is 11 and a 1, after any number of fill zeros.
constexpr int kLongestCode = 13;
constexpr std::size_t kEndOfLineZeros = 11;
static_assert(kEndOfLine.size() == kEndOfLineZeros + 1 && kEndOfLine.find('1') == kEndOfLineZeros);

// Every 13-bit pattern's code: its length in bits and its run, or a
// length of 0 where no code of the colour begins it.
struct Entry {
    std::uint8_t length = 0;
    std::uint16_t run = 0;
};
using Table = std::array<Entry, 1 << kLongestCode>;

Table MakeTable(std::span<const RunCode> codes)
{
    Table table{};
    for (const RunCode& code : codes) {
        unsigned pattern = 0;
        for (const char bit : code.bits)
            pattern = pattern << 1 | (bit == '1' ? 1u : 0u);
        const int spare = kLongestCode - static_cast<int>(code.bits.size());
        for (unsigned rest = 0; rest < (1u << spare); ++rest)
            table[pattern << spare | rest] = {static_cast<std::uint8_t>(code.bits.size()), code.run};
    }
    return table;
}

// The data's bits, each byte's high bit first; past the end, zeros, which
// a code may be read from only to find that it ends past the data.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> data)
        : m_data(data)
        , m_total(std::uint64_t(data.size()) * 8)
    {
    }

    std::uint64_t left() const { return m_total - m_position; }
    void skip(std::uint64_t count) { m_position += count; }

    // The next kLongestCode bits, from the three bytes they lie in.
    unsigned peek() const
    {
        const std::size_t byte = static_cast<std::size_t>(m_position / 8);
        std::uint32_t window = 0;
        if (byte + 3 <= m_data.size()) {
            window = std::uint32_t(m_data[byte]) << 16 | std::uint32_t(m_data[byte + 1]) << 8 | m_data[byte + 2];
        } else {
            for (std::size_t i = byte; i < byte + 3; ++i)
                window = window << 8 | (i < m_data.size() ? m_data[i] : 0u);
        }
        return window >> (24 - kLongestCode - m_position % 8) & ((1u << kLongestCode) - 1);
    }

    // Zeros from here on, up to the data's end; fill may be long, so whole
    // bytes of it are taken at once.
    std::uint64_t leadingZeros() const
    {
        std::uint64_t position = m_position;
        const auto bitAt = [&](std::uint64_t at) { return m_data[at / 8] >> (7 - at % 8) & 1; };
        while (position < m_total && position % 8 != 0 && bitAt(position) == 0)
            ++position;
        if (position % 8 == 0)
            while (position < m_total && m_data[position / 8] == 0)
                position += 8;
        while (position < m_total && bitAt(position) == 0)
            ++position;
        return position - m_position;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::uint64_t m_total;
    std::uint64_t m_position = 0;
};

// Fill bits and EOLs before a row; none need be there.
void SkipEndsOfLine(Bits& bits)
{
    for (;;) {
        const std::uint64_t zeros = bits.leadingZeros();
        if (zeros < kEndOfLineZeros || zeros == bits.left())
            return;
        bits.skip(zeros + 1);
    }
}

// Pixels [from, to) of a Format_Mono row set to 1.
void SetBits(std::uint8_t* row, std::int64_t from, std::int64_t to)
{
    for (; from < to && from % 8 != 0; ++from)
        row[from / 8] |= static_cast<std::uint8_t>(0x80 >> (from % 8));
    if (to - from >= 8) {
        std::memset(row + from / 8, 0xff, static_cast<std::size_t>((to - from) / 8));
        from += (to - from) / 8 * 8;
    }
    for (; from < to; ++from)
        row[from / 8] |= static_cast<std::uint8_t>(0x80 >> (from % 8));
}

// One run: its make-up codes, if any, and its terminating code.
std::int64_t ReadRun(Bits& bits, const Table& table, std::int64_t room)
{
    std::int64_t run = 0;
    for (;;) {
        const unsigned pattern = bits.peek();
        const Entry entry = table[pattern];
        if (entry.length == 0) {
            // 8 zeros or more begin an EOL, out of place within a row as
            // any pattern no code begins, or they run to the data's end.
            const std::uint64_t zeros = bits.leadingZeros();
            if (zeros == bits.left())
                Refuse(QCoreApplication::translate("bmp", "Huffman data ends before the last row"));
            Refuse(QCoreApplication::translate("bmp", "bad Huffman code"));
        }
        if (entry.length > bits.left())
            Refuse(QCoreApplication::translate("bmp", "Huffman data ends before the last row"));
        bits.skip(entry.length);
        run += entry.run;
        if (run > room)
            Refuse(QCoreApplication::translate("bmp", "Huffman code runs past a row"));
        if (entry.run < kLeastMakeUp)
            return run;
    }
}

} // namespace

std::span<const RunCode> RunCodes(RunColour colour)
{
    return colour == RunColour::White ? std::span<const RunCode>(kWhiteCodes) : std::span<const RunCode>(kBlackCodes);
}

void DecodeModifiedHuffman(std::span<const std::uint8_t> data, bool topDown, QImage& picture)
{
    static const Table white = MakeTable(kWhiteCodes), black = MakeTable(kBlackCodes);
    const std::int64_t width = picture.width(), height = picture.height();
    Bits bits(data);
    for (std::int64_t storedRow = 0; storedRow < height; ++storedRow) {
        std::uint8_t* row = picture.scanLine(static_cast<int>(topDown ? storedRow : height - 1 - storedRow));
        std::memset(row, 0, static_cast<std::size_t>(picture.bytesPerLine()));
        SkipEndsOfLine(bits);
        bool isBlack = false;
        for (std::int64_t x = 0; x < width; isBlack = !isBlack) {
            const std::int64_t run = ReadRun(bits, isBlack ? black : white, width - x);
            if (isBlack)
                SetBits(row, x, x + run);
            x += run;
        }
    }
}

} // namespace bmp
