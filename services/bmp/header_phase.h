// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>

#include "header.h"

namespace bmp {

// The header phase: reads the file's headers in order, refuses whatever
// breaks the format or our limits, and decides how the pixels are stored
// and kept (the header's layout). leadBytes holds the file's first
// min(fileSize, kLeadBytes) bytes.
Header ReadHeader(const std::uint8_t* leadBytes, std::size_t leadSize, std::uint64_t fileSize);

} // namespace bmp
