# The boundaries the compiler cannot enforce, checked at every build (and by the test layers.check) on what
# each compile of src/ really opened, read from the dependency files the compiles write (kept beside their
# objects by cmake/keep_depfile.sh), each with its own library's definitions. No way of writing an include
# escapes, and no source is preprocessed a second time for the check.
#   - headless code (the platform layers, the core, the kit, a feature's `data` and `domain`) reaches no
#     widget header, nor any header of a library with widgets (design, shared, app, screens);
#   - a library reaches only the headers of the libraries it links, itself and below: the core nothing of
#     the kit above it, the kits no feature, a feature no other feature it does not declare (even through a
#     header of its own);
#   - a feature names another feature only as it declares it: its data and domain what quarnet_feature's
#     DEPENDS names, its screens that and UI_DEPENDS; and it declares nothing it does not name itself;
#   - every file reached in src/ belongs to a library (a header at the top of a feature's folder does not);
#   - no source of src/ runs over 1,000 lines, a last line without its line end counted;
#   - every header of the code below the screens is opened by a compile of its own library, so that what it
#     includes is judged as headless code whoever else includes it.
# Each fault is reported on its own line, naming the file of src/ that holds it.
#   cmake -DSOURCE_DIR=<src> -DBUILD_DIR=<build> -DMANIFEST=<file> -DOBJECTS=<file> [-DSTAMP=<file>]
#         [-DDECLARATIONS=OFF] -P CheckLayers.cmake
# DECLARATIONS=OFF, for a check of some libraries only: what each feature declares is left to the whole check,
# which sees every side of it. STAMP is written when the check passes and it is missing, so that a check passed
# again leaves what waits for it as it was.
# MANIFEST: the libraries and features, as cmake/check_layers.awk reads them. OBJECTS: "library<TAB>object"
# for each object compiled; its dependency file is the object's name with ".d.kept".
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${OBJECTS} objects)
set(listing "")
set(missing "")
foreach(line IN LISTS objects)
  if(NOT line MATCHES "^([^\t]+)\t(.+)$")
    continue()
  endif()
  set(library ${CMAKE_MATCH_1})
  set(object ${CMAKE_MATCH_2})
  if(NOT IS_ABSOLUTE ${object})
    set(object ${BUILD_DIR}/${object})
  endif()
  if(EXISTS ${object}.d.kept)
    string(APPEND listing "${library}\t${object}.d.kept\n")
  else()
    string(APPEND missing "  ${object}: its compile left no dependency file\n")
  endif()
endforeach()
# Named after the list of objects: two checks of one build may run at once.
get_filename_component(work ${OBJECTS} DIRECTORY)
get_filename_component(stem ${OBJECTS} NAME_WE)
file(WRITE ${work}/${stem}_dependency_files.txt "${listing}")
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.inl)
list(JOIN sources "\n" sources)
file(WRITE ${work}/${stem}_sources.txt "${sources}\n")
set(declarations 1)
if(DEFINED DECLARATIONS AND NOT DECLARATIONS)
  set(declarations 0)
endif()
file(REAL_PATH ${SOURCE_DIR} real_source_dir)
file(REAL_PATH ${BUILD_DIR} real_build_dir)
execute_process(
  COMMAND awk -v src=${real_source_dir} -v build=${real_build_dir} -v declarations=${declarations}
    -f ${CMAKE_CURRENT_LIST_DIR}/check_layers.awk ${MANIFEST} ${work}/${stem}_dependency_files.txt
    ${work}/${stem}_sources.txt
  RESULT_VARIABLE result OUTPUT_VARIABLE faults ERROR_VARIABLE errors)
if(NOT result EQUAL 0 AND NOT result EQUAL 1)
  message(FATAL_ERROR "The layers' check could not run:\n${errors}")
endif()
if(faults OR missing)
  message(FATAL_ERROR "The layers' boundaries are crossed:\n${missing}${faults}")
endif()
if(STAMP)
  if(NOT EXISTS ${STAMP})
    file(TOUCH ${STAMP})
  endif()
else()
  message(STATUS "Every source keeps to its layer and its feature's declared uses, within 1000 lines.")
endif()
