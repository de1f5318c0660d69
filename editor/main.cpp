// DREVEDIT, the sysop's editor of the player database. This release carries only its
// entry point: it says that the editor is not there yet and ends with 0.
#include "platform/local_screen.h"

int main() {
  platform::Screen_Write_Line("DREVEDIT: the player database editor is not part of this release.");
  platform::Screen_Flush();
  return 0;
}
