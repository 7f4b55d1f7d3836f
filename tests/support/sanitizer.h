// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

// TIVRANE_UNDER_ASAN where AddressSanitizer is built in, which needs more
// address space than some tests leave a program; GCC and clang say so in
// their own ways.
#if defined(__SANITIZE_ADDRESS__)
#define TIVRANE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIVRANE_UNDER_ASAN 1
#endif
#endif
