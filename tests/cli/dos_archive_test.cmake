# cmake -DARCHIVE=vxdorcnv-<version>-dos.zip -DCOM=VXDORCNV.COM -DSCRATCH=dir -P this
# The DOS release archive holds exactly its four files, the program as built, and texts that a
# DOS editor and a BBS file area read: CR LF throughout, FILE_ID.DIZ in 10 lines of 45.

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${ARCHIVE}" OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT listing STREQUAL "VXDORCNV.COM\nVXDORCNV.DOC\nFILE_ID.DIZ\nLICENSE.TXT\n")
  message(FATAL_ERROR "the archive holds:\n${listing}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ARCHIVE}" WORKING_DIRECTORY "${SCRATCH}"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/VXDORCNV.COM" "${COM}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the archive's VXDORCNV.COM is not the one built")
endif()

# file(READ) drops the CRs of a text, so the line ends are counted in its bytes.
foreach(name VXDORCNV.DOC FILE_ID.DIZ LICENSE.TXT)
  file(READ "${SCRATCH}/${name}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REGEX MATCHALL "0a " line_feeds "${bytes}")
  string(REGEX MATCHALL "0d 0a " line_ends "${bytes}")
  list(LENGTH line_feeds feeds)
  list(LENGTH line_ends ends)
  if(feeds EQUAL 0 OR NOT feeds EQUAL ends)
    message(FATAL_ERROR "${name}: ${feeds} line feeds, ${ends} of them after a CR")
  endif()
endforeach()

file(READ "${SCRATCH}/FILE_ID.DIZ" diz)
string(REGEX MATCHALL "\n" lines "${diz}")
list(LENGTH lines count)
string(REPEAT "[^\n]" 46 too_long)
if(count GREATER 10 OR diz MATCHES "${too_long}")
  message(FATAL_ERROR "FILE_ID.DIZ has more than 10 lines or a line of more than 45 characters")
endif()
file(READ "${SCRATCH}/VXDORCNV.DOC" manual)
string(REPEAT "[^\n]" 81 too_long)
if(manual MATCHES "${too_long}" OR NOT manual MATCHES "UNDER DOS")
  message(FATAL_ERROR "VXDORCNV.DOC has a line over 80 columns or no section UNDER DOS")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
