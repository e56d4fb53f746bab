// The engine's way into the windows: the message box of Form1 and the parameter editor of
// main. Texts cross here between the engine's Windows-1250 bytes and the windows' Unicode.
#pragma once

#include <string>

#include "objekty.h"

class TApplicationHost final : public TEngineHost {
 public:
  void set_message_color(TColor color) override;
  void append_message_line(const std::string& line) override;
  bool parameter_editor_visible() override;
  void show_parameter_editor() override;
  void append_parameter_row(const std::string& key, const std::string& value) override;
};

// The one host, installed by start_program and removed by end_program.
TApplicationHost& application_host();

// Appends a line (UTF-8) to Form1's message box in the colour it writes in now; the windows'
// own messages go this way.
void add_message_line(const std::string& utf8_line);
