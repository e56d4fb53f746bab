// What the benchmarks that drive the real windows share: the offscreen screen that gives the
// maximised main window a 1920 x 1000 drawing area, timing, the peak memory, and the user's steps
// of adding a function and selecting the newest entry.
#pragma once

#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "forms.h"
#include "pridej_fci.h"
#include "seznam_fci.h"

namespace window_bench {

inline double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// An offscreen screen of 1920 x 1109 pixels: the maximised main window's drawing area is then
// 1920 x 1000 (its height is the window's less the toolbar and 80 pixels).
inline void prepare_environment() {
  const std::string dir = QDir::tempPath().toStdString() + "/ralvex-bench-runtime";
  QDir().mkpath(QString::fromStdString(dir));
  QFile::setPermissions(QString::fromStdString(dir),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  const std::string config = dir + "/screen.json";
  if (FILE* file = std::fopen(config.c_str(), "w")) {
    std::fputs(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, )"
               R"("height": 1109, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
               file);
    std::fclose(file);
  }
  const std::string platform = "offscreen:configfile=" + config;
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

inline void add_function(const char* formula) {
  Tpridani_fce& dialog = *forms::pridani_fce;
  dialog.e_vzorec->setText(QString::fromUtf8(formula));
  dialog.OKBtnClick(dialog.OKBtn);
  QApplication::processEvents();
}

inline void select_newest_entry() {
  QComboBox* list = forms::funkce_upravy->c_seznam;
  list->setCurrentIndex(list->count() - 1);
  forms::funkce_upravy->c_seznamSelect(list);
}

}  // namespace window_bench
