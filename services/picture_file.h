// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>

#include "services.h"

namespace services {

// Reads a BMP file into a picture. Throws PictureError, naming the file,
// the folder a plain name was looked up in, and the reason:
// cannot open picture "NAME" in FOLDER: reason.
Picture ReadPicture(const std::string& fileName);

} // namespace services
