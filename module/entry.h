// DREVMOOR's start-up: where the module's files lie, the choice between the usage
// screen (no word or a help word), the version line, the four command words and door
// mode, the exit handler, and the local pager.
#pragma once
#include <string>

namespace core {

struct Entry_State {
  std::string IGMDisplayName;
  bool Door_Mode = false;
};
extern Entry_State Entry;
extern const char* const Version_Text;  // " v2.30"

// The start-up of every module and the mode choice; returns the exit code.
int Drevmoor_Main(int argc, char** argv);
void Start_Up();  // steps 1 to 5 of the start-up

[[noreturn]] void Show_Usage();
void Show_Text_File(const std::string& name);
void Pause_Screen();
void Exit_Handler();
// The module's left-over lock files cleared (a node's own lock it holds now stays), then the
// run log held since the start written; returns how many were cleared.
int Clear_Left_Over_Locks();

}  // namespace core
