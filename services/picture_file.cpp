// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "services.h"

#include <QImage>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <climits>
#include <new>
#include <span>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "bmp/decoder.h"

namespace services {

namespace {

std::string ReasonFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return "no such file";
    case EACCES:
        return "permission denied";
    case EISDIR:
        return "is a directory";
    case ENXIO: // a socket, or a device with nothing behind it
        return "not a regular file";
    default:
        return std::strerror(error);
    }
}

// The folder the program started in, which it looks up plain names in.
const std::filesystem::path startFolder = [] {
    std::error_code error;
    return std::filesystem::current_path(error);
}();

[[noreturn]] void Refuse(const std::string& reason)
{
    throw std::runtime_error(reason);
}

class File {
public:
    explicit File(const std::string& name)
        // Without O_NONBLOCK a FIFO would keep the open waiting for a writer.
        : m_fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
    {
        if (m_fd < 0)
            Refuse(ReasonFromErrno(errno));
    }
    ~File() { ::close(m_fd); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The length of a regular file; anything else is refused before a byte
    // of it is read.
    std::uint64_t regularSize() const
    {
        struct stat status {};
        if (::fstat(m_fd, &status) != 0)
            Refuse(ReasonFromErrno(errno));
        if (S_ISDIR(status.st_mode))
            Refuse(ReasonFromErrno(EISDIR));
        if (!S_ISREG(status.st_mode))
            Refuse("not a regular file");
        return static_cast<std::uint64_t>(status.st_size);
    }

    // Fills size bytes at out with the file's bytes from offset on.
    void read(std::uint64_t offset, std::uint8_t* out, std::size_t size) const
    {
        iovec buffer{out, size};
        if (size > 0)
            read(offset, std::span(&buffer, 1));
    }

    // Fills each buffer in turn, from offset on: one call for many rows. A
    // file that ends first is cut short.
    void read(std::uint64_t offset, std::span<iovec> buffers) const
    {
        while (!buffers.empty()) {
            const int count = static_cast<int>(std::min<std::size_t>(buffers.size(), IOV_MAX));
            ssize_t got = ::preadv(m_fd, buffers.data(), count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                Refuse(ReasonFromErrno(errno));
            if (got == 0)
                Refuse("file is truncated");
            offset += static_cast<std::uint64_t>(got);
            // Past the buffers it filled, into the one it stopped in.
            while (!buffers.empty() && static_cast<std::size_t>(got) >= buffers.front().iov_len) {
                got -= static_cast<ssize_t>(buffers.front().iov_len);
                buffers = buffers.subspan(1);
            }
            if (got > 0) {
                buffers.front().iov_base = static_cast<std::uint8_t*>(buffers.front().iov_base) + got;
                buffers.front().iov_len -= static_cast<std::size_t>(got);
            }
        }
    }

private:
    int m_fd;
};

// The headers first, so that a refusal costs what they cost; then only the
// pixel data they place.
QImage ReadAndDecode(const std::string& fileName)
{
    const File file(fileName);
    const std::uint64_t size = file.regularSize();
    std::uint8_t lead[bmp::kLeadBytes];
    const auto leadSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, bmp::kLeadBytes));
    file.read(0, lead, leadSize);
    const bmp::Header header = bmp::ReadHeader(lead, leadSize, size);

    // Rows the picture holds as the file stores them are read straight
    // into it.
    if (QImage picture = bmp::PictureForStoredRows(header); !picture.isNull()) {
        const std::size_t stride = bmp::Stride(header);
        std::vector<iovec> rows(static_cast<std::size_t>(header.height));
        for (std::size_t row = 0; row < rows.size(); ++row)
            rows[row] = {picture.scanLine(bmp::PictureRow(header, static_cast<std::int64_t>(row))),
                         std::min<std::size_t>(stride, header.pixelBytes - row * stride)};
        file.read(header.pixelOffset, rows);
        return picture;
    }
    const std::uint64_t pixelEnd = header.pixelOffset + header.pixelBytes;
    if (pixelEnd <= leadSize)
        return bmp::DecodePixels(header, lead + header.pixelOffset, static_cast<std::size_t>(header.pixelBytes));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(header.pixelBytes));
    file.read(header.pixelOffset, pixels.data(), pixels.size());
    return bmp::DecodePixels(header, pixels.data(), pixels.size());
}

} // namespace

Picture OpenPicture(const std::string& fileName)
{
    std::string reason;
    try {
        return std::make_shared<const QImage>(ReadAndDecode(fileName));
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::runtime_error& error) {
        reason = error.what(); // bmp::Error among them
    }
    std::string where;
    if (fileName.find('/') == std::string::npos) {
        // Where a plain name was looked up; once that folder is deleted, it
        // has no path any more, and that is the reason.
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::current_path(error);
        if (error == std::errc::no_such_file_or_directory && !startFolder.empty())
            reason = "the folder is gone";
        if (!error || !startFolder.empty())
            where = " in " + (error ? startFolder : folder).string();
    }
    throw PictureError("cannot open picture \"" + fileName + "\"" + where + ": " + reason);
}

} // namespace services
