# Install rules and the Debian package for vxdorcnv.
# Included from the top CMakeLists.txt once the vxdorcnv target exists; `cpack -G DEB` in the
# build directory then writes vxdorcnv_<version>_<arch>.deb there.

include(GNUInstallDirs)

# The package's own name, not PROJECT_NAME: Debian wants the docs under the package's name.
set(VXDORCNV_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/vxdorcnv")

# The Debian changelog entry of this release (its version is PROJECT_VERSION), dated
# VXDORCNV_RELEASE_DATE in the form Debian wants. A new version gets a new text here.
function(vxdorcnv_changelog_date out date)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) ([0-9:]+)$")
    message(FATAL_ERROR "VXDORCNV_RELEASE_DATE ${date}: not YYYY-MM-DD HH:MM:SS")
  endif()
  set(year ${CMAKE_MATCH_1})
  set(y ${year})
  set(day ${CMAKE_MATCH_3})
  set(time ${CMAKE_MATCH_4})
  math(EXPR month "${CMAKE_MATCH_2} - 1")
  # The weekday by Sakamoto's method (0 is a Sunday): January and February count with the year
  # before, so that a leap day falls at its end.
  set(shifts 0 3 2 5 0 3 5 1 4 6 2 4)
  list(GET shifts ${month} shift)
  if(month LESS 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${shift} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday)
  list(GET months ${month} month)
  set(${out} "${weekday}, ${day} ${month} ${year} ${time} +0000" PARENT_SCOPE)
endfunction()
vxdorcnv_changelog_date(VXDORCNV_CHANGELOG_DATE "${VXDORCNV_RELEASE_DATE}")
set(VXDORCNV_CHANGELOG_CHANGES "  * First release of the package.")
set(VXDORCNV_MAINTAINER "vxdorcnv developers <vxdorcnv@example.org>")

# Directories made by `make install` and by CPack's staging: a umask of 002 must not end up
# as group-writable directories in the package, which lintian rejects.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(vxdorcnv_doc_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# --- Generated documents -------------------------------------------------------------------

include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
vxdorcnv_find_program(VXDORCNV_GZIP gzip gzip)
set(vxdorcnv_gen_dir "${PROJECT_BINARY_DIR}/install")

# The copyright file is derived from LICENSE so that the two cannot drift apart.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" vxdorcnv_license)
if(NOT vxdorcnv_license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line followed by the licence text")
endif()
set(vxdorcnv_copyright_holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" vxdorcnv_license_text)
# Machine-readable copyright format: the text indented by one blank, empty lines as " .".
string(REPLACE "\n\n" "\n.\n" vxdorcnv_license_text "${vxdorcnv_license_text}")
string(REPLACE "\n" "\n " vxdorcnv_license_text " ${vxdorcnv_license_text}")
# Debian calls this licence text "Expat"; "MIT" names several different texts there.
file(CONFIGURE OUTPUT "${vxdorcnv_gen_dir}/copyright" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: vxdorcnv
Upstream-Contact: @VXDORCNV_MAINTAINER@

Files: *
Copyright: @vxdorcnv_copyright_holder@
License: Expat
@vxdorcnv_license_text@
")

# A native package (the version has no Debian revision) keeps its changelog as changelog.gz.
file(CONFIGURE OUTPUT "${vxdorcnv_gen_dir}/changelog" @ONLY CONTENT
"vxdorcnv (@PROJECT_VERSION@) unstable; urgency=medium

@VXDORCNV_CHANGELOG_CHANGES@

 -- @VXDORCNV_MAINTAINER@  @VXDORCNV_CHANGELOG_DATE@
")

# gzip -9n: best compression and no name or time stamp in the header, as Debian expects of
# manual pages and changelogs; without -n every build would differ. gzip replaces the copy
# by the .gz, so the copy is made again on each run.
set(vxdorcnv_gz_files)
foreach(vxdorcnv_doc IN ITEMS "${PROJECT_SOURCE_DIR}/doc/vxdorcnv.1"
                              "${vxdorcnv_gen_dir}/changelog")
  get_filename_component(vxdorcnv_doc_name "${vxdorcnv_doc}" NAME)
  set(vxdorcnv_gz "${vxdorcnv_gen_dir}/gz/${vxdorcnv_doc_name}.gz")
  add_custom_command(
    OUTPUT "${vxdorcnv_gz}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${vxdorcnv_doc}" "${vxdorcnv_gen_dir}/gz/${vxdorcnv_doc_name}"
    COMMAND "${VXDORCNV_GZIP}" -9nf "${vxdorcnv_gen_dir}/gz/${vxdorcnv_doc_name}"
    DEPENDS "${vxdorcnv_doc}"
    COMMENT "Compressing ${vxdorcnv_doc_name}"
    VERBATIM)
  list(APPEND vxdorcnv_gz_files "${vxdorcnv_gz}")
endforeach()
add_custom_target(vxdorcnv_compressed_docs ALL DEPENDS ${vxdorcnv_gz_files})

# --- Install rules -------------------------------------------------------------------------

install(TARGETS vxdorcnv RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# A plain strip keeps the compiler's .comment section; Debian's own tools drop it too.
find_program(VXDORCNV_OBJCOPY NAMES "${CMAKE_OBJCOPY}" objcopy)
if(VXDORCNV_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${VXDORCNV_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:vxdorcnv>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endif()
install(FILES "${vxdorcnv_gen_dir}/gz/vxdorcnv.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" PERMISSIONS ${vxdorcnv_doc_permissions})
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/LICENSE"
        DESTINATION "${VXDORCNV_DOC_DIR}" PERMISSIONS ${vxdorcnv_doc_permissions})
# What only a Debian package carries goes into a component of its own, which a plain
# `cmake --install` leaves out and the package takes in (CPACK_COMPONENTS_ALL below).
install(FILES "${vxdorcnv_gen_dir}/copyright" "${vxdorcnv_gen_dir}/gz/changelog.gz"
        DESTINATION "${VXDORCNV_DOC_DIR}" PERMISSIONS ${vxdorcnv_doc_permissions}
        COMPONENT debian EXCLUDE_FROM_ALL)
# Static on purpose: the one binary runs on any board host, in a chroot or next to a DOS
# emulator, without matching libraries. Lintian treats a static binary as an error unless
# the package says so.
if(VXDORCNV_STATIC)
  file(CONFIGURE OUTPUT "${vxdorcnv_gen_dir}/lintian-overrides" CONTENT
"# Statically linked on purpose, so that it runs without matching libraries on any board host.
vxdorcnv: statically-linked-binary [usr/bin/vxdorcnv]
")
  install(FILES "${vxdorcnv_gen_dir}/lintian-overrides"
          DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides" RENAME vxdorcnv
          PERMISSIONS ${vxdorcnv_doc_permissions} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
# Executable, so that a sysop can try it where it lies before copying and adapting it.
install(PROGRAMS "${PROJECT_SOURCE_DIR}/examples/run-door.sh"
        DESTINATION "${VXDORCNV_DOC_DIR}/examples"
        PERMISSIONS ${vxdorcnv_doc_permissions} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
install(FILES "${PROJECT_SOURCE_DIR}/examples/board/VXDOORS.DAT"
        DESTINATION "${VXDORCNV_DOC_DIR}/examples/board" PERMISSIONS ${vxdorcnv_doc_permissions})
install(FILES "${PROJECT_SOURCE_DIR}/examples/board/door1/DORINFO1.DEF"
        DESTINATION "${VXDORCNV_DOC_DIR}/examples/board/door1"
        PERMISSIONS ${vxdorcnv_doc_permissions})

# VXDORCNV.COM for DOSBox and dosemu2 users, built by the dos preset: data for an emulator, not a
# program of this system, so it is not executable here.
set(VXDORCNV_DOS_COM "" CACHE FILEPATH "A VXDORCNV.COM built by the dos preset, to ship in the package")
if(VXDORCNV_DOS_COM)
  if(NOT EXISTS "${VXDORCNV_DOS_COM}")
    message(FATAL_ERROR "VXDORCNV_DOS_COM: no file ${VXDORCNV_DOS_COM}; build the dos preset first")
  endif()
  install(FILES "${VXDORCNV_DOS_COM}" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/vxdorcnv/dos"
          PERMISSIONS ${vxdorcnv_doc_permissions})
endif()

# --- Debian package ------------------------------------------------------------------------

set(CPACK_GENERATOR "DEB")
# One package of everything: the files of every install() without a component, and the
# Debian-only ones.
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME "vxdorcnv")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${VXDORCNV_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert BBS door drop files from VXDOORS.DAT to DORINFO1.DEF")
# No semicolons here: CPack would read them as list separators.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"vxdorcnv runs in a bulletin board system node's working directory just
before a door (an external program) starts. It reads the VXDOORS.DAT drop
file written by the board and writes the caller's details as DORINFO1.DEF,
the twelve-line drop file that many doors expect.

DOS-style names are mapped to Linux paths, with drive letters taken from
environment variables, so that DOS doors run under DOSBox or dosemu can be
served as well. The drop file is replaced atomically, and the exit status
tells the calling script what went wrong.")
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_PACKAGE_NAME "vxdorcnv")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VXDORCNV_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# A cross build's toolchain file names the target's architecture; a native build is the machine's.
find_program(VXDORCNV_DPKG dpkg)
if(VXDORCNV_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${VXDORCNV_DEBIAN_ARCHITECTURE}")
elseif(VXDORCNV_DPKG)
  execute_process(COMMAND "${VXDORCNV_DPKG}" --print-architecture
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

# The release build is static and needs no Depends. dpkg-shlibdeps only looks at dynamically
# linked files, so it adds nothing then, and gives a correct Depends (libc6, libstdc++6) to a
# package made from a dynamic build (VXDORCNV_STATIC=OFF) instead of a package that lies.
find_program(VXDORCNV_FILE file)
find_program(VXDORCNV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VXDORCNV_FILE AND VXDORCNV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT VXDORCNV_STATIC)
  message(WARNING "file or dpkg-shlibdeps missing: a .deb of this dynamic build gets no Depends "
                  "(install the Debian packages file and dpkg-dev)")
endif()

include(CPack)
