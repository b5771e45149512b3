# What the two ARM toolchain files share: Debian's cross compiler for VXDORCNV_TRIPLET, its
# libraries under /usr/<triplet>, and qemu-user to run what it builds. The including file sets
# CMAKE_SYSTEM_PROCESSOR, VXDORCNV_TRIPLET, VXDORCNV_QEMU and VXDORCNV_DEBIAN_ARCHITECTURE (the
# architecture of the package, see cmake/install.cmake).

include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)

set(CMAKE_SYSTEM_NAME Linux)
# Found here rather than by CMake's compiler check, so that a missing one names its package.
vxdorcnv_find_program(VXDORCNV_CROSS_CC g++-${VXDORCNV_TRIPLET} ${VXDORCNV_TRIPLET}-gcc)
vxdorcnv_find_program(VXDORCNV_CROSS_CXX g++-${VXDORCNV_TRIPLET} ${VXDORCNV_TRIPLET}-g++)
set(CMAKE_C_COMPILER ${VXDORCNV_CROSS_CC})
set(CMAKE_CXX_COMPILER ${VXDORCNV_CROSS_CXX})

set(CMAKE_FIND_ROOT_PATH /usr/${VXDORCNV_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and scripts start the programs through this: these machines need not have binfmt_misc.
# -L lets the dynamically linked test programs find the target's loader and libraries. A cache
# entry, so that a machine with its own emulator (or none needed) can say so.
vxdorcnv_find_program(VXDORCNV_QEMU_PROGRAM qemu-user-static ${VXDORCNV_QEMU})
set(CMAKE_CROSSCOMPILING_EMULATOR "${VXDORCNV_QEMU_PROGRAM};-L;/usr/${VXDORCNV_TRIPLET}"
    CACHE STRING "Command that runs the target's programs on the build machine")
