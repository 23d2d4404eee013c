// Another book without a rebuild: a pack given with --resources, or a book
// source compiled at start with --book, lies over the built-in resources;
// a book source with faults ends the start with the compiler's messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop/xvfb.h"
#include "png_picture.h"
#include "process_folder.h"
#include "settings/program_state.h"

namespace fs = std::filesystem;

namespace {

const std::string kSmallBook = LUMORA_SOURCE_DIR "/tests/data/book/small.book";
const std::string kFaultyBook = LUMORA_SOURCE_DIR "/tests/data/book/errors.book";

// A program run to its end with its standard error after its standard output.
Ran RunWithErrors(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
  return RunProgram(argv, true, 60);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class BookOption : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Made()); }

  // The reader headless with no input and a face chosen before (no font
  // dialog over it): it shows side 1 and ends; the picture of its screen is
  // read back.
  Picture Shot(const std::string& name, std::vector<std::string> options) {
    EXPECT_TRUE(StoreRegistryText(folder_.File(name + ".reg"), SETTINGS_KEY, u"FontName", u"David CLM"));
    std::vector<std::string> argv = {LUMORA_PROGRAM, "--backend", "headless", "--registry",
                                     folder_.File(name + ".reg"), "--screenshot", folder_.File(name + ".png")};
    argv.insert(argv.end(), options.begin(), options.end());
    Ran ran = RunWithErrors(argv);
    EXPECT_EQ(ran.code, 0) << name << ": " << ran.out;
    EXPECT_EQ(ran.out, "") << name;
    Picture p;
    EXPECT_TRUE(ReadPng(folder_.File(name + ".png"), &p)) << name;
    return p;
  }

  ProcessFolder folder_;
};

// Rows [from, to) of two pictures of one size hold the same pixels.
bool SameRows(const Picture& a, const Picture& b, int from, int to) {
  if (a.width != b.width || a.height != b.height || to > a.height) return false;
  size_t row = static_cast<size_t>(a.width) * 3;
  return std::equal(a.rgb.begin() + from * row, a.rgb.begin() + to * row, b.rgb.begin() + from * row);
}

}  // namespace

// The book's own pack, as lumora-book writes it, holds only the book: laid
// over the built-in pack it keeps the menu bar, the toolbar and the taskbar
// as they are, and shows the other book. --book compiles the same pack at
// start and shows the same screen.
TEST_F(BookOption, AnotherBookLiesOverTheBuiltInOne) {
  std::string pack = folder_.File("small.pack");
  ASSERT_EQ(RunProgram({LUMORA_BOOK_COMPILER, "--pack", pack, kSmallBook}, false).code, 0);

  Picture builtIn = Shot("built-in", {});
  Picture packed = Shot("pack", {"--resources", pack});
  Picture compiled = Shot("book", {"--book", kSmallBook});
  ASSERT_EQ(builtIn.height, 320);
  const int taskbar = 26, bar = 320 - 26;
  EXPECT_TRUE(SameRows(builtIn, packed, 0, taskbar)) << "the taskbar";
  EXPECT_TRUE(SameRows(builtIn, packed, bar, 320)) << "the menu bar and the toolbar";
  EXPECT_FALSE(SameRows(builtIn, packed, taskbar, bar)) << "the panes show the built-in book";
  EXPECT_TRUE(SameRows(packed, compiled, 0, 320)) << "--book and its pack differ";
}

// A book with faults: the compiler's messages, file:line:column first, exit
// status 2, and nothing started: no settings written, no socket made.
TEST_F(BookOption, ABookWithFaultsEndsTheStartWithTheCompilersMessages) {
  Ran checked = RunWithErrors({LUMORA_BOOK_COMPILER, "--check", kFaultyBook});
  ASSERT_EQ(checked.code, 1);
  std::vector<std::string> expected;
  for (const std::string& line : Lines(checked.out))
    if (line.find(": note: ") == std::string::npos) expected.push_back(line);
  ASSERT_GE(expected.size(), 2u);
  EXPECT_EQ(expected[0].rfind(kFaultyBook + ":6:9: ", 0), 0u) << expected[0];

  struct Row {
    const char* name;
    std::string book;
    std::vector<std::string> messages;
  } rows[] = {
      {"faults", kFaultyBook, expected},
      {"no such file", folder_.File("none.book"),
       {"lumora: cannot open " + folder_.File("none.book") + ": No such file or directory"}},
      {"a folder", folder_.File(""), {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string registry = folder_.File("faulty.reg");
    Ran ran = RunWithErrors({LUMORA_PROGRAM, "--backend", "headless", "--registry", registry, "--book", r.book});
    EXPECT_EQ(ran.code, 2);
    if (!r.messages.empty()) EXPECT_EQ(Lines(ran.out), r.messages);
    else EXPECT_NE(ran.out.find("lumora: cannot read "), std::string::npos) << ran.out;
    EXPECT_FALSE(fs::exists(registry)) << "settings were written";
    EXPECT_FALSE(fs::exists(folder_.Sockets())) << "the reader started";
  }
}

// Both programs say their version, the one the About box shows.
TEST_F(BookOption, BothProgramsSayTheirVersion) {
  Ran reader = RunProgram({LUMORA_PROGRAM, "--version"}, true);
  Ran compiler = RunProgram({LUMORA_BOOK_COMPILER, "--version"}, true);
  EXPECT_EQ(reader.code, 0);
  EXPECT_EQ(compiler.code, 0);
  EXPECT_EQ(reader.out, "lumora 1.84a\n");
  EXPECT_EQ(compiler.out, "lumora-book 1.84a\n");
}
