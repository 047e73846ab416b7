# Every library of the suite is one folder. Includes name their folder ("model/mat_grid.h"), so the
# source root is the one include directory; what a folder may use is what it links.

# A layer folder: every source of the current folder in the library radon_<name>, linking the
# libraries given (the layers below it).
function(radon_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(radon_${name} ${sources})
  target_include_directories(radon_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(radon_${name} PUBLIC ${ARGN})
endfunction()

# A program folder: every source but main.cpp goes into <name>_lib, which the tests link as well;
# main.cpp makes the program on the terminal. Further arguments are libraries the program's code
# uses besides the console, the model, the records and the picture.
function(radon_program name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(${name}_lib ${sources})
  target_include_directories(${name}_lib PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_lib PUBLIC radon_console radon_model radon_records radon_picture ${ARGN})
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib radon_terminal)
endfunction()

# The tests of a folder: every *_test.cpp of the current test folder in one test program, linked
# with the libraries given.
function(radon_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest_main)
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR})
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 120)
endfunction()

# The tests of a program folder, linked with the program's library.
function(radon_program_tests name)
  radon_tests(${name} ${name}_lib ${ARGN})
endfunction()
