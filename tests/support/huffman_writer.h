// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>

#include "services/bmp/huffman.h"

// Writes Modified Huffman data from a line of words, so that a test reads
// as the bits it makes:
//   w12, b3    a white or black run of that many pixels, its make-up
//              codes first where it is 64 or longer
//   eol        an end of line; rtc, six of them, which end the data
//   fill5      that many fill zeros
//   bits0101   those bits as they stand
// Each byte is filled from its high bit down; the last is padded with 0s.
namespace huffman_writer {

class BitString {
public:
    void add(std::string_view bits)
    {
        for (const char bit : bits) {
            if (m_used % 8 == 0)
                m_bytes.append('\0');
            if (bit == '1')
                m_bytes.back() = static_cast<char>(m_bytes.back() | 0x80 >> (m_used % 8));
            ++m_used;
        }
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_used = 0;
};

inline std::string_view CodeOf(bmp::RunColour colour, int run)
{
    for (const bmp::RunCode& code : bmp::RunCodes(colour))
        if (code.run == run)
            return code.bits;
    return {};
}

inline void AddRun(BitString& out, bmp::RunColour colour, int run)
{
    for (; run >= bmp::kLongestMakeUp + 64; run -= bmp::kLongestMakeUp)
        out.add(CodeOf(colour, bmp::kLongestMakeUp));
    if (run >= 64)
        out.add(CodeOf(colour, run / 64 * 64));
    out.add(CodeOf(colour, run % 64));
}

inline QByteArray Encode(const QString& words)
{
    BitString out;
    for (const QString& word : words.split(' ', Qt::SkipEmptyParts)) {
        if (word == "eol") {
            out.add(bmp::kEndOfLine);
        } else if (word == "rtc") {
            for (int i = 0; i < 6; ++i)
                out.add(bmp::kEndOfLine);
        } else if (word.startsWith("fill")) {
            out.add(std::string(static_cast<std::size_t>(word.mid(4).toInt()), '0'));
        } else if (word.startsWith("bits")) {
            out.add(word.mid(4).toStdString());
        } else {
            AddRun(out, word.startsWith('b') ? bmp::RunColour::Black : bmp::RunColour::White, word.mid(1).toInt());
        }
    }
    return out.bytes();
}

} // namespace huffman_writer
