// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

#include "decoder.h"
#include "header.h"
#include "picture.h"

namespace bmp {

// The pixel phase of uncompressed rows: read straight into the picture
// where its layout keeps the file's bytes (in one read where the rows come
// in the caller's order, which `held` then says), else read a strip at a
// time and decoded. lead holds the file's first leadSize bytes.
QImage DecodeUncompressed(Source& source, const Header& header, const std::uint8_t* lead, std::size_t leadSize,
                          RowOrder order, Rows& held);

} // namespace bmp
