# The DOS release archive, the way BBS file areas take it: VXDORCNV.COM, the manual as plain
# text (VXDORCNV.DOC, 80 columns, CR LF), the file-area description (FILE_ID.DIZ, at most 10
# lines of at most 45 characters) and LICENSE.TXT, in build/dos/vxdorcnv-<version>-dos.zip.
# Included from the top CMakeLists.txt in the DOS build.

include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
vxdorcnv_find_program(VXDORCNV_GROFF groff-base groff)
vxdorcnv_find_program(VXDORCNV_AWK mawk awk)
set(vxdorcnv_dos_release_dir "${PROJECT_BINARY_DIR}/dos-release")
set(VXDORCNV_DOS_ARCHIVE "${PROJECT_BINARY_DIR}/vxdorcnv-${PROJECT_VERSION}-dos.zip")
configure_file("${PROJECT_SOURCE_DIR}/doc/FILE_ID.DIZ.in" "${PROJECT_BINARY_DIR}/FILE_ID.DIZ.lf"
               @ONLY)

set(vxdorcnv_dos_texts "${vxdorcnv_dos_release_dir}/VXDORCNV.DOC"
                       "${vxdorcnv_dos_release_dir}/FILE_ID.DIZ"
                       "${vxdorcnv_dos_release_dir}/LICENSE.TXT")
add_custom_command(
  OUTPUT ${vxdorcnv_dos_texts}
  COMMAND "${CMAKE_COMMAND}" -DGROFF=${VXDORCNV_GROFF} -DAWK=${VXDORCNV_AWK}
          -DMANUAL=${PROJECT_SOURCE_DIR}/doc/vxdorcnv.1
          -DDIZ=${PROJECT_BINARY_DIR}/FILE_ID.DIZ.lf -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DOUT=${vxdorcnv_dos_release_dir} -P ${PROJECT_SOURCE_DIR}/cmake/dos_release_texts.cmake
  DEPENDS "${PROJECT_SOURCE_DIR}/doc/vxdorcnv.1" "${PROJECT_BINARY_DIR}/FILE_ID.DIZ.lf"
          "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/cmake/dos_release_texts.cmake"
  COMMENT "DOS texts: VXDORCNV.DOC, FILE_ID.DIZ, LICENSE.TXT"
  VERBATIM)
# The archive's dates are the release's, so that two builds of one release make the same bytes.
add_custom_command(
  OUTPUT "${VXDORCNV_DOS_ARCHIVE}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${VXDORCNV_COM}" "${vxdorcnv_dos_release_dir}/VXDORCNV.COM"
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${VXDORCNV_DOS_ARCHIVE}" --format=zip
          "--mtime=2026-12-22 12:00:00 UTC" VXDORCNV.COM VXDORCNV.DOC FILE_ID.DIZ LICENSE.TXT
  WORKING_DIRECTORY "${vxdorcnv_dos_release_dir}"
  DEPENDS vxdorcnv_com "${VXDORCNV_COM}" ${vxdorcnv_dos_texts}
  COMMENT "DOS release archive ${VXDORCNV_DOS_ARCHIVE}"
  VERBATIM)
add_custom_target(vxdorcnv_dos_archive ALL DEPENDS "${VXDORCNV_DOS_ARCHIVE}")
