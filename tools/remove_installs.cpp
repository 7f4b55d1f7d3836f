// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Removes every install recorded in BUILD/installs/ (scripts/uninstall runs
// it; data/install_record.cmake says what a record holds). Each record is
// read once through the descriptor its owner was checked on, and each file
// is hashed through the descriptor of the file it then unlinks, in folders
// opened one by one from "/" that only root and we can change: nothing is
// looked up by path again between a check and what it allows.
// Usage: remove_installs BUILD

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/trusted_folder.h"

namespace {

using tools::Descriptor;
using tools::Walk;

// An install's record is a few kilobytes, a line for each file and folder.
constexpr off_t kMaxRecordBytes = 1 << 20;
constexpr std::size_t kReadChunkBytes = 64 << 10;

// One "file" line. The path is absolute, and the hash is 64 lowercase hex digits, the form
// SameAsInstalled compares as text.
struct RecordedFile {
    std::uint64_t size = 0;
    std::string sha256;
    std::string path;
};

// What ParseRecord returns only when each line was understood; root is then never empty and starts
// with "/".
struct Record {
    std::string root;
    std::vector<RecordedFile> files;
    std::vector<std::string> folders;
};

// What was kept, named as it is, and whether anything was, for the exit
// status.
struct Kept {
    bool any = false;

    void Keep(const std::string& path, const std::string& why)
    {
        std::fprintf(stderr, "uninstall: kept '%s': %s\n", path.c_str(), why.c_str());
        any = true;
    }
};

// The record's bytes, read once through the descriptor whose owner was
// checked, or why it is not trusted.
std::optional<std::string> ReadRecord(const Descriptor& installs, const std::string& name, std::string& why)
{
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from hanging on a
    // FIFO. What kind of entry it is gets checked below, on the descriptor.
    Descriptor record(openat(installs.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!record.valid() || fstat(record.get(), &status) != 0) {
        why = errno == ELOOP ? "the record is a link, so nothing it names is removed" : std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        why = "the record is not a file, so nothing it names is removed";
        return std::nullopt;
    }
    // Stricter than tools::Ours: a record owned by root is turned down unless we run as root.
    if (status.st_uid != geteuid()) {
        why = "the record is not yours, so nothing it names is removed";
        return std::nullopt;
    }
    std::string bytes;
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t got = read(record.get(), chunk, sizeof chunk);
        if (got < 0) {
            why = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        // Counted on the bytes read, not on the size fstat gave, so a record that grows meanwhile
        // is bounded too. The string passes the limit by at most one chunk.
        if (bytes.size() > static_cast<std::size_t>(kMaxRecordBytes)) {
            why = "the record is larger than an install writes (" + std::to_string(kMaxRecordBytes) + " bytes)";
            return std::nullopt;
        }
    }
    return bytes;
}

// Upper case is refused because the digest it is compared with comes from toHex(), which writes
// lower case.
bool IsSha256(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// A record's lines: "root ROOT", "file SIZE SHA256 PATH", "folder PATH".
std::optional<Record> ParseRecord(std::string_view bytes, std::string& why)
{
    Record record;
    std::size_t lineNumber = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // A last line without a newline is taken whole, and a final newline does not start another
        // line. An empty line in between is rejected as unknown.
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        ++lineNumber;
        if (lineNumber == 1) {
            if (!line.starts_with("root /")) {
                why = "the record names no root";
                return std::nullopt;
            }
            // Skips "root " but keeps the slash: "root /usr" gives "/usr".
            record.root = line.substr(5);
        } else if (line.starts_with("file ")) {
            line.remove_prefix(5);
            RecordedFile file;
            const auto [sizeEnd, error] = std::from_chars(line.data(), line.data() + line.size(), file.size);
            const std::size_t sizeLength = static_cast<std::size_t>(sizeEnd - line.data());
            // The order of these tests matters, as substr throws when it starts past the end: each
            // one proves the line long enough for the next. With "12 HASH /a", sizeLength is 2,
            // the hash starts at 3, the " /" at 67 and the path at 68.
            if (error != std::errc() || line.substr(sizeLength, 1) != " " || !IsSha256(line.substr(sizeLength + 1, 64))
                || line.substr(sizeLength + 65, 2) != " /") {
                why = "line " + std::to_string(lineNumber) + " of the record is not one an install writes";
                return std::nullopt;
            }
            file.sha256 = line.substr(sizeLength + 1, 64);
            file.path = line.substr(sizeLength + 66);
            record.files.push_back(std::move(file));
        } else if (line.starts_with("folder /")) {
            record.folders.emplace_back(line.substr(7));
        } else {
            why = "line " + std::to_string(lineNumber) + " of the record is not one an install writes";
            return std::nullopt;
        }
    }
    // Reached with an empty root only where the record had no bytes at all; a first line that
    // passed holds at least "/".
    if (record.root.empty()) {
        why = "the record names no root";
        return std::nullopt;
    }
    return record;
}

// The components of path below root, or nothing where it is not below it.
std::optional<std::vector<std::string>> Below(const std::string& root, const std::string& path)
{
    // The closing slash makes the match end at a component: "/opt/app" is no prefix of
    // "/opt/application/x".
    const std::string prefix = root.ends_with('/') ? root : root + "/";
    if (!path.starts_with(prefix))
        return std::nullopt;
    std::vector<std::string> components = tools::Components(std::string_view(path).substr(prefix.size()));
    // The root itself, written with a slash at its end, is not below itself.
    if (components.empty())
        return std::nullopt;
    return components;
}

// Whether the open file is, byte for byte, the one the record names.
bool SameAsInstalled(int file, const RecordedFile& recorded)
{
    // Reads from the descriptor's current offset, so it needs one freshly opened and can be run on
    // it once.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::uint64_t total = 0;
    char chunk[kReadChunkBytes];
    for (;;) {
        const ssize_t got = read(file, chunk, sizeof chunk);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += static_cast<std::uint64_t>(got);
        // Stops as soon as there is more than was recorded, so a file that keeps growing cannot
        // hold the loop.
        if (total > recorded.size)
            return false;
        hash.addData(QByteArrayView(chunk, got));
    }
    return total == recorded.size && hash.result().toHex().toStdString() == recorded.sha256;
}

// Works its way down to the file's folder, opens the file there, and unlinks it only if it is a
// regular file, ours, and has the recorded size and hash. Whatever fails a test is reported
// through kept and left in place.
void RemoveFile(Kept& kept, const Descriptor& root, const std::string& rootPath, const RecordedFile& file)
{
    std::optional<std::vector<std::string>> components = Below(rootPath, file.path);
    if (!components) {
        kept.Keep(file.path, "not under " + rootPath);
        return;
    }
    const std::string name = components->back();
    components->pop_back();
    const Walk folder = tools::OpenFolderBelow(root, rootPath, *components);
    // A folder that is gone took the file with it: nothing is left to remove, and that does not
    // count as kept.
    if (folder.end == Walk::End::Missing)
        return;
    if (folder.end == Walk::End::Refused) {
        kept.Keep(file.path, folder.why);
        return;
    }
    // Opened relative to the folder's descriptor, as is the unlinkat below, so both act in the
    // same folder even if its path is renamed meanwhile.
    const Descriptor opened(
        openat(folder.folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    // A file already deleted (ENOENT) is passed over in silence, so it leaves the exit status
    // alone.
    if (!opened.valid() || fstat(opened.get(), &status) != 0) {
        if (errno == ELOOP)
            kept.Keep(file.path, "it is a link now");
        else if (errno != ENOENT)
            kept.Keep(file.path, std::strerror(errno));
        return;
    }
    // The cheap tests come first: the file is read and hashed only when its type, owner and size
    // already agree.
    if (!S_ISREG(status.st_mode))
        kept.Keep(file.path, "no longer a file");
    else if (!tools::Ours(status))
        kept.Keep(file.path, "it belongs to another user");
    else if (static_cast<std::uint64_t>(status.st_size) != file.size || !SameAsInstalled(opened.get(), file))
        kept.Keep(file.path, "changed since it was installed");
    // The folder is one only root and we can change: the name still
    // leads to the file just hashed.
    else if (unlinkat(folder.folder.get(), name.c_str(), 0) != 0)
        kept.Keep(file.path, std::strerror(errno));
    else
        std::printf("removed '%s'\n", file.path.c_str());
}

// Removes a folder the install created, if it is empty. The root, and
// folders above it that were missing, count as the install's too.
void RemoveFolder(Kept& kept, const Descriptor& root, const std::string& rootPath, const std::string& path)
{
    std::vector<std::string> components = tools::Components(path);
    if (components.empty())
        return;
    const std::string name = components.back();
    components.pop_back();
    Walk parent;
    // Below the root, the parent is reached from the root's open descriptor, and no link is
    // followed on the way.
    if (std::optional<std::vector<std::string>> below = Below(rootPath, path); below && root.valid()) {
        below->pop_back();
        parent = tools::OpenFolderBelow(root, rootPath, *below);
    } else if (path == rootPath || rootPath.starts_with(path + "/")) {
        // The root and the folders above it cannot be reached from the root's descriptor, so their
        // parent is opened from "/". With root "/opt/a/b", the folder "/opt/a" comes here and its
        // parent is "/opt"; "/opt/a/bc" does not.
        std::string parentPath;
        for (const std::string& component : components)
            parentPath += "/" + component;
        parent = tools::OpenFolder(parentPath.empty() ? "/" : parentPath);
    } else {
        // A folder below a root that was not opened is passed over without a message: Below
        // succeeded, but there is no descriptor to start from.
        if (!below)
            kept.Keep(path, "not under " + rootPath);
        return;
    }
    if (parent.end == Walk::End::Missing)
        return;
    if (parent.end == Walk::End::Refused) {
        kept.Keep(path, parent.why);
        return;
    }
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW looks at the entry itself, so a link to a folder counts as no longer a
    // folder.
    if (fstatat(parent.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(status.st_mode)) {
        kept.Keep(path, "no longer a folder");
        return;
    }
    if (!tools::Ours(status)) {
        kept.Keep(path, "it belongs to another user");
        return;
    }
    // Another program's files keep a folder we made.
    if (unlinkat(parent.folder.get(), name.c_str(), AT_REMOVEDIR) == 0)
        std::printf("removed folder '%s'\n", path.c_str());
    else if (errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT)
        kept.Keep(path, std::strerror(errno));
}

// Files go before folders, since a folder can only be removed once empty. If the root is missing,
// the files are skipped, but the folders above it are still tried.
void Uninstall(Kept& kept, const Record& record)
{
    Walk root = tools::OpenFolder(record.root);
    if (root.end == Walk::End::Refused) {
        for (const RecordedFile& file : record.files)
            kept.Keep(file.path, root.why);
    } else if (root.end == Walk::End::Reached) {
        for (const RecordedFile& file : record.files)
            RemoveFile(kept, root.folder, record.root, file);
    }
    // Deepest first, and only while empty.
    std::vector<std::string> folders = record.folders;
    // In reverse order a longer path comes before its own prefix: "/opt/a/b", "/opt/a", "/opt".
    // Each folder is thus tried after those inside it.
    std::sort(folders.rbegin(), folders.rend());
    // An invalid descriptor tells RemoveFolder that the root is not open.
    const Descriptor none;
    for (const std::string& folder : folders)
        RemoveFolder(kept, root.end == Walk::End::Reached ? root.folder : none, record.root, folder);
}

std::vector<std::string> RecordNames(const Descriptor& installs)
{
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so it gets a duplicate and installs stays open
    // for reading and unlinking the records.
    DIR* listing = fdopendir(fcntl(installs.get(), F_DUPFD_CLOEXEC, 0));
    if (!listing)
        return names;
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with('.') && name.ends_with(".txt"))
            names.emplace_back(name);
    }
    closedir(listing);
    // readdir gives no fixed order; sorting makes the records run in the same order each time.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: remove_installs BUILD\n");
        return 2;
    }
    const std::string build = argv[1];
    const Descriptor buildFolder(open(build.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Descriptor installs(buildFolder.valid()
            ? openat(buildFolder.get(), "installs", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1);
    if (!installs.valid() && errno == ELOOP) {
        std::fprintf(stderr, "uninstall: '%s/installs' is a link, so no record in it is read\n", build.c_str());
        return 1;
    }
    // An installs folder that cannot be opened and one without records end alike, with status 1.
    const std::vector<std::string> names = installs.valid() ? RecordNames(installs) : std::vector<std::string>();
    if (names.empty()) {
        std::fprintf(stderr, "uninstall: nothing was installed from %s\n", build.c_str());
        return 1;
    }
    Kept kept;
    for (const std::string& name : names) {
        const std::string recordPath = build + "/installs/" + name;
        std::string why;
        const std::optional<std::string> bytes = ReadRecord(installs, name, why);
        // ParseRecord runs only if the bytes were read, so why holds the reason of whichever step
        // failed.
        const std::optional<Record> record = bytes ? ParseRecord(*bytes, why) : std::nullopt;
        if (!record) {
            kept.Keep(recordPath, why);
            continue;
        }
        Uninstall(kept, *record);
        // A record that was acted on goes, whatever Uninstall kept; one that could not be read or
        // parsed was skipped above and stays.
        unlinkat(installs.get(), name.c_str(), 0);
    }
    // The list of files CMake writes on install. It may be absent, so the result is not looked at.
    unlinkat(buildFolder.get(), "install_manifest.txt", 0);
    std::fflush(stdout);
    return kept.any ? 1 : 0;
}
