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
# 4-byte aligned: nothing here needs more, and every call would pay for it. Every byte counts
# in 16-bit code, where each 32-bit operation carries a prefix, and these take some 1.1 KiB off:
# no frame pointer (nothing here walks the stack); arguments in EAX, EDX and ECX; small records
# such as Transfer returned in EDX:EAX, which also spares each caller of the host's reads and
# writes a stack realigned for an 8-byte slot; no jump tables of 32-bit addresses. Nothing
# outside the program sees its calls: the code the compiler does not see takes no arguments
# and returns nothing (the start-up calls DosMain and the constructors, the Ctrl-Break stub
# DosBreakPressed), and the memory functions the compiler calls on its own are ours, built the
# same way. The link, which makes the code, takes the same options.
set(VXDORCNV_DOS_CODE_OPTIONS
    -m16 -march=i386 -Oz -fomit-frame-pointer -mregparm=3 -freg-struct-return -fno-jump-tables)
# Optimizations that -Oz weighs by instruction counts, as if for 32-bit code, and that cost
# VXDORCNV.COM bytes, each measured alone and together on the whole image: some 300 bytes. A
# function called once stays a function (inlined, its locals would push the caller's stack
# offsets past 127 bytes, each of them then 3 bytes longer), loops, invariants and common code
# stay where they are written rather than being copied, hoisted or unrolled, and a branch stays
# a branch. Data is aligned only as its types need, some 300 bytes more: the texts and tables
# would otherwise each start on 32 bytes, which only speeds up vector code. A function with
# arguments beyond the three in registers takes them off the stack itself, once rather than
# after every call of it (the code the compiler does not see passes none).
set(VXDORCNV_DOS_SIZE_OPTIONS
    -fno-expensive-optimizations -fno-inline-functions-called-once -fno-tree-ch -fno-tree-loop-im
    -fno-tree-loop-ivcanon -fno-code-hoisting -fno-if-conversion -malign-data=abi -mrtd)
list(APPEND VXDORCNV_DOS_CODE_OPTIONS ${VXDORCNV_DOS_SIZE_OPTIONS})
set(VXDORCNV_DOS_COMPILE_OPTIONS
    ${VXDORCNV_DOS_CODE_OPTIONS} -ffreestanding -fno-pic -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-threadsafe-statics -mpreferred-stack-boundary=2 -ffunction-sections
    -fdata-sections)
set(VXDORCNV_DOS_LINK_OPTIONS
    ${VXDORCNV_DOS_CODE_OPTIONS} -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none
    -Wl,-m,elf_i386 -Wl,--no-warn-rwx-segments)
