# Settings shared by every target of the project.
add_library(quarnet_common INTERFACE)
target_compile_features(quarnet_common INTERFACE cxx_std_20)
target_compile_options(quarnet_common INTERFACE
  -Wall -Wextra $<$<CXX_COMPILER_ID:GNU>:-fcoroutines>)
target_compile_definitions(quarnet_common INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_FOREACH)
target_include_directories(quarnet_common INTERFACE
  ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)

set(QUARNET_HEADLESS_PCH
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QDateTime> <QtCore/QList>
  <QtCore/QHash> <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonValue>
  <QtCore/QPointer> <QtCore/QTimer> <memory> <optional> <functional> <vector> <QCoroTask>)
set(QUARNET_UI_PCH ${QUARNET_HEADLESS_PCH} <QtWidgets/QWidget> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QBoxLayout> <QtWidgets/QLineEdit>)

set_property(GLOBAL PROPERTY QUARNET_ALL_LIBRARIES "")

# A static library of one area, from the sources found in DIRS (recursively).
# Sources under a folder named EXCLUDE_REGEX are left out. UI libraries may link QtWidgets.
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
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC quarnet_common ${ARG_DEPENDS})
    if(ARG_UI)
      target_precompile_headers(${name} PRIVATE ${QUARNET_UI_PCH})
    else()
      target_precompile_headers(${name} PRIVATE ${QUARNET_HEADLESS_PCH})
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUARNET_ALL_LIBRARIES ${name})
endfunction()

# A feature folder: data + domain form `feature_<name>` (no widgets), presentation forms `feature_<name>_ui`.
# UI_DEPENDS names what only the presentation links (another feature's screens).
function(quarnet_feature name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  set(ui_depends ${ARG_UI_DEPENDS})
  foreach(dep IN LISTS ARG_DEPENDS)
    list(APPEND ui_depends ${dep})
  endforeach()
  quarnet_library(feature_${name} DIRS data domain DEPENDS quarnet_kit ${ARG_DEPENDS})
  quarnet_library(feature_${name}_ui UI DIRS presentation DEPENDS feature_${name} quarnet_ui_kit ${ui_depends})
endfunction()
