// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QImage>

#include "colour.h"
#include "decoder.h"
#include "header.h"

namespace bmp {

// A whole PNG or JPEG stream that a BMP file wraps (BI_PNG, BI_JPEG), as
// Qt's reader is to see it: read only as far as its own structure runs,
// judged against the header and our limits before Qt sees a byte, and
// with only what Qt needs for the pixels left in. Text, comments, other
// metadata and the stream's own colour data never reach Qt; the colour
// data comes back as an ICC profile.
struct EmbeddedStream {
    QByteArray bytes;
    // What the stream's colours are given in; sRGB where empty.
    QByteArray profile;
    // What decoding it costs (see stream_work.h), and whether its picture
    // has 16-bit channels.
    std::uint64_t work = 0;
    bool deep = false;
};

// The header phase of an embedded stream: refuses what it cannot pass.
EmbeddedStream ReadEmbeddedStream(Source& source, const Header& header);

// Refuses a stream whose decode, with its colours' conversion, would hold
// the program longer than kMaxStreamWork allows.
void CheckStreamWork(const EmbeddedStream& stream, const Header& header, const Colours& colours, const Target& target);

// Qt's own readers decode what ReadEmbeddedStream passed, alpha straight.
QImage DecodeEmbeddedStream(const EmbeddedStream& stream, const Header& header);

} // namespace bmp
