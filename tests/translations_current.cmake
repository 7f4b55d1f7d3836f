# SPDX-FileCopyrightText: 2026 Tivrane developers
# SPDX-License-Identifier: MIT

# Fails where a .ts file is not what lupdate makes of it from the sources
# as they stand: a text added, changed or gone since it was translated.
# In: LUPDATE, OPTIONS, SOURCES, TS_FILES (lists joined by "|"), SCRATCH.
foreach(list OPTIONS SOURCES TS_FILES)
  string(REPLACE "|" ";" ${list} "${${list}}")
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  configure_file("${ts}" "${SCRATCH}/${name}" COPYONLY)
  execute_process(COMMAND "${LUPDATE}" ${OPTIONS} ${SOURCES} -ts "${SCRATCH}/${name}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${ts}" kept)
  file(READ "${SCRATCH}/${name}" current)
  if(NOT kept STREQUAL current)
    execute_process(COMMAND diff -u "${ts}" "${SCRATCH}/${name}")
    message(FATAL_ERROR "${name} is not up to date with the sources: build the update_translations target "
                        "and translate what it marks unfinished")
  endif()
endforeach()
