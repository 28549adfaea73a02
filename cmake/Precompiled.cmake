# Precompiled headers: the heavy headers a target's sources share are parsed
# once per target instead of once per source. Which set a target gets follows
# from what it is built on:
#   harkon_precompile(TARGET [eigen] [qt] [plot] [qttest] [gtest])
# The standard library's set is always in. HARKON_PCH=OFF turns them off (a build that
# checks every file's own includes).
option(HARKON_PCH "Precompile the heavy headers" ON)
# Unity builds: a target's sources compiled a few at a time as one unit, so
# the headers and the inline code they share are compiled once per batch.
option(HARKON_UNITY "Compile each target's sources in batches" ON)
if(HARKON_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 6)
endif()

set(HARKON_PCH_std <algorithm> <cmath> <complex> <cstdint> <functional> <map>
    <memory> <optional> <stdexcept> <string> <vector>)
set(HARKON_PCH_eigen <Eigen/Dense>)
set(HARKON_PCH_gtest <gtest/gtest.h> <gmock/gmock.h>)
set(HARKON_PCH_qt <QString> <QStringList> <QDir> <QFile> <QFileInfo>
    <QCoreApplication> <QApplication> <QWidget> <QLabel> <QPushButton>
    <QToolButton> <QVBoxLayout> <QHBoxLayout> <QAction> <QMenu> <QPainter>
    <QTableWidget> <QFileDialog> <QDialog> <QComboBox> <QLineEdit>)
set(HARKON_PCH_plot <qcustomplot.h>)
set(HARKON_PCH_qttest <QTest> <QTemporaryDir>)

function(harkon_precompile target)
  if(NOT HARKON_PCH)
    return()
  endif()
  set(headers ${HARKON_PCH_std})
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${HARKON_PCH_${set}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Targets with the same flags share one precompiled header: the first target
# of a group makes it, the others reuse it.
function(harkon_precompile_shared target group)
  if(NOT HARKON_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY HARKON_PCH_OWNER_${group})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    set_property(GLOBAL PROPERTY HARKON_PCH_OWNER_${group} ${target})
    harkon_precompile(${target} ${ARGN})
  endif()
endfunction()
