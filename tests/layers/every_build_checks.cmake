# Every library the build links waits for the layers' check of what it holds, so that building any one program
# checks what it is made of: the application (what the run command builds), the demo API, and a test program of
# each kind. Read from Ninja's own graph of the build.
#   cmake -DNINJA=<ninja> -DBUILD_DIR=<build folder> -P every_build_checks.cmake
cmake_minimum_required(VERSION 3.20)
# target | the check it waits for
set(programs
  "quarnet_mobile|layers/checked.stamp"
  "demo_api|layers/checked.stamp"
  "tests_shared|layers/checked.stamp"
  "tests_core_headless|layers/headless.stamp")
foreach(entry IN LISTS programs)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 program)
  list(GET parts 1 stamp)
  execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t inputs ${program}
    RESULT_VARIABLE result OUTPUT_VARIABLE inputs ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Ninja could not list what ${program} is built from:\n${errors}")
  endif()
  string(REPLACE "\n" ";" inputs "${inputs}")
  if(NOT stamp IN_LIST inputs)
    message(FATAL_ERROR "${program} is built without waiting for the layers' check (${stamp})")
  endif()
endforeach()
