// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// The frame files: each read from disk for the decoder, and a failure
// reported with the file's name, its folder and the reason.

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <span>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include "screen_colours.h"
#include "services/bmp/decoder.h"
#include "services/bmp/refuse.h"
#include "services/services.h"
#include "translated.h"

namespace services {

namespace {

// A frame of more than 2 GiB on a 32-bit machine is told apart by its
// headers, as anywhere, not by an overflow of fstat's size.
static_assert(sizeof(off_t) == 8, "built without 64-bit file offsets");

std::string ReasonFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return Translated("PictureFile", "no such file");
    case EACCES:
        return Translated("PictureFile", "permission denied");
    case EISDIR:
        return Translated("PictureFile", "is a directory");
    case ENXIO: // a socket, or a device with nothing behind it
        return Translated("PictureFile", "not a regular file");
    case EWOULDBLOCK: // another program's write lease, which it must first give up
        return Translated("PictureFile", "held by another program");
    default:
        return std::strerror(error);
    }
}

// The folder the program started in, which it looks up plain names in:
// known from the first frame read, at start-up, so that the report can
// name it once the folder is deleted. Empty where its path cannot be read.
const std::filesystem::path& StartFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        return std::filesystem::current_path(error);
    }();
    return folder;
}

// A call that a signal may interrupt, made again until it is not.
template <typename Call>
auto Retried(Call call)
{
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

[[noreturn]] void CannotRead(const std::string& reason)
{
    throw std::runtime_error(reason);
}

// A frame file, read for the decoder: opened without blocking, and refused
// before a byte is read unless it is a regular file.
class File : public bmp::Source {
public:
    explicit File(const std::string& name)
        // Without O_NONBLOCK a FIFO would keep the open waiting for a writer.
        : m_fd(Retried([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }))
    {
        if (m_fd < 0)
            CannotRead(ReasonFromErrno(errno));
    }
    ~File() override { ::close(m_fd); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::uint64_t size() const override
    {
        struct stat status {};
        if (Retried([&] { return ::fstat(m_fd, &status); }) != 0)
            CannotRead(ReasonFromErrno(errno));
        if (S_ISDIR(status.st_mode))
            CannotRead(ReasonFromErrno(EISDIR));
        if (!S_ISREG(status.st_mode))
            CannotRead(Translated("PictureFile", "not a regular file"));
        // The kernel's own files say they hold nothing, whatever they show.
        struct statfs system {};
        if (status.st_size == 0 && Retried([&] { return ::fstatfs(m_fd, &system); }) == 0
            && (system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC))
            CannotRead(Translated("PictureFile", "a file of the kernel's, which gives no size"));
        return static_cast<std::uint64_t>(status.st_size);
    }

    // Fills each buffer in turn, from offset on: one call for many rows. A
    // file that ends first is cut short.
    void read(std::uint64_t offset, std::span<iovec> buffers) override
    {
        while (!buffers.empty()) {
            const int count = static_cast<int>(std::min<std::size_t>(buffers.size(), IOV_MAX));
            ssize_t got = ::preadv(m_fd, buffers.data(), count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                CannotRead(ReasonFromErrno(errno));
            if (got == 0)
                bmp::RefuseTruncated();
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

} // namespace

Picture OpenPicture(const std::string& fileName)
{
    StartFolder();
    std::string reason;
    try {
        File file(fileName);
        // A frame too large to be held beside the one on show is read once
        // the window has given that one up.
        return std::make_shared<const bmp::Picture>(
            bmp::DecodePicture(file, ScreenColours(), bmp::RowOrder::AsStored, GiveUpShownPicture));
    } catch (const std::bad_alloc&) {
        reason = Translated("PictureFile", "out of memory");
    } catch (const std::exception& error) {
        reason = error.what(); // bmp::Error among them
    }
    if (fileName.find('/') != std::string::npos)
        throw PictureError(Translated("PictureFile", "cannot open picture \"%1\": %2").With({fileName, reason}));
    // Where a plain name was looked up; once that folder is deleted, it has
    // no path any more, and that is the reason.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error == std::errc::no_such_file_or_directory && !StartFolder().empty())
        reason = Translated("PictureFile", "the folder is gone");
    if (!error || !StartFolder().empty()) {
        throw PictureError(Translated("PictureFile", "cannot open picture \"%1\" in %2: %3")
                               .With({fileName, (error ? StartFolder() : folder).native(), reason}));
    }
    throw PictureError(
        Translated("PictureFile", "cannot open picture \"%1\" in a folder whose path cannot be read: %2")
            .With({fileName, reason}));
}

} // namespace services
