# SPDX-FileCopyrightText: 2026 Tivrane developers
# SPDX-License-Identifier: MIT

# The versions Debian's rebuilds give a release of 1.00 are 1.00's; another
# release, or the same number written otherwise, is not.
include(${CMAKE_CURRENT_LIST_DIR}/../../data/release_version.cmake)
set(failures "")
foreach(debian_version 1.00 1:1.00 1.00+b1 1.00+nmu1 1.00+deb12u1 1.00+deb12u1+b2 1.00~bpo11+1 1.00~deb11u1
                       1.00-1 1.00-1+b1 1.00-1.1 1.00-1+deb12u1 1:1.00-3~bpo12+1)
  upstream_version(upstream "${debian_version}")
  if(NOT upstream STREQUAL "1.00")
    string(APPEND failures "\n  ${debian_version} taken as ${upstream}, not 1.00")
  endif()
endforeach()
foreach(debian_version 1.01 1.0 1.001 11.00 1.00+git1 1.00+b 1.00nmu1 1.01-1 1.01+b1 1.0-1)
  upstream_version(upstream "${debian_version}")
  if(upstream STREQUAL "1.00")
    string(APPEND failures "\n  ${debian_version} taken as 1.00")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "upstream versions:${failures}")
endif()
