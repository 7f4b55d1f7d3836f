// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "tools/trusted_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

namespace tools {

// Closes the descriptor it holds before taking the other's, and leaves the other at -1 so that
// only one of them closes it. Without the self test, a self-move would keep a number that was just
// closed.
Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        close(m_fd);
}

namespace {

bool OurUid(uid_t uid)
{
    return uid == 0 || uid == geteuid();
}

// Whether a group has nobody in it but root and us, as a user's private
// group (what a umask of 002 is for) and root's have: a group no entry
// names may still be some process's, so it counts as others'.
bool GroupOnlyOurs(gid_t gid)
{
    // A group can reach a user in two ways, and both are checked: the members its entry lists, and
    // the users whose primary group it is, which that list need not name.
    const group* entry = getgrgid(gid);
    if (!entry)
        return false;
    for (char** member = entry->gr_mem; *member; ++member) {
        // A listed member without a user entry counts as somebody else.
        const passwd* user = getpwnam(*member);
        if (!user || !OurUid(user->pw_uid))
            return false;
    }
    bool onlyOurs = true;
    setpwent();
    while (const passwd* user = getpwent())
        onlyOurs = onlyOurs && (user->pw_gid != gid || OurUid(user->pw_uid));
    endpwent();
    return onlyOurs;
}

// The mode bit is tested first, so the user database is read only for folders their group can
// write to.
bool OthersInGroupCanWrite(const struct stat& folder)
{
    return (folder.st_mode & S_IWGRP) != 0 && !GroupOnlyOurs(folder.st_gid);
}

} // namespace

bool Ours(const struct stat& entry)
{
    return OurUid(entry.st_uid);
}

// Returns the reason, or "" if others cannot replace what is in the folder. In a sticky folder
// others may add entries but not rename or delete ours, so a root-owned folder of mode 1777
// passes.
std::string ChangeableByOthers(const struct stat& folder)
{
    if (!Ours(folder))
        return "it belongs to another user";
    if ((folder.st_mode & S_ISVTX) == 0) {
        if (folder.st_mode & S_IWOTH)
            return "anyone may write to it";
        if (OthersInGroupCanWrite(folder))
            return "other users of its group may write to it";
    }
    return {};
}

// Unlike ChangeableByOthers, this disregards the sticky bit, as it does not stop anyone from
// creating a new name: a folder of mode 1777 passes there and is true here.
bool OthersCanAdd(const struct stat& folder)
{
    return !Ours(folder) || (folder.st_mode & S_IWOTH) != 0 || OthersInGroupCanWrite(folder);
}

// Drops empty components but keeps dots for the callers to judge: "//usr/./lib/" gives "usr", ".",
// "lib".
std::vector<std::string> Components(std::string_view path)
{
    std::vector<std::string> components;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (!component.empty())
            components.emplace_back(component);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return components;
}

namespace {

std::string Joined(const std::string& folder, const std::string& name)
{
    // "/" already ends in a slash; the case avoids "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

Walk Ended(Walk::End end, Descriptor folder, std::string path, std::string why)
{
    Walk walk;
    walk.end = end;
    walk.folder = std::move(folder);
    walk.path = std::move(path);
    walk.why = std::move(why);
    return walk;
}

Walk Refused(std::string why)
{
    return Ended(Walk::End::Refused, Descriptor(), {}, std::move(why));
}

// One component walked: the folder it opened, or why not, or that it is a
// link, which the caller follows or refuses.
struct Step {
    Walk walk;
    bool link = false;
};

// Opens the folder name in parent, refusing one that others can change.
Step Enter(const Descriptor& parent, const std::string& parentPath, const std::string& name)
{
    const std::string path = Joined(parentPath, name);
    Descriptor child(openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!child.valid()) {
        // Saved because the fstatat below may overwrite errno before the message is made.
        const int error = errno;
        if (error == ENOENT)
            return {Ended(Walk::End::Missing, Descriptor(), path, name)};
        struct stat entry {};
        // Looks at the entry only to explain the failed open: a link is handed back to the caller
        // through the link flag, anything else becomes a refusal.
        if (fstatat(parent.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(entry.st_mode))
                return {Ended(Walk::End::Refused, Descriptor(), path, {}), true};
            if (!S_ISDIR(entry.st_mode))
                return {Refused("'" + path + "' is not a folder")};
        }
        return {Refused("'" + path + "': " + std::strerror(error))};
    }
    struct stat folder {};
    // The status comes from the open descriptor, so the owner and mode checked are those of the
    // very folder returned.
    if (fstat(child.get(), &folder) != 0)
        return {Refused("'" + path + "': " + std::strerror(errno))};
    if (const std::string why = ChangeableByOthers(folder); !why.empty())
        return {Refused("'" + path + "' can be changed by another user: " + why)};
    return {Ended(Walk::End::Reached, std::move(child), path, {})};
}

} // namespace

// Walks from "/" with each folder on the way held open in levels, and the components still to go
// in pending. Links are followed by putting their targets into pending, so each folder they lead
// through is checked by Enter too.
Walk OpenFolder(const std::string& absolutePath)
{
    if (absolutePath.empty() || absolutePath.front() != '/')
        return Refused("'" + absolutePath + "' is not an absolute path");
    struct Level {
        Descriptor folder;
        std::string path;
    };
    std::vector<Level> levels;
    Descriptor top(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat topStatus {};
    if (!top.valid() || fstat(top.get(), &topStatus) != 0)
        return Refused(std::string("'/': ") + std::strerror(errno));
    if (const std::string why = ChangeableByOthers(topStatus); !why.empty())
        return Refused("'/' can be changed by another user: " + why);
    levels.push_back({std::move(top), "/"});

    const std::vector<std::string> components = Components(absolutePath);
    std::deque<std::string> pending(components.begin(), components.end());
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        if (name == ".")
            continue;
        // Goes back to the parent already held open instead of looking ".." up; at "/" it stays
        // there.
        if (name == "..") {
            if (levels.size() > 1)
                levels.pop_back();
            continue;
        }
        Level& here = levels.back();
        Step step = Enter(here.folder, here.path, name);
        // Hands back the last folder that exists, with the first missing name in why. For
        // "/opt/new/lib" without "new", path is "/opt" and why is "new".
        if (step.walk.end == Walk::End::Missing)
            return Ended(Walk::End::Missing, std::move(here.folder), here.path, name);
        if (step.link) {
            // A link in a folder we trust stays as it is: only its owner
            // could replace it, in a sticky folder.
            struct stat link {};
            if (fstatat(here.folder.get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !Ours(link))
                return Refused("'" + step.walk.path + "' is a link that belongs to another user");
            // Also ends a loop of links, which would otherwise refill pending forever.
            if (++links > kMaxLinks)
                return Refused("'" + absolutePath + "' goes through more than " + std::to_string(kMaxLinks) + " links");
            char target[PATH_MAX];
            const ssize_t length = readlinkat(here.folder.get(), name.c_str(), target, sizeof target);
            // readlinkat does not say when it cuts a target short, so a full buffer is taken as
            // unreadable. It adds no closing zero either, hence the explicit length below.
            if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
                return Refused("'" + step.walk.path + "': the link cannot be read");
            const std::string_view targetPath(target, static_cast<std::size_t>(length));
            const std::vector<std::string> targetComponents = Components(targetPath);
            // The link's own name has left the queue, so its target takes its place: "link/c" with
            // a target of "x/y" leaves x, y, c, looked up from the folder holding the link.
            pending.insert(pending.begin(), targetComponents.begin(), targetComponents.end());
            // An absolute target starts again at "/", which is levels[0] and stays open.
            if (targetPath.front() == '/')
                levels.erase(levels.begin() + 1, levels.end());
            continue;
        }
        if (step.walk.end == Walk::End::Refused)
            return std::move(step.walk);
        levels.push_back({std::move(step.walk.folder), std::move(step.walk.path)});
    }
    return Ended(Walk::End::Reached, std::move(levels.back().folder), levels.back().path, {});
}

// The stricter walk: a link, "." or ".." is refused, so the result cannot lie outside top. top
// itself is not checked again, and with no components the result is top.
Walk OpenFolderBelow(const Descriptor& top, const std::string& topPath, const std::vector<std::string>& components)
{
    // A duplicate, so the caller keeps its own descriptor while the walk closes or returns this
    // one.
    Descriptor folder(fcntl(top.get(), F_DUPFD_CLOEXEC, 0));
    if (!folder.valid())
        return Refused("'" + topPath + "': " + std::strerror(errno));
    std::string path = topPath;
    for (const std::string& name : components) {
        if (name == "." || name == "..") {
            // Appended, not a chain of + from a quote: GCC 12 warns there of
            // an overlap that cannot happen (its bug 105329).
            std::string why = "'";
            why.append(Joined(path, name)).append("' is not a plain path below '").append(topPath).append("'");
            return Refused(why);
        }
        Step step = Enter(folder, path, name);
        // As in OpenFolder, the result holds the existing parent and the missing name, not the
        // joined path Enter gave.
        if (step.walk.end == Walk::End::Missing)
            return Ended(Walk::End::Missing, std::move(folder), path, name);
        if (step.link)
            return Refused("reached through a link at '" + step.walk.path + "'");
        if (step.walk.end == Walk::End::Refused)
            return std::move(step.walk);
        // The move closes the parent, now no longer needed: with no "..", the walk never goes back
        // up.
        folder = std::move(step.walk.folder);
        path = std::move(step.walk.path);
    }
    return Ended(Walk::End::Reached, std::move(folder), path, {});
}

} // namespace tools
