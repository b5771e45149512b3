# The DOS build: VXDORCNV.COM, a flat .COM for a 386 or later, made from the same sources by
# Debian's own g++ with -m16, which emits real-mode code with operand-size prefixes over 32-bit
# code. No C or C++ library and no libgcc are linked (the multilib ones are 32-bit protected-mode
# code): the start-up and the few memory functions are the program's own, and the link fails on
# any symbol they do not provide. The flags go to the program's own targets only
# (src/CMakeLists.txt); the test runner of the same build is a Linux program that starts DOSBox.
include(${CMAKE_CURRENT_LIST_DIR}/debian_packages.cmake)
vxdorcnv_find_program(VXDORCNV_DOS_CXX g++-12 g++-12)
vxdorcnv_find_program(VXDORCNV_DOS_ASM gcc-12 gcc-12)
set(CMAKE_CXX_COMPILER ${VXDORCNV_DOS_CXX})
set(CMAKE_ASM_COMPILER ${VXDORCNV_DOS_ASM})
# g++ -m16 reads the 32-bit C library's headers (gnu/stubs-32.h), which only the multilib
# packages bring; g++-12-multilib is the one that installs beside the ARM cross compilers.
vxdorcnv_require_file(/usr/include/x86_64-linux-gnu/gnu/stubs-32.h g++-12-multilib
                      "the 32-bit headers of g++ -m16")
set(VXDORCNV_HOST dos CACHE STRING "The host the program is built for: posix or dos")

# The dos preset also turns on link-time optimization, which takes some 1.7 KiB off the image.
# -march=i386 keeps cmov and its kin out, which a 386 or 486 does not have. The stack stays
# 4-byte aligned: nothing here needs more, and every call would pay for it. No frame pointer
# (nothing here walks the stack) and arguments in EAX, EDX and ECX: every byte counts in
# 16-bit code, where each 32-bit operation carries a prefix, and these two take some 500 bytes
# off. The code that the compiler does not see takes no arguments from it (the start-up calls
# DosMain and the constructors, the Ctrl-Break stub DosBreakPressed), and the memory functions
# it calls on its own are ours, built the same way. The link, which makes the code, takes the
# same options.
set(VXDORCNV_DOS_CODE_OPTIONS -m16 -march=i386 -fomit-frame-pointer -mregparm=3)
# Optimizations that -Oz weighs by instruction counts, as if for 32-bit code, and that cost
# VXDORCNV.COM bytes, each measured alone and together on the whole image: some 400 bytes.
# A function called once stays a function (inlined, its locals would push the caller's stack
# offsets past 127 bytes, each of them then 3 bytes longer), no jump tables (a comparison is
# shorter than a table of 32-bit addresses), and loops, invariants and common code stay where
# they are written rather than being copied, hoisted or unrolled.
set(VXDORCNV_DOS_SIZE_OPTIONS
    -fno-expensive-optimizations -fno-inline-functions-called-once -fno-jump-tables -fno-tree-ch
    -fno-tree-loop-im -fno-tree-loop-ivcanon -fno-code-hoisting)
set(VXDORCNV_DOS_COMPILE_OPTIONS
    ${VXDORCNV_DOS_CODE_OPTIONS} -ffreestanding -fno-pic -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-threadsafe-statics -mpreferred-stack-boundary=2 -ffunction-sections
    -fdata-sections -Oz ${VXDORCNV_DOS_SIZE_OPTIONS})
set(VXDORCNV_DOS_LINK_OPTIONS
    ${VXDORCNV_DOS_CODE_OPTIONS} -Oz ${VXDORCNV_DOS_SIZE_OPTIONS} -nostdlib -static -no-pie
    -Wl,--gc-sections -Wl,--build-id=none -Wl,-m,elf_i386 -Wl,--no-warn-rwx-segments)
