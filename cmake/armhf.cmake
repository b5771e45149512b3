# 32-bit ARM Linux with hardware floating point (Debian armhf: ARMv7, so a Raspberry Pi 2 or later
# running a 32-bit system; the ARMv6 of the first Pi and the Pi Zero is not Debian's armhf), built
# with Debian's g++-arm-linux-gnueabihf and run under qemu-arm-static.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VXDORCNV_TRIPLET arm-linux-gnueabihf)
set(VXDORCNV_QEMU qemu-arm-static)
set(VXDORCNV_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
