// DREVMOOR's start-up: where the module's files lie, the choice between the usage
// screen (no word or a help word), the version line, the four command words and door
// mode, and the exit handler.
#pragma once
namespace module {

// The start-up of every module and the mode choice; returns the exit code.
int Drevmoor_Main(int argc, char** argv);
void Start_Up();  // steps 1 to 5 of the start-up

[[noreturn]] void Show_Usage();
void Exit_Handler();

}  // namespace module
