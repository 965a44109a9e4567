# Fails when a source or header under ROOT/Runtime includes a header of the shell (Classes/): the engine
# reaches the platform only through what Runtime/Platform declares.
#   cmake -DROOT=<source tree> -P CheckEngineIncludes.cmake
if(NOT ROOT OR NOT IS_DIRECTORY "${ROOT}/Runtime")
  message(FATAL_ERROR "No engine folder to check: ${ROOT}/Runtime")
endif()
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/Runtime/*.h" "${ROOT}/Runtime/*.hpp" "${ROOT}/Runtime/*.inc"
  "${ROOT}/Runtime/*.c" "${ROOT}/Runtime/*.cc" "${ROOT}/Runtime/*.cpp" "${ROOT}/Runtime/*.y" "${ROOT}/Runtime/*.l")
set(offenders)
foreach(f ${files})
  file(STRINGS "${ROOT}/${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]Classes/")
  foreach(line ${lines})
    string(STRIP "${line}" line)
    list(APPEND offenders "${f}: ${line}")
  endforeach()
endforeach()
list(LENGTH files count)
if(offenders)
  list(JOIN offenders "\n  " text)
  message(FATAL_ERROR "Engine files that include the shell's headers:\n  ${text}")
endif()
message(STATUS "${count} engine files include no shell header")
