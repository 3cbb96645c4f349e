find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets Network Sql Concurrent PrintSupport Svg Charts Bluetooth TextToSpeech Test HttpServer)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(Qt6Keychain REQUIRED)
find_package(QuaZip-Qt6 REQUIRED)
find_package(ZLIB REQUIRED)
# The engine under Qt's SQLite driver, for the functions the device declares on its connection.
find_package(SQLite3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(POPPLER_QT6 REQUIRED IMPORTED_TARGET poppler-qt6)
pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
# The allocator the programs run on (host/CMakeLists.txt). Nothing in a program calls it by name: its malloc and
# free take the C library's place for the whole process, so it is linked as needed whatever the linker's habit
# of dropping the libraries a program does not call.
if(QUARNET_JEMALLOC)
  pkg_check_modules(JEMALLOC REQUIRED jemalloc)
  set(CMAKE_LINK_LIBRARY_USING_always_needed "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
  set(CMAKE_LINK_LIBRARY_USING_always_needed_SUPPORTED TRUE)
endif()
find_package(Cups REQUIRED)

find_library(ZINT_LIBRARY NAMES zint REQUIRED)
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
add_library(zint::zint UNKNOWN IMPORTED)
set_target_properties(zint::zint PROPERTIES
  IMPORTED_LOCATION "${ZINT_LIBRARY}" INTERFACE_INCLUDE_DIRECTORIES "${ZINT_INCLUDE_DIR}")

if(QUARNET_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
