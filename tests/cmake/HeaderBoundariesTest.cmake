# What game code and an engine module can include: the headers the modules they link offer, and a module its own
# internal ones; any other engine header, even by its path in the source tree, fails to build. Each case
# compiles a one-line file with the include paths of the game or of the physics module.
# cmake -DCOMPILER=<c++> -DGAME_INCLUDES=<dir|dir...> -DPHYSICS_INCLUDES=<dir|dir...> -DWORK_DIR=<scratch folder>
#       -P HeaderBoundariesTest.cmake

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# Who includes, what, and whether it builds.
set(cases
    "GAME|game/core/player/MotionState.h|BUILDS"
    "GAME|engine/physics/Physics.h|BUILDS"
    "GAME|engine/physics/internal/SlotPool.h|FAILS"
    "GAME|engine/physics/SlotPool.h|FAILS"
    "GAME|engine/render/internal/RenderSystemImpl.h|FAILS"
    "GAME|engine/anim/internal/AnimatorInternal.h|FAILS"
    "GAME|engine/physics/PhysicsScene.cpp|FAILS"
    "PHYSICS|engine/physics/internal/SlotPool.h|BUILDS"
    "PHYSICS|engine/geometry/Mesh.h|BUILDS"
    "PHYSICS|engine/render/Render.h|FAILS"
    "PHYSICS|engine/nav/internal/NavBake.h|FAILS")

set(failures)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 side)
  list(GET parts 1 header)
  list(GET parts 2 outcome)
  string(REPLACE "|" ";" includes "${${side}_INCLUDES}")
  list(TRANSFORM includes PREPEND "-I")
  math(EXPR index "${index} + 1")
  set(source ${WORK_DIR}/case${index}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${includes} ${source}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(outcome STREQUAL "BUILDS" AND NOT result EQUAL 0)
    string(APPEND failures "\n${side} should see ${header}:\n${output}")
  elseif(outcome STREQUAL "FAILS")
    string(FIND "${output}" "${header}: No such file or directory" missing)
    if(result EQUAL 0 OR missing EQUAL -1)
      string(APPEND failures "\n${side} should not see ${header}:\n${output}")
    endif()
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures)
  message(FATAL_ERROR "Include boundaries not as they should be:${failures}")
endif()
