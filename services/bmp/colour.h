// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <memory>

#include "header.h"

namespace bmp {

class ConversionCache;
class Colours16Cache;

// Conversions a target keeps: one for every frame of a whole run, each
// with a profile of its own, with room to spare; and the bytes their
// profiles and all that is held for them take at most.
inline constexpr std::size_t kMostKeptConversions = 64;
inline constexpr std::size_t kMostKeptConversionBytes = 24u << 20;

// The colours pictures are shown in: sRGB, or a screen's own ICC profile;
// with the conversions into them made so far, which a target shares with
// its copies. One thread: a target, its copies and what is converted into
// them stay on the thread that made it.
class Target {
public:
    // sRGB.
    Target();
    // A screen's profile; sRGB where Little CMS cannot open it or cannot
    // turn colours into it, or where it asks more than its bytes can hold.
    explicit Target(const QByteArray& profile);

    bool srgb() const { return m_profile.isEmpty(); }
    const QByteArray& profile() const { return m_profile; }
    bool operator==(const Target& other) const { return m_profile == other.m_profile; }

    ConversionCache& conversions() const { return *m_conversions; }
    // 16-bit pixels' colours, which do not depend on the target, kept
    // with its other caches so that they share its owner and its thread.
    Colours16Cache& colours16() const { return *m_colours16; }
    std::size_t conversionsKept() const;
    std::size_t conversionBytesKept() const;

private:
    QByteArray m_profile;
    std::shared_ptr<ConversionCache> m_conversions;
    std::shared_ptr<Colours16Cache> m_colours16;
};

// What a picture's colours are given in: an ICC profile (sRGB where there
// is none), and how to bring them into the target.
struct Colours {
    QByteArray profile;
    Intent intent = Intent::Perceptual;
};

// Whether pictures in these colours change on their way to the target:
// a decoder keeps such pictures' alpha straight for ConvertColours.
inline bool ColoursChange(const Colours& from, const Target& to)
{
    return !from.profile.isEmpty() || !to.srgb();
}

// Brings a picture's colours into the target, in place where its format
// allows: RGB pixels through an RGB profile, and gray profiles channel by
// channel through their tone curve; a palette picture through its palette.
// A profile Little CMS cannot open, or one for other colour spaces, is
// left out, and the colours are taken as sRGB, as web browsers do; so is
// one that asks more than its bytes can hold (profile_check.h). A picture
// with straight alpha comes out premultiplied. The same picture, colours
// and target always give the same result: transforms are kept by the
// target, by the colours they come from, and nothing else is.
void ConvertColours(QImage& picture, const Colours& from, const Target& to);

} // namespace bmp

namespace bmp {

// An RGB colour space as a PNG's colour chunks give it: a tone curve
// (sRGB's, BT.709's, or a pure power of the decoding exponent), then the
// white point's and the red, green and blue primaries' x and y, sRGB's
// where not given.
struct RgbSpace {
    enum class Curve { Srgb, Bt709, Power };
    Curve curve = Curve::Srgb;
    double exponent = 1;
    double white[2]{0.3127, 0.3290};
    double primaries[3][2]{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
};
QByteArray ProfileFor(const RgbSpace& space);

} // namespace bmp
