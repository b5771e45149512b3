# cmake -DGROFF=... -DAWK=... -DMANUAL=doc/vxdorcnv.1 -DDIZ=... -DLICENSE=LICENSE -DOUT=dir -P this
# Writes the DOS release's texts with CR LF line ends, and fails when one breaks the rules of a
# BBS file area: the manual in at most 79 columns of plain ASCII, FILE_ID.DIZ in at most 10 lines
# of 45.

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

# Plain ASCII, as a DOS editor shows it: no escape sequences (-c), no bold, underline (-b, -u)
# or other characters (-o: the bullets) made by overstriking with backspaces, one continuous
# page. 79 columns, so that an 80-column screen never wraps a line. An example line that groff may
# not fill (the standard-error lines are longer) is folded at a blank, its rest indented four more
# under it.
set(fold [=[
  {
    while (length($0) > 79) {
      cut = 79
      while (cut > 1 && substr($0, cut + 1, 1) != " ") cut--
      print substr($0, 1, cut)
      match($0, /^ */)
      rest = substr($0, cut + 1)
      sub(/^ +/, "", rest)
      $0 = sprintf("%" (RLENGTH + 4) "s%s", "", rest)
    }
    print
  }]=])
execute_process(
  COMMAND "${GROFF}" -t -man -Tascii -P-c -P-b -P-u -P-o -rLL=76n -rcR=1 "${MANUAL}"
  COMMAND "${AWK}" "${fold}"
  OUTPUT_VARIABLE manual
  COMMAND_ERROR_IS_FATAL ANY)
check_lines("${manual}" VXDORCNV.DOC 0 79)
if(NOT manual MATCHES "^[ -~\n]*$")
  message(FATAL_ERROR "VXDORCNV.DOC: a byte that is not printable ASCII (a tab, a backspace, ...)")
endif()
write_dos_text("${manual}" VXDORCNV.DOC)

file(READ "${DIZ}" diz)
check_lines("${diz}" FILE_ID.DIZ 10 45)
write_dos_text("${diz}" FILE_ID.DIZ)

file(READ "${LICENSE}" license)
write_dos_text("${license}" LICENSE.TXT)
