# SPDX-FileCopyrightText: 2026 Tivrane developers
# SPDX-License-Identifier: MIT
# Builds for another Debian architecture with Debian's cross compiler,
# against the sysroot scripts/cross-sysroot lays, and runs what it builds
# under qemu-user (i386 natively). Qt's tools (moc, rcc, lrelease) are the
# host's. Set TIVRANE_CROSS_ARCH (s390x, arm64, i386) and
# TIVRANE_CROSS_SYSROOT.

set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TIVRANE_CROSS_ARCH TIVRANE_CROSS_SYSROOT)
if(TIVRANE_CROSS_ARCH STREQUAL "s390x")
  set(CMAKE_SYSTEM_PROCESSOR s390x)
  set(triplet s390x-linux-gnu)
  set(emulator qemu-s390x)
elseif(TIVRANE_CROSS_ARCH STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(triplet aarch64-linux-gnu)
  set(emulator qemu-aarch64)
elseif(TIVRANE_CROSS_ARCH STREQUAL "i386")
  set(CMAKE_SYSTEM_PROCESSOR i686)
  set(triplet i386-linux-gnu)
  set(emulator "")
else()
  message(FATAL_ERROR "TIVRANE_CROSS_ARCH is s390x, arm64 or i386, not \"${TIVRANE_CROSS_ARCH}\"")
endif()
set(sysroot "${TIVRANE_CROSS_SYSROOT}")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})
string(REPLACE "i386" "i686" compiler_triplet ${triplet})
set(CMAKE_C_COMPILER ${compiler_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${compiler_triplet}-g++)
if(emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator})
endif()

# The compiler's own C and C++ headers stand first; the sysroot's are
# looked in after them, for the libraries' headers.
set(CMAKE_CXX_FLAGS_INIT "-idirafter ${sysroot}/usr/include/${triplet} -idirafter ${sysroot}/usr/include")
# Libraries the linked ones need are found in the sysroot; i386 programs,
# which run natively, find the sysroot's loader and libraries from
# anywhere, with nothing of them installed.
set(link_flags "-Wl,-rpath-link,${sysroot}/lib/${triplet}:${sysroot}/usr/lib/${triplet}")
if(TIVRANE_CROSS_ARCH STREQUAL "i386")
  # An old-style rpath, which the libraries' own dependencies go by too.
  string(APPEND link_flags " -Wl,--dynamic-linker,${sysroot}/lib/ld-linux.so.2 -Wl,--disable-new-dtags"
         " -Wl,-rpath,${sysroot}/lib/${triplet}:${sysroot}/usr/lib/${triplet}")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")

set(CMAKE_FIND_ROOT_PATH "${sysroot}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr)
# Linguist's CMake files name its tools alone, so the host's serve.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE host_triplet
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_triplet}/cmake CACHE PATH "")
set(Qt6LinguistTools_DIR /usr/lib/${host_triplet}/cmake/Qt6LinguistTools CACHE PATH "")

set(ENV{PKG_CONFIG_LIBDIR} "${sysroot}/usr/lib/${triplet}/pkgconfig:${sysroot}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${sysroot}")
