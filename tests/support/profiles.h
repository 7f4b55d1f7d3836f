// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QImage>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <utility>

// ICC profiles made through Little CMS, and what Little CMS itself makes
// of pixels given in them, so that a test knows what the program must show.
namespace profiles {

inline QByteArray Saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Primaries as x, y of red, green and blue; D65 white; a power curve.
inline QByteArray Matrix(std::array<double, 6> primaries, double gamma)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE colourants{{primaries[0], primaries[1], 1.0},
                                     {primaries[2], primaries[3], 1.0},
                                     {primaries[4], primaries[5], 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const QByteArray bytes = Saved(cmsCreateRGBProfile(&white, &colourants, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

// Primaries as x, y of red, green and blue; D65 white; a curve of Little
// CMS's parametric type 4, (aX + b)^g from d up and cX below it, given as
// g, a, b, c, d.
inline QByteArray WithCurve(std::array<double, 6> primaries, std::array<double, 5> curve)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE colourants{{primaries[0], primaries[1], 1.0},
                                     {primaries[2], primaries[3], 1.0},
                                     {primaries[4], primaries[5], 1.0}};
    cmsToneCurve* tone = cmsBuildParametricToneCurve(nullptr, 4, curve.data());
    cmsToneCurve* curves[3] = {tone, tone, tone};
    const QByteArray bytes = Saved(cmsCreateRGBProfile(&white, &colourants, curves));
    cmsFreeToneCurve(tone);
    return bytes;
}

// sRGB's primaries with red's and green's swapped.
inline QByteArray Swapped()
{
    return Matrix({0.30, 0.60, 0.64, 0.33, 0.15, 0.06}, 2.2);
}

// A display P3-like gamut, wider than sRGB's.
inline QByteArray WideGamut()
{
    return Matrix({0.680, 0.320, 0.265, 0.690, 0.150, 0.060}, 2.2);
}

inline QByteArray Gray(double gamma)
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    const QByteArray bytes = Saved(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

inline QByteArray Lab()
{
    return Saved(cmsCreateLab4Profile(nullptr));
}

// sRGB's colours through a grid of `points` a side, made darker by `darken` and
// with a and b swapped: a profile of lookup tables alone, written as mft2
// in a version 2 profile (mft1 where eightBit) and as mAB in a version 4
// one. A second table, for the colorimetric intents, darkens by
// `colorimetricDarken`.
inline QByteArray LookupTables(double version, double darken, double colorimetricDarken, bool eightBit = false,
                               int points = 17)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    struct Cargo {
        cmsHTRANSFORM toLab;
        double darken;
    };
    const auto table = [&](double amount) {
        Cargo cargo{cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0), amount};
        cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
        cmsStage* grid = cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(points), 3, 3, nullptr);
        cmsStageSampleCLut16bit(
            grid,
            [](const cmsUInt16Number in[], cmsUInt16Number out[], void* data) -> cmsInt32Number {
                const auto* cargo = static_cast<const Cargo*>(data);
                cmsCIELab colour;
                cmsDoTransform(cargo->toLab, in, &colour, 1);
                colour.L *= 1 - cargo->darken;
                std::swap(colour.a, colour.b);
                cmsFloat2LabEncoded(out, &colour);
                return TRUE;
            },
            &cargo, 0);
        // Curves on both sides of the grid, as both table types hold them.
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipelineInsertStage(pipeline, cmsAT_END, grid);
        cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsPipelineSetSaveAs8bitsFlag(pipeline, eightBit);
        cmsDeleteTransform(cargo.toLab);
        return pipeline;
    };
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, version);
    cmsSetDeviceClass(profile, cmsSigDisplayClass);
    cmsSetColorSpace(profile, cmsSigRgbData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* perceptual = table(darken);
    cmsPipeline* colorimetric = table(colorimetricDarken);
    cmsWriteTag(profile, cmsSigAToB0Tag, perceptual);
    cmsWriteTag(profile, cmsSigAToB1Tag, colorimetric);
    cmsPipelineFree(perceptual);
    cmsPipelineFree(colorimetric);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    return Saved(profile);
}

inline cmsHPROFILE Open(const QByteArray& profile)
{
    return profile.isEmpty() ? cmsCreate_sRGBProfile()
                             : cmsOpenProfileFromMem(profile.constData(), static_cast<cmsUInt32Number>(profile.size()));
}

// How Little CMS converts: at its full precision, rounded once; or as it
// converts 8-bit pixels, through tables it works out first, which is what
// lookup-table profiles are shown by.
enum class Precision { Full, EightBit };

// Straight ARGB32 pixels given in `from`, as Little CMS brings them into
// `to` (sRGB where empty), then premultiplied as round(c * a / 255).
inline QImage Converted(QImage straight, const QByteArray& from, int intent, const QByteArray& to = {},
                        Precision precision = Precision::Full)
{
    straight.convertTo(QImage::Format_ARGB32);
    cmsHPROFILE source = Open(from), target = Open(to);
    const bool gray = cmsGetColorSpace(source) == cmsSigGrayData;
    if (precision == Precision::EightBit && !gray) {
        // Bytes in one order on every machine, as Little CMS names them.
        const QImage bytes = straight.convertToFormat(QImage::Format_RGBA8888);
        cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGBA_8, target, TYPE_RGBA_8,
                                                     static_cast<cmsUInt32Number>(intent), cmsFLAGS_COPY_ALPHA);
        QImage out(straight.size(), QImage::Format_RGBA8888);
        for (int y = 0; y < straight.height(); ++y)
            cmsDoTransform(transform, bytes.constScanLine(y), out.scanLine(y),
                           static_cast<cmsUInt32Number>(straight.width()));
        cmsDeleteTransform(transform);
        cmsCloseProfile(source);
        cmsCloseProfile(target);
        return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    cmsHTRANSFORM transform = cmsCreateTransform(source, gray ? TYPE_GRAY_DBL : TYPE_RGB_DBL, target, TYPE_RGB_DBL,
                                                 static_cast<cmsUInt32Number>(intent), cmsFLAGS_NOOPTIMIZE);
    const auto level = [](double value) { return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    QImage out(straight.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb pixel = straight.pixel(x, y);
            const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
            int converted[3];
            if (gray) {
                // Each channel through its own level's colour.
                for (int c = 0; c < 3; ++c) {
                    const double value = channels[c] / 255.0;
                    double rgb[3];
                    cmsDoTransform(transform, &value, rgb, 1);
                    converted[c] = level(rgb[c]);
                }
            } else {
                const double rgb[3] = {channels[0] / 255.0, channels[1] / 255.0, channels[2] / 255.0};
                double result[3];
                cmsDoTransform(transform, rgb, result, 1);
                for (int c = 0; c < 3; ++c)
                    converted[c] = level(result[c]);
            }
            const auto scaled = [&](int c) { return (c * qAlpha(pixel) + 127) / 255; };
            out.setPixel(x, y, qRgba(scaled(converted[0]), scaled(converted[1]), scaled(converted[2]), qAlpha(pixel)));
        }
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    return out;
}

} // namespace profiles
