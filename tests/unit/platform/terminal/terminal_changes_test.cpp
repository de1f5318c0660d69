// What output leaves changed on the terminal and what undoes it: each sequence of the encoder
// says what it sets, output gathered over several writes keeps the last setting of each thing,
// and what the sequences say agrees with what their bytes do to a terminal.
#include "platform/terminal/terminal_changes.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

using namespace platform;

const std::string& Region_Back = test_support::Region_Undone;
const std::string& Plain = test_support::Colours_Undone;
const std::string& Cursor_Back = test_support::Cursor_Undone;

// Output gathered piece by piece, as the door kit and the local screen gather theirs.
template <typename Piece>
Terminal_Output operator+(Terminal_Output output, const Piece& piece) {
  output += piece;
  return output;
}
const Terminal_Output Out;

TEST(Terminal_Changes, OnlyWhatIsStillChangedIsUndone) {
  struct Case {
    const char* name;
    std::vector<Terminal_Output> writes;
    std::string undo;
  } cases[] = {
      {"plain text", {Out + "hello\r\n"}, ""},
      {"the door kit's status line region", {Out + Sgr_Reset + Erase_Screen + Scroll_Region(1, 24) + Cursor_Home},
       Region_Back},
      {"a region given back", {Out + Scroll_Region(1, 24), Out + "text", Out + Whole_Screen_Scrolls}, ""},
      {"a bright colour of the door kit", {Out + Door_Foreground(11) + Door_Background(0) + "word"}, Plain},
      {"the local screen's normal colours", {Out + Screen_Colours(7, 0, false) + Erase_Screen + Cursor_Home}, ""},
      {"the door kit's light grey", {Out + Door_Foreground(14), Out + Door_Foreground(7) + Sgr_Reset}, ""},
      {"a blinking colour", {Out + Screen_Colours(7, 0, true)}, Plain},
      {"a background colour", {Out + Door_Background(4)}, Plain},
      {"a background taken back in a later write", {Out + Door_Background(4), Out + "x", Out + Door_Background(0)},
       ""},
      {"a foreground sets the background back", {Out + Door_Background(2) + Door_Foreground(7)}, ""},
      {"a bright foreground stays over a black background", {Out + Door_Foreground(9), Out + Door_Background(0)},
       Plain},
      {"a background under light grey", {Out + Door_Foreground(7) + Door_Background(1) + "x"}, Plain},
      {"a hidden cursor", {Out + Hide_Cursor}, Cursor_Back},
      {"a cursor shown again", {Out + Hide_Cursor, Out + Show_Cursor}, ""},
      {"all three in several writes", {Out + Scroll_Region(1, 24), Out + Door_Foreground(13) + "x", Out + Hide_Cursor},
       Region_Back + Plain + Cursor_Back},
      // The status line's colours end with the cursor's restore: its code adds them as bytes.
      {"colours between the cursor's save and restore",
       {Out + Door_Foreground(7) + Save_Cursor + Cursor_To(25, 1) + std::string_view(Screen_Colours(0, 7, false)) +
        " status " + Restore_Cursor},
       ""},
      {"a bright colour around the status line",
       {Out + Door_Foreground(12) + Save_Cursor + std::string_view(Screen_Colours(0, 7, false)) + Restore_Cursor},
       Plain},
      // The normal ends the recorded visits and the tests pin: nothing more is sent.
      {"a local visit's end",
       {Out + Scroll_Region(1, 24) + Door_Foreground(10) + "bye" + Whole_Screen_Scrolls + Sgr_Reset +
        Cursor_To(25, 1) + Erase_Line + Cursor_To(1, 1)},
       ""},
      {"the dialogs' end",
       {Out + Scroll_Region(1, 25) + Hide_Cursor + Screen_Colours(15, 4, false),
        Out + Whole_Screen_Scrolls + Sgr_Reset + Erase_Screen + Cursor_Home + Show_Cursor},
       ""},
      {"the usage screen's end", {Out + Screen_Colours(14, 0, false) + "key", Out + Sgr_Reset + Erase_Screen + Cursor_Home},
       ""},
  };
  for (const Case& c : cases) {
    Terminal_Changes left;
    std::string bytes;
    for (const Terminal_Output& write : c.writes) {
      left += write.changes;
      bytes += write.bytes;
    }
    EXPECT_EQ(Undo_Bytes(left), c.undo) << c.name;
    EXPECT_EQ(test_support::Undo_Read_From(bytes), c.undo) << c.name << ": the bytes themselves";
    left += Nothing_Changed;  // what the undo bytes leave
    EXPECT_EQ(Undo_Bytes(left), "") << c.name;
  }
}

TEST(Terminal_Changes, EverySequenceSaysWhatItsBytesDo) {
  std::vector<Ansi_Bytes> sequences = {Sgr_Reset,         Whole_Screen_Scrolls, Show_Cursor,
                                       Hide_Cursor,       Scroll_Region(1, 24), Scroll_Region(1, 25),
                                       Cursor_To(25, 1),  Door_Cursor_To(3, 7), Cursor_To_Column(14)};
  for (int colour = 0; colour < 16; ++colour) sequences.push_back(Door_Foreground(colour));
  for (int colour = 0; colour < 8; ++colour) sequences.push_back(Door_Background(colour));
  for (int foreground = 0; foreground < 16; ++foreground)
    for (int background = 0; background < 8; ++background)
      for (bool blink : {false, true}) sequences.push_back(Screen_Colours(foreground, background, blink));
  // What the terminal may have been left with before the sequence.
  const Terminal_Output before[] = {Out, Out + Door_Foreground(14), Out + Door_Background(3),
                                    Out + Screen_Colours(2, 5, true), Out + Scroll_Region(1, 24) + Hide_Cursor};
  for (const Terminal_Output& earlier : before) {
    for (const Ansi_Bytes& sequence : sequences) {
      const Terminal_Output output = earlier + sequence;
      EXPECT_EQ(Undo_Bytes(output.changes), test_support::Undo_Read_From(output.bytes))
          << testing::PrintToString(output.bytes);
    }
  }
}

}  // namespace
