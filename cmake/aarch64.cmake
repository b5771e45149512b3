# 64-bit ARM Linux (Debian arm64: Raspberry Pi 3 and later running a 64-bit system), built with
# Debian's g++-aarch64-linux-gnu and run under qemu-aarch64-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VXDORCNV_TRIPLET aarch64-linux-gnu)
set(VXDORCNV_QEMU qemu-aarch64-static)
set(VXDORCNV_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
