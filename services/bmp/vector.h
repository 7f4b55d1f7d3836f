// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

// TIVRANE_SSE2 marks the decoder's and the colours' vector paths: there
// where the processor has SSE2 (every x86-64 one), unless the build asks
// for the plain paths alone (TIVRANE_NO_SIMD, which the tests build too,
// since other processors run nothing else).
#if defined(__SSE2__) && !defined(TIVRANE_NO_SIMD)
#define TIVRANE_SSE2 1
#include <emmintrin.h>
#endif
