// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "colour.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "premultiply.h"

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

Profile Open(const QByteArray& icc)
{
    if (icc.isEmpty())
        return Profile(cmsCreate_sRGBProfile());
    return Profile(cmsOpenProfileFromMem(icc.constData(), static_cast<cmsUInt32Number>(icc.size())));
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

// The pixel layouts pictures reach us in, as Little CMS names them.
enum class Layout { Bgra8, Bgr8, Rgba16 };

cmsUInt32Number RgbFormat(Layout layout)
{
    switch (layout) {
    case Layout::Bgr8:
        return TYPE_BGR_8;
    case Layout::Rgba16:
        return TYPE_RGBA_16;
    case Layout::Bgra8:
        break;
    }
    return TYPE_BGRA_8;
}

// From one profile and intent to the target, for one layout: a transform
// for RGB profiles; for gray ones, each level's colour in the target, which
// every channel is looked up in.
struct Conversion {
    Transform transform;
    std::vector<std::uint8_t> levels8;   // blue, green, red of each 8-bit level
    std::vector<std::uint16_t> levels16; // red, green, blue of each 16-bit level
};

template <typename Level>
std::vector<Level> GrayLevels(void* gray, void* target, cmsUInt32Number intent, cmsUInt32Number inFormat,
                              cmsUInt32Number outFormat)
{
    constexpr std::size_t kLevels = std::size_t(1) << (8 * sizeof(Level));
    const Transform transform(cmsCreateTransform(gray, inFormat, target, outFormat, intent, 0));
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
    const Profile srgb = Open({});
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
    const Profile target = Open(to.profile());
    Profile source = Open(from.profile);
    auto space = source ? cmsGetColorSpace(source.get()) : cmsSigLabData;
    if (space == cmsSigRgbData && !from.profile.isEmpty() && DescribesSrgb(source.get()))
        space = cmsSigLabData; // taken as the sRGB it is
    const cmsUInt32Number intent = LcmsIntent(from.intent);
    auto conversion = std::make_unique<Conversion>();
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
        if (conversion->transform)
            return conversion;
    }
    // Left out: the colours are sRGB's.
    if (to.srgb())
        return nullptr;
    source = Open({});
    const cmsUInt32Number format = RgbFormat(layout);
    conversion->transform.reset(
        cmsCreateTransform(source.get(), format, target.get(), format, intent, cmsFLAGS_COPY_ALPHA));
    return conversion->transform ? std::move(conversion) : nullptr;
}

// Making a transform takes longer than converting a small frame, and a
// loop shows the same few again and again.
class ConversionCache {
public:
    const Conversion* find(const Colours& from, const Target& to, Layout layout)
    {
        const auto same = [&](const Entry& entry) {
            return entry.layout == layout && entry.intent == from.intent && entry.profile == from.profile
                && entry.target == to;
        };
        if (const auto found = std::find_if(m_entries.begin(), m_entries.end(), same); found != m_entries.end()) {
            m_entries.splice(m_entries.begin(), m_entries, found);
            return m_entries.front().conversion.get();
        }
        m_entries.push_front({from.profile, from.intent, to, layout, MakeConversion(from, to, layout)});
        if (m_entries.size() > kEntries)
            m_entries.pop_back();
        return m_entries.front().conversion.get();
    }

private:
    static constexpr std::size_t kEntries = 8;
    struct Entry {
        QByteArray profile;
        Intent intent;
        Target target;
        Layout layout;
        std::unique_ptr<Conversion> conversion;
    };
    std::list<Entry> m_entries;
};

const Conversion* FindConversion(const Colours& from, const Target& to, Layout layout)
{
    static ConversionCache cache;
    return cache.find(from, to, layout);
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

constexpr int kBgrOrder[3] = {2, 1, 0}; // red, green, blue in a BGR(A) pixel
constexpr int kRgbOrder[3] = {0, 1, 2};

void ConvertRows(QImage& picture, const Conversion& conversion, Layout layout)
{
    const std::size_t pixelSize = layout == Layout::Bgr8 ? 3 : 4;
    const auto width = static_cast<std::size_t>(picture.width());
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
            LookUpLevels(picture.scanLine(y), width, pixelSize, conversion.levels8, kBgrOrder, kBgrOrder);
    }
}

// Palette colours as straight 0xAARRGGBB, which in memory are BGRA.
void ConvertColourTable(QImage& picture, const Conversion& conversion)
{
    QList<QRgb> colours = picture.colorTable();
    if (conversion.transform)
        cmsDoTransform(conversion.transform.get(), colours.data(), colours.data(),
                       static_cast<cmsUInt32Number>(colours.size()));
    else
        LookUpLevels(reinterpret_cast<std::uint8_t*>(colours.data()), static_cast<std::size_t>(colours.size()), 4,
                     conversion.levels8, kBgrOrder, kBgrOrder);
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
        return Layout::Bgra8;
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
        return Layout::Bgra8;
    default:
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return Layout::Bgra8;
    }
}

} // namespace

Target::Target(const QByteArray& profile)
{
    const Profile screen = Open(profile);
    if (!screen || cmsGetColorSpace(screen.get()) != cmsSigRgbData)
        return;
    const Profile srgb = Open({});
    if (Transform(cmsCreateTransform(srgb.get(), TYPE_BGRA_8, screen.get(), TYPE_BGRA_8, INTENT_PERCEPTUAL, 0)))
        m_profile = profile;
}

QByteArray ProfileFor(const PowerLaw& colours)
{
    const cmsCIExyY white = colours.chromaticities ? cmsCIExyY{colours.white[0], colours.white[1], 1.0}
                                                   : cmsCIExyY{0.3127, 0.3290, 1.0};
    const auto primary = [&](int i, double x, double y) {
        return colours.chromaticities ? cmsCIExyY{colours.primaries[i][0], colours.primaries[i][1], 1.0}
                                      : cmsCIExyY{x, y, 1.0};
    };
    const cmsCIExyYTRIPLE primaries{primary(0, 0.64, 0.33), primary(1, 0.30, 0.60), primary(2, 0.15, 0.06)};
    // sRGB's curve: a power of 2.4 with a straight segment near black.
    constexpr cmsFloat64Number kSrgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = colours.exponent > 0 ? cmsBuildGamma(nullptr, colours.exponent)
                                               : cmsBuildParametricToneCurve(nullptr, 4, kSrgbCurve);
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
