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

# The objects of one area, from the sources found in DIRS (recursively). A headless area's objects go
# into the shared library `quarnet_headless`, a UI area's into `app` above it, which the host, the tests
# and the tools link: nothing is copied into each program. Sources under a folder named EXCLUDE_REGEX
# are left out. Only UI libraries may link QtWidgets.
function(quarnet_library name)
  cmake_parse_arguments(ARG "UI" "INCLUDE_REGEX;EXCLUDE_REGEX" "DIRS;DEPENDS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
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
    add_library(${name} OBJECT ${sources})
    target_link_libraries(${name} PUBLIC quarnet_common ${ARG_DEPENDS})
    # Its sources include their moc output: the layers' check lists them once moc has run.
    set_property(GLOBAL APPEND PROPERTY QUARNET_MOC_TARGETS ${name}_autogen)
    set_property(GLOBAL APPEND PROPERTY QUARNET_MOC_INCLUDE_DIRS ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/include)
    quarnet_rescan_moc_on_new_files(${name} "${sources}")
    quarnet_share_precompiled_header(${name} ${ARG_UI})
    quarnet_skip_pch_for_moc_compilation(${name})
  endif()
  if(ARG_UI)
    set_property(GLOBAL APPEND PROPERTY QUARNET_UI_LIBRARIES ${name})
  else()
    set_property(GLOBAL APPEND PROPERTY QUARNET_HEADLESS_LIBRARIES ${name})
  endif()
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

# The include folders of the widget modules (QtWidgets…), joined by "|": a bare <QLabel> or <qlabel.h> is a
# widget header when one of them holds it.
function(quarnet_widget_header_dirs out)
  set(dirs_found "")
  foreach(module Widgets PrintSupport SvgWidgets Charts OpenGLWidgets)
    if(TARGET Qt6::${module})
      get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(dir IN LISTS dirs)
        if(dir MATCHES "/Qt${module}$")
          list(APPEND dirs_found ${dir})
        endif()
      endforeach()
    endif()
  endforeach()
  string(REPLACE ";" "|" dirs_found "${dirs_found}")
  set(${out} "${dirs_found}" PARENT_SCOPE)
endfunction()

# The layers' check runs as part of the build, before the libraries link. Each source's includes are listed
# by the preprocessor, with every folder and definition the application is built with (so that a widget
# header is found, and refused, wherever it is included), again whenever the source or a header it reaches
# changes; the check reads the lists whenever one of them or a feature's declarations change. A widget in
# headless code, a use of another feature that is not declared, a declaration nothing uses or a file over
# 1,000 lines fails the build.
function(quarnet_check_layers)
  set(dir ${CMAKE_BINARY_DIR}/layers)
  get_property(features GLOBAL PROPERTY QUARNET_FEATURE_NAMES)
  set(content "set(QUARNET_FEATURES \"${features}\")\n")
  foreach(feature IN LISTS features)
    get_property(depends GLOBAL PROPERTY QUARNET_DEPENDS_${feature})
    get_property(ui_depends GLOBAL PROPERTY QUARNET_UI_DEPENDS_${feature})
    string(APPEND content "set(QUARNET_DEPENDS_${feature} \"${depends}\")\n"
      "set(QUARNET_UI_DEPENDS_${feature} \"${ui_depends}\")\n")
  endforeach()
  file(CONFIGURE OUTPUT ${dir}/feature_depends.cmake CONTENT "${content}")

  get_property(moc_targets GLOBAL PROPERTY QUARNET_MOC_TARGETS)
  get_property(moc_dirs GLOBAL PROPERTY QUARNET_MOC_INCLUDE_DIRS)
  list(JOIN moc_dirs "\"\n\"-I" moc_flags)
  set(definitions "$<TARGET_PROPERTY:app,COMPILE_DEFINITIONS>")
  set(include_dirs "$<TARGET_PROPERTY:app,INCLUDE_DIRECTORIES>")
  file(GENERATE OUTPUT ${dir}/flags.rsp CONTENT "-std=gnu++20
\"-D$<JOIN:${definitions},\"\n\"-D>\"
\"-I$<JOIN:${include_dirs},\"\n\"-I>\"
\"-I${moc_flags}\"
")
  list(JOIN CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES "|" system_dirs)
  quarnet_widget_header_dirs(widget_dirs)
  set(arguments -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src -DINCLUDES_DIR=${dir}/includes
    -DFLAGS_FILE=${dir}/flags.rsp "-DSYSTEM_DIRS=${system_dirs}" "-DWIDGET_HEADER_DIRS=${widget_dirs}"
    -DFEATURE_DEPENDS_FILE=${dir}/feature_depends.cmake)
  set_property(GLOBAL PROPERTY QUARNET_LAYERS_ARGUMENTS ${arguments})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  set(lists "")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${source})
    set(list_file ${dir}/includes/${rel}.includes)
    add_custom_command(OUTPUT ${list_file}
      COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DFLAGS_FILE=${dir}/flags.rsp
        -DSOURCE=${source} -DOUTPUT=${list_file} -P ${PROJECT_SOURCE_DIR}/cmake/ListIncludes.cmake
      DEPENDS ${source} ${dir}/flags.rsp ${PROJECT_SOURCE_DIR}/cmake/ListIncludes.cmake
        ${PROJECT_SOURCE_DIR}/cmake/list_includes.awk
      DEPFILE ${list_file}.d
      VERBATIM)
    list(APPEND lists ${list_file})
  endforeach()
  add_custom_command(OUTPUT ${dir}/checked.stamp
    COMMAND ${CMAKE_COMMAND} ${arguments} -DSTAMP=${dir}/checked.stamp -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${lists} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake ${dir}/feature_depends.cmake
    COMMENT "Checking the layers' boundaries" VERBATIM)
  add_custom_target(layers_check DEPENDS ${dir}/checked.stamp)
  add_dependencies(layers_check ${moc_targets})
endfunction()
