# SPDX-FileCopyrightText: 2026 Tivrane developers
# SPDX-License-Identifier: MIT

# The upstream version a Debian version was made from: without its epoch
# and Debian revision, and without the suffixes Debian's own rebuilds add to
# a native version: +bN (binNMU), +nmuN, +debNNuN (stable updates) and
# ~bpoNN+N or ~debNNuN (backports, updates of a release before).
function(upstream_version out debian_version)
  string(REGEX REPLACE "^[0-9]+:" "" version "${debian_version}")
  string(REGEX REPLACE "-[^-]*$" "" version "${version}")
  string(REGEX REPLACE "((\\+b|\\+nmu)[0-9]+|[+~]deb[0-9]+u[0-9]+|~bpo[0-9]+\\+[0-9]+)+$" "" version "${version}")
  set(${out} "${version}" PARENT_SCOPE)
endfunction()
