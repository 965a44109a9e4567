# Runs the include check over the fixture tree: it must fail, naming every offending line and none of the
# lines its layers allow.
#   cmake -DCHECK=<CheckEngineIncludes.cmake> -DFIXTURE=<fixture tree> -P EngineIncludesFixture.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
set(log "${output}${errors}")
message("${log}")
if(status EQUAL 0)
  message(FATAL_ERROR "The check passed a tree that breaks the layering")
endif()
set(refused
  "Runtime/Misc/ReachesTheShell.cpp: #  include <Classes/Nerra/ShellGlue.h>"
  "Runtime/Misc/ReachesTheShellRelatively.cpp: #include \"../../Classes/Nerra/ShellGlue.h\""
  "Runtime/Misc/ReachesTheShellRelatively.cpp: #include \"./../../Runtime/../Classes/Nerra/AppDelegate.h\""
  "Runtime/BaseClasses/ReachesTheScriptHost.cpp: #include \"Runtime/Mono/MonoBehaviour.h\""
  "Runtime/BaseClasses/ReachesTheScriptHost.cpp: #include \"../Mono/ScriptingUtility.h\""
  "Runtime/BaseClasses/ReachesTheScriptHost.cpp: #include <mono/metadata/object.h>"
  "Runtime/BaseClasses/ReachesTheScriptHost.cpp: #include \"Runtime/ScriptBindings/BindingSupport.h\""
  "Kits/Sample/Sample.cpp: #include <Runtime/Utilities/Log.h>"
  "Kits/Sample/Sample.cpp: #include \"../../Runtime/Utilities/Log.h\"")
set(allowed Declared.h ClassIDs.h Platform.h ScriptingHost.h Monolith HostFile.cpp BindingFile.cpp Sample.h)
set(faults)
foreach(line IN LISTS refused)
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND faults "not named: ${line}")
  endif()
endforeach()
foreach(word IN LISTS allowed)
  string(FIND "${log}" "${word}" at)
  if(NOT at EQUAL -1)
    list(APPEND faults "named though allowed: ${word}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The include check judged the fixture wrongly:\n  ${text}")
endif()
