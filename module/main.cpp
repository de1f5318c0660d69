// DREVMOOR's program entry: everything happens in the module core's start-up.
#include "module/entry.h"

int main(int argc, char** argv) { return module::Drevmoor_Main(argc, argv); }
