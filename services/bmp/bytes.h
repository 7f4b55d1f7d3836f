// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "header.h"

// What the header phase and the pixel phase share.
namespace bmp {

inline constexpr std::uint32_t kOpaque = 0xff000000u;

[[noreturn]] inline void Refuse(const std::string& reason)
{
    throw Error(reason);
}

// Little-endian fields of a byte range, read where has() allows.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    std::size_t size() const { return m_size; }
    const std::uint8_t* at(std::size_t offset) const { return m_data + offset; }
    bool has(std::size_t offset, std::size_t count) const
    {
        return offset <= m_size && count <= m_size - offset;
    }
    std::uint16_t u16(std::size_t offset) const
    {
        return static_cast<std::uint16_t>(m_data[offset] | m_data[offset + 1] << 8);
    }
    std::uint32_t u32(std::size_t offset) const
    {
        return static_cast<std::uint32_t>(m_data[offset]) | static_cast<std::uint32_t>(m_data[offset + 1]) << 8
            | static_cast<std::uint32_t>(m_data[offset + 2]) << 16
            | static_cast<std::uint32_t>(m_data[offset + 3]) << 24;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// Blue, green, red bytes, as palettes and 24- and 32-bit pixels store them,
// as an opaque 0xffRRGGBB.
inline std::uint32_t FromBgr(const std::uint8_t* bytes)
{
    return kOpaque | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[0];
}

// A colour and its alpha, premultiplied as round(c * a / 255) exactly:
// Qt's qPremultiply rounds 24 of the 65,536 pairs one level low, which
// shows over the window's white.
inline std::uint32_t Premultiplied(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
    const auto scaled = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    return alpha << 24 | scaled(red) << 16 | scaled(green) << 8 | scaled(blue);
}

inline std::uint32_t Premultiplied(std::uint32_t argb)
{
    return Premultiplied(argb >> 16 & 0xff, argb >> 8 & 0xff, argb & 0xff, argb >> 24);
}

} // namespace bmp
