# Fails when a headless source (a feature's `data` or `domain` folder, the core or the platform layers
# apart from their `ui` and `presentation` folders) includes a widget, a design or a screen header.
#   cmake -DSOURCE_DIR=<src> -DWIDGET_HEADER_DIRS=<dir|dir> -P CheckHeadlessIncludes.cmake
# WIDGET_HEADER_DIRS are the include folders of the widget modules (QtWidgets…): a bare <QLabel> is a
# widget header when one of them holds it.
string(REPLACE "|" ";" widget_header_dirs "${WIDGET_HEADER_DIRS}")
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${source})
  if(NOT (rel MATCHES "^features/[^/]+/(data|domain)/"
          OR (rel MATCHES "^(core|platform)/" AND NOT rel MATCHES "/(ui|presentation)/")))
    continue()
  endif()
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "[<\"]([^>\"]+)[>\"]" _ "${line}")
    set(header ${CMAKE_MATCH_1})
    set(widget FALSE)
    if(header MATCHES "^Qt(Widgets|PrintSupport|SvgWidgets|Charts|OpenGLWidgets)/"
       OR header MATCHES "^(design|shared|app)/" OR header MATCHES "/(presentation|ui)/")
      set(widget TRUE)
    elseif(header MATCHES "^Q[A-Za-z]+$")
      foreach(dir IN LISTS widget_header_dirs)
        if(EXISTS ${dir}/${header})
          set(widget TRUE)
        endif()
      endforeach()
    endif()
    if(widget)
      string(APPEND faults "  ${rel}: ${header}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Headless code includes widget, design or screen headers:\n${faults}")
endif()
message(STATUS "No headless source includes a widget, design or screen header.")
