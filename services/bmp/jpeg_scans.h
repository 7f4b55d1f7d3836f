// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bmp {

// What a JPEG's frame and scan headers say its decode will hold and cost,
// before libjpeg sees them: work as stream_work.h counts it, each scan's
// as libjpeg spends it.
class JpegScans {
public:
    // The frame header's fields: precision, height, width, components,
    // and for each an id, its sampling factors and a table.
    struct Frame {
        std::uint64_t width = 0;
        std::uint64_t height = 0;
        bool progressive = false;
        struct Component {
            std::uint8_t id;
            std::uint64_t blocks; // 8 x 8 blocks, to whole MCUs
        };
        std::vector<Component> components;
    };
    // Empty components where the header is short.
    static Frame readFrame(std::span<const std::uint8_t> header, bool progressive);

    explicit JpegScans(Frame frame);

    const Frame& frame() const { return m_frame; }
    // A scan's header: its components, their tables, and the spectral
    // band and bit positions it codes; then its entropy-coded data.
    void addScan(std::span<const std::uint8_t> header);
    void addEntropyBytes(std::uint64_t bytes) { m_scanBytes += bytes; }
    int scans() const { return m_scans; }

    // libjpeg keeps every block's coefficients until the last scan where
    // the picture is progressive, where a scan holds fewer components than
    // the frame, or where there is more than one scan.
    bool buffered() const { return m_frame.progressive || m_scans > 1 || m_partialScan; }
    // Two bytes a coefficient, 64 a block.
    std::uint64_t coefficientBytes() const;
    std::uint64_t work() const;

private:
    enum class Pass { Sequential, Progressive, Refining };
    std::uint64_t scanWork() const;

    Frame m_frame;
    int m_scans = 0;
    bool m_partialScan = false;
    std::uint64_t m_work = 0; // of the scans before this one
    Pass m_pass = Pass::Sequential;
    std::uint64_t m_scanBlocks = 0;
    std::uint64_t m_scanCoefficients = 0; // of its band, in every block
    std::uint64_t m_scanBytes = 0;
};

} // namespace bmp
