# Included by the main build: cross-compiles the Windows host program (its own CMake project, with the
# mingw-w64 tool chain) and registers its tests, which run under Wine on a virtual display.
find_program(QUARNET_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT QUARNET_MINGW_CXX)
  message(FATAL_ERROR "x86_64-w64-mingw32-g++ not found: run scripts/install-deps.sh "
                      "(or configure with -DQUARNET_BUILD_WINDOWS_HOST=OFF)")
endif()

# The program's icon, drawn from the logo at every size Windows asks for.
add_executable(quarnet_make_icon ${CMAKE_CURRENT_LIST_DIR}/tools/make_icon.cpp)
target_link_libraries(quarnet_make_icon PRIVATE Qt6::Gui)
set(QUARNET_WINDOWS_LOGO ${PROJECT_SOURCE_DIR}/assets/branding/zelvora_logo.png)
set(QUARNET_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/zelvora.ico)
add_custom_command(OUTPUT ${QUARNET_WINDOWS_ICON}
  COMMAND quarnet_make_icon ${QUARNET_WINDOWS_LOGO} ${QUARNET_WINDOWS_ICON}
  DEPENDS quarnet_make_icon ${QUARNET_WINDOWS_LOGO} VERBATIM)
add_custom_target(quarnet_windows_icon DEPENDS ${QUARNET_WINDOWS_ICON})

set(windows_binary_dir ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(windows_launcher "")
if(CCACHE_PROGRAM)
  set(windows_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
include(ExternalProject)
ExternalProject_Add(quarnet_windows_host
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${windows_binary_dir}
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DZELVORA_ICON=${QUARNET_WINDOWS_ICON}
    -DZELVORA_VERSION_CODE=${QUARNET_VERSION_CODE}
    -DZELVORA_BUILD_TEST_TOOLS=${QUARNET_BUILD_TESTS}
    ${windows_launcher}
  # The inner build knows its own dependencies; asking it each time costs a fraction of a second.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  DEPENDS quarnet_windows_icon)

if(QUARNET_BUILD_TESTS)
  # This folder is read before the main build turns testing on.
  enable_testing()
  # One Wine prefix in the build folder, made once by the first test; the tests share it one at a
  # time (each ends every Wine process it started, its display with it).
  set(windows_test_env
    ZELVORA_TEST_BIN=${windows_binary_dir}/test-bin
    WINEPREFIX=${windows_binary_dir}/wine-prefix)
  set(runner ${CMAKE_CURRENT_LIST_DIR}/testing/run_under_wine.sh)
  add_test(NAME host.windows.prefix COMMAND bash ${runner} prefix)
  set_tests_properties(host.windows.prefix PROPERTIES
    FIXTURES_SETUP windows_wine_prefix RESOURCE_LOCK windows_wine TIMEOUT 300 ENVIRONMENT "${windows_test_env}")
  foreach(scenario resources unit dpi96 dpi120 dpi144 early_frame arguments no_engine no_view)
    add_test(NAME host.windows.${scenario} COMMAND bash ${runner} ${scenario})
    set_tests_properties(host.windows.${scenario} PROPERTIES
      FIXTURES_REQUIRED windows_wine_prefix RESOURCE_LOCK windows_wine TIMEOUT 120
      ENVIRONMENT "${windows_test_env}")
  endforeach()
endif()
