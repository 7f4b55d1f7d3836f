// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// libFuzzer target: any bytes must decode or be refused, never crash or
// leak.

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

#include "services/bmp/decoder.h"

// Qt finds its JPEG reader, a plugin, through the application.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        bmp::Decode(data, size);
    } catch (const bmp::Error&) {
    }
    return 0;
}
