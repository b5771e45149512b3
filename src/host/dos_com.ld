/* A flat .COM image: loaded at offset 100h of one 64 KiB segment that also holds the program
   segment prefix below it, the bss and the stack above it. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Room for the deepest call chain of the run, with its texts of 256 bytes passed by value. */
STACK_RESERVE = 0x2000;

/* The count of the command tail and its bytes, at offset 80h of the prefix. */
dos_psp_tail = 0x80;
/* The segment of the environment, at offset 2Ch. */
dos_psp_environment = 0x2C;

SECTIONS
{
  . = 0x100;
  .text : { *(.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  . = . + STACK_RESERVE;
  __stack_top = .;
  /* What the image needs of its segment, in paragraphs, for a program that gives back the rest. */
  __image_paragraphs = (__stack_top + 15) / 16;
  /* The same in KiB, rounded up, for the start-up's message when DOS gave less. */
  __image_kib = (__stack_top + 1023) / 1024;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) }
}

ASSERT(__stack_top <= 0x10000, "code, data, bss and the stack reserve do not fit in 64 KiB")
