// A host for engine tests: records the message lines with their colours, the parameter rows
// and whether the parameter editor was shown. Installs itself while it lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "objekty.h"

class RecordingHost : public TEngineHost {
 public:
  struct Line {
    TColor color;
    std::string text;  // Windows-1250 bytes
  };

  RecordingHost() { install_host(this); }
  ~RecordingHost() override { install_host(nullptr); }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  void set_message_color(TColor c) override { color = c; }
  void append_message_line(const std::string& line) override { lines.push_back({color, line}); }
  bool parameter_editor_visible() override { return editor_visible; }
  void show_parameter_editor() override {
    editor_visible = true;
    ++editor_shown;
  }
  void append_parameter_row(const std::string& key, const std::string& value) override {
    rows.emplace_back(key, value);
  }

  TColor color = clBlack;  // the colour in which the next line would be written
  std::vector<Line> lines;
  bool editor_visible = false;
  int editor_shown = 0;  // how often the engine asked to show the editor
  std::vector<std::pair<std::string, std::string>> rows;  // key, value
};
