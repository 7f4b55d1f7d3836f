// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "jpeg_scans.h"

#include <algorithm>
#include <utility>

#include "stream_work.h"

namespace bmp {

namespace {

// Works out from a JPEG's header bytes what its decode will cost, without decoding any of it. A
// frame's sampling factors give each component's block count, and those counts price the scans.
// Scans come in file order: addScan closes the scan before it and opens the next, to which the
// entropy bytes that follow are charged.
constexpr std::uint64_t kBlockSide = 8, kCoefficientsPerBlock = 64, kCoefficientBytes = 2;

} // namespace

JpegScans::Frame JpegScans::readFrame(std::span<const std::uint8_t> header, bool progressive)
{
    constexpr std::size_t kFrameFields = 6, kComponentFields = 3;
    Frame frame;
    if (header.size() < kFrameFields)
        return frame;
    const std::size_t components = header[5];
    if (header.size() < kFrameFields + kComponentFields * components)
        return frame;
    frame.height = std::uint64_t(header[1]) << 8 | header[2];
    frame.width = std::uint64_t(header[3]) << 8 | header[4];
    frame.progressive = progressive;
    const auto sampling = [&](std::size_t c) { return header[kFrameFields + kComponentFields * c + 1]; };
    unsigned widest = 1, tallest = 1;
    for (std::size_t c = 0; c < components; ++c) {
        widest = std::max(widest, unsigned(sampling(c)) >> 4u);
        tallest = std::max(tallest, unsigned(sampling(c)) & 0x0fu);
    }
    // MCUs across and down, rounded up. A 17 x 16 frame whose largest factors are 2 x 2 has
    // 16-pixel MCUs, so 2 across and 1 down: 8 blocks for a 2 x 2 component, 2 for a 1 x 1 one. A
    // factor of zero counts as one.
    const std::uint64_t across = (frame.width + kBlockSide * widest - 1) / (kBlockSide * widest);
    const std::uint64_t down = (frame.height + kBlockSide * tallest - 1) / (kBlockSide * tallest);
    for (std::size_t c = 0; c < components; ++c) {
        const unsigned factors = sampling(c);
        frame.components.push_back({header[kFrameFields + kComponentFields * c],
                                    across * std::max(factors >> 4u, 1u) * down * std::max(factors & 0x0fu, 1u)});
    }
    return frame;
}

JpegScans::JpegScans(Frame frame)
    : m_frame(std::move(frame))
{
}

void JpegScans::addScan(std::span<const std::uint8_t> header)
{
    // Must come before the fields below are overwritten, as it prices the previous scan from them.
    // On the first call they are still zero and add nothing.
    m_work += scanWork();
    m_scanBytes = 0;
    ++m_scans;
    const std::size_t components = header.empty() ? 0 : header[0];
    constexpr std::size_t kComponentFields = 2;
    const std::size_t band = 1 + kComponentFields * components;
    if (components < m_frame.components.size())
        m_partialScan = true;
    m_scanBlocks = 0;
    // Stops at the header's end where it names more components than it holds; an id the frame
    // lacks adds no blocks.
    for (std::size_t c = 0; c < components && 1 + kComponentFields * c < header.size(); ++c)
        for (const Frame::Component& component : m_frame.components)
            if (component.id == header[1 + kComponentFields * c])
                m_scanBlocks += component.blocks;
    const unsigned start = header.size() > band ? header[band] : 0;
    const unsigned end = header.size() > band + 1 ? header[band + 1] : kCoefficientsPerBlock - 1;
    const unsigned high = header.size() > band + 2 ? header[band + 2] >> 4u : 0;
    // A band of 1 to 5 is 5 coefficients a block. One that ends before it starts counts as 1,
    // since the unsigned difference would wrap.
    m_scanCoefficients = m_scanBlocks * (end >= start ? end - start + 1 : 1);
    // Refining needs a band past the DC coefficient and a nonzero high bit position, which means
    // an earlier scan sent the upper bits.
    m_pass = !m_frame.progressive ? Pass::Sequential : start > 0 && high > 0 ? Pass::Refining : Pass::Progressive;
}

std::uint64_t JpegScans::scanWork() const
{
    switch (m_pass) {
    case Pass::Sequential:
        // Symbols are bounded both by the blocks' coefficients and by what the bytes can code, so
        // the smaller bound is charged.
        return m_scanBlocks * kJpegWorkPerSequentialBlock
            + std::min(m_scanBlocks * kCoefficientsPerBlock, m_scanBytes * kJpegMostSymbolsPerByte)
            * kJpegWorkPerSymbol;
    case Pass::Progressive:
        return m_scanBlocks * kJpegWorkPerProgressiveBlock + m_scanBytes * kJpegWorkPerProgressiveByte;
    case Pass::Refining:
        // libjpeg steps through every coefficient of the band in every
        // block, and reads a bit for each it has seen before.
        return m_scanCoefficients * kJpegWorkPerRefinedCoefficient + m_scanBytes * kJpegWorkPerRefiningByte;
    }
    return 0;
}

std::uint64_t JpegScans::coefficientBytes() const
{
    std::uint64_t blocks = 0;
    for (const Frame::Component& component : m_frame.components)
        blocks += component.blocks;
    return blocks * kCoefficientsPerBlock * kCoefficientBytes;
}

std::uint64_t JpegScans::work() const
{
    // The open scan is added here without being banked, so this can be asked between scans.
    return m_work + scanWork() + m_frame.width * m_frame.height * kJpegWorkPerPixel;
}

} // namespace bmp
