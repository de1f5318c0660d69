// The rules of DOS texts shared by every layer.
#include "platform/process/dos_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Cut_255, KeepsTheFirst255Characters) {
  EXPECT_EQ(platform::Cut_255(std::string(300, 'a')), std::string(255, 'a'));
  EXPECT_EQ(platform::Cut_255("short"), "short");
}

}  // namespace
