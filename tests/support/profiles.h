// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QImage>

#include <lcms2.h>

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

// sRGB's colours through a 17-point grid, made darker by `darken` and
// with a and b swapped: a profile of lookup tables alone, written as mft2
// in a version 2 profile and as mAB in a version 4 one. A second table,
// for the colorimetric intents, darkens by `colorimetricDarken`.
inline QByteArray LookupTables(double version, double darken, double colorimetricDarken)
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
        cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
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

// Straight ARGB32 pixels given in `from`, as Little CMS brings them into
// `to` (sRGB where empty), then premultiplied as round(c * a / 255).
inline QImage Converted(QImage straight, const QByteArray& from, int intent, const QByteArray& to = {})
{
    straight.convertTo(QImage::Format_ARGB32);
    cmsHPROFILE source = Open(from), target = Open(to);
    const bool gray = cmsGetColorSpace(source) == cmsSigGrayData;
    cmsHTRANSFORM transform = cmsCreateTransform(source, gray ? TYPE_GRAY_8 : TYPE_BGRA_8, target,
                                                 gray ? TYPE_BGR_8 : TYPE_BGRA_8, static_cast<cmsUInt32Number>(intent),
                                                 gray ? 0 : cmsFLAGS_COPY_ALPHA);
    QImage out(straight.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb pixel = straight.pixel(x, y);
            QRgb converted = pixel;
            if (gray) {
                // Each channel through its own level's colour.
                int rgb[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
                for (int c = 0; c < 3; ++c) {
                    const std::uint8_t level = static_cast<std::uint8_t>(rgb[c]);
                    std::uint8_t bgr[3];
                    cmsDoTransform(transform, &level, bgr, 1);
                    rgb[c] = bgr[2 - c];
                }
                converted = qRgba(rgb[0], rgb[1], rgb[2], qAlpha(pixel));
            } else {
                cmsDoTransform(transform, &pixel, &converted, 1);
            }
            const auto scaled = [&](int c) { return (c * qAlpha(pixel) + 127) / 255; };
            out.setPixel(x, y, qRgba(scaled(qRed(converted)), scaled(qGreen(converted)), scaled(qBlue(converted)),
                                     qAlpha(pixel)));
        }
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
    return out;
}

} // namespace profiles
