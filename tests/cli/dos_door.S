// The stand-in door of the batch-file tests, run as the door's TREK.EXE: it writes RAN.TXT into
// the current directory, with the first word of its command tail on a line of its own, then the
// bytes of the file that word names as they were when the door started. A file it cannot open
// leaves the line alone in RAN.TXT; a RAN.TXT it cannot create, no file at all.
        .code16
        .section .start, "ax"
        .globl _start
_start:
        cld
        mov     $__stack_top, %sp

        // The first word of the tail, ended by a NUL in place, and by CR LF in the copy.
        mov     $0x81, %si
skip:   lodsb
        cmp     $0x0D, %al
        je      stop
        cmp     $0x20, %al
        jbe     skip
        dec     %si
        mov     %si, %di
scan:   lodsb
        cmp     $0x20, %al
        ja      scan
        dec     %si
        movw    $0x0A0D, (%si)
        mov     %si, word_end

        mov     $ran, %dx
        xor     %cx, %cx
        mov     $0x3C, %ah
        int     $0x21
        jc      stop
        mov     %ax, out

        mov     %di, %dx
        mov     word_end, %cx
        sub     %di, %cx
        add     $2, %cx
        mov     out, %bx
        mov     $0x40, %ah
        int     $0x21

        mov     word_end, %si
        movb    $0, (%si)
        mov     %di, %dx
        mov     $0x3D00, %ax
        int     $0x21
        jc      done
        mov     %ax, in
copy:   mov     in, %bx
        mov     $buffer, %dx
        mov     $512, %cx
        mov     $0x3F, %ah
        int     $0x21
        jc      done
        or      %ax, %ax
        jz      done
        mov     %ax, %cx
        mov     out, %bx
        mov     $buffer, %dx
        mov     $0x40, %ah
        int     $0x21
        jmp     copy

done:   mov     out, %bx
        mov     $0x3E, %ah
        int     $0x21
stop:   mov     $0x4C00, %ax
        int     $0x21

ran:    .asciz  "RAN.TXT"

        .section .bss
        .p2align 1
out:    .space  2
in:     .space  2
word_end:
        .space  2
buffer: .space  512

        .section .note.GNU-stack, "", @progbits
