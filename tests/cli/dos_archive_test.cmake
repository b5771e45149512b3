# cmake -DARCHIVE=VXDC100.ZIP -DVERSION=1.0.0 -DRELEASE_DATE="YYYY-MM-DD HH:MM:SS" -DCOM=VXDORCNV.COM
#       -DRELEASE_DIR=dir -DPYTHON=python3 -DSOURCE_DIR=repo -DSCRATCH=dir -P this
# The DOS release archive as a BBS file area takes it: an 8.3 name of the version, exactly its
# four files, the program as built, the same bytes from any build of the commit whatever the
# machine's time zone, and texts that a DOS editor shows as they are: CR LF throughout, plain
# ASCII, VXDORCNV.DOC in 79 columns, FILE_ID.DIZ in 10 lines of 45 that name the version.

set(zip_script "${SOURCE_DIR}/cmake/dos_zip.py")
set(name_script "${SOURCE_DIR}/cmake/dos_archive_name.cmake")
set(members VXDORCNV.COM VXDORCNV.DOC FILE_ID.DIZ LICENSE.TXT)
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

# --- The name: VXDC and one digit per part of the version; a part of two digits is refused.
get_filename_component(name "${ARCHIVE}" NAME)
string(REPLACE "." "" digits "${VERSION}")
string(LENGTH "VXDC${digits}" stem)
if(NOT name STREQUAL "VXDC${digits}.ZIP" OR stem GREATER 8)
  message(FATAL_ERROR "the archive of version ${VERSION} is named ${name}")
endif()
foreach(case "9.9.9=VXDC999.ZIP" "0.1.2=VXDC012.ZIP" "1.10.0=" "10.0.0=" "1.0.10=" "1.0=" "1.0.0.1=")
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 version)
  list(LENGTH case parts)
  set(want "")
  if(parts EQUAL 2)
    list(GET case 1 want)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DVERSION=${version} -P "${name_script}"
                  RESULT_VARIABLE failed ERROR_VARIABLE said)
  string(STRIP "${said}" said)
  if(want STREQUAL "" AND NOT failed)
    message(FATAL_ERROR "version ${version} was given the archive name ${said}, not refused")
  elseif(NOT want STREQUAL "" AND (failed OR NOT said STREQUAL want))
    message(FATAL_ERROR "version ${version}: wanted ${want}, got: ${said}")
  endif()
endforeach()

# --- Exactly the four files, in that order, and the program as built.
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${ARCHIVE}" OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT listing STREQUAL "VXDORCNV.COM\nVXDORCNV.DOC\nFILE_ID.DIZ\nLICENSE.TXT\n")
  message(FATAL_ERROR "the archive holds:\n${listing}")
endif()
set(unpacked "${SCRATCH}/unpacked")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ARCHIVE}" WORKING_DIRECTORY "${unpacked}"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${unpacked}/VXDORCNV.COM" "${COM}"
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "the archive's VXDORCNV.COM is not the one built")
endif()

# --- The same bytes from every build: the archive made again from the same files in two time
# zones (POSIX TZ strings, which need no zone database: UTC, and 14 hours east of it) is the built
# one byte for byte. Each member carries the release's date as it stands, no extra field (Unix
# times, owner) and a plain DOS file's attributes; SOURCE_DATE_EPOCH, when set, dates them instead.
foreach(zone UTC0 EAST-14)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=SOURCE_DATE_EPOCH TZ=${zone}
                          "${PYTHON}" "${zip_script}" "${SCRATCH}/${zone}.ZIP" "${RELEASE_DATE}"
                          ${members}
                  WORKING_DIRECTORY "${RELEASE_DIR}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SCRATCH}/${zone}.ZIP" "${ARCHIVE}"
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "the archive made under TZ=${zone} differs from the one built")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=946684800 TZ=EAST-14
                        "${PYTHON}" "${zip_script}" "${SCRATCH}/EPOCH.ZIP" "${RELEASE_DATE}"
                        ${members}
                WORKING_DIRECTORY "${RELEASE_DIR}" COMMAND_ERROR_IS_FATAL ANY)
set(show [=[
import sys, zipfile
for member in zipfile.ZipFile(sys.argv[1]).infolist():
    print(member.filename, "%04d-%02d-%02d %02d:%02d:%02d" % member.date_time,
          "extra", len(member.extra), "system", member.create_system,
          "attributes", hex(member.external_attr))
]=])
foreach(case "${ARCHIVE}=${RELEASE_DATE}" "${SCRATCH}/EPOCH.ZIP=2000-01-01 00:00:00")
  string(REPLACE "=" ";" case "${case}")
  list(GET case 0 archive)
  list(GET case 1 date)
  set(want "")
  foreach(member IN LISTS members)
    string(APPEND want "${member} ${date} extra 0 system 0 attributes 0x20\n")
  endforeach()
  execute_process(COMMAND "${PYTHON}" -c "${show}" "${archive}" OUTPUT_VARIABLE got
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${archive}: the members are\n${got}not\n${want}")
  endif()
endforeach()

# --- The texts: CR before every LF and nowhere else, and nothing but printable ASCII besides.
foreach(text VXDORCNV.DOC FILE_ID.DIZ LICENSE.TXT)
  file(READ "${unpacked}/${text}" hex HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
  string(REGEX MATCHALL "0a " line_feeds "${bytes}")
  string(REGEX MATCHALL "0d " returns "${bytes}")
  string(REGEX MATCHALL "0d 0a " line_ends "${bytes}")
  list(LENGTH line_feeds feeds)
  list(LENGTH returns crs)
  list(LENGTH line_ends ends)
  if(feeds EQUAL 0 OR NOT feeds EQUAL ends OR NOT crs EQUAL ends)
    message(FATAL_ERROR "${text}: ${feeds} line feeds and ${crs} CRs, ${ends} of them as CR LF")
  endif()
  # Control bytes but CR and LF (a tab, a backspace of overstriking, an escape), DEL, and
  # every byte over 127.
  if(bytes MATCHES "(^| )(0[0-9bcef]|1[0-9a-f]|7f|[89a-f][0-9a-f]) ")
    message(FATAL_ERROR "${text}: the byte ${CMAKE_MATCH_2} (hex), which is not plain ASCII")
  endif()
endforeach()

# file(READ) keeps the CRs; lines are measured without them.
function(check_lines text max_lines max_columns)
  file(READ "${unpacked}/${text}" content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REGEX MATCHALL "\n" lines "${content}")
  list(LENGTH lines count)
  if(max_lines GREATER 0 AND count GREATER max_lines)
    message(FATAL_ERROR "${text}: ${count} lines, more than ${max_lines}")
  endif()
  math(EXPR too_long "${max_columns} + 1")
  string(REPEAT "[^\n]" ${too_long} pattern)
  if(content MATCHES "${pattern}[^\n]*")
    message(FATAL_ERROR "${text}: a line of more than ${max_columns} columns: ${CMAKE_MATCH_0}")
  endif()
  set(content "${content}" PARENT_SCOPE)
endfunction()
check_lines(FILE_ID.DIZ 10 45)
string(FIND "${content}" "${VERSION}" at)
if(at LESS 0)
  message(FATAL_ERROR "FILE_ID.DIZ does not name the version ${VERSION}:\n${content}")
endif()
check_lines(VXDORCNV.DOC 0 79)
file(REMOVE_RECURSE "${SCRATCH}")
