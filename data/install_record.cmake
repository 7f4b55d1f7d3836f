# SPDX-FileCopyrightText: 2026 Tivrane developers
# SPDX-License-Identifier: MIT

# Run at install time, first with RECORD_STEP "begin" and the install
# rules' DESTINATIONS, last with "end":
# records in BUILD_DIR/installs/ what one install (one prefix and DESTDIR)
# wrote and which folders it created, so that scripts/uninstall can remove
# those and nothing that was there before. A record's lines:
#   root ROOT                  where the install wrote, DESTDIR and prefix
#   file SIZE SHA256 PATH      each file it wrote
#   folder PATH                each folder it created

set(_tivrane_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

if(RECORD_STEP STREQUAL "begin")
  # A record is a line a path; a path of many lines could name any file.
  if(_tivrane_root MATCHES "\n")
    message(FATAL_ERROR "The install prefix and DESTDIR must not hold a newline: ${_tivrane_root}")
  endif()
  # The folders the install is about to write into, as the install rules
  # name them (DESTINATIONS), and each of their parents that is not there
  # yet.
  set(TIVRANE_MISSING_FOLDERS "")
  set(_tivrane_destinations "")
  foreach(_tivrane_destination IN LISTS DESTINATIONS)
    if(IS_ABSOLUTE "${_tivrane_destination}")
      set(_tivrane_folder "$ENV{DESTDIR}${_tivrane_destination}")
    else()
      set(_tivrane_folder "${_tivrane_root}/${_tivrane_destination}")
    endif()
    list(APPEND _tivrane_destinations "${_tivrane_folder}")
    while(NOT EXISTS "${_tivrane_folder}")
      list(APPEND TIVRANE_MISSING_FOLDERS "${_tivrane_folder}")
      get_filename_component(_tivrane_folder "${_tivrane_folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES TIVRANE_MISSING_FOLDERS)
  # Nowhere that another user could change, or reach through a link, lest
  # the install write over what they point it at.
  execute_process(COMMAND "${CHECK_PREFIX}" "${_tivrane_root}" ${_tivrane_destinations}
                  RESULT_VARIABLE _tivrane_unsafe ERROR_VARIABLE _tivrane_why ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT _tivrane_unsafe EQUAL 0)
    message(FATAL_ERROR "${_tivrane_why}")
  endif()
  return()
endif()

# One record for each place installed into; installing there again keeps
# the folders the first install created.
string(MD5 _tivrane_key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(_tivrane_record "${BUILD_DIR}/installs/${_tivrane_key}.txt")
set(_tivrane_folders "")
if(EXISTS "${_tivrane_record}")
  file(STRINGS "${_tivrane_record}" _tivrane_folders REGEX "^folder ")
  list(TRANSFORM _tivrane_folders REPLACE "^folder " "")
endif()
foreach(_tivrane_folder IN LISTS TIVRANE_MISSING_FOLDERS)
  if(IS_DIRECTORY "${_tivrane_folder}")
    list(APPEND _tivrane_folders "${_tivrane_folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES _tivrane_folders)
set(_tivrane_lines "root ${_tivrane_root}\n")
# Each file with its size and SHA-256, so that uninstalling removes only
# the file this install wrote.
foreach(_tivrane_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  set(_tivrane_path "$ENV{DESTDIR}${_tivrane_file}")
  file(SIZE "${_tivrane_path}" _tivrane_size)
  file(SHA256 "${_tivrane_path}" _tivrane_hash)
  string(APPEND _tivrane_lines "file ${_tivrane_size} ${_tivrane_hash} ${_tivrane_path}\n")
endforeach()
foreach(_tivrane_folder IN LISTS _tivrane_folders)
  string(APPEND _tivrane_lines "folder ${_tivrane_folder}\n")
endforeach()
file(WRITE "${_tivrane_record}" "${_tivrane_lines}")
