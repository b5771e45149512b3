# cmake -DDOC=doc/vxdorcnv.doc.in -DVERSION=1.0.0 -DNM=nm -DELF=VXDORCNV.elf -DDIZ=...
#       -DLICENSE=LICENSE -DOUT=dir -P this
# Writes the DOS release's texts with CR LF line ends, and fails when one breaks the rules of a
# BBS file area: VXDORCNV.DOC in at most 79 columns of plain ASCII, FILE_ID.DIZ in at most 10
# lines of 45.

function(write_dos_text lines name)
  string(REPLACE "\n" "\r\n" text "${lines}")
  file(WRITE "${OUT}/${name}" "${text}")
endfunction()

# Texts with semicolons cannot be CMake lists, so lines are counted and measured by pattern.
function(check_lines text name max_lines max_columns)
  string(REGEX MATCHALL "\n" ends "${text}")
  list(LENGTH ends count)
  if(max_lines GREATER 0 AND count GREATER max_lines)
    message(FATAL_ERROR "${name}: ${count} lines, more than ${max_lines}")
  endif()
  math(EXPR too_long "${max_columns} + 1")
  string(REPEAT "[^\n]" ${too_long} pattern)
  string(REGEX MATCH "${pattern}[^\n]*" line "${text}")
  if(line)
    message(FATAL_ERROR "${name}: a line of more than ${max_columns} characters: ${line}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${OUT}")

# The memory VXDORCNV.COM needs, the figure it tells when DOS gives it less: the link's
# __image_kib, from offset 0 of its segment to the top of its stack in KiB rounded up.
execute_process(COMMAND "${NM}" "${ELF}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
if(NOT symbols MATCHES "(^|\n)([0-9a-f]+) [A-Za-z] __image_kib\n")
  message(FATAL_ERROR "${ELF} has no __image_kib")
endif()
math(EXPR MEMORY_KIB "0x${CMAKE_MATCH_2}")

# Written for DOS sysops as plain text, 79 columns so that an 80-column screen never wraps a line,
# and nothing but printable ASCII: no tab, no backspace of overstriking, no escape.
file(READ "${DOC}" doc)
string(CONFIGURE "${doc}" doc @ONLY)
check_lines("${doc}" VXDORCNV.DOC 0 79)
if(NOT doc MATCHES "^[ -~\n]*$")
  message(FATAL_ERROR "VXDORCNV.DOC: a byte that is not printable ASCII (a tab, a backspace, ...)")
endif()
write_dos_text("${doc}" VXDORCNV.DOC)

file(READ "${DIZ}" diz)
check_lines("${diz}" FILE_ID.DIZ 10 45)
write_dos_text("${diz}" FILE_ID.DIZ)

file(READ "${LICENSE}" license)
write_dos_text("${license}" LICENSE.TXT)
