// The editor's tests: a scratch DREVPLAY.DAT, the local screen caught (its model of the
// cells is what the tests read), scripted keys for the dialogs, and the editor's state
// reset for each test.
#pragma once
#include <stdlib.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/igm_record.h"
#include "display/colour_text.h"
#include "editor/record_file.h"
#include "platform/files/file_locks.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"

namespace editor_test {

inline std::deque<int> Keys;

inline int Scripted_Key(int) {
  if (Keys.empty()) return platform::Key_Hang_Up;
  const int key = Keys.front();
  Keys.pop_front();
  return key;
}

inline bool Screen_80_By_25(int& columns, int& rows) {
  columns = 80;
  rows = 25;
  return true;
}

inline bool Swallow(const platform::Terminal_Output&, bool) { return true; }

// The plain characters of one row of the screen's model (1-based).
inline std::string Screen_Row(int row) {
  std::string text;
  for (int column = 1; column <= platform::Screen_Columns; ++column)
    text += static_cast<char>(platform::Cell_At(platform::Screen_Cells(), column, row).glyph);
  return text;
}

inline data::Igm_Player_Rec Record(const std::string& real_name, const std::string& varn_name) {
  data::Igm_Player_Rec rec;
  rec.Real_Name = real_name;
  rec.Varn_Name = varn_name;
  return data::Decode_Igm_Player(data::Encode_Igm_Player(rec));
}

class Editor_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "drev-editor-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern + "/";
    editor::Editor = editor::Editor_State{};
    editor::Editor.Data_Dir = directory_;
    editor::Editor.Database_Path = directory_ + "DREVPLAY.DAT";
    saved_output_ = platform::Screen_Output;
    platform::Screen_Output = Swallow;
    dialogs::Dialogs = dialogs::Dialog_State{};
    dialogs::Dialogs.read_key = Scripted_Key;
    dialogs::Dialogs.terminal_size = Screen_80_By_25;
    Keys.clear();
    display::Reset_Display();
    display::Colour_Text.Colour_Codes_On = true;
    platform::Screen_Restore_Mode();
  }
  void TearDown() override {
    dialogs::End_Dialogs();
    dialogs::Dialogs = dialogs::Dialog_State{};
    platform::Screen_Restore_Mode();
    platform::Screen_Output = saved_output_;
    platform::Release_Held_Locks();
    platform::Reset_Terminal_For_Test();
    std::filesystem::remove_all(directory_);
  }

  // The file holds the records, encoded; a node writing it is a test doing the same.
  void Write_Database(const std::vector<data::Igm_Player_Rec>& records) {
    FILE* f = std::fopen(editor::Editor.Database_Path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (const auto& rec : records) {
      const auto encoded = data::Encode_Igm_Player(rec);
      std::fwrite(encoded.data(), 1, encoded.size(), f);
    }
    std::fclose(f);
  }
  std::string Database_Bytes() const {
    std::string bytes;
    FILE* f = std::fopen(editor::Editor.Database_Path.c_str(), "rb");
    if (f == nullptr) return bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(f);
    return bytes;
  }

  std::string directory_;
  bool (*saved_output_)(const platform::Terminal_Output&, bool) = nullptr;
};

}  // namespace editor_test
