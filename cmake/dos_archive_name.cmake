# The DOS release archive's name, which a BBS file area takes as it is: 8.3, VXDC and one digit
# for each part of the version (VXDC100.ZIP for 1.0.0). A part of two digits is refused rather
# than squeezed in, so that no two versions share a name.
#
#   cmake -DVERSION=1.0.0 -P cmake/dos_archive_name.cmake    prints the name, or fails

function(vxdorcnv_dos_archive_name out version)
  if(NOT version MATCHES "^([0-9])\\.([0-9])\\.([0-9])$")
    message(FATAL_ERROR "version ${version}: the DOS release archive is named VXDC and one digit "
                        "for each of the three parts of the version (VXDC100.ZIP for 1.0.0), "
                        "which this version does not fit: give it another name here")
  endif()
  set(${out} "VXDC${CMAKE_MATCH_1}${CMAKE_MATCH_2}${CMAKE_MATCH_3}.ZIP" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vxdorcnv_dos_archive_name(name "${VERSION}")
  message("${name}")
endif()
