// The command words' lines come from their table, so that the help lists every one.
#include "module/help_text.h"

#include "module/core/module_identity.h"
#include "module/sysop/command_words.h"

namespace module {

namespace {

// Counted from 0, so 30 characters stand before the description. With help texts of at most 48
// characters, a line ends within 78 columns.
constexpr int Description_Column = 30;  // where the description of each way to start begins

// One way to start the program and what it does; an empty start continues the line above.
std::string Usage_Line(const std::string& start, const std::string& description) {
  // An empty start leaves nothing here, so the left column becomes all blanks and the description
  // lines up under the one above.
  std::string line = start.empty() ? std::string() : "  drevmoor " + start;
  // Pads to 29 characters, but would also cut a longer start: "  drevmoor " takes 11, so a start
  // may have at most 18. "/N<node> /G<dir>" has 16, which makes 27 and leaves two blanks of
  // padding.
  line.resize(Description_Column - 1, ' ');
  // This blank is the 30th character; it keeps even a start that fills its column apart from the
  // description.
  return line + " " + description + "\n";
}

}  // namespace

std::string Help_Text() {
  // Starting from a std::string makes each + join text. Nothing is put between name and version,
  // so a blank there must come from the constants.
  std::string text = std::string(core::Program_Name) + core::Version_Text +
                     ", an in-game module for the door game VARN\n"
                     "\n"
                     "Usage:\n";
  // This description runs on through the four calls with an empty start, so the five must stay
  // together and in order.
  text += Usage_Line("/N<node> /G<dir>", "a player's visit, as VARN starts it: <node>");
  text += Usage_Line("", "is the node, <dir> VARN's directory; the entry");
  text += Usage_Line("", "in VARN's 3RDPARTY.DAT reads");
  text += Usage_Line("", "/path/to/drevmoor /N* /G<dir>, and VARN puts");
  text += Usage_Line("", "the node in place of the *");
  for (const sysop::Command_Word& command : sysop::Command_Words) text += Usage_Line(command.Word, command.Help);
  // A single blank is not empty, so the line still shows the program's name with no word after it;
  // "" would continue the line above.
  text += Usage_Line(" ", "the usage screen, also for a mistyped word");
  text += Usage_Line("--help", "this help (also -h, -? and /?)");
  text += Usage_Line("--version", "the name and version (also -V)");
  // Adjacent literals join into one, so each line needs its own line end and its columns are
  // aligned by hand. The command words are written out here too: a change to their table reaches
  // the usage lines above, but not this block.
  text +=
      "\n"
      "The command words may be written in any letter case. INSTALL, CONFIG, REMOVE\n"
      "and REPORT need a terminal, and Ctrl-C stops them; INSTALL, CONFIG and REMOVE\n"
      "list what they changed when they end.\n"
      "\n"
      "Files in the module directory (the directory that holds drevmoor):\n"
      "  DREVMOOR.DAT  the configuration: VARN's directory, the module directory, the\n"
      "                sysop's real and VARN names, the board's name, visits a day\n"
      "  DREVPLAY.DAT  the player database, DREVBACK.DAT its backup\n"
      "  DREVTIME.DAT  the game day\n"
      "  DREV-USE.TXT  the usage report\n"
      "  DMDEBUG.TXT   the run log: each run's start and end, and what went wrong\n"
      "  DRIVES.CFG    for a board moved from DOS, the directory of each drive letter,\n"
      "                one a line: a letter, a colon, blanks, a Linux directory\n"
      "                (\"C: /srv/bbs\"); lines starting with \";\" are skipped.\n"
      "                C:\\BBS\\VARN then stands for /srv/bbs/BBS/VARN, any letter case\n"
      "Files in VARN's directory: PLAYER.DAT, INFO.<node>, LOGNOW.TXT (the daily news)\n"
      "and 3RDPARTY.DAT (the list of add-on programs). drevedit keeps the module\n"
      "directory in DREVEDIT.CFG, in the directory it is started in.\n"
      "\n"
      "Settings (environment):\n"
      "  DREV_DELAY_SCALE=N     every plain wait times N (0: no waits)\n"
      "  DREV_SEED=N            seed the random generator with N, not the clock\n"
      "  DREV_CHARSET=cp437|utf8\n"
      "                         how characters above 127 are sent (by default CP437\n"
      "                         to a remote caller, UTF-8 to a local UTF-8 terminal)\n"
      "  DREV_LOG=off           write no run log\n"
      "  DREV_AUTHOR=TEXT       the author on the local status line\n"
      "  DREV_DEV_DIRS=DIR:DIR  developer directories: REPORT's last wait is longer\n"
      "  DREV_FAULT=SWITCH      crash tests only: kill@K, enospc@K, eio@K, count or\n"
      "                         kill-before-rename:NAME\n"
      "  DREV_FAULT_LOG=FILE    crash tests only: each file-changing call, in FILE\n"
      "\n"
      "Exit codes:\n"
      "  0         a normal end, a caller's hang-up included\n"
      "  1         a command word without a terminal: nothing was changed\n"
      "  2         an unknown option\n"
      "  2 to 101  a file error, its DOS code: 2 file not found, 3 path not found,\n"
      "            5 access denied, 15 invalid drive, 100 read error, 101 write error\n"
      "  129       the terminal went away during a command word or the usage screen\n"
      "  130, 143  Ctrl-C or SIGINT, SIGTERM\n";
  return text;
}

}  // namespace module
