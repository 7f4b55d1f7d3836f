# SPDX-FileCopyrightText: 2026 Tivrane developers
# SPDX-License-Identifier: MIT

# Run at install time: writes the desktop entry for the prefix installed
# into, with Exec and Path quoted and escaped as freedesktop.org's desktop
# entry format asks, whatever characters the prefix holds.
# In: ENTRY_IN, ENTRY_OUT, EXEC_PATH, DEMO_PATH.

# The escapes of a string value: \\, \n, \t, \r, and \s for a leading space.
function(escape_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\t" "\\t" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  string(REGEX REPLACE "^ " "\\\\s" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# One Exec argument: in double quotes, with ", `, $ and \ escaped inside
# them and % doubled, as no field code; then escaped as a string.
function(quote_exec_argument out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "`" "\\`" value "${value}")
  string(REPLACE "$" "\\$" value "${value}")
  string(REPLACE "%" "%%" value "${value}")
  escape_string(value "\"${value}\"")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

quote_exec_argument(TIVRANE_EXEC "${EXEC_PATH}")
# GLib looks for the program before it expands %% (2.74 does), and finds
# no program by a name with %% in it: where the name holds a percent sign,
# env, which it finds, starts the program by the expanded name.
if(EXEC_PATH MATCHES "%")
  set(TIVRANE_EXEC "env ${TIVRANE_EXEC}")
endif()
escape_string(TIVRANE_DEMO_DIR "${DEMO_PATH}")
configure_file("${ENTRY_IN}" "${ENTRY_OUT}" @ONLY)
