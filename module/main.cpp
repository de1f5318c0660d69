// DREVMOOR's program entry: everything happens in Drevmoor_Main, which never returns.
#include "module/entry.h"

int main(int argc, char** argv) { module::Drevmoor_Main(argc, argv); }
