// LAUNCH.COM, for the DOS cases: runs a program with a command tail taken byte for byte from a
// file, with its standard error on a file of its own, and ends with the program's status.
// A batch line cannot carry such a tail: DOSBox's batch reader drops some control bytes, and
// its shell takes %, <, >, | and quotes for itself.
//
//   LAUNCH mode tail-file error-file program
//
// mode is N, or M for a program that is to find too little memory, followed by the digits of
// the standard handles (0 to 4) to close first. A launcher that cannot do its part prints
// "LAUNCH failed" and ends with status 253.
        .code16
        .section .start, "ax"
        .globl _start
_start:
        cld
        mov     $__stack_top, %sp
        // Only what the launcher needs stays allocated, so that EXEC finds room for the program.
        mov     $__image_paragraphs, %bx
        mov     $0x4A, %ah
        int     $0x21
        jc      fail

        // The four words of our own tail, each ended by a NUL in place.
        mov     $0x81, %si
        xor     %bx, %bx
skip:   lodsb
        cmp     $0x0D, %al
        je      fail
        cmp     $0x20, %al
        jbe     skip
        dec     %si
        mov     %si, words(%bx)
scan:   lodsb
        cmp     $0x20, %al
        ja      scan
        cmp     $0x0D, %al
        jne     1f
        cmp     $6, %bx
        jne     fail
1:      movb    $0, -1(%si)
        add     $2, %bx
        cmp     $8, %bx
        jb      skip

        // The program's tail: the file's bytes, their count before them and the CR that DOS
        // puts after them. 127 bytes fill the tail with no room for the CR, as no shell would:
        // the program must still take only 126.
        mov     words+2, %dx
        mov     $0x3D00, %ax
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $0x3F, %ah
        mov     $127, %cx
        mov     $tail+1, %dx
        int     $0x21
        jc      fail
        mov     %al, tail
        mov     %ax, %di
        movb    $0x0D, tail+1(%di)
        mov     $0x3E, %ah
        int     $0x21

        // Standard error onto the error file (46h makes handle 2 a copy of the new handle).
        mov     words+4, %dx
        xor     %cx, %cx
        mov     $0x3C, %ah
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $2, %cx
        mov     $0x46, %ah
        int     $0x21
        jc      fail
        mov     $0x3E, %ah
        int     $0x21

        // With M, EXEC finds free only a block sized from the program's file: enough for DOS
        // to load it, with room for the environment's copy before it, but not for a program's
        // bss and stack of a few KiB. The block is allocated, everything after it too, and the
        // block is given back; the rest goes when the launcher ends.
        mov     words, %si
        cmpb    $'M', (%si)
        jne     3f
        mov     words+6, %dx
        mov     $0x3D00, %ax
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $0x4202, %ax
        xor     %cx, %cx
        xor     %dx, %dx
        int     $0x21
        jc      fail
        mov     $4, %cl
        shr     %cl, %ax
        add     $0x60, %ax
        mov     %ax, %di
        mov     $0x3E, %ah
        int     $0x21
        mov     %di, %bx
        mov     $0x48, %ah
        int     $0x21
        jc      fail
        mov     %ax, %di
        mov     $0xFFFF, %bx
        mov     $0x48, %ah
        int     $0x21
        mov     $0x48, %ah
        int     $0x21
        jc      fail
        mov     %di, %es
        mov     $0x49, %ah
        int     $0x21
        jc      fail
        push    %ds
        pop     %es
3:
        // Each digit after the mode's letter closes that standard handle.
        mov     words, %si
        inc     %si
close:  lodsb
        cmp     $'0', %al
        jb      2f
        cmp     $'4', %al
        ja      2f
        sub     $'0', %al
        xor     %bx, %bx
        mov     %al, %bl
        mov     $0x3E, %ah
        int     $0x21
        jmp     close
2:
        mov     %cs, %ax
        mov     %ax, block_tail+2
        mov     %ax, block_fcb1+2
        mov     %ax, block_fcb2+2
        mov     words+6, %dx
        mov     $block, %bx
        mov     %sp, saved_sp
        mov     $0x4B00, %ax
        int     $0x21
        // DOS 2 returns from EXEC with every register but CS:IP lost.
        cli
        mov     %cs, %bx
        mov     %bx, %ss
        mov     %cs:saved_sp, %sp
        sti
        mov     %bx, %ds
        mov     %bx, %es
        jc      fail
        mov     $0x4D, %ah
        int     $0x21
        mov     $0x4C, %ah
        int     $0x21

fail:
        mov     $failed, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4CFD, %ax
        int     $0x21

failed: .ascii  "LAUNCH failed\r\n$"

        .section .data
        .p2align 1
// EXEC's parameter block: the environment of the launcher, the tail, the two FCBs of our own
// prefix.
block:  .word   0
block_tail:
        .word   tail, 0
block_fcb1:
        .word   0x5C, 0
block_fcb2:
        .word   0x6C, 0

        .section .bss
        .p2align 1
saved_sp:
        .space  2
words:  .space  8
tail:   .space  129

        .section .note.GNU-stack, "", @progbits
