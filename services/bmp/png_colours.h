// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace bmp {

// What a PNG's colour chunks say its colours are, as web browsers take
// them: a cICP this program can show first (sRGB, Display P3, BT.709 and
// BT.2020 primaries; sRGB's, BT.709's and plain power curves), then the
// first iCCP, then sRGB; then gAMA, as sRGB where it is close to 1/2.2
// and no cHRM is given, or as a pure power with cHRM's primaries or
// sRGB's. cHRM without gAMA, and a cICP of another kind (PQ, HLG, video
// range, a YCbCr matrix), are left out.
class PngColours {
public:
    static bool wanted(const char (&type)[5]);

    // Returns what the chunk inflated to, which is metadata as much as its
    // own bytes: at most `mostInflated`, or one byte more where what is
    // left of the metadata cannot hold it.
    std::uint64_t read(const char (&type)[5], const QByteArray& data, std::uint64_t mostInflated);

    // An ICC profile; sRGB where empty.
    QByteArray profile() const;

private:
    bool m_cicpRead = false;
    std::optional<QByteArray> m_cicp; // a profile, or sRGB where empty
    bool m_iccRead = false;
    QByteArray m_icc;
    bool m_srgb = false;
    double m_gamma = 0; // the encoding exponent, where given
    bool m_chromaticities = false;
    double m_white[2]{};
    double m_primaries[3][2]{};
};

} // namespace bmp
