# The DOS build's tests: the whole-program table run by VXDORCNV.COM in one headless DOSBox.
# The runner and its launcher are built here; the runner itself is a Linux program.
include(${PROJECT_SOURCE_DIR}/cmake/debian_packages.cmake)
vxdorcnv_find_gtest()
include(GoogleTest)
vxdorcnv_find_program(VXDORCNV_DOSBOX_PROGRAM dosbox dosbox)
# The FAT image of the tests of DOSBox's own drives, made and read without mounting it.
vxdorcnv_find_program(VXDORCNV_MKFS_FAT dosfstools mkfs.fat)
vxdorcnv_find_program(VXDORCNV_FSCK_FAT dosfstools fsck.fat)
vxdorcnv_find_program(VXDORCNV_MCOPY mtools mcopy)
get_filename_component(vxdorcnv_mtools_dir ${VXDORCNV_MCOPY} DIRECTORY)

# LAUNCH.COM hands VXDORCNV.COM its exact command tail from a file, with standard error on a
# file of its own.
add_executable(vxdorcnv_launch_com cli/dos_launch.S)
target_compile_options(vxdorcnv_launch_com PRIVATE -m16)
set(vxdorcnv_launch_com ${CMAKE_CURRENT_BINARY_DIR}/LAUNCH.COM)
vxdorcnv_com_image(vxdorcnv_launch_com ${vxdorcnv_launch_com})

# The stand-in for the door of VXDORCNV.DOC's batch files.
add_executable(vxdorcnv_door_com cli/dos_door.S)
target_compile_options(vxdorcnv_door_com PRIVATE -m16)
set(vxdorcnv_door_com ${CMAKE_CURRENT_BINARY_DIR}/DOOR.COM)
vxdorcnv_com_image(vxdorcnv_door_com ${vxdorcnv_door_com})

# The runner is built for Linux, without the DOS options of the program's own targets.
add_executable(vxdorcnv_dos_cli_tests cli/dos_cli_test.cc)
target_compile_features(vxdorcnv_dos_cli_tests PRIVATE cxx_std_20)
target_compile_definitions(vxdorcnv_dos_cli_tests PRIVATE
  VXDORCNV_COM="${VXDORCNV_COM}"
  VXDORCNV_LAUNCH_COM="${vxdorcnv_launch_com}"
  VXDORCNV_DOOR_COM="${vxdorcnv_door_com}"
  VXDORCNV_DOC="${vxdorcnv_dos_release_dir}/VXDORCNV.DOC"
  VXDORCNV_COM_ELF="$<TARGET_FILE:vxdorcnv_com>"
  VXDORCNV_NM="${CMAKE_NM}"
  VXDORCNV_MKFS_FAT="${VXDORCNV_MKFS_FAT}"
  VXDORCNV_FSCK_FAT="${VXDORCNV_FSCK_FAT}"
  VXDORCNV_MTOOLS_DIR="${vxdorcnv_mtools_dir}"
  VXDORCNV_DOSBOX="${VXDORCNV_DOSBOX_PROGRAM}"
  VXDORCNV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_include_directories(vxdorcnv_dos_cli_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(vxdorcnv_dos_cli_tests PRIVATE vxdorcnv_warnings GTest::gtest_main)
add_dependencies(vxdorcnv_dos_cli_tests vxdorcnv_com vxdorcnv_launch_com vxdorcnv_door_com
                 vxdorcnv_dos_archive)
gtest_discover_tests(vxdorcnv_dos_cli_tests)

add_test(NAME dos_release_archive
         COMMAND ${CMAKE_COMMAND} -DARCHIVE=${VXDORCNV_DOS_ARCHIVE} -DVERSION=${PROJECT_VERSION}
                 "-DRELEASE_DATE=${VXDORCNV_RELEASE_DATE}" -DCOM=${VXDORCNV_COM}
                 -DRELEASE_DIR=${PROJECT_BINARY_DIR}/dos-release -DPYTHON=${VXDORCNV_PYTHON}
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/dos-archive-test
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cli/dos_archive_test.cmake)
