// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "words16.h"

#include <new>
#include <vector>

#include "channel.h"
#include "vector.h"

namespace bmp {

namespace {

// 5-5-5 and 5-6-5 pixels, the common 16-bit kinds, worked out eight at a
// time where the processor has SSE2: v * 255 / max rounded is, for every
// v a 5- or 6-bit channel holds, a multiply, an add and a shift.
constexpr std::uint32_t Scaled5(std::uint32_t v) { return (v * 527 + 23) >> 6; }
// The sum peaks at 63 * 259 + 33 = 16350, which shifts down to 255; v = 1 gives 292 >> 6 = 4, as
// 255 / 63 rounds.
constexpr std::uint32_t Scaled6(std::uint32_t v) { return (v * 259 + 33) >> 6; }

// Tries every 5- and 6-bit value against the rounded division at compile time. Decode16Fast
// repeats the multipliers and addends by hand, so a change must be made in both places.
constexpr bool ScalingIsExact()
{
    for (std::uint32_t v = 0; v < 32; ++v)
        if (Scaled5(v) != (v * 255 + 15) / 31)
            return false;
    for (std::uint32_t v = 0; v < 64; ++v)
        if (Scaled6(v) != (v * 255 + 31) / 63)
            return false;
    return true;
}
static_assert(ScalingIsExact());

constexpr std::array<std::uint32_t, 4> k565Masks{0xf800, 0x07e0, 0x001f, 0};

#ifdef TIVRANE_SSE2
// Pixels [0, count - count % 8) of a 5-5-5 or 5-6-5 row; returns how many.
int Decode16Fast(const std::uint8_t* source, int count, bool green6, std::uint32_t* out)
{
    const __m128i low5 = _mm_set1_epi16(0x1f), low6 = _mm_set1_epi16(0x3f);
    const __m128i multiply5 = _mm_set1_epi16(527), add5 = _mm_set1_epi16(23);
    const __m128i multiply6 = _mm_set1_epi16(259), add6 = _mm_set1_epi16(33);
    const __m128i opaque = _mm_set1_epi16(static_cast<short>(0xff00));
    // _mm_mullo_epi16 keeps only a product's low 16 bits, enough here since the sum never passes
    // 31 * 527 + 23 = 16360.
    const auto scale5 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, multiply5), add5), 6);
    };
    const auto scale6 = [&](__m128i v) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, multiply6), add6), 6);
    };
    int x = 0;
    // Each round reads 16 bytes and writes 32, so a group that would pass count is left to the
    // caller.
    for (; x + 8 <= count; x += 8, source += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i blue = scale5(_mm_and_si128(pixels, low5));
        const __m128i green = green6 ? scale6(_mm_and_si128(_mm_srli_epi16(pixels, 5), low6))
                                     : scale5(_mm_and_si128(_mm_srli_epi16(pixels, 5), low5));
        // Red starts at bit 11 in 5-6-5 and at bit 10 in 5-5-5, where the mask also drops the
        // unused top bit.
        const __m128i red = scale5(_mm_and_si128(_mm_srli_epi16(pixels, green6 ? 11 : 10), low5));
        const __m128i greenBlue = _mm_or_si128(blue, _mm_slli_epi16(green, 8));
        const __m128i alphaRed = _mm_or_si128(red, opaque);
        // Interleaving sets each alphaRed word above its greenBlue word, making 0xffRRGGBB:
        // 5-6-5's 0xf800 gives 0xffff over 0x0000, so 0xffff0000.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi16(greenBlue, alphaRed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi16(greenBlue, alphaRed));
    }
    return x;
}
#endif

// The common kinds, which SSE2 works out eight at a time.
bool WorkedOutFast([[maybe_unused]] const std::array<std::uint32_t, 4>& masks)
{
#ifdef TIVRANE_SSE2
    // Alpha's zero must match too: 5-5-5 with an alpha bit cannot go this way, as Decode16Fast
    // makes every pixel opaque.
    return masks == kDefault16BitMasks || masks == k565Masks;
#else
    return false;
#endif
}

} // namespace

std::shared_ptr<const Colours16> Colours16Cache::tableFor(const std::array<std::uint32_t, 4>& masks,
                                                          std::uint64_t pictureArea)
{
    constexpr std::size_t kValues = 1 << 16;
    if (WorkedOutFast(masks))
        return nullptr;
    // Comes before the size test, so a table already made serves small pictures too.
    if (m_table && m_masks == masks)
        return m_table;
    // Filling a table works out 65536 colours, so a picture of 256 by 256 pixels or fewer would
    // gain nothing.
    if (pictureArea <= kValues)
        return nullptr;
    const MaskedPixel colour(masks);
    auto table = std::make_shared<Colours16>(kValues);
    for (std::uint32_t value = 0; value < kValues; ++value)
        (*table)[value] = colour(value);
    // Replaced only once the new table is filled, so a failed allocation leaves the old masks and
    // table paired.
    m_masks = masks;
    m_table = std::move(table);
    return m_table;
}

// A table passed in must come from these same masks: they choose the output format, while the
// table supplies the colours with their alpha.
QImage Unpacked16(const QImage& words, const std::array<std::uint32_t, 4>& masks, const Colours16* table)
{
    const MaskedPixel colour(masks);
    const bool alphaPresent = colour.alpha.present();
    const int width = words.width(), height = words.height();
    QImage out(width, height, alphaPresent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        throw std::bad_alloc();
#ifdef TIVRANE_SSE2
    if (WorkedOutFast(masks)) {
        const bool green6 = masks == k565Masks;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* source = words.constScanLine(y);
            auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
            // In a row of 10 pixels this does 8, and the loop below the last 2, from byte 16 on.
            const int done = Decode16Fast(source, width, green6, row);
            source += 2 * done;
            for (int x = done; x < width; ++x, source += 2)
                row[x] = colour(std::uint32_t(source[0] | source[1] << 8));
        }
        return out;
    }
#endif
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = words.constScanLine(y);
        auto* row = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        if (table) {
            const std::uint32_t* colours = table->data();
            // Two bytes make at most 65535, within the table's 65536 entries.
            for (int x = 0; x < width; ++x, source += 2)
                row[x] = colours[source[0] | source[1] << 8];
        } else {
            for (int x = 0; x < width; ++x, source += 2)
                row[x] = colour(std::uint32_t(source[0] | source[1] << 8));
        }
    }
    return out;
}

} // namespace bmp
