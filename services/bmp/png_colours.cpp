// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "png_colours.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "byte_order.h"
#include "colour.h"
#include "header.h"

namespace bmp {

namespace {

// A zlib stream inflated as far as `most` bytes and one more, so that a
// stream of exactly `most` is told from a larger one.
struct Inflated {
    QByteArray bytes;       // empty where the stream is broken or larger
    std::uint64_t size = 0; // what was inflated, whole or not
};

Inflated Inflate(const QByteArray& compressed, std::size_t most)
{
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK)
        return {};
    const std::size_t room = most + 1;
    QByteArray out(static_cast<qsizetype>(std::min<std::size_t>(room, 64 << 10)), '\0');
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    zlib.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (zlib.total_out == static_cast<uLong>(out.size())) {
            if (static_cast<std::size_t>(out.size()) >= room)
                break;
            out.resize(static_cast<qsizetype>(std::min<std::size_t>(room, 2 * static_cast<std::size_t>(out.size()))));
        }
        zlib.next_out = reinterpret_cast<Bytef*>(out.data()) + zlib.total_out;
        zlib.avail_out = static_cast<uInt>(static_cast<uLong>(out.size()) - zlib.total_out);
        status = inflate(&zlib, Z_NO_FLUSH);
    }
    const uLong size = zlib.total_out;
    inflateEnd(&zlib);
    if (status != Z_STREAM_END || size > most)
        return {{}, size};
    out.resize(static_cast<qsizetype>(size));
    return {out, size};
}

std::uint32_t Field(const QByteArray& data, int at)
{
    return BigEndian(reinterpret_cast<const std::uint8_t*>(data.constData()) + at, 4);
}

// A cICP chunk's colour primaries, transfer, matrix and range, as ITU-T
// H.273 numbers them; nothing where this program cannot show them.
std::optional<QByteArray> CicpProfile(const QByteArray& data)
{
    const auto primaries = static_cast<std::uint8_t>(data[0]), transfer = static_cast<std::uint8_t>(data[1]);
    const auto matrix = static_cast<std::uint8_t>(data[2]), fullRange = static_cast<std::uint8_t>(data[3]);
    constexpr std::uint8_t kRgb = 0;
    if (matrix != kRgb || fullRange != 1)
        return std::nullopt;
    RgbSpace space; // sRGB's
    switch (primaries) {
    case 1: // BT.709, sRGB's own
        break;
    case 9: // BT.2020
        space.primaries[0][0] = 0.708, space.primaries[0][1] = 0.292;
        space.primaries[1][0] = 0.170, space.primaries[1][1] = 0.797;
        space.primaries[2][0] = 0.131, space.primaries[2][1] = 0.046;
        break;
    case 12: // SMPTE EG 432-1, Display P3
        space.primaries[0][0] = 0.680, space.primaries[0][1] = 0.320;
        space.primaries[1][0] = 0.265, space.primaries[1][1] = 0.690;
        break;
    default:
        return std::nullopt;
    }
    switch (transfer) {
    case 1: // BT.709
    case 6: // BT.601
    case 14: // BT.2020, 10 bits
    case 15: // BT.2020, 12 bits
        space.curve = RgbSpace::Curve::Bt709;
        break;
    case 4: // a power of 2.2
        space.curve = RgbSpace::Curve::Power, space.exponent = 2.2;
        break;
    case 5: // a power of 2.8
        space.curve = RgbSpace::Curve::Power, space.exponent = 2.8;
        break;
    case 8: // linear
        space.curve = RgbSpace::Curve::Power, space.exponent = 1;
        break;
    case 13: // sRGB's
        if (primaries == 1)
            return QByteArray(); // sRGB itself
        break;
    default: // PQ, HLG and the rest: no curve to an SDR screen
        return std::nullopt;
    }
    QByteArray profile = ProfileFor(space);
    if (profile.isEmpty())
        return std::nullopt;
    return profile;
}

// Browsers take a gAMA this close to 1/2.2, with no cHRM, for sRGB.
constexpr double kSrgbGammaTolerance = 0.05;
constexpr double kSrgbGamma = 1 / 2.2;

} // namespace

bool PngColours::wanted(const char (&type)[5])
{
    for (const char* wanted : {"cICP", "iCCP", "sRGB", "gAMA", "cHRM"})
        if (std::strcmp(type, wanted) == 0)
            return true;
    return false;
}

std::uint64_t PngColours::read(const char (&type)[5], const QByteArray& data, std::uint64_t mostInflated)
{
    if (std::strcmp(type, "iCCP") == 0) {
        // A PNG has one; the first decides, and later ones are not
        // inflated. A name of up to 79 bytes, a zero, a method (0), zlib
        // data.
        if (m_iccRead)
            return 0;
        m_iccRead = true;
        const qsizetype end = data.indexOf('\0');
        if (end <= 0 || end >= data.size() - 1 || data[end + 1] != 0)
            return 0;
        const std::uint64_t most = std::min(kMaxProfileBytes, mostInflated);
        Inflated profile = Inflate(data.mid(end + 2), static_cast<std::size_t>(most));
        // Larger than a profile may be, it is dropped; larger than the
        // metadata may be, the stream is refused.
        if (profile.size > most && most < kMaxProfileBytes)
            return profile.size;
        m_icc = std::move(profile.bytes);
        return std::min(profile.size, most);
    }
    if (std::strcmp(type, "cICP") == 0 && data.size() == 4) {
        if (!m_cicpRead)
            m_cicp = CicpProfile(data);
        m_cicpRead = true;
    } else if (std::strcmp(type, "sRGB") == 0) {
        m_srgb = true;
    } else if (std::strcmp(type, "gAMA") == 0 && data.size() == 4) {
        constexpr double kGammaUnit = 100000;
        m_gamma = Field(data, 0) / kGammaUnit;
    } else if (std::strcmp(type, "cHRM") == 0 && data.size() == 32) {
        constexpr double kChromaticityUnit = 100000;
        m_white[0] = Field(data, 0) / kChromaticityUnit;
        m_white[1] = Field(data, 4) / kChromaticityUnit;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                m_primaries[i][j] = Field(data, 8 + 8 * i + 4 * j) / kChromaticityUnit;
        m_chromaticities = true;
    }
    return 0;
}

QByteArray PngColours::profile() const
{
    if (m_cicp)
        return *m_cicp;
    if (!m_icc.isEmpty())
        return m_icc;
    if (m_srgb || m_gamma <= 0)
        return {};
    if (!m_chromaticities && std::abs(m_gamma / kSrgbGamma - 1) < kSrgbGammaTolerance)
        return {};
    RgbSpace space;
    space.curve = RgbSpace::Curve::Power;
    space.exponent = 1 / m_gamma;
    if (m_chromaticities) {
        std::copy(std::begin(m_white), std::end(m_white), std::begin(space.white));
        for (int i = 0; i < 3; ++i)
            std::copy(std::begin(m_primaries[i]), std::end(m_primaries[i]), std::begin(space.primaries[i]));
    }
    return ProfileFor(space);
}

} // namespace bmp
