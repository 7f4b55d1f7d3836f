#include "picture_file.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bmp/decoder.h"

namespace services {

namespace {

// Far past the largest picture we decode, which is at most 256 MiB as
// 32-bit pixels and so 512 MiB as 64-bit ones.
constexpr off_t kMaxFileBytes = off_t(1) << 30;

std::string ReasonFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return "no such file";
    case EACCES:
        return "permission denied";
    case EISDIR:
        return "is a directory";
    default:
        return std::strerror(error);
    }
}

[[noreturn]] void Refuse(const std::string& fileName, const std::string& reason)
{
    throw PictureError("cannot open picture \"" + fileName + "\": " + reason);
}

// The whole file in one read.
QByteArray ReadWholeFile(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Refuse(fileName, ReasonFromErrno(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0)
        Refuse(fileName, ReasonFromErrno(errno));
    if (S_ISDIR(status.st_mode))
        Refuse(fileName, ReasonFromErrno(EISDIR));
    if (!S_ISREG(status.st_mode))
        Refuse(fileName, "not a regular file");
    if (status.st_size > kMaxFileBytes)
        Refuse(fileName, "file is too large");

    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Refuse(fileName, ReasonFromErrno(errno));
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

} // namespace

Picture ReadPicture(const std::string& fileName)
{
    const QByteArray bytes = ReadWholeFile(fileName);
    try {
        return std::make_shared<const QImage>(
            bmp::Decode(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
    } catch (const bmp::Error& error) {
        Refuse(fileName, error.what());
    }
}

} // namespace services
