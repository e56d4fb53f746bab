/*
 * Passes text and editor requests on to two windows, and drops a call whose window variable is
 * still null. Engine lines arrive as Windows-1250 bytes and are converted on the way;
 * add_message_line takes UTF-8 and writes to the same box without that conversion.
 */
#include "engine_host.h"

#include <QString>

#include "controls.h"
#include "cp1250.h"
#include "dorvanka.h"
#include "forms.h"
#include "main_ovl.h"
#include "startup.h"
#include "windows.h"

namespace {

QString from_engine_text(const std::string& bytes) {
  return QString::fromStdString(cp1250_to_utf8(bytes));
}

}  // namespace

TApplicationHost& application_host() {
  static TApplicationHost host;
  return host;
}

void add_message_line(const std::string& utf8_line) {
  if (forms::Form1 == nullptr) return;
  forms::Form1->error_box->add_line(QString::fromStdString(utf8_line));
}

void TApplicationHost::set_message_color(TColor color) {
  if (forms::Form1 != nullptr) forms::Form1->error_box->set_color(color);
}

void TApplicationHost::append_message_line(const std::string& line) {
  if (forms::Form1 != nullptr) forms::Form1->error_box->add_line(from_engine_text(line));
}

bool TApplicationHost::parameter_editor_visible() {
  return forms::main != nullptr && !forms::main->parametry_hod->isHidden();
}

// Each call makes the window taller by the editor's height plus 20, even when the editor is
// already shown: an editor 100 high adds 120. Ask parameter_editor_visible first.
void TApplicationHost::show_parameter_editor() {
  if (forms::main == nullptr) return;
  TValueListEditor* editor = forms::main->parametry_hod;
  editor->show();
  set_outer_height(forms::main, outer_height(forms::main) + editor->height() + 20);
  place_tool_windows();
}

void TApplicationHost::append_parameter_row(const std::string& key, const std::string& value) {
  if (forms::main == nullptr) return;
  forms::main->parametry_hod->InsertRow(from_engine_text(key), from_engine_text(value), true);
}
