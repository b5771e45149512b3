# The DOS release archive, the way BBS file areas take it: VXDORCNV.COM, its manual for DOS
# sysops (VXDORCNV.DOC: 79 columns, CR LF, ASCII), the file-area description (FILE_ID.DIZ, at most
# 10 lines of at most 45 characters) and LICENSE.TXT, in build/dos/VXDC<major><minor><patch>.ZIP.
# Included from the top CMakeLists.txt in the DOS build.

include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
vxdorcnv_find_program(VXDORCNV_PYTHON python3 python3)
include(${CMAKE_CURRENT_LIST_DIR}/dos_archive_name.cmake)
vxdorcnv_dos_archive_name(VXDORCNV_DOS_ARCHIVE_NAME "${PROJECT_VERSION}")
set(vxdorcnv_dos_release_dir "${PROJECT_BINARY_DIR}/dos-release")
set(VXDORCNV_DOS_ARCHIVE "${PROJECT_BINARY_DIR}/${VXDORCNV_DOS_ARCHIVE_NAME}")
# The members of the archive, in its order.
set(VXDORCNV_DOS_RELEASE_FILES VXDORCNV.COM VXDORCNV.DOC FILE_ID.DIZ LICENSE.TXT)
configure_file("${PROJECT_SOURCE_DIR}/doc/FILE_ID.DIZ.in" "${PROJECT_BINARY_DIR}/FILE_ID.DIZ.lf"
               @ONLY)

set(vxdorcnv_dos_texts "${vxdorcnv_dos_release_dir}/VXDORCNV.DOC"
                       "${vxdorcnv_dos_release_dir}/FILE_ID.DIZ"
                       "${vxdorcnv_dos_release_dir}/LICENSE.TXT")
# VXDORCNV.DOC takes its memory figure from the linked image, so it is made again with it.
add_custom_command(
  OUTPUT ${vxdorcnv_dos_texts}
  COMMAND "${CMAKE_COMMAND}" -DDOC=${PROJECT_SOURCE_DIR}/doc/vxdorcnv.doc.in
          -DVERSION=${PROJECT_VERSION} -DNM=${CMAKE_NM} -DELF=$<TARGET_FILE:vxdorcnv_com>
          -DDIZ=${PROJECT_BINARY_DIR}/FILE_ID.DIZ.lf -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
          -DOUT=${vxdorcnv_dos_release_dir} -P ${PROJECT_SOURCE_DIR}/cmake/dos_release_texts.cmake
  DEPENDS "${PROJECT_SOURCE_DIR}/doc/vxdorcnv.doc.in" vxdorcnv_com "$<TARGET_FILE:vxdorcnv_com>"
          "${PROJECT_BINARY_DIR}/FILE_ID.DIZ.lf" "${PROJECT_SOURCE_DIR}/LICENSE"
          "${PROJECT_SOURCE_DIR}/cmake/dos_release_texts.cmake"
  COMMENT "DOS texts: VXDORCNV.DOC, FILE_ID.DIZ, LICENSE.TXT"
  VERBATIM)
# Dated the release's day, or SOURCE_DATE_EPOCH's when it is set at build time, never the build
# machine's clock or zone: two builds of one commit give the same bytes.
add_custom_command(
  OUTPUT "${VXDORCNV_DOS_ARCHIVE}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${VXDORCNV_COM}" "${vxdorcnv_dos_release_dir}/VXDORCNV.COM"
  COMMAND "${VXDORCNV_PYTHON}" "${PROJECT_SOURCE_DIR}/cmake/dos_zip.py" "${VXDORCNV_DOS_ARCHIVE}"
          "${VXDORCNV_RELEASE_DATE}" ${VXDORCNV_DOS_RELEASE_FILES}
  WORKING_DIRECTORY "${vxdorcnv_dos_release_dir}"
  DEPENDS vxdorcnv_com "${VXDORCNV_COM}" ${vxdorcnv_dos_texts}
          "${PROJECT_SOURCE_DIR}/cmake/dos_zip.py"
  COMMENT "DOS release archive ${VXDORCNV_DOS_ARCHIVE}"
  VERBATIM)
add_custom_target(vxdorcnv_dos_archive ALL DEPENDS "${VXDORCNV_DOS_ARCHIVE}")
