# Helpers that make adding a component, an assembly or a fuzz target one line.
#
# nerra_component(<target> [DEPS <targets...>] [TEST_DEPS <libs...>] [TEST_ASSEMBLIES <assemblies...>]
#                 [TEST_DEFS <defs...>] [TEST_PARTS <suite>=<n>...] [BENCH_DEPS <libs...>])
#   Builds the .cpp files of the current source folder into a static library <target>.
#   The tests in Tests/<same relative folder> become the GoogleTest executable <target>_tests,
#   the benchmarks in Benchmarks/<same relative folder> the executable <target>_bench.
#   TEST_PARTS: the executable runs in several ctest entries: the tests of each named suite in <n> entries
#   <target>_tests.<suite>.<i> (each process taking every n-th of them, GoogleTest's sharding), all other
#   tests in <target>_tests.others.
#
# nerra_csharp_library(<name> SOURCES_DIR <dir> [EXCLUDE_DIRS <dirs...>] [REFS <assemblies...>]
#                      [DEPENDS <targets...>])
#   Compiles every .cs file below <dir> (except below the EXCLUDE_DIRS) with mcs into
#   ${NERRA_MANAGED_DIR}/<name>.dll; the custom target is named <name>. REFS names assemblies of this
#   build (or absolute paths), SYSTEM_REFS framework assemblies such as System.Core.
#
# nerra_nunit_test(<name> SOURCES_DIR <dir> [EXCLUDE_DIRS ...] [REFS ...] [DEPENDS ...])
#   A managed test assembly run by nunit-console through ctest.
#
# nerra_script_test(<name> SOURCES_DIR <dir> [REFS ...] [SYSTEM_REFS ...])
#   A managed test assembly that needs the engine: run by nunit-console inside the script test host
#   (Tests/ScriptHost), on the main thread of a started engine; one ctest test per assembly, per part of
#   it or per fixture of its own host (see below).

set(NERRA_MANAGED_DIR ${CMAKE_BINARY_DIR}/Managed CACHE INTERNAL "Compiled assemblies")
set(NERRA_GTEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/RunGoogleTest.sh)
set(NERRA_NUNIT_RUNNER ${CMAKE_CURRENT_LIST_DIR}/RunNUnit.sh)
file(MAKE_DIRECTORY ${NERRA_MANAGED_DIR})

# Seconds each test takes (NERRA_TEST_COSTS, written by Tools/TestCosts/write-test-costs.sh from a real run).
# ctest starts the costliest tests first; a fresh clone has no timings of its own, and a long test that
# started last would keep a machine of few cores waiting for it alone.
include(${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake)

# nerra_test_costs(): gives each test of the current folder its cost from NERRA_TEST_COSTS once the folder is
# configured. The helpers below call it for the folders they add tests to; a folder that adds tests of its
# own with add_test alone calls it too.
function(nerra_test_costs)
  get_property(deferred DIRECTORY PROPERTY NERRA_TEST_COSTS_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY NERRA_TEST_COSTS_DEFERRED ON)
    cmake_language(DEFER CALL _nerra_apply_test_costs)
  endif()
endfunction()

function(_nerra_apply_test_costs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(entry IN LISTS NERRA_TEST_COSTS)
    string(FIND "${entry}" "=" at REVERSE)
    string(SUBSTRING "${entry}" 0 ${at} test)
    if(test IN_LIST tests)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${entry}" ${at} -1 cost)
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()

# nerra_debug_sections_uncompressed(<target>): the sanitized build links <target> with its debug sections
# uncompressed. For a process that ran the script runtime, the leak check at exit symbolizes the runtime's
# suppressed blocks, which first reads every module's debug sections; inflating the binary's own took
# most of that (about half a second at each exit). For the binaries that start many times a run.
function(nerra_debug_sections_uncompressed target)
  if(NERRA_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--compress-debug-sections=none)
  endif()
endfunction()

function(_nerra_relative_dir out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

function(nerra_component target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;TEST_ASSEMBLIES;TEST_DEFS;TEST_PARTS;BENCH_DEPS" ${ARGN})
  _nerra_relative_dir(rel)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()

  set(test_dir ${CMAKE_SOURCE_DIR}/Tests/${rel})
  file(GLOB tests CONFIGURE_DEPENDS ${test_dir}/*.cpp)
  if(NERRA_TESTS AND tests)
    add_executable(${target}_tests ${tests})
    target_link_libraries(${target}_tests PRIVATE ${target} nerra_test_support ${ARG_TEST_DEPS}
      GTest::gmock GTest::gtest_main)
    # Folders of the checkout and the build come from Tools/BuildPaths at run time, never from a
    # definition: an absolute path on the compile line would keep other clones from the cache.
    target_compile_definitions(${target}_tests PRIVATE ${ARG_TEST_DEFS})
    if(ARG_TEST_ASSEMBLIES)
      add_dependencies(${target}_tests ${ARG_TEST_ASSEMBLIES})
    endif()
    # Every run goes through the runner that requires GoogleTest's own success line.
    set_target_properties(${target}_tests PROPERTIES ENABLE_EXPORTS ON
      CROSSCOMPILING_EMULATOR ${NERRA_GTEST_RUNNER})
    if(NERRA_TESTS_EACH_IN_OWN_PROCESS)
      # Listing a sanitized binary can take longer than the default 5 s on a loaded machine.
      gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${target})
    else()
      # The whole binary once in one process (or in TEST_PARTS processes): every case runs once, a test
      # that leaves state behind for the next shows, and the sanitized start-up is paid once per process,
      # not once per case.
      if(ARG_TEST_PARTS)
        set(named)
        foreach(part IN LISTS ARG_TEST_PARTS)
          string(REGEX MATCH "^([A-Za-z0-9_]+)=([0-9]+)$" matched "${part}")
          if(NOT matched)
            message(FATAL_ERROR "${target}: TEST_PARTS takes <suite>=<n>, not ${part}")
          endif()
          set(suite ${CMAKE_MATCH_1})
          set(shards ${CMAKE_MATCH_2})
          list(APPEND named ${suite}.*)
          foreach(shard RANGE 1 ${shards})
            math(EXPR index "${shard} - 1")
            set(entry ${target}_tests.${suite}.${shard})
            add_test(NAME ${entry} COMMAND ${NERRA_GTEST_RUNNER} $<TARGET_FILE:${target}_tests>
              WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
            set_tests_properties(${entry} PROPERTIES LABELS "${target};whole"
              ENVIRONMENT "GTEST_FILTER=${suite}.*;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
          endforeach()
        endforeach()
        list(JOIN named ":" named)
        add_test(NAME ${target}_tests.others COMMAND ${NERRA_GTEST_RUNNER} $<TARGET_FILE:${target}_tests>
          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${target}_tests.others PROPERTIES LABELS "${target};whole" ENVIRONMENT "GTEST_FILTER=-${named}")
      else()
        add_test(NAME ${target}_tests COMMAND ${NERRA_GTEST_RUNNER} $<TARGET_FILE:${target}_tests>
          WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${target}_tests PROPERTIES LABELS "${target};whole")
      endif()
      nerra_test_costs()
    endif()
  endif()

  set(bench_dir ${CMAKE_SOURCE_DIR}/Benchmarks/${rel})
  file(GLOB benches CONFIGURE_DEPENDS ${bench_dir}/*.cpp)
  if(NERRA_BENCHMARKS AND benches)
    find_package(benchmark REQUIRED)
    # One main for every benchmark binary: its status is 1 when a benchmark ended with an error.
    if(NOT TARGET nerra_bench_main)
      add_library(nerra_bench_main STATIC ${CMAKE_SOURCE_DIR}/Benchmarks/Common/BenchMain.cpp)
      target_link_libraries(nerra_bench_main PUBLIC benchmark::benchmark)
    endif()
    add_executable(${target}_bench ${benches})
    target_link_libraries(${target}_bench PRIVATE ${target} ${ARG_BENCH_DEPS} nerra_tools_buildpaths
      nerra_bench_main)
    set_target_properties(${target}_bench PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench ENABLE_EXPORTS ON)
  endif()
endfunction()

function(nerra_csharp_library name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR;TARGET_KIND" "EXCLUDE_DIRS;REFS;SYSTEM_REFS;DEPENDS;FLAGS" ${ARGN})
  if(NOT ARG_TARGET_KIND)
    set(ARG_TARGET_KIND library)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_SOURCES_DIR}/*.cs)
  foreach(excluded ${ARG_EXCLUDE_DIRS})
    list(FILTER sources EXCLUDE REGEX "^${excluded}/")
  endforeach()
  set(out ${NERRA_MANAGED_DIR}/${name}.dll)
  set(refs)
  set(ref_files)
  set(ref_targets)
  foreach(r ${ARG_REFS})
    if(IS_ABSOLUTE ${r})
      set(file ${r})
    else()
      # An assembly of this build.
      set(file ${NERRA_MANAGED_DIR}/${r}.dll)
      list(APPEND ref_targets ${r})
    endif()
    list(APPEND refs -r:${file})
    list(APPEND ref_files ${file})
  endforeach()
  foreach(r ${ARG_SYSTEM_REFS})
    list(APPEND refs -r:${r})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${MCS_PROGRAM} -nologo -debug -target:${ARG_TARGET_KIND} -unsafe -warn:4
            -out:${out} ${refs} ${ARG_FLAGS} ${sources}
    DEPENDS ${sources} ${ref_files} ${ARG_DEPENDS}
    COMMENT "Compiling ${name}.dll"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out})
  if(ref_targets)
    add_dependencies(${name} ${ref_targets})
  endif()
endfunction()

function(nerra_nunit_test name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "EXCLUDE_DIRS;REFS;SYSTEM_REFS;DEPENDS" ${ARGN})
  nerra_csharp_library(${name} SOURCES_DIR ${ARG_SOURCES_DIR} EXCLUDE_DIRS ${ARG_EXCLUDE_DIRS}
    REFS ${NUNIT_FRAMEWORK} ${ARG_REFS} SYSTEM_REFS ${ARG_SYSTEM_REFS} DEPENDS ${ARG_DEPENDS})
  if(NERRA_TESTS)
    # Judged by the result file nunit-console writes, not by the exit status alone.
    add_test(NAME ${name}
      COMMAND ${NERRA_NUNIT_RUNNER} --installed-console ${CMAKE_CURRENT_BINARY_DIR}/${name}.xml
              ${MONO_PROGRAM} --debug ${NUNIT_CONSOLE} -nologo -noshadow
              -work=${CMAKE_CURRENT_BINARY_DIR} -xml=${CMAKE_CURRENT_BINARY_DIR}/${name}.xml ${NERRA_MANAGED_DIR}/${name}.dll)
    set_tests_properties(${name} PROPERTIES LABELS managed)
    nerra_test_costs()
  endif()
endfunction()

# nerra_script_test(<name> SOURCES_DIR <dir> [REFS ...] [SYSTEM_REFS ...] [OWN_HOST <fixtures...>]
#                   [MORE_HOSTS <fixture>=<n>...] [PARTS <part>=<namespace>[,<namespace>...]...])
#   The test assembly's run in the script test host. Fixtures of the category "OwnHost" are left out of
#   that run; each fixture named by OWN_HOST runs in a host process of its own (entry <name>.<fixture>).
#   MORE_HOSTS: such a fixture's tests of the categories "Host2" to "Host<n>" run in hosts of their own
#   (entries <name>.<fixture>.2 to .<n>), the others in the first.
#   PARTS: the run is made in one host process per part (entry <name>.<part>), each running its
#   namespaces (with those below them); every namespace of the sources must belong to exactly one part.
function(_nerra_script_test_entry name entry)
  add_test(NAME ${entry}
    COMMAND ${NERRA_NUNIT_RUNNER} ${CMAKE_CURRENT_BINARY_DIR}/${entry}.xml
            $<TARGET_FILE:nerra-script-test-host> ${NERRA_MANAGED_DIR}/${name}.dll ${ARGN}
            -work=${CMAKE_CURRENT_BINARY_DIR} -xml=${CMAKE_CURRENT_BINARY_DIR}/${entry}.xml)
  set_tests_properties(${entry} PROPERTIES LABELS managed)
endfunction()

# Stops the configuration when a namespace of the C# files below <dir> belongs to no part or to two, or a
# file with a fixture declares none.
function(_nerra_check_script_test_parts name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cs)
  set(namespaces)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} declared REGEX "^namespace [A-Za-z0-9_.]+")
    if(NOT declared)
      file(STRINGS ${source} fixtures REGEX "\\[TestFixture")
      if(fixtures)
        message(FATAL_ERROR "${name}: ${source} declares a fixture outside a namespace, which no part runs")
      endif()
    endif()
    foreach(line IN LISTS declared)
      string(REGEX REPLACE "^namespace ([A-Za-z0-9_.]+).*" "\\1" namespace "${line}")
      list(APPEND namespaces ${namespace})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES namespaces)
  foreach(namespace IN LISTS namespaces)
    set(owners)
    foreach(part IN LISTS ARGN)
      string(REGEX REPLACE "=.*" "" part_name "${part}")
      string(REGEX REPLACE "^[^=]*=" "" run "${part}")
      string(REPLACE "," ";" run "${run}")
      foreach(prefix IN LISTS run)
        string(LENGTH "${prefix}." length)
        string(SUBSTRING "${namespace}." 0 ${length} head)
        if(head STREQUAL "${prefix}.")
          list(APPEND owners ${part_name})
        endif()
      endforeach()
    endforeach()
    list(LENGTH owners count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${name}: the namespace ${namespace} belongs to ${count} parts (${owners}); give it to one")
    endif()
  endforeach()
endfunction()

function(nerra_script_test name)
  cmake_parse_arguments(ARG "" "SOURCES_DIR" "REFS;SYSTEM_REFS;OWN_HOST;MORE_HOSTS;PARTS" ${ARGN})
  nerra_csharp_library(${name} SOURCES_DIR ${ARG_SOURCES_DIR}
    REFS ${NUNIT_FRAMEWORK} NerraEngine NerraScriptTestHost ${ARG_REFS} SYSTEM_REFS ${ARG_SYSTEM_REFS})
  if(NERRA_TESTS)
    # Judged by the result file, as the plain NUnit runs are.
    if(ARG_PARTS)
      _nerra_check_script_test_parts(${name} ${ARG_SOURCES_DIR} ${ARG_PARTS})
      foreach(part IN LISTS ARG_PARTS)
        string(REGEX REPLACE "=.*" "" part_name "${part}")
        string(REGEX REPLACE "^[^=]*=" "" run "${part}")
        _nerra_script_test_entry(${name} ${name}.${part_name} -run=${run} -exclude=OwnHost)
      endforeach()
    else()
      _nerra_script_test_entry(${name} ${name} -exclude=OwnHost)
    endif()
    set(split)
    foreach(entry IN LISTS ARG_MORE_HOSTS)
      string(REGEX MATCH "^([A-Za-z0-9_.]+)=([2-9])$" matched "${entry}")
      if(NOT matched OR NOT CMAKE_MATCH_1 IN_LIST ARG_OWN_HOST)
        message(FATAL_ERROR "${name}: MORE_HOSTS takes <fixture of OWN_HOST>=<2 to 9>, not ${entry}")
      endif()
      list(APPEND split ${CMAKE_MATCH_1})
      set(hosts_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endforeach()
    foreach(fixture IN LISTS ARG_OWN_HOST)
      string(REGEX REPLACE ".*\\." "" short ${fixture})
      if(fixture IN_LIST split)
        set(others)
        foreach(host RANGE 2 ${hosts_${fixture}})
          list(APPEND others Host${host})
          _nerra_script_test_entry(${name} ${name}.${short}.${host} -run=${fixture} -include=Host${host})
        endforeach()
        list(JOIN others "," others)
        _nerra_script_test_entry(${name} ${name}.${short} -run=${fixture} -exclude=${others})
      else()
        _nerra_script_test_entry(${name} ${name}.${short} -run=${fixture})
      endif()
    endforeach()
    nerra_test_costs()
  endif()
endfunction()

# nerra_fuzz_target(<name> SOURCES <files...> LIBS <targets...> CORPUS <dir> [TIMEOUT <seconds>])
#   With clang and NERRA_FUZZ, a libFuzzer binary. Otherwise the same entry point linked with a
#   driver that runs every file of the seed corpus once; that run is a ctest test. TIMEOUT limits
#   each input of that run (-timeout=, which libFuzzer takes too).
function(nerra_fuzz_target name)
  cmake_parse_arguments(ARG "" "CORPUS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NERRA_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE nerra_fuzz_driver)
  endif()
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
  if(NERRA_TESTS AND ARG_CORPUS)
    set(limit)
    if(ARG_TIMEOUT)
      set(limit -timeout=${ARG_TIMEOUT})
    endif()
    add_test(NAME fuzz_${name} COMMAND ${name} ${limit} ${ARG_CORPUS})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
    nerra_test_costs()
  endif()
endfunction()

# nerra_link_memory_manager_everywhere()
#   Links the memory manager, and with it the replaced global operators new and delete, into every
#   executable of the build, and adds a test that checks each executable carries them. Called once at
#   the end of the top-level CMakeLists.txt.
function(_nerra_collect_targets dir type_pattern out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(result)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "${type_pattern}")
      list(APPEND result ${t})
    endif()
  endforeach()
  foreach(d ${subdirs})
    _nerra_collect_targets(${d} "${type_pattern}" sub)
    list(APPEND result ${sub})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_nerra_collect_executables dir out)
  _nerra_collect_targets(${dir} "^EXECUTABLE$" result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(nerra_link_memory_manager_everywhere)
  _nerra_collect_executables(${CMAKE_SOURCE_DIR} executables)
  set(files)
  foreach(t ${executables})
    target_link_libraries(${t} PRIVATE nerra_runtime_allocator)
    list(APPEND files $<TARGET_FILE:${t}>)
  endforeach()
  if(NERRA_TESTS)
    add_test(NAME MemoryManagerLinkedIntoEveryExecutable
      COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -P ${CMAKE_SOURCE_DIR}/cmake/CheckMemoryManagerLinked.cmake)
    set_tests_properties(MemoryManagerLinkedIntoEveryExecutable PROPERTIES LABELS nerra_runtime_allocator)
    nerra_test_costs()
  endif()
endfunction()

# nerra_give_every_executable_a_platform(<system> <web>)
#   The engine's libraries leave the platform's system queries and its web requests to the executable:
#   every executable whose NERRA_PLATFORM (NERRA_PLATFORM_WEB) property is unset links <system> (<web>)
#   where it links the engine. Called once at the end of the top-level CMakeLists.txt.
function(nerra_give_every_executable_a_platform system web)
  _nerra_collect_executables(${CMAKE_SOURCE_DIR} executables)
  foreach(t ${executables})
    foreach(pair "NERRA_PLATFORM;${system}" "NERRA_PLATFORM_WEB;${web}")
      list(GET pair 0 property)
      list(GET pair 1 library)
      get_target_property(value ${t} ${property})
      if(NOT value)
        set_property(TARGET ${t} PROPERTY ${property} ${library})
      endif()
    endforeach()
  endforeach()
endfunction()

# nerra_check_engine_links()
#   Stops the configuration when an engine library (nerra_runtime_*) links a library of the shell
#   (nerra_classes_*), directly or through the libraries it links: the shell calls the engine, never the
#   other way. Called once at the end of the
#   top-level CMakeLists.txt.
function(_nerra_collect_libraries dir out)
  _nerra_collect_targets(${dir} "_LIBRARY$" result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Every library a target links, directly or through the libraries it links (targets only; generator
# expressions are left out, as they name the platform an executable picks).
function(_nerra_linked_closure target out)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending t)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${t} ${property})
      if(NOT value)
        continue()
      endif()
      foreach(l ${value})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
        if(l MATCHES "^\\$<" OR NOT TARGET ${l})
          continue()
        endif()
        get_target_property(aliased ${l} ALIASED_TARGET)
        if(aliased)
          set(l ${aliased})
        endif()
        if(l IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${l})
        list(APPEND pending ${l})
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(nerra_check_engine_links)
  _nerra_collect_libraries(${CMAKE_SOURCE_DIR} libraries)
  set(offenders)
  foreach(t ${libraries})
    if(NOT t MATCHES "^nerra_runtime_")
      continue()
    endif()
    _nerra_linked_closure(${t} links)
    foreach(l ${links})
      if(l MATCHES "nerra_classes")
        list(APPEND offenders "${t} -> ${l}")
      endif()
    endforeach()
  endforeach()
  if(offenders)
    list(REMOVE_DUPLICATES offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Engine libraries that link the shell:\n  ${text}")
  endif()
endfunction()

# nerra_check_layer_includes()
#   Stops the configuration when a file includes a header its layer may not name (see
#   CheckEngineIncludes.cmake: the engine and the shell, the engine and the script host, the kits and the
#   engine). Called once by the top-level CMakeLists.txt.
function(nerra_check_layer_includes)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckEngineIncludes.cmake
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${errors}${output}")
  endif()
endfunction()

# nerra_check_script_host_links(ABOVE <libraries...> TESTS <executables...>)
#   Stops the configuration when an engine library (nerra_runtime_*) other than those named ABOVE (the
#   script host, the bindings and the player's start-up), or one of the TESTS executables, links the
#   script host library or the script runtime, directly or through what it links. Called once at the
#   end of the top-level CMakeLists.txt.
function(nerra_check_script_host_links)
  cmake_parse_arguments(ARG "" "" "ABOVE;TESTS" ${ARGN})
  _nerra_collect_libraries(${CMAKE_SOURCE_DIR} libraries)
  set(checked)
  foreach(t IN LISTS libraries)
    if(t MATCHES "^nerra_runtime_" AND NOT t IN_LIST ARG_ABOVE)
      list(APPEND checked ${t})
    endif()
  endforeach()
  foreach(t IN LISTS ARG_TESTS)
    if(TARGET ${t})
      list(APPEND checked ${t})
    endif()
  endforeach()
  set(offenders)
  foreach(t IN LISTS checked)
    _nerra_linked_closure(${t} closure)
    foreach(host nerra_runtime_mono nerra_mono_runtime)
      if(host IN_LIST closure)
        list(APPEND offenders "${t} -> ${host}")
      endif()
    endforeach()
  endforeach()
  if(offenders)
    list(JOIN offenders "\n  " text)
    message(FATAL_ERROR "Libraries below the script host (and tests that must run without scripts) that link it:\n  ${text}")
  endif()
endfunction()

# nerra_check_engine_symbols()
#   Adds a test that fails when the engine's libraries (nerra_runtime_*) take from the shell's
#   (nerra_classes_*) a symbol that the headers of Runtime/Platform do not declare (see
#   cmake/CheckEngineSymbols.sh). Called once at the end of the top-level CMakeLists.txt.
function(nerra_check_engine_symbols)
  if(NOT NERRA_TESTS)
    return()
  endif()
  _nerra_collect_targets(${CMAKE_SOURCE_DIR} "^STATIC_LIBRARY$" libraries)
  set(engine)
  set(shell)
  foreach(t ${libraries})
    if(t MATCHES "^nerra_runtime_")
      list(APPEND engine $<TARGET_FILE:${t}>)
    elseif(t MATCHES "^nerra_classes_")
      list(APPEND shell $<TARGET_FILE:${t}>)
    endif()
  endforeach()
  add_test(NAME EngineSymbols.TheEngineTakesFromTheShellOnlyWhatThePlatformDeclares
    COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/CheckEngineSymbols.sh ${CMAKE_SOURCE_DIR}/Runtime/Platform
      --engine ${engine} --shell ${shell})
  set_tests_properties(EngineSymbols.TheEngineTakesFromTheShellOnlyWhatThePlatformDeclares PROPERTIES LABELS layers)
endfunction()

# nerra_compile_tests_unoptimised()
#   In the sanitized build the test sources (below Tests/) compile at -O0: the engine code they check keeps
#   its optimisation, and a test file, mostly expanded assertions, compiles in about a third of its -O1 time
#   while its own code is a small part of a test's run. Called once at the end of the top-level CMakeLists.txt.
function(nerra_compile_tests_unoptimised)
  if(NOT NERRA_SANITIZE)
    return()
  endif()
  _nerra_collect_targets(${CMAKE_SOURCE_DIR} "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$" targets)
  foreach(t ${targets})
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    set(tests)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      if(path MATCHES "^${CMAKE_SOURCE_DIR}/Tests/.*\\.(cpp|cc|c)$")
        list(APPEND tests ${path})
      endif()
    endforeach()
    if(tests)
      set_property(SOURCE ${tests} TARGET_DIRECTORY ${t} APPEND PROPERTY COMPILE_OPTIONS -O0)
    endif()
  endforeach()
endfunction()
