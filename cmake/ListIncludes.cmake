# Lists the includes of one source as the compiler resolves them: the source is preprocessed on its own with
# the project's include folders and definitions (FLAGS_FILE, one option per line), and each directive it holds
# is written with the file it opened (cmake/list_includes.awk). A dependency file beside OUTPUT lets the build
# list it again whenever the source or a header it reaches changes.
#   cmake -DCOMPILER=<c++> -DFLAGS_FILE=<file> -DSOURCE=<file> -DOUTPUT=<file> -P ListIncludes.cmake
cmake_minimum_required(VERSION 3.20)
function(quarnet_list_includes compiler flags_file source output)
  get_filename_component(out_dir ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${out_dir})
  execute_process(
    COMMAND ${compiler} @${flags_file} -E -dI -MD -MF ${output}.d -MT ${output} -x c++ ${source}
    COMMAND awk -f ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/list_includes.awk
    OUTPUT_FILE ${output}.part ERROR_VARIABLE errors RESULTS_VARIABLE results)
  foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
      file(REMOVE ${output}.part)
      message(FATAL_ERROR "The includes of ${source} could not be listed:\n${errors}")
    endif()
  endforeach()
  file(RENAME ${output}.part ${output})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND SOURCE)
  quarnet_list_includes(${COMPILER} ${FLAGS_FILE} ${SOURCE} ${OUTPUT})
endif()
