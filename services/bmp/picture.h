// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "colour.h"
#include "run_length.h"
#include "words16.h"

namespace bmp {

// The order of a picture's rows: bottom row first, as most files store
// them and as rows read straight into the picture come.
enum class Rows { TopDown, BottomUp };

// How a picture's pixels are stored: as their QImage format says; as a
// file's 32-bit little-endian words in a Format_RGB32 or ARGB32 image's
// rows, an RGB32 one's fourth byte unused, made Qt's own only where shown;
// as a file's 16-bit little-endian words in a Format_RGB16 image's rows,
// never read as Qt's own, their channels where masks say; or as a file's
// 64-bit pixels, four such words each, in a Format_RGBA64 image's rows,
// never read as Qt's own either; or as run-length data, with no pixels
// until a part is shown.
enum class Storage { QtFormat, Words32, Words16, Deep64, RunLength };

// Colours still to be brought from the file's into the target's.
struct PendingColours {
    Colours from;
    Target to;
};

// A decoded picture as it is held between its decode and its paints:
// pixels in a format close to the file's, in the file's row order, with
// what is left to do to them to show them. Only the part on show is
// converted (ShownPart), so a large frame costs what it reads.
struct Picture {
    QImage pixels;
    Storage storage = Storage::QtFormat;
    std::array<std::uint32_t, 4> masks{};
    // Where the 16-bit words' colours are looked up; none where they are
    // worked out.
    std::shared_ptr<const Colours16> colours16;
    Rows rows = Rows::TopDown;
    // Where set, the pixels' colours are the file's and their alpha
    // straight; without, ARGB32 pixels are straight and still to be
    // premultiplied, and any other format is shown as it stands.
    std::optional<PendingColours> colours;
    // The data of Storage::RunLength, upright whatever its rows' order.
    std::shared_ptr<const RunLengthData> runLength;

    QSize size() const { return runLength ? runLength->pictureSize() : pixels.size(); }
};

} // namespace bmp
