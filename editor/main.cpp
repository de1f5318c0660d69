// DREVEDIT, the sysop's editor of the player database: everything happens in its start.
#include "editor/program.h"

int main(int argc, char** argv) { return editor::Drevedit_Main(argc, argv); }
