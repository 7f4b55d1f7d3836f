// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// libFuzzer target for the frame reader: any bytes, written as a frame
// file, must be read or reported, never crash or leak. It reads what the
// decoder target does not: the file through its descriptor, rows in as
// many calls as they need.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/services.h"

namespace {

// As for the decoder: sizes past a million pixels are the tests' to check.
constexpr std::int64_t kMostPixels = 1 << 20;

bool DeclaresAtMost(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kWidth = 18, kHeight = 22;
    if (size < kHeight + 4)
        return true;
    const auto field = [&](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(data[at]) | data[at + 1] << 8 | data[at + 2] << 16
                                         | static_cast<std::uint32_t>(data[at + 3]) << 24);
    };
    const std::int64_t width = std::abs(static_cast<std::int64_t>(field(kWidth)));
    const std::int64_t height = std::abs(static_cast<std::int64_t>(field(kHeight)));
    return width * height <= kMostPixels;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static QTemporaryDir folder;
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!DeclaresAtMost(data, size))
        return -1;
    QFile frame("Pic1001.bmp");
    if (!frame.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || frame.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    frame.close();
    try {
        services::OpenPicture("Pic1001.bmp");
    } catch (const services::PictureError&) {
    }
    return 0;
}
