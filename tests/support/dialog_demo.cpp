// Shows one dialog of the toolkit, chosen on the command line, over a few lines of
// text, for the whole-program tests:
//   dialog_demo message|yesno|okcancel TITLE TEXT
//   dialog_demo text ROW COLUMN LONGEST PROMPT TITLE DEFAULT UPPER(0/1)
//   dialog_demo number ROW COLUMN PROMPT TITLE DEFAULT LOWEST HIGHEST
// The answer is written below those lines once the dialog has closed; after one more
// key the toolkit gives the terminal back and the answer is written again, as
// "answer: [...]".
#include <cstdlib>
#include <string>

#include "platform/files/fault_injection.h"
#include "platform/process/exit_steps.h"
#include "platform/process/settings.h"
#include "platform/terminal/dialogs.h"
#include "platform/terminal/local_screen.h"
#include "platform/terminal/terminal.h"

namespace {

int Number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

bool Arguments(int argc, int wanted) { return argc == wanted + 2; }

}  // namespace

int main(int argc, char** argv) {
  platform::Load_Settings();
  platform::Load_Fault_Settings();
  const std::string kind = argc > 1 ? argv[1] : "";
  std::string answer;
  dialogs::Start_Dialogs();
  for (int i = 1; i <= 3; ++i)
    platform::Screen_Write_Line("background line " + std::to_string(i) + " under the window");
  if ((kind == "message" || kind == "yesno" || kind == "okcancel") && Arguments(argc, 2)) {
    if (kind == "message") {
      dialogs::Message_Box(argv[2], argv[3]);
      answer = "dismissed";
    } else if (kind == "yesno") {
      answer = dialogs::Ask_Yes_No(argv[2], argv[3]) ? "yes" : "no";
    } else {
      answer = dialogs::Ask_Ok_Cancel(argv[2], argv[3]) ? "ok" : "cancel";
    }
  } else if (kind == "text" && Arguments(argc, 7)) {
    answer = dialogs::Prompt_Text(Number(argv[2]), Number(argv[3]), Number(argv[4]), argv[5], argv[6],
                                  argv[7], Number(argv[8]) != 0);
  } else if (kind == "number" && Arguments(argc, 7)) {
    answer = std::to_string(dialogs::Prompt_Number(Number(argv[2]), Number(argv[3]), argv[4], argv[5],
                                                   Number(argv[6]), Number(argv[7]), Number(argv[8])));
  } else {
    dialogs::End_Dialogs();
    platform::Screen_Write_Line("usage: dialog_demo message|yesno|okcancel|text|number ...");
    platform::Screen_Flush();
    platform::End_Program(2);
  }
  platform::Screen_Write_Line("answer: [" + answer + "]");
  platform::Screen_Write_Line("press a key");
  platform::Screen_Flush();
  if (platform::Read_Key() == platform::Key_Hang_Up) platform::End_Program(0);
  dialogs::End_Dialogs();
  platform::Screen_Write_Line("answer: [" + answer + "]");
  platform::Screen_Flush();
  platform::End_Program(0);
}
