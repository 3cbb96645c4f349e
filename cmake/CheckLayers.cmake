# The boundaries the compiler cannot see, checked on the sources themselves at every build (and by the test
# layers.check):
#   - headless code (a feature's `data` or `domain` folder, the core and the platform layers apart from their
#     `ui` and `presentation` folders) includes no widget, design, shared-widget or screen header, however the
#     include is written (relative to the file, from src/, a Qt header in upper or lower case);
#   - a feature uses another feature only as it declares it: its data and domain what quarnet_feature's
#     DEPENDS names (another feature's data and domain), its screens that and UI_DEPENDS (another feature's
#     screens too); the core, the platform layers and the widget kits use no feature;
#   - no source of src/ runs over 1,000 lines.
#   cmake -DSOURCE_DIR=<src> -DWIDGET_HEADER_DIRS=<dir|dir> -DFEATURE_DEPENDS_FILE=<file> [-DSTAMP=<file>]
#         -P CheckLayers.cmake
# FEATURE_DEPENDS_FILE sets QUARNET_DEPENDS_<feature> and QUARNET_UI_DEPENDS_<feature>: the libraries named,
# "feature_<name>" (its data and domain) or "feature_<name>_ui" (its screens, with what they link).
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" widget_header_dirs "${WIDGET_HEADER_DIRS}")
if(FEATURE_DEPENDS_FILE)
  include(${FEATURE_DEPENDS_FILE})
endif()
set(max_lines 1000)

file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
  file(READ ${source} content)
  string(REGEX REPLACE "[^\n]" "" feeds "${content}")
  string(LENGTH "${feeds}" line_count)
  if(line_count GREATER max_lines)
    string(APPEND faults "  ${rel}: ${line_count} lines, more than ${max_lines}\n")
  endif()

  set(headless FALSE)
  if(rel MATCHES "^features/[^/]+/(data|domain)/"
     OR (rel MATCHES "^(core|platform)/" AND NOT rel MATCHES "/(ui|presentation)/"))
    set(headless TRUE)
  endif()
  set(feature "")
  set(allowed "")
  if(rel MATCHES "^features/([^/]+)/([^/]+)/")
    set(feature ${CMAKE_MATCH_1})
    set(allowed ${QUARNET_DEPENDS_${feature}})
    if(CMAKE_MATCH_2 STREQUAL "presentation")
      list(APPEND allowed ${QUARNET_UI_DEPENDS_${feature}})
    endif()
  endif()
  get_filename_component(here ${source} DIRECTORY)

  string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[<\"][^>\"\n]+[>\"]" includes "${content}")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "([<\"])([^>\"]+)[>\"]" _ "${line}")
    set(quote ${CMAKE_MATCH_1})
    set(header ${CMAKE_MATCH_2})
    # The file the include names: beside the source first, then from src/ (quoted includes only).
    set(target "")
    if(quote STREQUAL "\"")
      get_filename_component(beside ${here}/${header} ABSOLUTE)
      get_filename_component(from_src ${SOURCE_DIR}/${header} ABSOLUTE)
      if(EXISTS ${beside})
        set(target ${beside})
      elseif(EXISTS ${from_src})
        set(target ${from_src})
      endif()
    endif()
    set(target_rel "")
    if(target)
      file(RELATIVE_PATH target_rel ${SOURCE_DIR} ${target})
      if(target_rel MATCHES "^\\.\\./")
        set(target_rel "")
      endif()
    endif()

    if(headless)
      set(widget FALSE)
      if(target_rel)
        if(target_rel MATCHES "^(design|shared|app)/" OR target_rel MATCHES "/(presentation|ui)/")
          set(widget TRUE)
        endif()
      elseif(header MATCHES "^Qt(Widgets|PrintSupport|SvgWidgets|Charts|OpenGLWidgets)(/|$)")
        set(widget TRUE)
      elseif(NOT header MATCHES "/")
        # A bare Qt header, <QLabel> or <qlabel.h>, from one of the widget modules.
        foreach(dir IN LISTS widget_header_dirs)
          if(EXISTS ${dir}/${header})
            set(widget TRUE)
          endif()
        endforeach()
      endif()
      if(widget)
        string(APPEND faults "  ${rel}: ${header} is a widget, design or screen header in headless code\n")
      endif()
    endif()

    if(target_rel MATCHES "^features/([^/]+)/([^/]+)/")
      set(used ${CMAKE_MATCH_1})
      set(part ${CMAKE_MATCH_2})
      if(NOT used STREQUAL feature)
        if(NOT feature)
          if(rel MATCHES "^(core|platform|design|shared)/")
            string(APPEND faults "  ${rel}: ${header} belongs to the feature ${used}, which no kit may use\n")
          endif()
        elseif(part STREQUAL "presentation" AND NOT "feature_${used}_ui" IN_LIST allowed)
          string(APPEND faults "  ${rel}: ${header} is a screen of the feature ${used}, "
            "which ${feature} does not declare (feature_${used}_ui)\n")
        elseif(NOT "feature_${used}" IN_LIST allowed AND NOT "feature_${used}_ui" IN_LIST allowed)
          string(APPEND faults "  ${rel}: ${header} belongs to the feature ${used}, "
            "which ${feature} does not declare (feature_${used})\n")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "The layers' boundaries are crossed:\n${faults}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
message(STATUS "Every source keeps to its layer and its feature's declared uses, within ${max_lines} lines.")
