# A small source tree of a few libraries that keeps to its layers, checked clean; then each fault the layers'
# check must refuse, planted alone, must fail it, every line of the report naming the file that holds its fault;
# removed, the tree passes again. Each library is compiled as the build compiles it, its dependency files kept
# (with the library's own definitions: QT_WIDGETS_LIB for the libraries with widgets only): a headless library's
# sources one by one and its headers without a source of their name (here all) together in one more source, a
# library with widgets each file alone (as the screens that include them would); with a small stand-in for Qt's
# folders.
#   cmake -DCHECK=<CheckLayers.cmake> -DCOMPILER=<c++> -DWORK=<folder> -P planted_faults.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE_RECURSE ${WORK})
set(src ${WORK}/src)
set(qt ${WORK}/include/qt6)
set(widgets ${qt}/QtWidgets)
foreach(header QtWidgets/QLabel QtWidgets/qwidget.h QtCore/QString QtSvgWidgets/QSvgWidget
    QtQuickWidgets/QQuickWidget)
  file(WRITE ${qt}/${header} "#pragma once\n// ${header}\n")
endforeach()
set(flags -std=gnu++20 -I${src} -I${WORK}/include -I${qt} -I${qt}/QtCore -I${widgets})

# Each file's contents begin with its name: GCC takes a header of the same contents as one it already opened for
# it (#pragma once), and the headers of a headless library are compiled together.
file(WRITE ${src}/design/app_theme.h "// design/app_theme.h\n#pragma once\n")
file(WRITE ${src}/core/sync/queue.h "// core/sync/queue.h\n#pragma once\n")
file(WRITE ${src}/core/validation/rules.h "// core/validation/rules.h\n#pragma once\n#include \"core/sync/queue.h\"\n")
file(WRITE ${src}/features/b/domain/record_b.h "// features/b/domain/record_b.h\n#pragma once\n#include \"features/c/domain/record_c.h\"\n")
file(WRITE ${src}/features/c/domain/record_c.h "// features/c/domain/record_c.h\n#pragma once\n#include \"core/validation/rules.h\"\n")
file(WRITE ${src}/features/c/domain/shown.h "// features/c/domain/shown.h\n#pragma once\n")
file(WRITE ${src}/features/c/presentation/screen_c.h
  "// features/c/presentation/screen_c.h\n#pragma once\n#include \"features/c/domain/shown.h\"\n#include <QLabel>\n")
file(WRITE ${src}/features/b/presentation/screen_b.h "// features/b/presentation/screen_b.h\n#pragma once\n")
file(WRITE ${src}/features/a/domain/record_a.h "// features/a/domain/record_a.h\n#pragma once\n#include \"features/b/domain/record_b.h\"\n#include <QString>\n")
file(WRITE ${src}/features/a/domain/with_inline.h "// features/a/domain/with_inline.h\n#pragma once\n#include \"with_inline.inl\"\n")
file(WRITE ${src}/features/a/domain/with_inline.inl "// features/a/domain/with_inline.inl\n")
file(WRITE ${src}/features/a/presentation/screen_a.h
  "// features/a/presentation/screen_a.h\n#pragma once\n#include \"design/app_theme.h\"\n#include \"../../c/domain/record_c.h\"\n#include <QLabel>\n")
# At the top of the feature's folder, in no library: nothing includes it in the clean tree.
file(WRITE ${src}/features/a/top_level.h "// features/a/top_level.h\n#pragma once\n#include <QLabel>\n")

# name | kind | folders | the libraries it links, itself and below | feature | side | declared (lists: ",")
set(libraries
  "core|headless|core/sync|core|||"
  "kit|headless|core/validation|kit,core|||"
  "design|ui|design|design,kit,core|||"
  "feature_c|headless|features/c/data,features/c/domain|feature_c,kit,core|c|data|"
  "feature_b|headless|features/b/data,features/b/domain|feature_b,feature_c,kit,core|b|data|feature_c"
  "feature_a|headless|features/a/data,features/a/domain|feature_a,feature_b,feature_c,kit,core|a|data|feature_b"
  "feature_c_ui|ui|features/c/presentation|feature_c_ui,feature_c,design,kit,core|c|screens|"
  "feature_b_ui|ui|features/b/presentation|feature_b_ui,feature_b,feature_c,design,kit,core|b|screens|feature_c"
  "feature_a_ui|ui|features/a/presentation|feature_a_ui,feature_a,feature_b,feature_c,design,kit,core|a|screens|feature_b,feature_c")
set(manifest "feature\tc\t\t\nfeature\tb\tfeature_c\t\nfeature\ta\tfeature_b\tfeature_c\n")
foreach(entry IN LISTS libraries)
  string(REPLACE "|" "\t" line "${entry}")
  string(REPLACE "," ";" line "${line}")
  string(APPEND manifest "library\t${line}\n")
endforeach()
file(WRITE ${WORK}/manifest.txt "${manifest}")

# Compiles every source of every library, keeping each dependency file, and lists the objects.
function(compile_all)
  set(objects "")
  foreach(entry IN LISTS libraries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 kind)
    list(GET parts 2 folders)
    string(REPLACE "," ";" folders "${folders}")
    set(definitions "")
    if(kind STREQUAL "ui")
      set(definitions -DQT_WIDGETS_LIB)
    endif()
    set(sources "")
    set(headers "")
    foreach(folder IN LISTS folders)
      file(GLOB_RECURSE found ${src}/${folder}/*.cpp)
      list(APPEND sources ${found})
      file(GLOB_RECURSE found ${src}/${folder}/*.h)
      if(kind STREQUAL "ui")
        list(APPEND sources ${found})
      else()
        foreach(header IN LISTS found)
          string(REGEX REPLACE "\\.h$" ".cpp" own_source "${header}")
          if(NOT EXISTS ${own_source})
            file(RELATIVE_PATH rel ${src} ${header})
            string(APPEND headers "#include \"${rel}\"\n")
          endif()
        endforeach()
      endif()
    endforeach()
    if(NOT kind STREQUAL "ui")
      set(headers_source ${WORK}/build/${name}_headers.cpp)
      file(WRITE ${headers_source} "${headers}")
      list(APPEND sources ${headers_source})
    endif()
    foreach(source IN LISTS sources)
      file(RELATIVE_PATH rel ${WORK} ${source})
      set(object ${WORK}/build/${name}/${rel}.o)
      get_filename_component(object_dir ${object} DIRECTORY)
      file(MAKE_DIRECTORY ${object_dir})
      execute_process(COMMAND ${COMPILER} ${flags} ${definitions} -x c++ -M -MT ${object} -MF ${object}.d.kept
          ${source}
        RESULT_VARIABLE result ERROR_VARIABLE errors)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "${rel} did not compile:\n${errors}")
      endif()
      string(APPEND objects "${name}\t${object}\n")
    endforeach()
  endforeach()
  file(WRITE ${WORK}/objects.txt "${objects}")
endfunction()

# Checks the tree; with `expect_failure`, the report must name each of `named`, and each of its lines a file of
# `files`.
function(check expect_failure what files named)
  compile_all()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${src} -DBUILD_DIR=${WORK}/build
    -DMANIFEST=${WORK}/manifest.txt -DOBJECTS=${WORK}/objects.txt -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure)
    if(result EQUAL 0)
      message(FATAL_ERROR "The check let through ${what}")
    endif()
    foreach(name IN LISTS named)
      string(FIND "${err}" "${name}" at)
      if(at LESS 0)
        message(FATAL_ERROR "The check refused ${what} without naming ${name}:\n${err}")
      endif()
    endforeach()
    string(REGEX MATCHALL "\n    [^ \n:]+: " lines "${err}")
    if(NOT lines)
      message(FATAL_ERROR "The check refused ${what} in no line of its own:\n${err}")
    endif()
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^\n    ([^ \n:]+): $" "\\1" file "${line}")
      if(NOT file IN_LIST files)
        message(FATAL_ERROR "The check refused ${what} in a line naming ${file}:\n${err}")
      endif()
    endforeach()
  elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "The check refused ${what}:\n${err}")
  endif()
endfunction()

check(FALSE "a tree that keeps to its layers" "" "")

# Each planted fault: the file to write, its content, what the report must name besides the file ("+"
# between several), and the files besides it that a line of the report may name ("+" between several).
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
  "core/sync/uses_feature.h|#include \"features/b/domain/record_b.h\"\n|no kit may use"
  "core/sync/uses_kit.h|#include \"core/validation/rules.h\"\n|core/validation/rules.h belongs to kit"
  "core/long.cpp|${long}|1001 lines"
  "core/long_unended.cpp|${long_unended}|1001 lines"
  "features/a/domain/angle.h|#include <design/app_theme.h>\n|design/app_theme.h"
  "features/a/data/angle_feature.cpp|#include <features/c/domain/record_c.h>\n|feature_c"
  "features/a/domain/macro.h|#define THEME \"design/app_theme.h\"\n#include THEME\n|design/app_theme.h"
  "features/a/domain/qt6_folder.h|#include <qt6/QtWidgets/QLabel>\n|QtWidgets/QLabel"
  "features/a/data/comment.cpp|#include /* the theme */ \"design/app_theme.h\"\n|design/app_theme.h"
  "features/a/domain/continued.h|#include \\\n  \"design/app_theme.h\"\n|design/app_theme.h"
  "features/a/domain/reached_first.h|#include \"features/b/domain/record_b.h\"\n#include \"features/c/domain/record_c.h\"\n|feature_c"
  "features/a/domain/guarded.h|#ifndef QT_WIDGETS_LIB\n#include <QLabel>\n#endif\n|QtWidgets/QLabel"
  "features/a/domain/with_inline.inl|#include <QLabel>\n|QtWidgets/QLabel"
  "features/a/domain/uses_top_level.h|#include \"features/a/top_level.h\"\n|features/a/top_level.h belongs to no library+QtWidgets/QLabel|features/a/top_level.h"
  "core/sync/queue.h|#pragma once\n// The queue.\n#include <QLabel>\n|QtWidgets/QLabel"
  "features/c/domain/shown.h|#pragma once\n// Shown.\n#include <QLabel>\n|QtWidgets/QLabel"
  "features/a/domain/svg.h|#include <QtSvgWidgets/QSvgWidget>\n|QtSvgWidgets/QSvgWidget"
  "features/a/domain/quick.h|#include <QtQuickWidgets/QQuickWidget>\n|QtQuickWidgets/QQuickWidget"
  "features/a/domain/line_marker.h|# 1 \"x.h\" 1\n#include <QLabel>\n|QtWidgets/QLabel")
foreach(fault IN LISTS faults)
  string(REPLACE "|" ";" parts "${fault}")
  list(GET parts 0 path)
  list(GET parts 1 content)
  list(GET parts 2 named)
  string(REPLACE "+" ";" named "${named}")
  set(files ${path})
  list(LENGTH parts count)
  if(count GREATER 3)
    list(GET parts 3 others)
    string(REPLACE "+" ";" others "${others}")
    list(APPEND files ${others})
  endif()
  set(before "")
  set(existed FALSE)
  if(EXISTS ${src}/${path})
    file(READ ${src}/${path} before)
    set(existed TRUE)
  endif()
  file(WRITE ${src}/${path} "${content}")
  check(TRUE "${path}" "${files}" "${path};${named}")
  if(existed)
    file(WRITE ${src}/${path} "${before}")
  else()
    file(REMOVE ${src}/${path})
  endif()
endforeach()
check(FALSE "the tree once every fault is removed" "" "")
