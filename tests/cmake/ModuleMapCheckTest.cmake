# The module map check stops the configure on a module folder without its CMake line or its row in the module
# map, and lets the tree through. Each case configures a scratch copy of the project's build files (the real
# top-level and engine CMake files, docs/engine-core.md, a placeholder source per module; the other folders'
# CMake files empty), so what runs is the configure itself.
# cmake -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder> -P ModuleMapCheckTest.cmake

set(tree ${WORK_DIR}/tree)
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})

file(COPY ${SOURCE_DIR}/CMakeLists.txt DESTINATION ${tree})
file(COPY ${SOURCE_DIR}/docs/engine-core.md DESTINATION ${tree}/docs)
file(GLOB engine_build_files ${SOURCE_DIR}/engine/*.txt ${SOURCE_DIR}/engine/*.cmake)
file(COPY ${engine_build_files} DESTINATION ${tree}/engine)
file(GLOB modules LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/engine ${SOURCE_DIR}/engine/*)
foreach(module IN LISTS modules)
  if(IS_DIRECTORY ${SOURCE_DIR}/engine/${module})
    file(WRITE ${tree}/engine/${module}/Placeholder.cpp "")
  endif()
endforeach()
file(READ ${SOURCE_DIR}/CMakeLists.txt top)
string(REGEX MATCHALL "add_subdirectory\\(([a-z/]+)\\)" subdirectories "${top}")
foreach(call IN LISTS subdirectories)
  string(REGEX REPLACE "add_subdirectory\\(([a-z/]+)\\)" "\\1" folder "${call}")
  if(NOT folder STREQUAL "engine")
    file(WRITE ${tree}/${folder}/CMakeLists.txt "")
  endif()
endforeach()
file(READ ${tree}/engine/CMakeLists.txt engine_lists)
file(READ ${tree}/docs/engine-core.md doc)

set(failures)
# configure_case(<name> PASS|FAIL [<text the output must hold>...])
function(configure_case name outcome)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${build} -G Ninja
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " flat "${output}")
  set(wrong "")
  if(outcome STREQUAL "PASS" AND NOT result EQUAL 0)
    set(wrong "the configure failed")
  elseif(outcome STREQUAL "FAIL" AND result EQUAL 0)
    set(wrong "the configure passed")
  endif()
  foreach(expected IN LISTS ARGN)
    string(FIND "${flat}" "${expected}" at)
    if(at EQUAL -1)
      set(wrong "${wrong} [no \"${expected}\" in the output]")
    endif()
  endforeach()
  if(wrong)
    set(failures "${failures}\n${name}: ${wrong}\n${output}" PARENT_SCOPE)
  endif()
endfunction()

configure_case("the tree as it is" PASS)

file(WRITE ${tree}/engine/hud/Hud.cpp "")
configure_case("a folder without its line or row" FAIL
               "engine/hud/ is a module folder without its CMake line: add \"tarrow_module(hud DEPENDS"
               "engine/hud/ has no row in the module map of docs/engine-core.md")

# The line goes with the others, before the modules are gathered and checked.
string(REPLACE "\nget_property(modules GLOBAL" "\ntarrow_module(hud DEPENDS core render)\nget_property(modules GLOBAL"
       with_line "${engine_lists}")
file(WRITE ${tree}/engine/CMakeLists.txt "${with_line}")
configure_case("a folder with its line, without its row" FAIL
               "engine/hud/ has no row in the module map of docs/engine-core.md: add \"| `hud` |")

string(REPLACE "| `app` |" "| `hud` | the heads-up display | core | |\n| `app` |" wrong_row "${doc}")
file(WRITE ${tree}/docs/engine-core.md "${wrong_row}")
configure_case("a row whose dependencies differ from the line's" FAIL
               "the module map row of `hud` in docs/engine-core.md says it depends on \"core\", its tarrow_module line links \"core, render\"")

string(REPLACE "| `app` |" "| `hud` | the heads-up display | core, render | |\n| `app` |" right_row "${doc}")
file(WRITE ${tree}/docs/engine-core.md "${right_row}")
configure_case("a folder with its line and its row" PASS)

file(REMOVE_RECURSE ${tree}/engine/hud)
file(WRITE ${tree}/engine/CMakeLists.txt "${engine_lists}")
configure_case("a row without a folder" FAIL
               "the module map of docs/engine-core.md has a row for `hud`, which has no folder under engine/")

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "The module map check did not do what it should:${failures}")
endif()
