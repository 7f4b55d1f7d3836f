// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

// ICC profiles written byte by byte, in shapes no tool writes: tables that
// declare more than their bytes hold, one element listed again and again,
// thousands of stages.
namespace raw_profiles {

inline void Big(QByteArray& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xff);
}

inline QByteArray Big32(std::uint32_t value)
{
    QByteArray out;
    Big(out, value, 4);
    return out;
}

inline void Align(QByteArray& out)
{
    while (out.size() % 4)
        out += '\0';
}

// A version 4 display profile for `space` ("RGB " or "GRAY") with an XYZ
// connection, holding each tag's bytes; tags of the same bytes share them,
// as writers share a table between intents.
inline QByteArray Profile(const char* space, const std::vector<std::pair<const char*, QByteArray>>& tags)
{
    QByteArray header(128, '\0');
    header.replace(8, 4, QByteArray::fromHex("04300000"));
    header.replace(12, 4, "mntr");
    header.replace(16, 4, space);
    header.replace(20, 4, "XYZ ");
    header.replace(36, 4, "acsp");
    header.replace(68, 12, QByteArray::fromHex("0000f6d6" "00010000" "0000d32d")); // D50
    QByteArray table, data;
    const std::size_t dataStart = 128 + 4 + 12 * tags.size();
    std::vector<std::pair<QByteArray, std::uint32_t>> written;
    Big(table, tags.size(), 4);
    for (const auto& [signature, bytes] : tags) {
        std::uint32_t offset = 0;
        for (const auto& [seen, at] : written)
            if (seen == bytes)
                offset = at;
        if (offset == 0) {
            offset = static_cast<std::uint32_t>(dataStart + static_cast<std::size_t>(data.size()));
            written.emplace_back(bytes, offset);
            data += bytes;
            Align(data);
        }
        table += QByteArray(signature, 4);
        Big(table, offset, 4);
        Big(table, static_cast<std::uint64_t>(bytes.size()), 4);
    }
    QByteArray profile = header + table + data;
    profile.replace(0, 4, Big32(static_cast<std::uint32_t>(profile.size())));
    return profile;
}

// A sampled curve of `entries` levels, rising evenly.
inline QByteArray Curve(int entries)
{
    QByteArray tag("curv");
    Big(tag, 0, 4);
    Big(tag, static_cast<std::uint64_t>(entries), 4);
    for (int i = 0; i < entries; ++i)
        Big(tag, static_cast<std::uint64_t>(i) * 65535 / static_cast<std::uint64_t>(entries - 1), 2);
    return tag;
}

// A float grid element: `points` a side over `inputs`, `outputs` values a
// point, as many as `storedEntries` of them stored (all where negative).
inline QByteArray GridElement(int inputs, int outputs, int points, long long storedEntries = -1)
{
    QByteArray element("clut");
    Big(element, 0, 4);
    Big(element, static_cast<std::uint64_t>(inputs), 2);
    Big(element, static_cast<std::uint64_t>(outputs), 2);
    QByteArray grid(16, '\0');
    for (int i = 0; i < inputs; ++i)
        grid[i] = char(points);
    element += grid;
    long long entries = outputs;
    for (int i = 0; i < inputs; ++i)
        entries *= points;
    if (storedEntries >= 0)
        entries = storedEntries;
    element += QByteArray(static_cast<qsizetype>(4 * entries), '\0');
    return element;
}

// A curve set element of `channels` segmented curves, each `segments`
// power-law segments (gamma 1) long.
inline QByteArray CurvesElement(int channels, int segments = 1)
{
    QByteArray curve("curf");
    Big(curve, 0, 4);
    Big(curve, static_cast<std::uint64_t>(segments), 2);
    Big(curve, 0, 2);
    for (int i = 1; i < segments; ++i)
        Big(curve, 0x3f800000u / 2 + static_cast<std::uint64_t>(i), 4); // breakpoints, increasing
    for (int i = 0; i < segments; ++i) {
        curve += "parf";
        Big(curve, 0, 4);
        Big(curve, 0, 4); // type 0: (a x + b)^g + c
        for (const std::uint32_t value : {0x3f800000u, 0x3f800000u, 0u, 0u}) // g 1, a 1, b 0, c 0
            Big(curve, value, 4);
    }
    QByteArray element("cvst");
    Big(element, 0, 4);
    Big(element, static_cast<std::uint64_t>(channels), 2);
    Big(element, static_cast<std::uint64_t>(channels), 2);
    const std::uint64_t first = 12 + 8 * static_cast<std::uint64_t>(channels);
    for (int i = 0; i < channels; ++i) { // all channels share the one curve
        Big(element, first, 4);
        Big(element, static_cast<std::uint64_t>(curve.size()), 4);
    }
    return element + curve;
}

// A multi-process tag listing `element` `uses` times, every entry by the
// same offset.
inline QByteArray MultiProcess(int channels, const QByteArray& element, int uses)
{
    QByteArray tag("mpet");
    Big(tag, 0, 4);
    Big(tag, static_cast<std::uint64_t>(channels), 2);
    Big(tag, static_cast<std::uint64_t>(channels), 2);
    Big(tag, static_cast<std::uint64_t>(uses), 4);
    const std::uint64_t offset = 16 + 8 * static_cast<std::uint64_t>(uses);
    for (int i = 0; i < uses; ++i) {
        Big(tag, offset, 4);
        Big(tag, static_cast<std::uint64_t>(element.size()), 4);
    }
    return tag + element;
}

// Which way a table leads: from a frame's colours, or into the screen's.
enum class Way { FromDevice, ToScreen };

// An RGB profile whose float table lists one 17-point grid `uses` times.
inline QByteArray SharedGrid(int uses, Way way = Way::FromDevice)
{
    return Profile("RGB ", {{way == Way::ToScreen ? "B2D0" : "D2B0", MultiProcess(3, GridElement(3, 3, 17), uses)}});
}

// An RGB (or gray) profile whose float table lists one curve set `stages`
// times.
inline QByteArray ManyStages(int stages, bool gray = false, Way way = Way::FromDevice)
{
    const int channels = gray ? 1 : 3;
    return Profile(gray ? "GRAY" : "RGB ", {{way == Way::ToScreen ? "B2D0" : "D2B0",
                                             MultiProcess(channels, CurvesElement(channels), stages)}});
}

// A lut16 table of `points` a side from three inputs to `outputs`, its
// grid and curves stored only as far as `storedBytes` (all where negative).
inline QByteArray Lut16(int points, int outputs, long long storedBytes = -1)
{
    QByteArray tag("mft2");
    Big(tag, 0, 4);
    tag += char(3);
    tag += char(outputs);
    tag += char(points);
    tag += '\0';
    for (int i = 0; i < 9; ++i)
        Big(tag, i % 4 == 0 ? 0x10000 : 0, 4); // identity matrix
    Big(tag, 2, 2);
    Big(tag, 2, 2);
    const long long all = 2 * (2 * 3 + static_cast<long long>(points) * points * points * outputs + 2 * outputs);
    tag += QByteArray(static_cast<qsizetype>(storedBytes >= 0 ? storedBytes : all), '\0');
    return tag;
}

// An mAB table (mBA where toScreen) of a grid alone, `points` a side from
// three inputs to `outputs`, 16-bit, stored as far as `storedBytes` (all
// where negative).
inline QByteArray LutAToB(int points, int outputs, long long storedBytes = -1, bool toScreen = false)
{
    QByteArray tag(toScreen ? "mBA " : "mAB ");
    Big(tag, 0, 4);
    tag += char(3);
    tag += char(outputs);
    Big(tag, 0, 2);
    for (const std::uint64_t offset : {0, 0, 0, 32, 0}) // B, matrix, M, grid, A
        Big(tag, offset, 4);
    QByteArray grid(16, '\0');
    for (int i = 0; i < 3; ++i)
        grid[i] = char(points);
    tag += grid;
    tag += char(2);
    tag += QByteArray(3, '\0');
    const long long all = 2LL * points * points * points * outputs;
    tag += QByteArray(static_cast<qsizetype>(storedBytes >= 0 ? storedBytes : all), '\0');
    return tag;
}

// The few hundred bytes that declare a 255-point grid of 15 outputs, in
// each of the three kinds of table (mft2, mAB and mpet; mAB is mBA into
// the screen); of 200 points in floats, which at 255 would pass what
// Little CMS allocates at all.
inline QByteArray GridWithoutData(const char* kind, Way way = Way::FromDevice)
{
    const bool toScreen = way == Way::ToScreen, floats = QByteArray(kind) == "mpet";
    const QByteArray table = QByteArray(kind) == "mft2" ? Lut16(255, 15, 64)
        : !floats                                       ? LutAToB(255, 15, 64, toScreen)
                                                        : MultiProcess(3, GridElement(3, 15, 200, 16), 1);
    return Profile("RGB ", {{floats ? (toScreen ? "B2D0" : "D2B0") : (toScreen ? "B2A0" : "A2B0"), table}});
}

} // namespace raw_profiles
