// The start of VXDORCNV.COM at offset 100h: DOS jumps here with CS = DS = ES = SS on the
// program segment prefix.
        .code16
        .section .start, "ax"
        .globl _start
_start:
        // Before anything that a 386 alone can run. An 8086 keeps flag bits 12 to 15 set, a 286
        // in real mode keeps them clear; only from the 386 on can bits 12 to 14 be changed.
        pushf
        pushf
        pop     %ax
        mov     %ax, %cx
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      not_386
        or      $0x7000, %cx
        push    %cx
        popf
        pushf
        pop     %ax
        test    $0x7000, %ax
        jz      not_386
        popf

        // From here on a 386. Before the stack moves and the bss is cleared: the memory DOS gave
        // the program ends at the segment in the prefix's word at offset 2, and it must hold
        // the image, its bss and its stack.
        movw    %cs, %ax
        addw    $__image_paragraphs, %ax
        jc      no_memory
        cmpw    %ax, %ds:2
        jb      no_memory
        // The critical-error handler's "fail" needs DOS 3.1: AL is the major version, AH the
        // minor one.
        movw    $0x3000, %ax
        int     $0x21
        cmpb    $3, %al
        ja      dos_ok
        jb      old_dos
        cmpb    $10, %ah
        jb      old_dos
dos_ok:
        // The compiler's code addresses through 32-bit registers, so the
        // upper half of ESP, which DOS leaves as it finds it, must be 0; the stack is ours.
        cld
        movl    $__stack_top, %esp
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb
        // The constructors of static objects; the compiler's functions return with retl.
        movl    $__init_array_start, %ebx
1:      cmpl    $__init_array_end, %ebx
        jae     2f
        calll   *(%ebx)
        addl    $4, %ebx
        jmp     1b
2:      calll   DosMain
        // DosMain never returns; should it, the process still ends.
        movw    $0x4CFF, %ax
        int     $0x21

not_386:
        mov     $no_386_message, %dx
        jmp     refuse
no_memory:
        // The figure in KiB, as two digits: AAM splits AL into tens (AH) and ones (AL).
        movb    $__image_kib, %al
        aam
        xchgb   %al, %ah
        addw    $0x3030, %ax
        movw    %ax, memory_figure
        movw    $memory_figure, %dx
        jmp     refuse
old_dos:
        movw    $old_dos_message, %dx
        // Every refusal ends here, in 8086 code: "VXDORCNV needs ", the rest of its line (DX),
        // and status 200.
refuse:
        push    %dx
        mov     $needs, %dx
        mov     $0x09, %ah
        int     $0x21
        pop     %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4CC8, %ax
        int     $0x21
        // DOS 1 has no 4Ch and comes back: it ends a .COM by int 20h, with no status.
        int     $0x20

needs:  .ascii  "VXDORCNV needs $"
no_386_message:
        .ascii  "an 80386 or later.\r\n$"
memory_figure:
        .ascii  "00 KB of memory.\r\n$"
old_dos_message:
        .ascii  "DOS 3.1 or later.\r\n$"

        .section .note.GNU-stack, "", @progbits
