// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstdint>
#include <span>
#include <string_view>

namespace bmp {

// OS/2 2.x's compression 3 for 1-bit pictures: the one-dimensional coding
// of ITU-T T.4 (Modified Huffman), fax's code. Each row is runs of white
// and black pixels, white first (perhaps of none), each run a make-up
// code for its multiples of 64 pixels, if any, and a terminating code for
// the rest; an end of line (EOL), perhaps after fill bits (zeros), may
// stand before each row, and six of them end the data.
//
// The OS/2 header says nothing of the order of a byte's bits, nor which
// colour is 0: its fields past Windows 3's (units, recording, rendering,
// halftoning sizes, colour encoding, an identifier) are of no use here.
// As the BMP Suite's file is written, by a fax encoder with its default
// "0 is white", codes run from each byte's high bit down, and a white run
// is palette index 0, a black one index 1, as 0 and 1 bits would be.

enum class RunColour { White, Black };

// A code as T.4's tables print it, first bit first.
struct RunCode {
    std::uint16_t run;
    std::string_view bits;
};

// A colour's terminating codes (runs of 0 to 63 pixels) and make-up codes
// (64 to 2560), the extended make-up codes both colours share among them.
std::span<const RunCode> RunCodes(RunColour colour);
inline constexpr std::string_view kEndOfLine = "000000000001";
// A run longer than the longest make-up code takes it again and again.
inline constexpr std::uint16_t kLongestMakeUp = 2560;

// Decodes data into every row of picture, a Format_Mono picture of the
// file's size: stored row r is picture row r where topDown, else the rows
// come bottom row first. Throws Error where a code is none of the
// tables', a run passes its row's end, an EOL cuts a row short or the
// data ends before the last row does; what follows it is not read.
void DecodeModifiedHuffman(std::span<const std::uint8_t> data, bool topDown, QImage& picture);

} // namespace bmp
