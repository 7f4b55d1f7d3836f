// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Reads one frame as the program does, in a process of its own whose
// address space may grow by at most ROOM bytes more, HELD of them taken
// first by the frame on show. Prints the reader's report, or "(read)".
// Usage: read_capped ROOM HELD FILE

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "services/services.h"

namespace {

// Volatile, so that the compiler keeps its allocation.
char* volatile frameOnShow = nullptr;

rlim_t AddressSpaceNow()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    const rlim_t limit = AddressSpaceNow() + std::strtoull(argv[1], nullptr, 10);
    const rlimit capped{limit, limit};
    if (::setrlimit(RLIMIT_AS, &capped) != 0)
        return 2;
    std::string said = "(read)";
    try {
        frameOnShow = new char[std::strtoull(argv[2], nullptr, 10)]();
        services::OpenPicture(argv[3]);
    } catch (const services::PictureError& error) {
        said = error.what();
    } catch (const std::bad_alloc&) {
        said = "(no room for the frame on show)";
    }
    std::fputs(said.c_str(), stdout);
    return 0;
}
