// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Refuses an install, before it writes anything, where another user could
// change where it writes: a folder on the way from "/" that they can
// change, a link below the install's root, or a missing folder they could
// make first (data/install_record.cmake runs it). Said on stderr.
// Usage: check_prefix ROOT FOLDER...

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/trusted_folder.h"

namespace {

using tools::Walk;

// Why the folder a walk reached cannot be written in safely, or "".
std::string Unsafe(const Walk& walk)
{
    if (walk.end == Walk::End::Refused)
        return walk.why;
    struct stat folder {};
    if (walk.end == Walk::End::Missing && (fstat(walk.folder.get(), &folder) != 0 || tools::OthersCanAdd(folder)))
        return "another user could make '" + (walk.path == "/" ? "" : walk.path) + "/" + walk.why
            + "' before the install does";
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: check_prefix ROOT FOLDER...\n");
        return 2;
    }
    const std::string root = argv[1];
    const Walk rootWalk = tools::OpenFolder(root);
    std::string why = Unsafe(rootWalk);
    const std::string prefix = root.ends_with('/') ? root : root + "/";
    for (int i = 2; i < argc && why.empty() && rootWalk.end == Walk::End::Reached; ++i) {
        const std::string folder = argv[i];
        if (folder == root)
            continue;
        if (!folder.starts_with(prefix)) {
            why = "'" + folder + "' is not under it";
            break;
        }
        why = Unsafe(tools::OpenFolderBelow(rootWalk.folder, root, tools::Components(folder.substr(prefix.size()))));
    }
    if (why.empty())
        return 0;
    std::fprintf(stderr,
        "Refusing to install into '%s': %s. Install where only you and root can change the folders, "
        "and no link lies below the prefix.\n",
        root.c_str(), why.c_str());
    return 1;
}
