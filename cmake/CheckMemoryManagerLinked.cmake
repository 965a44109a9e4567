# Fails unless every executable given in FILES defines the memory manager's link marker, which lives
# in the same object file as the replaced operators new and delete.
find_program(NM nm REQUIRED)
set(missing)
foreach(f ${FILES})
  # Only the two symbols looked for reach CMake: a sanitized test binary's table is megabytes long.
  execute_process(COMMAND ${NM} --extern-only --defined-only ${f}
    COMMAND grep -E " (D NerraMemoryManagerLinked|T _Znwm)$"
    OUTPUT_VARIABLE symbols RESULTS_VARIABLE codes)
  list(GET codes 0 rc)
  string(FIND "${symbols}" " D NerraMemoryManagerLinked" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    list(APPEND missing ${f})
  endif()
  string(REGEX MATCH " T _Znwm\n" new "${symbols}")
  if(NOT new)
    list(APPEND missing "${f} (operator new)")
  endif()
endforeach()
list(LENGTH FILES count)
if(missing)
  message(FATAL_ERROR "Without the memory manager's operators: ${missing}")
endif()
message(STATUS "${count} executables carry the memory manager")
