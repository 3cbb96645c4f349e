# A small source tree that keeps to its layers, checked clean; then each fault the layers' check must refuse,
# planted alone, must fail it and be named; removed, the tree passes again.
#   cmake -DCHECK=<CheckLayers.cmake> -DWORK=<folder> -P planted_faults.cmake
file(REMOVE_RECURSE ${WORK})
set(src ${WORK}/src)
set(widgets ${WORK}/qt/QtWidgets)
file(WRITE ${widgets}/QLabel "")
file(WRITE ${widgets}/qwidget.h "")
file(WRITE ${src}/design/app_theme.h "#pragma once\n")
file(WRITE ${src}/features/b/domain/record_b.h "#pragma once\n")
file(WRITE ${src}/features/c/domain/record_c.h "#pragma once\n")
file(WRITE ${src}/features/c/presentation/screen_c.h "#pragma once\n#include <QLabel>\n")
file(WRITE ${src}/features/a/domain/record_a.h "#pragma once\n#include \"features/b/domain/record_b.h\"\n#include <QString>\n")
file(WRITE ${src}/features/a/presentation/screen_a.h
  "#pragma once\n#include \"design/app_theme.h\"\n#include \"../../c/domain/record_c.h\"\n#include <QLabel>\n")
file(WRITE ${WORK}/depends.cmake "set(QUARNET_DEPENDS_a \"feature_b\")\nset(QUARNET_UI_DEPENDS_a \"feature_c\")\n")

function(check expect_failure what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DWIDGET_HEADER_DIRS=${widgets}
    -DFEATURE_DEPENDS_FILE=${WORK}/depends.cmake -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure)
    if(result EQUAL 0)
      message(FATAL_ERROR "The check let through ${what}")
    endif()
    foreach(name IN LISTS ARGN)
      string(FIND "${err}" "${name}" at)
      if(at LESS 0)
        message(FATAL_ERROR "The check refused ${what} without naming ${name}:\n${err}")
      endif()
    endforeach()
  elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "The check refused ${what}:\n${err}")
  endif()
endfunction()

check(FALSE "a tree that keeps to its layers")

# Each planted fault: the file to write, its content, what the report must name.
set(long "")
foreach(i RANGE 1 1001)
  string(APPEND long "// ${i}\n")
endforeach()
set(faults
  "features/a/domain/relative.h|#include \"../../../design/app_theme.h\"\n|design/app_theme.h"
  "features/a/data/lower_case.h|#include <qwidget.h>\n|qwidget.h"
  "features/a/domain/module.h|#include <QtWidgets/QLabel>\n|QtWidgets/QLabel"
  "features/a/domain/undeclared.h|#include \"features/c/domain/record_c.h\"\n|feature_c"
  "features/a/data/relative_feature.cpp|#include \"../../c/domain/record_c.h\"\n|feature_c"
  "features/a/presentation/other_screen.h|#include \"features/b/presentation/screen_b.h\"\n|feature_b_ui"
  "core/uses_feature.h|#include \"features/b/domain/record_b.h\"\n|no kit may use"
  "core/long.cpp|${long}|1001 lines")
file(WRITE ${src}/features/b/presentation/screen_b.h "#pragma once\n")
foreach(fault IN LISTS faults)
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 path)
  list(GET parts 1 content)
  list(GET parts 2 named)
  file(WRITE ${src}/${path} "${content}")
  check(TRUE "${path}" "${path}" "${named}")
  file(REMOVE ${src}/${path})
endforeach()
check(FALSE "the tree once every fault is removed")
message(STATUS "Every planted fault fails the layers' check.")
