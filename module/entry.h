// DREVMOOR's start-up: where the module's files lie, the choice between the usage
// screen (no word or a help word), the version line, the four command words and door
// mode, and the exit handler.
#pragma once
namespace module {

// The start-up, then the mode that the first word of the command line chooses. Every mode
// ends the program through its exit steps.
[[noreturn]] void Drevmoor_Main(int argc, char** argv);

// The first exit step. In door mode: VARN's player record written back if it was read, the
// module's record where it changed since its last save, and the goodbye to a caller still
// connected. In every other mode it does nothing.
void Exit_Handler();

}  // namespace module
