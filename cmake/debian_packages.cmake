# What the build takes from Debian: each check that fails names the package that brings the
# missing program or file, so that a configure on a machine without it says what to install.
# .ci/packages lists the same packages, and tests/run-all installs them.

include_guard(GLOBAL)

function(vxdorcnv_missing what package)
  message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
                      "(as root: apt-get install ${package}), or run tests/run-all, which "
                      "installs every package of .ci/packages that the tests need")
endfunction()

# vxdorcnv_find_program(VARIABLE PACKAGE NAME...): find_program(VARIABLE NAMES NAME...), and stop
# with PACKAGE's name when none is found.
function(vxdorcnv_find_program variable package)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    list(JOIN ARGN " or " names)
    vxdorcnv_missing("${names}" ${package})
  endif()
endfunction()

# vxdorcnv_require_file(PATH PACKAGE WHAT): stop with PACKAGE's name when PATH does not exist.
function(vxdorcnv_require_file path package what)
  if(NOT EXISTS "${path}")
    vxdorcnv_missing("${what} (${path})" ${package})
  endif()
endfunction()

# GoogleTest of the build machine, for the native tests and the DOS tests' runner.
macro(vxdorcnv_find_gtest)
  find_package(GTest)
  if(NOT GTest_FOUND)
    vxdorcnv_missing("GoogleTest" libgtest-dev)
  endif()
endmacro()
