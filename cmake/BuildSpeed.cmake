# SPDX-License-Identifier: GPL-3.0-or-later
# Build speed on a small machine: precompiled headers shared between targets, a fast linker,
# and ccache told how to cache compilations that use a precompiled header.

# The headers nearly every source of a kind includes: parsed once per kind, not once per file.
set(LERNO_PCH_core
    <QByteArray> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList>
    <algorithm> <array> <cmath> <cstdint> <functional> <memory> <optional> <span> <string> <vector>)
set(LERNO_PCH_widgets
    ${LERNO_PCH_core}
    <QApplication> <QCheckBox> <QDialog> <QKeyEvent> <QLabel> <QLineEdit> <QMainWindow> <QMenu>
    <QPainter> <QPlainTextEdit> <QPushButton> <QScrollBar> <QSpinBox> <QTimer> <QVBoxLayout> <QWidget>)
# QTest stays out: it reads macros (QT_TESTCASE_BUILDDIR) that differ from folder to folder.
set(LERNO_PCH_test_core ${LERNO_PCH_core} <gtest/gtest.h>)
set(LERNO_PCH_test_widgets ${LERNO_PCH_widgets} <gtest/gtest.h>)
set(LERNO_PCH_bench ${LERNO_PCH_widgets} <benchmark/benchmark.h>)

# A precompiled header is used only where every macro it was made with is defined alike, so
# it is made where the fewest are: by the libraries themselves, and for the tests by a target of
# their own that adds nothing to the flags of the libraries it links. A test's own definitions
# (its data folder, Qt's test folder macros) come on top and are never read by the header.

# lerno_add_precompiled(NAME KIND LIBRARIES...): builds KIND's precompiled header, nothing else.
function(lerno_add_precompiled name kind)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only the precompiled header is built here.\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARGN})
  lerno_precompile(${name} ${kind})
endfunction()

# lerno_precompile(TARGET KIND): the first target of a kind builds the kind's precompiled
# header, the later ones reuse it.
function(lerno_precompile target kind)
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY LERNO_PCH_OWNER_${kind})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${LERNO_PCH_${kind}})
    set_property(GLOBAL PROPERTY LERNO_PCH_OWNER_${kind} ${target})
  endif()
endfunction()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # ccache caches compilations with a precompiled header only when told that its time stamps
  # and the macros it holds may be trusted (see "Precompiled headers" in ccache's manual).
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
endif()

# lld links the many test programs several times faster than the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld LERNO_HAVE_LLD)
