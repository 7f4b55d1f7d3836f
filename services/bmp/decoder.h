#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace bmp {

// Why a file is not a picture we can show, in words for the user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a whole BMP file into an opaque QImage::Format_RGB32 picture,
// the backing image's format. Whatever the bytes, the same bytes give the
// same pixels; what is not a picture throws Error.
QImage Decode(const std::uint8_t* data, std::size_t size);

} // namespace bmp
