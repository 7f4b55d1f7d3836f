// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Folders that root, installing or uninstalling, may act in: folders whose
// entries nobody but root and the user it runs as can change, reached from
// "/" one component at a time by descriptor, so that nobody can swap what a
// path leads to between a check and its use. sshd's StrictModes reasons the
// same way: a folder that another user owns, or that anyone, or a group
// with another user in it, may write to, is refused, unless it has the
// sticky bit, where only the owner of an entry can rename or remove it and
// every entry we go on through is checked to be ours.

#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace tools {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Links followed on the way to an install's root at most, as the kernel's
// own path walk allows.
inline constexpr int kMaxLinks = 40;

// Where a walk ended: at the folder asked for, at a component that is not
// there, or refused.
struct Walk {
    enum class End { Reached, Missing, Refused };
    End end = End::Refused;
    // The last folder reached (the one asked for, or the one that lacks
    // the next component) and its path as walked.
    Descriptor folder;
    std::string path;
    // Why the walk was refused, or the component that is missing.
    std::string why;
};

// Whether someone other than root and us can change what the folder holds.
// Says why in words, or gives an empty string.
std::string ChangeableByOthers(const struct stat& folder);
// Whether someone other than root and us can add an entry to the folder,
// the sticky bit notwithstanding.
bool OthersCanAdd(const struct stat& folder);
// Whether an entry is root's or ours.
bool Ours(const struct stat& entry);

// The components of a path, split at its slashes, empty ones left out.
std::vector<std::string> Components(std::string_view path);

// Opens an absolute path's folder from "/" down. A link is followed only
// where it lies in a folder we trust and is ours, for at most kMaxLinks.
Walk OpenFolder(const std::string& absolutePath);

// Opens the folder at components below an open trusted folder, following
// no link and taking no "." or "..".
Walk OpenFolderBelow(const Descriptor& top, const std::string& topPath, const std::vector<std::string>& components);

} // namespace tools
