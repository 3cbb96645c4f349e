# Settings shared by every target of the project.
add_library(quarnet_common INTERFACE)
target_compile_features(quarnet_common INTERFACE cxx_std_20)
target_compile_options(quarnet_common INTERFACE
  -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-fcoroutines -Wno-subobject-linkage>)
target_compile_definitions(quarnet_common INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH
  # Debug lines are for the developer's builds; the application a user runs keeps its terminal quiet.
  $<$<CONFIG:Release>:QT_NO_DEBUG_OUTPUT>)
# gold links the application library and the many test programs several times faster than the default linker.
find_program(QUARNET_GOLD_LINKER ld.gold)
if(QUARNET_GOLD_LINKER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_link_options(quarnet_common INTERFACE -fuse-ld=gold)
endif()
target_include_directories(quarnet_common INTERFACE
  ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)

set(QUARNET_HEADLESS_PCH
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QDateTime> <QtCore/QList>
  <QtCore/QHash> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonValue>
  <QtCore/QPointer> <QtCore/QTimer> <memory> <optional> <functional> <vector> <QCoroTask>)
set(QUARNET_UI_PCH ${QUARNET_HEADLESS_PCH} <QtWidgets/QWidget> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QBoxLayout> <QtWidgets/QLineEdit>)

# The areas of each kind: the headless ones form the library `quarnet_headless`, the UI ones join it in `app`.
set_property(GLOBAL PROPERTY QUARNET_HEADLESS_LIBRARIES "")
set_property(GLOBAL PROPERTY QUARNET_UI_LIBRARIES "")

# Ninja's automoc step does not notice a header added to a globbed target, nor one moved under the same name
# (its old moc output names the old path): when the target's list of sources changes, the next configure drops
# its automoc timestamp and its moc outputs so that moc runs again.
function(quarnet_rescan_moc_on_new_files target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" content "${sources}")
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
  endif()
endfunction()

# Sources include the moc output of their own header, so that it is compiled in their batch; what
# remains in a target's mocs_compilation.cpp is little or nothing, and loading a precompiled header for it
# cost more than it saved.
function(quarnet_skip_pch_for_moc_compilation target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Two precompiled headers serve every library: the first headless library and the first UI library
# build one each, and the libraries of the same kind reuse it (a precompiled header weighs about
# 150 MB and takes as long to build as ten sources). Reuse needs the same compile definitions, that is
# the same Qt modules linked: a library that links another Qt module gets a warning from the compiler
# (-Winvalid-pch) and should go in its own group.
function(quarnet_share_precompiled_header target is_ui)
  if(is_ui)
    set(kind UI)
  else()
    set(kind HEADLESS)
  endif()
  get_property(owner GLOBAL PROPERTY QUARNET_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${QUARNET_${kind}_PCH})
    set_property(GLOBAL PROPERTY QUARNET_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

# A source that includes each header of `sources` without a source of its own name (a source includes its own
# header first), written in the build folder and rewritten only when that list changes; its path in `out`, empty
# when every header has its source.
function(quarnet_headers_source target sources out)
  set(content "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "^(.*)\\.h$")
      continue()
    endif()
    if(NOT "${CMAKE_MATCH_1}.cpp" IN_LIST sources)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${source})
      string(APPEND content "#include \"${rel}\"\n")
    endif()
  endforeach()
  set(file "")
  if(content)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "// The headers of ${target} that no source of their name includes.\n${content}"
      @ONLY)
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()

# The objects of one area, from the sources found in DIRS (recursively). A headless area's objects go
# into the shared library `quarnet_headless`, a UI area's into `app` above it, which the host, the tests
# and the tools link: nothing is copied into each program. Sources under a folder named EXCLUDE_REGEX
# are left out. Only UI libraries may link QtWidgets.
function(quarnet_library name)
  cmake_parse_arguments(ARG "UI" "INCLUDE_REGEX;EXCLUDE_REGEX" "DIRS;DEPENDS" ${ARGN})
  set(sources "")
  set(owned "")
  foreach(dir IN LISTS ARG_DIRS)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    list(APPEND owned ${rel})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  if(ARG_INCLUDE_REGEX)
    list(FILTER sources INCLUDE REGEX "${ARG_INCLUDE_REGEX}")
  endif()
  if(ARG_EXCLUDE_REGEX)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE_REGEX}")
  endif()
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    # An area with nothing built yet still exists as a target, so that dependants link it.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE quarnet_common ${ARG_DEPENDS})
  else()
    if(NOT ARG_UI)
      # Every header of code below the screens is compiled in its own library, as headless code, whoever else
      # includes it: the layers' check then judges a header that only screens include too.
      quarnet_headers_source(${name} "${sources}" headers_source)
      list(APPEND sources ${headers_source})
    endif()
    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PUBLIC quarnet_common ${ARG_DEPENDS})
    quarnet_keep_dependency_files(${name})
    quarnet_rescan_moc_on_new_files(${name} "${sources}")
    quarnet_share_precompiled_header(${name} ${ARG_UI})
    quarnet_skip_pch_for_moc_compilation(${name})
  endif()
  if(ARG_UI)
    set_property(GLOBAL APPEND PROPERTY QUARNET_UI_LIBRARIES ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY QUARNET_HEADLESS_LIBRARIES ${name})
  endif()
  # What it owns of src/, for the layers' check.
  set_property(GLOBAL PROPERTY QUARNET_OWNED_${name} ${owned})
endfunction()

# The target's compiles keep their dependency files, which the layers' check reads.
function(quarnet_keep_dependency_files target)
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    ${PROJECT_SOURCE_DIR}/cmake/keep_depfile.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
endfunction()

# A feature folder: data + domain form `feature_<name>` (no widgets), presentation forms `feature_<name>_ui`.
# UI_DEPENDS names what only the presentation links (another feature's screens).
function(quarnet_feature name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  set(ui_depends ${ARG_UI_DEPENDS})
  foreach(dep IN LISTS ARG_DEPENDS)
    list(APPEND ui_depends ${dep})
  endforeach()
  # What it declares, for the layers' check (cmake/CheckLayers.cmake).
  set_property(GLOBAL APPEND PROPERTY QUARNET_FEATURE_NAMES ${name})
  set_property(GLOBAL PROPERTY QUARNET_DEPENDS_${name} ${ARG_DEPENDS})
  set_property(GLOBAL PROPERTY QUARNET_UI_DEPENDS_${name} ${ARG_UI_DEPENDS})
  quarnet_library(feature_${name} DIRS data domain DEPENDS quarnet_kit ${ARG_DEPENDS})
  quarnet_library(feature_${name}_ui UI DIRS presentation DEPENDS feature_${name} quarnet_ui_kit ${ui_depends})
endfunction()

# Every target of the folder and those below it runs moc through a wrapper that passes it the project's
# include folders only (see moc_project_includes.sh.in): the moc steps were a third of a cold build.
function(quarnet_use_project_moc dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${QUARNET_PROJECT_MOC})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quarnet_use_project_moc(${subdir})
  endforeach()
endfunction()

# The project's libraries that `target` links, itself included, all the way down, into `out`.
function(quarnet_links_below target libraries out)
  set(found ${target})
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      if(link IN_LIST libraries AND NOT link IN_LIST found)
        list(APPEND found ${link})
        list(APPEND todo ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The layers' check runs as part of the build, once the compiles of src/ are done, and every library the build
# links waits for the check of what it holds: `quarnet_headless` for its headless code, `app` (and so the
# application, the tools and the tests) for everything. Each compile keeps the dependency file it wrote (every
# file it opened, with its library's own definitions); the check reads them, and the sources of src/ for their
# length, whenever an object or a feature's declarations change. A widget reached by headless code, a library
# reached from below it, a use of another feature that is not declared, a declaration nothing uses or a file
# over 1,000 lines fails the build.
function(quarnet_check_layers)
  set(dir ${CMAKE_BINARY_DIR}/layers)
  get_property(headless GLOBAL PROPERTY QUARNET_HEADLESS_LIBRARIES)
  get_property(ui GLOBAL PROPERTY QUARNET_UI_LIBRARIES)
  set_property(GLOBAL PROPERTY QUARNET_OWNED_app main.cpp main.h)
  quarnet_keep_dependency_files(app)
  set(libraries ${headless} ${ui} app)
  set(manifest "")
  set(objects "")
  set(object_files "")
  set(headless_objects "")
  set(headless_object_files "")
  foreach(library IN LISTS libraries)
    set(kind ui)
    if(library IN_LIST headless)
      set(kind headless)
    endif()
    get_property(owned GLOBAL PROPERTY QUARNET_OWNED_${library})
    quarnet_links_below(${library} "${libraries}" below)
    set(feature "")
    set(side "")
    set(declared "")
    if(library MATCHES "^feature_(.+)_ui$")
      set(feature ${CMAKE_MATCH_1})
      set(side screens)
      get_property(declared GLOBAL PROPERTY QUARNET_DEPENDS_${feature})
      get_property(ui_declared GLOBAL PROPERTY QUARNET_UI_DEPENDS_${feature})
      list(APPEND declared ${ui_declared})
    elseif(library MATCHES "^feature_(.+)$")
      set(feature ${CMAKE_MATCH_1})
      set(side data)
      get_property(declared GLOBAL PROPERTY QUARNET_DEPENDS_${feature})
    endif()
    string(APPEND manifest "library\t${library}\t${kind}\t${owned}\t${below}\t${feature}\t${side}\t${declared}\n")
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      set(listed "${library}\t$<JOIN:$<TARGET_OBJECTS:${library}>,\n${library}\t>\n")
      string(APPEND objects "${listed}")
      list(APPEND object_files $<TARGET_OBJECTS:${library}>)
      if(kind STREQUAL "headless")
        string(APPEND headless_objects "${listed}")
        list(APPEND headless_object_files $<TARGET_OBJECTS:${library}>)
      endif()
    endif()
  endforeach()
  get_property(features GLOBAL PROPERTY QUARNET_FEATURE_NAMES)
  foreach(feature IN LISTS features)
    get_property(depends GLOBAL PROPERTY QUARNET_DEPENDS_${feature})
    get_property(ui_depends GLOBAL PROPERTY QUARNET_UI_DEPENDS_${feature})
    string(APPEND manifest "feature\t${feature}\t${depends}\t${ui_depends}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/manifest.txt CONTENT "${manifest}" @ONLY)
  file(GENERATE OUTPUT ${dir}/objects.txt CONTENT "${objects}")
  file(GENERATE OUTPUT ${dir}/headless_objects.txt CONTENT "${headless_objects}")
  set(arguments -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DBUILD_DIR=${CMAKE_BINARY_DIR}
    -DMANIFEST=${dir}/manifest.txt)
  set_property(GLOBAL PROPERTY QUARNET_LAYERS_ARGUMENTS ${arguments} -DOBJECTS=${dir}/objects.txt)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  set(inputs ${sources} ${dir}/manifest.txt ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    ${PROJECT_SOURCE_DIR}/cmake/check_layers.awk)
  # The headless code alone: what a feature declares is judged with its screens, in the whole check.
  add_custom_command(OUTPUT ${dir}/headless.stamp
    COMMAND ${CMAKE_COMMAND} ${arguments} -DOBJECTS=${dir}/headless_objects.txt -DDECLARATIONS=OFF
      -DSTAMP=${dir}/headless.stamp -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${headless_object_files} ${inputs} ${dir}/headless_objects.txt
    COMMENT "Checking the layers' boundaries of the code below the screens" VERBATIM)
  add_custom_command(OUTPUT ${dir}/checked.stamp
    COMMAND ${CMAKE_COMMAND} ${arguments} -DOBJECTS=${dir}/objects.txt -DSTAMP=${dir}/checked.stamp
      -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${object_files} ${inputs} ${dir}/objects.txt
    COMMENT "Checking the layers' boundaries" VERBATIM)
  add_custom_target(layers_check ALL DEPENDS ${dir}/headless.stamp ${dir}/checked.stamp)
  # A check's stamp is written once: a check passed again leaves the libraries after it linked as they were.
  set_property(TARGET quarnet_headless APPEND PROPERTY LINK_DEPENDS ${dir}/headless.stamp)
  set_property(TARGET app APPEND PROPERTY LINK_DEPENDS ${dir}/checked.stamp)
endfunction()

