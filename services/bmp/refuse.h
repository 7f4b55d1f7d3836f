// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <cstdint>

namespace bmp {

// The one way the decoder refuses a file: a bmp::Error in the user's
// words. A reason that more than one part gives has a function of its
// own, so that it is worded and translated once. Memory that cannot be had
// is no refusal: the allocation that failed throws std::bad_alloc, and
// whoever reports it says so.
[[noreturn]] void Refuse(const QString& reason);
[[noreturn]] void RefuseTruncated();
[[noreturn]] void RefuseTooLarge(std::int64_t width, std::int64_t height);

} // namespace bmp
