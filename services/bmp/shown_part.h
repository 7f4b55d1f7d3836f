// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QRect>

#include "picture.h"

namespace bmp {

// The part of a picture inside `part` (upright coordinates, within the
// picture), as it is shown: right way up, its colours in the target's,
// alpha premultiplied, as Qt's RGB32 or ARGB32_Premultiplied, which Qt
// draws as a plain copy. A part already so held is handed back without a
// copy, valid while the picture lives. The one place a picture's pixels
// are made what the window shows; Decode makes whole pictures through it.
QImage ShownPart(const Picture& picture, const QRect& part);

// The picture's pixels converted whole, in place, in their own format
// where the conversion allows, and turned top row first.
QImage Settled(Picture picture);

} // namespace bmp
