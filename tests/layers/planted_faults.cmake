# A small source tree that keeps to its layers, checked clean; then each fault the layers' check must refuse,
# planted alone, must fail it and be named; removed, the tree passes again. The includes are listed by the
# compiler, as in the build, with a small stand-in for Qt's folders.
#   cmake -DCHECK=<CheckLayers.cmake> -DCOMPILER=<c++> -DWORK=<folder> -P planted_faults.cmake
file(REMOVE_RECURSE ${WORK})
set(src ${WORK}/src)
set(qt ${WORK}/include/qt6)
set(widgets ${qt}/QtWidgets)
file(WRITE ${widgets}/QLabel "#pragma once\n")
file(WRITE ${widgets}/qwidget.h "#pragma once\n")
file(WRITE ${qt}/QtCore/QString "#pragma once\n")
file(WRITE ${WORK}/flags.rsp "-std=gnu++20\n-I${src}\n-I${WORK}/include\n-I${qt}/QtCore\n-I${widgets}\n")
file(WRITE ${src}/design/app_theme.h "#pragma once\n")
file(WRITE ${src}/features/b/domain/record_b.h "#pragma once\n#include \"features/c/domain/record_c.h\"\n")
file(WRITE ${src}/features/c/domain/record_c.h "#pragma once\n")
file(WRITE ${src}/features/c/presentation/screen_c.h "#pragma once\n#include <QLabel>\n")
file(WRITE ${src}/features/a/domain/record_a.h "#pragma once\n#include \"features/b/domain/record_b.h\"\n#include <QString>\n")
file(WRITE ${src}/features/a/presentation/screen_a.h
  "#pragma once\n#include \"design/app_theme.h\"\n#include \"../../c/domain/record_c.h\"\n#include <QLabel>\n")
set(depends "set(QUARNET_FEATURES \"a;b;c\")\nset(QUARNET_DEPENDS_b \"feature_c\")\nset(QUARNET_DEPENDS_a \"feature_b\")\n")
set(ui_depends "set(QUARNET_UI_DEPENDS_a \"feature_c\")\n")
file(WRITE ${WORK}/depends.cmake "${depends}${ui_depends}")

function(check expect_failure what)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DINCLUDES_DIR=${WORK}/includes
    -DFLAGS_FILE=${WORK}/flags.rsp -DCOMPILER=${COMPILER} -DWIDGET_HEADER_DIRS=${widgets}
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
string(REGEX REPLACE "\n$" "" long_unended "${long}")
set(faults
  "features/a/domain/relative.h|#include \"../../../design/app_theme.h\"\n|design/app_theme.h"
  "features/a/data/lower_case.h|#include <qwidget.h>\n|qwidget.h"
  "features/a/domain/module.h|#include <QtWidgets/QLabel>\n|QtWidgets/QLabel"
  "features/a/domain/undeclared.h|#include \"features/c/domain/record_c.h\"\n|feature_c"
  "features/a/data/relative_feature.cpp|#include \"../../c/domain/record_c.h\"\n|feature_c"
  "features/a/presentation/other_screen.h|#include \"features/b/presentation/screen_b.h\"\n|feature_b_ui"
  "core/uses_feature.h|#include \"features/b/domain/record_b.h\"\n|no kit may use"
  "core/long.cpp|${long}|1001 lines"
  "core/long_unended.cpp|${long_unended}|1001 lines"
  "features/a/domain/angle.h|#include <design/app_theme.h>\n|design/app_theme.h"
  "features/a/data/angle_feature.cpp|#include <features/c/domain/record_c.h>\n|feature_c"
  "features/a/domain/macro.h|#define THEME \"design/app_theme.h\"\n#include THEME\n|design/app_theme.h"
  "features/a/domain/qt6_folder.h|#include <qt6/QtWidgets/QLabel>\n|qt6/QtWidgets/QLabel"
  "features/a/data/comment.cpp|#include /* the theme */ \"design/app_theme.h\"\n|design/app_theme.h"
  "features/a/domain/continued.h|#include \\\n  \"design/app_theme.h\"\n|design/app_theme.h"
  "features/a/domain/reached_first.h|#include \"features/b/domain/record_b.h\"\n#include \"features/c/domain/record_c.h\"\n|feature_c")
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

# Declarations wider than the code: a feature named in DEPENDS that its data and domain never include, one
# whose screens only are included, in DEPENDS rather than UI_DEPENDS.
file(WRITE ${WORK}/depends.cmake "${depends}set(QUARNET_DEPENDS_a \"feature_b;feature_c\")\n${ui_depends}")
check(TRUE "a declared feature nothing includes" "feature_c in DEPENDS")
file(WRITE ${WORK}/depends.cmake "${depends}set(QUARNET_UI_DEPENDS_a \"feature_c;feature_b_ui\")\n")
check(TRUE "a declared screen nothing includes" "feature_b_ui in UI_DEPENDS")
file(WRITE ${WORK}/depends.cmake "${depends}${ui_depends}")
check(FALSE "the tree declared as wide as its code")
message(STATUS "Every planted fault fails the layers' check.")
