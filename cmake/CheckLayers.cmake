cmake_minimum_required(VERSION 3.20)
# Fails when a file includes a header of a folder that its own folder may not use, or names a
# header without its folder. Run as: cmake -DSOURCE_DIR=<root> -P CheckLayers.cmake
#
# The layers, each using only those listed before it:
#   solver <- model <- records <- picture <- console <- terminal
# The programs use the console and what lies under it, never the terminal (but for the main.cpp
# that starts them on it) and never each other or the batch tool. The batch tool uses the layers
# up to the picture, never a console, and never its web server. The web server uses the batch tool
# and what the batch tool may use; radon-model's program (cli) joins the two, handing the server to
# the serve command. The bench uses the solver and the model. Tests may use what
# their folder may use, their folder itself and the test support. The suite (tests/suite only)
# holds the cases that drive two programs, or a program and the batch tool, on the same files: it
# may use every folder but the terminal.

set(below_solver "")
set(below_model solver)
set(below_records model solver)
set(below_picture records model solver)
set(below_console picture records model solver)
set(below_terminal console picture records model solver)
set(below_program console picture records model solver)
set(below_batch picture records model solver)
set(below_web batch picture records model solver)
set(below_cli web batch picture records model solver)
set(below_bench model solver)
set(programs radon pitsim matsim xsgraph enter)
set(below_suite solver model records picture console batch web bench ${programs})

function(allowed_for folder out)
  if(folder IN_LIST programs)
    set(allowed ${below_program} ${folder})
  elseif(DEFINED below_${folder})
    set(allowed ${below_${folder}} ${folder})
  else()
    set(allowed "")
  endif()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

set(problems "")
# suite: the cross-program tests, which have no folder of their own outside tests/.
set(folders solver model records picture console terminal batch web cli bench ${programs} suite)
foreach(folder ${folders})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.inc
       ${SOURCE_DIR}/tests/${folder}/*.h ${SOURCE_DIR}/tests/${folder}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    allowed_for(${folder} allowed)
    get_filename_component(name ${source} NAME)
    if(name STREQUAL "main.cpp" AND folder IN_LIST programs)
      list(APPEND allowed terminal)
    endif()
    if(shown MATCHES "^tests/")
      list(APPEND allowed tests)
      # The real-terminal tests start the built programs and read the terminal; they link none.
      if(folder STREQUAL "terminal")
        list(APPEND allowed ${programs})
      endif()
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        list(APPEND problems "${shown}: \"${header}\" does not name its folder")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" used "${header}")
      if(NOT used IN_LIST allowed)
        list(APPEND problems "${shown}: ${folder} may not use ${used} (\"${header}\")")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
message(STATUS "Every include keeps to the layers")
