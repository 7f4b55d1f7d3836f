#pragma once

#include <string>

#include "services.h"

namespace services {

// Reads a BMP file into a picture in the backing image's pixel format.
// Throws PictureError: cannot open picture "NAME": reason.
Picture ReadPicture(const std::string& fileName);

} // namespace services
