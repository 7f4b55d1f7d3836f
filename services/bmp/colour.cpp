// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "colour.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "byte_order.h"
#include "lcms_context.h"
#include "premultiply.h"
#include "profile_check.h"
#include "vector.h"
#include "words16.h"

namespace bmp {

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// The colour space a profile's header names, as the number it is: it may
// be any, not only one of those lcms's enumeration names.
std::uint32_t ColourSpace(void* profile)
{
    return static_cast<std::uint32_t>(cmsGetColorSpace(profile));
}

// Null where the profile asks more than its bytes can hold, as where
// Little CMS cannot open it.
Profile Open(cmsContext context, const QByteArray& icc, ProfileUse use)
{
    if (!context)
        return nullptr;
    if (icc.isEmpty())
        return Profile(cmsCreate_sRGBProfileTHR(context));
    if (!ProfileWithinBounds(icc, use))
        return nullptr;
    return Profile(cmsOpenProfileFromMemTHR(context, icc.constData(), static_cast<cmsUInt32Number>(icc.size())));
}

cmsUInt32Number LcmsIntent(Intent intent)
{
    switch (intent) {
    case Intent::RelativeColorimetric:
        return INTENT_RELATIVE_COLORIMETRIC;
    case Intent::Saturation:
        return INTENT_SATURATION;
    case Intent::AbsoluteColorimetric:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    case Intent::Perceptual:
        break;
    }
    return INTENT_PERCEPTUAL;
}

// The pixel layouts pictures reach us in: Qt's native 32-bit words
// (QRgb), three bytes blue first, and native 16-bit channels red first.
enum class Layout { Argb32, Bgr8, Rgba16 };

// A QRgb word as Little CMS names its bytes, which on a big-endian machine
// are alpha first.
constexpr cmsUInt32Number kWordFormat = kFileBytesAreNativeWords ? TYPE_BGRA_8 : TYPE_ARGB_8;

cmsUInt32Number RgbFormat(Layout layout)
{
    switch (layout) {
    case Layout::Bgr8:
        return TYPE_BGR_8;
    case Layout::Rgba16:
        return TYPE_RGBA_16; // Little CMS's 16-bit channels are native, as Qt's are
    case Layout::Argb32:
        break;
    }
    return kWordFormat;
}

// Where red, green and blue lie in a pixel of 8-bit channels.
constexpr int kBgrOrder[3] = {2, 1, 0};
constexpr int kWordOrder[3] = {kWordBytes.red, kWordBytes.green, kWordBytes.blue};

// Between two profiles of a matrix and curves, 8-bit colours need no
// more than each channel's curve into linear light, one matrix from the
// one's primaries to the other's, and the target's curves back. Little
// CMS takes 15 to 20 ns a pixel for that through its general path; this
// loop a tenth of it, within a level of it.
struct MatrixShaper {
    // The way back is looked up by the square root of linear light, which
    // spreads its steps where curves are steepest, near black: a 4,096th
    // there is far less than a level, and the tables stay in the cache.
    static constexpr int kRootSteps = 4095;
    std::array<std::array<float, 256>, 3> toLinear{};
    std::array<float, 9> matrix{}; // row by row: target's red, green, blue
    std::array<std::array<std::uint8_t, kRootSteps + 1>, 3> fromLinear{};
};

// From one profile and intent to the target, for one layout: a transform
// for RGB profiles; for gray ones, each level's colour in the target, which
// every channel is looked up in.
struct Conversion {
    std::unique_ptr<LittleCmsContext> context; // all the rest is made in it
    Transform transform;
    std::unique_ptr<MatrixShaper> matrixShaper; // for 8-bit RGB, beside the transform
    std::vector<std::uint8_t> levels8;   // blue, green, red of each 8-bit level
    std::vector<std::uint16_t> levels16; // red, green, blue of each 16-bit level
};

// A profile that holds its colours as a matrix and curves alone, which
// Little CMS then uses for every intent but the absolute one.
bool OnlyMatrixShaper(void* profile, bool input)
{
    if (!cmsIsMatrixShaper(profile))
        return false;
    const cmsTagSignature tables[] = {input ? cmsSigAToB0Tag : cmsSigBToA0Tag, input ? cmsSigAToB1Tag : cmsSigBToA1Tag,
                                      input ? cmsSigAToB2Tag : cmsSigBToA2Tag, input ? cmsSigDToB0Tag : cmsSigBToD0Tag};
    return std::none_of(std::begin(tables), std::end(tables), [&](cmsTagSignature tag) { return cmsIsTag(profile, tag); });
}

// Red, green and blue colourants as a matrix from linear RGB to XYZ.
bool Colourants(void* profile, double (&m)[3][3])
{
    const cmsTagSignature tags[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
        if (!xyz)
            return false;
        m[0][c] = xyz->X;
        m[1][c] = xyz->Y;
        m[2][c] = xyz->Z;
    }
    return true;
}

bool Inverted(const double (&m)[3][3], double (&inverse)[3][3])
{
    const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(determinant) < 1e-9)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / determinant;
        }
    return true;
}

std::unique_ptr<MatrixShaper> MakeMatrixShaper(void* source, void* target, Intent intent)
{
    if (intent == Intent::AbsoluteColorimetric || !OnlyMatrixShaper(source, true) || !OnlyMatrixShaper(target, false))
        return nullptr;
    double from[3][3], to[3][3], toInverse[3][3];
    if (!Colourants(source, from) || !Colourants(target, to) || !Inverted(to, toInverse))
        return nullptr;
    auto shaper = std::make_unique<MatrixShaper>();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += toInverse[r][k] * from[k][c];
            shaper->matrix[static_cast<std::size_t>(3 * r + c)] = static_cast<float>(sum);
        }
    const cmsTagSignature curves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
        const auto* in = static_cast<const cmsToneCurve*>(cmsReadTag(source, curves[c]));
        const auto* out = static_cast<const cmsToneCurve*>(cmsReadTag(target, curves[c]));
        if (!in || !out)
            return nullptr;
        for (int level = 0; level < 256; ++level)
            shaper->toLinear[static_cast<std::size_t>(c)][static_cast<std::size_t>(level)]
                = cmsEvalToneCurveFloat(in, static_cast<cmsFloat32Number>(level / 255.0));
        cmsToneCurve* back = cmsReverseToneCurve(out);
        if (!back)
            return nullptr;
        auto& table = shaper->fromLinear[static_cast<std::size_t>(c)];
        for (int step = 0; step <= MatrixShaper::kRootSteps; ++step) {
            const float root = static_cast<float>(step) / MatrixShaper::kRootSteps;
            const float encoded = cmsEvalToneCurveFloat(back, root * root);
            const float level = encoded > 0 ? std::min(encoded, 1.0f) : 0.0f; // no number at all is none
            table[static_cast<std::size_t>(step)] = static_cast<std::uint8_t>(std::lround(level * 255));
        }
        cmsFreeToneCurve(back);
    }
    return shaper;
}

// 8-bit pixels of pixelSize bytes, red, green and blue where `order`
// says, through the matrix and curves, four at a time where the
// processor has SSE2 (every x86-64 one does). Each pixel is read whole
// before it is written, and the matrix kept in locals: a byte's store
// could otherwise be taken to change them.
void ConvertThroughMatrix(const MatrixShaper& shaper, std::uint8_t* pixel, std::size_t count, std::size_t pixelSize,
                          const int (&order)[3])
{
    const auto [r0, g0, b0] = order;
    const auto [m0, m1, m2, m3, m4, m5, m6, m7, m8] = shaper.matrix;
    const float* const redIn = shaper.toLinear[0].data();
    const float* const greenIn = shaper.toLinear[1].data();
    const float* const blueIn = shaper.toLinear[2].data();
    const std::uint8_t* const redOut = shaper.fromLinear[0].data();
    const std::uint8_t* const greenOut = shaper.fromLinear[1].data();
    const std::uint8_t* const blueOut = shaper.fromLinear[2].data();
    // sqrt(x * steps²) is sqrt(x) * steps, a multiply fewer.
    constexpr float kSquaredSteps = float(MatrixShaper::kRootSteps) * float(MatrixShaper::kRootSteps);
    std::size_t i = 0;
#ifdef TIVRANE_SSE2
    constexpr std::size_t kLanes = 4;
    const __m128 zero = _mm_setzero_ps(), most = _mm_set1_ps(kSquaredSteps), half = _mm_set1_ps(0.5f);
    const auto steps = [&](__m128 linear, int (&out)[kLanes]) {
        const __m128 scaled = _mm_min_ps(_mm_max_ps(_mm_mul_ps(linear, most), zero), most);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(_mm_add_ps(_mm_sqrt_ps(scaled), half)));
    };
    for (; i + kLanes <= count; i += kLanes, pixel += kLanes * pixelSize) {
        std::uint8_t* const p[kLanes] = {pixel, pixel + pixelSize, pixel + 2 * pixelSize, pixel + 3 * pixelSize};
        const __m128 red = _mm_setr_ps(redIn[p[0][r0]], redIn[p[1][r0]], redIn[p[2][r0]], redIn[p[3][r0]]);
        const __m128 green = _mm_setr_ps(greenIn[p[0][g0]], greenIn[p[1][g0]], greenIn[p[2][g0]], greenIn[p[3][g0]]);
        const __m128 blue = _mm_setr_ps(blueIn[p[0][b0]], blueIn[p[1][b0]], blueIn[p[2][b0]], blueIn[p[3][b0]]);
        const auto row = [&](float a, float b, float c) {
            return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(a), red), _mm_mul_ps(_mm_set1_ps(b), green)),
                              _mm_mul_ps(_mm_set1_ps(c), blue));
        };
        int r[kLanes], g[kLanes], b[kLanes];
        steps(row(m0, m1, m2), r);
        steps(row(m3, m4, m5), g);
        steps(row(m6, m7, m8), b);
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            p[lane][b0] = blueOut[b[lane]];
            p[lane][g0] = greenOut[g[lane]];
            p[lane][r0] = redOut[r[lane]];
        }
    }
#endif
    // As the vector path's max and min do, light past any number (a broken
    // curve's, through a matrix that adds and takes away) is taken as none.
    const auto step = [&](float linear) {
        const float scaled = linear * kSquaredSteps;
        return static_cast<int>(std::sqrt(scaled > 0 ? std::min(scaled, kSquaredSteps) : 0.0f) + 0.5f);
    };
    for (; i < count; ++i, pixel += pixelSize) {
        const float red = redIn[pixel[r0]], green = greenIn[pixel[g0]], blue = blueIn[pixel[b0]];
        const std::uint8_t r = redOut[step(m0 * red + m1 * green + m2 * blue)];
        const std::uint8_t g = greenOut[step(m3 * red + m4 * green + m5 * blue)];
        const std::uint8_t b = blueOut[step(m6 * red + m7 * green + m8 * blue)];
        pixel[b0] = b;
        pixel[g0] = g;
        pixel[r0] = r;
    }
}

template <typename Level>
std::vector<Level> GrayLevels(void* gray, void* target, cmsUInt32Number intent, cmsUInt32Number inFormat,
                              cmsUInt32Number outFormat)
{
    constexpr std::size_t kLevels = std::size_t(1) << (8 * sizeof(Level));
    // A table of every level, worked out at full precision once.
    const Transform transform(cmsCreateTransform(gray, inFormat, target, outFormat, intent, cmsFLAGS_NOOPTIMIZE));
    if (!transform)
        return {};
    std::vector<Level> ramp(kLevels);
    for (std::size_t level = 0; level < kLevels; ++level)
        ramp[level] = static_cast<Level>(level);
    std::vector<Level> levels(3 * kLevels);
    cmsDoTransform(transform.get(), ramp.data(), levels.data(), static_cast<cmsUInt32Number>(kLevels));
    return levels;
}

// A matrix and curves that are sRGB's to within what 8 bits show: many
// files carry a copy of sRGB's profile, rounded in its own way, which a
// conversion would move by a level here and there.
bool DescribesSrgb(void* profile)
{
    if (!cmsIsMatrixShaper(profile) || cmsIsCLUT(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
        return false;
    const Profile srgb = Open(cmsGetProfileContextID(profile), {}, ProfileUse::Source);
    constexpr double kColourantTolerance = 0.001;
    for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const auto* ours = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
        const auto* srgbs = static_cast<const cmsCIEXYZ*>(cmsReadTag(srgb.get(), tag));
        if (!ours || !srgbs || std::abs(ours->X - srgbs->X) > kColourantTolerance
            || std::abs(ours->Y - srgbs->Y) > kColourantTolerance || std::abs(ours->Z - srgbs->Z) > kColourantTolerance)
            return false;
    }
    constexpr double kCurveTolerance = 0.25 / 255;
    for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto* ours = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        const auto* srgbs = static_cast<const cmsToneCurve*>(cmsReadTag(srgb.get(), tag));
        if (!ours || !srgbs)
            return false;
        for (int level = 0; level <= 255; ++level) {
            const auto v = static_cast<cmsFloat32Number>(level / 255.0);
            if (std::abs(cmsEvalToneCurveFloat(ours, v) - cmsEvalToneCurveFloat(srgbs, v)) > kCurveTolerance)
                return false;
        }
    }
    return true;
}

// Null where the colours stay as they are.
std::unique_ptr<Conversion> MakeConversion(const Colours& from, const Target& to, Layout layout)
{
    auto conversion = std::make_unique<Conversion>();
    conversion->context = std::make_unique<LittleCmsContext>();
    const cmsContext context = conversion->context->get();
    const Profile target = Open(context, to.profile(), ProfileUse::Screen);
    if (!target)
        return nullptr;
    Profile source = Open(context, from.profile, ProfileUse::Source);
    std::uint32_t space = source ? ColourSpace(source.get()) : 0;
    if (space == cmsSigRgbData && !from.profile.isEmpty() && DescribesSrgb(source.get()))
        space = 0; // taken as the sRGB it is
    const cmsUInt32Number intent = LcmsIntent(from.intent);
    if (space == cmsSigGrayData) {
        if (layout == Layout::Rgba16)
            conversion->levels16 = GrayLevels<std::uint16_t>(source.get(), target.get(), intent, TYPE_GRAY_16, TYPE_RGB_16);
        else
            conversion->levels8 = GrayLevels<std::uint8_t>(source.get(), target.get(), intent, TYPE_GRAY_8, TYPE_BGR_8);
        if (!conversion->levels8.empty() || !conversion->levels16.empty())
            return conversion;
    } else if (space == cmsSigRgbData) {
        const cmsUInt32Number format = RgbFormat(layout);
        conversion->transform.reset(cmsCreateTransform(source.get(), format, target.get(), format, intent,
                                                       cmsFLAGS_COPY_ALPHA));
        if (conversion->transform) {
            if (layout != Layout::Rgba16)
                conversion->matrixShaper = MakeMatrixShaper(source.get(), target.get(), from.intent);
            return conversion;
        }
    }
    // Left out: the colours are sRGB's.
    if (to.srgb())
        return nullptr;
    source = Open(context, {}, ProfileUse::Source);
    const cmsUInt32Number format = RgbFormat(layout);
    conversion->transform.reset(
        cmsCreateTransform(source.get(), format, target.get(), format, intent, cmsFLAGS_COPY_ALPHA));
    if (!conversion->transform)
        return nullptr;
    if (layout != Layout::Rgba16)
        conversion->matrixShaper = MakeMatrixShaper(source.get(), target.get(), from.intent);
    return conversion;
}

const Conversion* FindConversion(const Colours& from, const Target& to, Layout layout);

} // namespace

// Making a transform takes longer than converting a small frame, and a
// loop shows the same few again and again, each with a profile of its own
// at worst: all of those are kept, as far as their memory allows.
class ConversionCache {
public:
    const Conversion* find(const Colours& from, const Target& to, Layout layout)
    {
        const auto same = [&](const Entry& entry) {
            return entry.layout == layout && entry.intent == from.intent && entry.profile == from.profile;
        };
        if (const auto found = std::find_if(m_entries.begin(), m_entries.end(), same); found != m_entries.end()) {
            m_entries.splice(m_entries.begin(), m_entries, found);
            return m_entries.front().conversion.get();
        }
        std::unique_ptr<Conversion> conversion = MakeConversion(from, to, layout);
        const std::size_t bytes = static_cast<std::size_t>(from.profile.size()) + BytesHeld(conversion.get());
        m_entries.push_front({from.profile, from.intent, layout, std::move(conversion), bytes});
        m_bytes += bytes;
        while (m_entries.size() > 1 && (m_entries.size() > kMostKeptConversions || m_bytes > kMostKeptConversionBytes)) {
            m_bytes -= m_entries.back().bytes;
            m_entries.pop_back();
        }
        return m_entries.front().conversion.get();
    }

    std::size_t size() const { return m_entries.size(); }
    std::size_t bytes() const { return m_bytes; }

private:
    static std::size_t BytesHeld(const Conversion* conversion)
    {
        if (!conversion)
            return 0;
        return conversion->context->bytesHeld() + (conversion->matrixShaper ? sizeof(MatrixShaper) : 0)
            + conversion->levels8.size() + 2 * conversion->levels16.size();
    }

    struct Entry {
        QByteArray profile;
        Intent intent;
        Layout layout;
        std::unique_ptr<Conversion> conversion;
        std::size_t bytes;
    };
    std::list<Entry> m_entries;
    std::size_t m_bytes = 0;
};

namespace {

const Conversion* FindConversion(const Colours& from, const Target& to, Layout layout)
{
    return to.conversions().find(from, to, layout);
}

// Each channel through its own level's colour; offsets name where red,
// green and blue lie in a pixel and in a level's entry.
template <typename Channel>
void LookUpLevels(Channel* pixels, std::size_t count, std::size_t pixelSize, const std::vector<Channel>& levels,
                  const int (&inPixel)[3], const int (&inLevel)[3])
{
    for (std::size_t i = 0; i < count; ++i, pixels += pixelSize)
        for (int c = 0; c < 3; ++c)
            pixels[inPixel[c]] = levels[3 * std::size_t(pixels[inPixel[c]]) + static_cast<std::size_t>(inLevel[c])];
}

constexpr int kRgbOrder[3] = {0, 1, 2}; // red, green, blue in a pixel of 16-bit channels

void ConvertRows(QImage& picture, const Conversion& conversion, Layout layout)
{
    const std::size_t pixelSize = layout == Layout::Bgr8 ? 3 : 4;
    const int(&order)[3] = layout == Layout::Bgr8 ? kBgrOrder : kWordOrder;
    const auto width = static_cast<std::size_t>(picture.width());
    if (conversion.matrixShaper) {
        for (int y = 0; y < picture.height(); ++y)
            ConvertThroughMatrix(*conversion.matrixShaper, picture.scanLine(y), width, pixelSize, order);
        return;
    }
    if (conversion.transform) {
        const auto stride = static_cast<cmsUInt32Number>(picture.bytesPerLine());
        cmsDoTransformLineStride(conversion.transform.get(), picture.constBits(), picture.bits(),
                                 static_cast<cmsUInt32Number>(width), static_cast<cmsUInt32Number>(picture.height()),
                                 stride, stride, 0, 0);
        return;
    }
    for (int y = 0; y < picture.height(); ++y) {
        if (layout == Layout::Rgba16)
            LookUpLevels(reinterpret_cast<std::uint16_t*>(picture.scanLine(y)), width, pixelSize, conversion.levels16,
                         kRgbOrder, kRgbOrder);
        else
            LookUpLevels(picture.scanLine(y), width, pixelSize, conversion.levels8, order, kBgrOrder);
    }
}

// Palette colours as straight 0xAARRGGBB words.
void ConvertColourTable(QImage& picture, const Conversion& conversion)
{
    QList<QRgb> colours = picture.colorTable();
    if (conversion.matrixShaper)
        ConvertThroughMatrix(*conversion.matrixShaper, reinterpret_cast<std::uint8_t*>(colours.data()),
                             static_cast<std::size_t>(colours.size()), 4, kWordOrder);
    else if (conversion.transform)
        cmsDoTransform(conversion.transform.get(), colours.data(), colours.data(),
                       static_cast<cmsUInt32Number>(colours.size()));
    else
        LookUpLevels(reinterpret_cast<std::uint8_t*>(colours.data()), static_cast<std::size_t>(colours.size()), 4,
                     conversion.levels8, kWordOrder, kBgrOrder);
    picture.setColorTable(colours);
}

bool Paletted(const QImage& picture)
{
    return picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono
        || picture.format() == QImage::Format_MonoLSB;
}

// The few formats the conversions run on: gray pictures become palette
// or 16-bit RGB ones, anything else Qt's 32-bit RGB.
Layout Prepare(QImage& picture)
{
    switch (picture.format()) {
    case QImage::Format_Grayscale8: {
        QList<QRgb> levels(256);
        for (int level = 0; level < 256; ++level)
            levels[level] = qRgb(level, level, level);
        picture.reinterpretAsFormat(QImage::Format_Indexed8);
        picture.setColorTable(levels);
        return Layout::Argb32;
    }
    case QImage::Format_Grayscale16:
        picture.convertTo(QImage::Format_RGBX64);
        return Layout::Rgba16;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
        return Layout::Rgba16;
    case QImage::Format_BGR888:
        return Layout::Bgr8;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return Layout::Argb32;
    default:
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return Layout::Argb32;
    }
}

} // namespace

Target::Target()
    : m_conversions(std::make_shared<ConversionCache>())
    , m_colours16(std::make_shared<Colours16Cache>())
{
}

Target::Target(const QByteArray& profile)
    : Target()
{
    const LittleCmsContext context;
    const Profile screen = Open(context.get(), profile, ProfileUse::Screen);
    if (!screen || ColourSpace(screen.get()) != cmsSigRgbData)
        return;
    // Whether it has the tables colours are turned into it by: making a
    // transform would invert its curves once more than its conversions do.
    if (cmsIsIntentSupported(screen.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT))
        m_profile = profile;
}

std::size_t Target::conversionsKept() const
{
    return m_conversions->size();
}

std::size_t Target::conversionBytesKept() const
{
    return m_conversions->bytes();
}

QByteArray ProfileFor(const RgbSpace& space)
{
    const cmsCIExyY white{space.white[0], space.white[1], 1.0};
    const auto primary = [&](int i) { return cmsCIExyY{space.primaries[i][0], space.primaries[i][1], 1.0}; };
    const cmsCIExyYTRIPLE primaries{primary(0), primary(1), primary(2)};
    // sRGB's curve: a power of 2.4 with a straight segment near black;
    // BT.709's: the inverse of its camera's, 0.45 and a steeper segment.
    constexpr cmsFloat64Number kSrgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    constexpr cmsFloat64Number kBt709Curve[] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
    constexpr int kPoweredSegment = 4; // Little CMS's parametric curve of (aX + b)^g, and cX near black
    cmsToneCurve* curve = space.curve == RgbSpace::Curve::Power
        ? cmsBuildGamma(nullptr, space.exponent)
        : cmsBuildParametricToneCurve(nullptr, kPoweredSegment,
                                      space.curve == RgbSpace::Curve::Srgb ? kSrgbCurve : kBt709Curve);
    if (!curve)
        return {};
    cmsToneCurve* const curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size))
        return {};
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return {};
    return bytes;
}

void ConvertColours(QImage& picture, const Colours& from, const Target& to)
{
    if (ColoursChange(from, to)) {
        const Layout layout = Prepare(picture);
        if (const Conversion* conversion = FindConversion(from, to, layout)) {
            if (Paletted(picture))
                ConvertColourTable(picture, *conversion);
            else
                ConvertRows(picture, *conversion, layout);
        }
    }
    PremultiplyInPlace(picture);
}

} // namespace bmp
