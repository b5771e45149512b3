# The DOS build: VXDORCNV.COM, a flat .COM for a 386 or later, made from the same sources by
# Debian's own g++ with -m16, which emits real-mode code with operand-size prefixes over 32-bit
# code. No C or C++ library and no libgcc are linked (the multilib ones are 32-bit protected-mode
# code): the start-up and the few memory functions are the program's own, and the link fails on
# any symbol they do not provide. The flags go to the program's own targets only
# (src/CMakeLists.txt); the test runner of the same build is a Linux program that starts DOSBox.
set(CMAKE_CXX_COMPILER g++-12)
set(CMAKE_ASM_COMPILER gcc-12)
set(VXDORCNV_HOST dos CACHE STRING "The host the program is built for: posix or dos")

# The dos preset also turns on link-time optimization, which takes some 1.7 KiB off the image.
# -march=i386 keeps cmov and its kin out, which a 386 or 486 does not have. The stack stays
# 4-byte aligned: nothing here needs more, and every call would pay for it.
set(VXDORCNV_DOS_COMPILE_OPTIONS
    -m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-threadsafe-statics -mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections -Oz)
set(VXDORCNV_DOS_LINK_OPTIONS
    -m16 -march=i386 -Oz -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none
    -Wl,-m,elf_i386 -Wl,--no-warn-rwx-segments)
