# Headers that most files include, directly or through their own headers. Each library and the
# tests parse them once (a precompiled header) instead of once per file: parsing them was half
# of the time of compiling a typical file. Only the toolkit's and the standard library's headers
# belong here; ours change too often.
set(KELVU_PCH_HEADERS
  <algorithm> <deque> <functional> <memory> <optional> <stdexcept> <variant> <vector>
  <QAbstractListModel> <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QEventLoop> <QHash>
  <QJsonArray> <QJsonObject> <QJsonValue> <QList> <QMap> <QNetworkAccessManager> <QNetworkReply>
  <QObject> <QPointer> <QSet> <QString> <QStringList> <QThread> <QTimer> <QVariant>
  <qcoro/qcorotask.h>)
set(KELVU_PCH_QML_HEADERS <QQmlEngine> <QQuickItem> <QQuickWindow>)

# kelvu_add_resources(<target> <name> <qt6_add_resources arguments...>)
# Resources compiled into <target>. The resource compiler's step, attached to the target alone,
# would wait until every library the target links is built, and the target's compiling waits
# for that step: a target of its own lets it run at once.
function(kelvu_add_resources target name)
  qt6_add_resources(${target} ${name} ${ARGN})
  add_custom_target(${name}_rcc DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/.rcc/qrc_${name}.cpp)
endfunction()

# kelvu_layer(<target> <folder> [DEPS ...] [EXCLUDE regex...] [PCH extra headers...]
#             [PCH_FROM <layer>])
# A shared library built from every .cpp/.h below <folder>. New files are picked up at the next
# build (CONFIGURE_DEPENDS), so features add files without touching the build description.
# PCH_FROM takes the precompiled header of a layer compiled with the same options instead of
# building one more: each took as long as compiling a batch of files.
function(kelvu_layer target folder)
  cmake_parse_arguments(ARG "" "PCH_FROM" "DEPS;EXCLUDE;PCH" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.c)
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "${_ex}")
  endforeach()
  add_library(${target} SHARED ${_sources})
  if(ARG_PCH_FROM AND TARGET ${ARG_PCH_FROM})
    target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${KELVU_PCH_HEADERS} ${ARG_PCH})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # A few files per compiler run: the toolkit's templates and our headers are then instantiated
  # and optimised once per batch instead of once per file, a large share of a cold build. Files
  # in one batch share a translation unit, so names in anonymous namespaces must differ between
  # files of one library; a file that needs its own unit sets SKIP_UNITY_BUILD_INCLUSION.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A file whose header declares Qt classes ends with #include "moc_<name>.cpp": the moc output
  # is then compiled in the file's batch, on the headers that batch has parsed already, instead
  # of in the library's mocs_compilation.cpp, which parsed them all again (a quarter of a
  # minute for the screens' library alone).

  # Embed every .qml, .js, .svg and other asset below the folder as a Qt resource.
  # A file src/presentation/x/Y.qml is ":/presentation/x/Y.qml".
  file(GLOB_RECURSE _res CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qml ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.js
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.svg ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/qmldir)
  if(_res)
    kelvu_add_resources(${target} "${target}_qml" PREFIX "/" BASE ${PROJECT_SOURCE_DIR}/src
      FILES ${_res})
  endif()
endfunction()

# kelvu_add_tests(<folder>)
# Every <folder>/**/*_test.cpp is a test file. The label comes from a line
# "// ctest-label: unit|integration|ui" in the file (unit when absent). The files of one top
# folder with the same label and renderer make one GoogleTest executable,
# <top>_<label>[_opengl]_tests, compiled a few files per compiler run: one executable per file
# parsed our headers, instantiated the same templates and linked against every library once
# per file, most of the tests' build time. ctest still has one entry per case. Files of one
# executable share a translation unit in batches, so names at file scope (in anonymous
# namespaces too) must differ between them, and a `using namespace` of one file reaches the
# files after it: a file that needs its own unit sets SKIP_UNITY_BUILD_INCLUSION.
function(kelvu_add_tests folder)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  set(_groups)
  foreach(_src IN LISTS _tests)
    file(RELATIVE_PATH _rel ${folder} ${_src})
    string(REGEX REPLACE "/.*" "" _top "${_rel}")
    if(_top STREQUAL _rel)
      set(_top tests)
    endif()
    file(STRINGS ${_src} _label_line REGEX "^// ctest-label: " LIMIT_COUNT 1)
    set(_label unit)
    if(_label_line)
      string(REGEX REPLACE "^// ctest-label: *([a-z]+).*" "\\1" _label "${_label_line}")
    endif()
    # ui tests draw with the software scene graph unless the file has the line
    # "// ctest-renderer: opengl" (test_main).
    file(STRINGS ${_src} _opengl_line REGEX "^// ctest-renderer: opengl" LIMIT_COUNT 1)
    set(_group ${_top}_${_label})
    if(_opengl_line)
      set(_group ${_group}_opengl)
    endif()
    if(NOT _group IN_LIST _groups)
      list(APPEND _groups ${_group})
      set(_label_of_${_group} ${_label})
      set(_top_of_${_group} ${_top})
      set(_opengl_of_${_group} false)
      if(_opengl_line)
        set(_opengl_of_${_group} true)
      endif()
      set(_moc_of_${_group} OFF)
    endif()
    list(APPEND _files_of_${_group} ${_src})
    # moc runs only for the executables with a file that declares Qt classes of its own.
    file(STRINGS ${_src} _qt_class REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(_qt_class)
      set(_moc_of_${_group} ON)
    endif()
  endforeach()
  foreach(_group IN LISTS _groups)
    set(_name ${_group}_tests)
    set(_label ${_label_of_${_group}})
    add_executable(${_name} ${_files_of_${_group}})
    # The precompiled header of KELVU_TESTS_PCH_<top folder>[_<label>], else KELVU_TESTS_PCH's
    # (tests/CMakeLists.txt); the tests are compiled alike, so a few serve them all.
    set(_pch ${KELVU_TESTS_PCH_${_top_of_${_group}}_${_label}})
    if(NOT _pch)
      set(_pch ${KELVU_TESTS_PCH_${_top_of_${_group}}})
    endif()
    if(NOT _pch)
      set(_pch ${KELVU_TESTS_PCH})
    endif()
    target_precompile_headers(${_name} REUSE_FROM ${_pch})
    # Batches of at most KELVU_TESTS_BATCH files, of even sizes: each batch costs a fixed share
    # (the precompiled header, the code of the inline functions all its files use), while on two
    # cores the largest batch ends the build alone.
    list(LENGTH _files_of_${_group} _count)
    math(EXPR _batches "(${_count} + ${KELVU_TESTS_BATCH} - 1) / ${KELVU_TESTS_BATCH}")
    math(EXPR _batch "(${_count} + ${_batches} - 1) / ${_batches}")
    set_target_properties(${_name} PROPERTIES AUTOMOC ${_moc_of_${_group}}
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${_batch})
    # The label and the renderer are one generated line each, without Qt classes: no moc step.
    if(NOT TARGET kelvu_test_label_${_label})
      file(WRITE ${PROJECT_BINARY_DIR}/tests/label_${_label}.cpp
        "const char* kelvuTestLabel() { return \"${_label}\"; }\n")
      add_library(kelvu_test_label_${_label} STATIC ${PROJECT_BINARY_DIR}/tests/label_${_label}.cpp)
      set_target_properties(kelvu_test_label_${_label} PROPERTIES AUTOMOC OFF)
    endif()
    set(_opengl ${_opengl_of_${_group}})
    set(_renderer software)
    if(_opengl)
      set(_renderer opengl)
    endif()
    if(NOT TARGET kelvu_test_renderer_${_renderer})
      file(WRITE ${PROJECT_BINARY_DIR}/tests/renderer_${_renderer}.cpp
        "bool kelvuTestDrawsWithOpenGL() { return ${_opengl}; }\n")
      add_library(kelvu_test_renderer_${_renderer} STATIC
        ${PROJECT_BINARY_DIR}/tests/renderer_${_renderer}.cpp)
      set_target_properties(kelvu_test_renderer_${_renderer} PROPERTIES AUTOMOC OFF)
    endif()
    # The label decides the platform: ui tests get a real X window, the others run offscreen.
    # Each links what its tests need (KELVU_TESTS_LINK_<top folder>[_<label>],
    # tests/CMakeLists.txt) and loads only the libraries it uses: a program's start loaded every
    # library it linked.
    # Its entry creates a QCoreApplication unless it shows windows (KELVU_TESTS_APP_<top folder>;
    # ui tests always get a QGuiApplication).
    set(_links ${KELVU_TESTS_LINK_${_top_of_${_group}}_${_label}})
    if(NOT _links)
      set(_links ${KELVU_TESTS_LINK_${_top_of_${_group}}})
    endif()
    if(NOT _links)
      set(_links kelvu_test_support kelvu_app)
    endif()
    set(_app gui)
    if(KELVU_TESTS_APP_${_top_of_${_group}} STREQUAL "core" AND NOT _label STREQUAL "ui")
      set(_app core)
    endif()
    target_link_libraries(${_name} PRIVATE kelvu_test_main_${_app} kelvu_test_label_${_label}
      kelvu_test_renderer_${_renderer} ${_links})
    # Each ui test process starts an X server of its own (test_main), so ui tests run side by
    # side like the others. Their picture cases ("...Screenshots...") are labelled
    # "screenshots" instead: `make screenshots` runs those alone, at every size and theme.
    # ctest starts the costliest tests first; a fresh checkout has no timings of its own yet, so
    # the long walks and picture cases would otherwise start last and run on alone at the end.
    set(_cost 0)
    if(_group MATCHES "^e2e_")
      set(_cost 20)
    elseif(_label STREQUAL "ui")
      set(_cost 2)
    endif()
    if(_label STREQUAL "ui")
      gtest_discover_tests(${_name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "-*Screenshots*"
        PROPERTIES LABELS ${_label} TIMEOUT 300 COST ${_cost})
      gtest_discover_tests(${_name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        TEST_FILTER "*Screenshots*"
        PROPERTIES LABELS screenshots TIMEOUT 300 COST 30)
    else()
      gtest_discover_tests(${_name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${_label} TIMEOUT 300 COST ${_cost})
    endif()
  endforeach()
endfunction()
