// lumora-page as a user runs it: its options, its errors, and the size of
// the PNG it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Ran {
  int code = -1;
  std::string out;  // stdout and stderr together
};

Ran RunPage(const std::string& args, const fs::path& dir) {
  fs::path log = dir / "log";
  std::string command = std::string("'") + LUMORA_PAGE + "' " + args + " > '" + log.string() + "' 2>&1";
  Ran r;
  int status = std::system(command.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(log);
  std::stringstream all;
  all << in.rdbuf();
  r.out = all.str();
  return r;
}

// A PNG's width and height, from its header; -1 when it is none.
std::pair<long, long> PngSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[24] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
    return {-1, -1};
  auto word = [&](int at) {
    return static_cast<long>(head[at]) << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
  };
  return {word(16), word(20)};
}

}  // namespace

TEST(Page, OptionsAndErrors) {
  fs::path dir = fs::path(::testing::TempDir()) / ("lumora-page-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string png = (dir / "out.png").string();
  const struct {
    const char* name;
    std::string args;
    int code;
    std::string says;  // a piece of what it prints
    long width, height;  // of the PNG; 0 for none; height -2 for any height above 0
  } rows[] = {
      {"help", "--help", 0, "--highlight S,E", 0, 0},
      {"an unknown option", "--bogus", 2, "unknown option --bogus", 0, 0},
      {"an option without its value", "--width", 2, "--width needs a value", 0, 0},
      {"an article out of the book", "--article 221", 2, "bad value for --article: 221", 0, 0},
      {"a highlight without its end", "--highlight 40", 2, "bad value for --highlight", 0, 0},
      // The views are given back on the way out too (a leak fails the
      // sanitizers' build).
      {"a page too large to make", "--side 1 --width 8192 --height 8192 --output '" + png + "'", 1,
       "a page of 8192 x 16384 pixels cannot be made", 0, 0},
      {"a side, as high as its two articles", "--side 1 --output '" + png + "'", 0, "wrote", 240, -2},
      {"one article in a pane of its own size, highlighted, with its title box",
       "--article 7 --width 100 --height 50 --highlight 40,60 --title-box --output '" + png + "'", 0, "(100 x 50)",
       100, 50},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(png);
    Ran ran = RunPage(r.args, dir);
    EXPECT_EQ(ran.code, r.code) << ran.out;
    EXPECT_NE(ran.out.find(r.says), std::string::npos) << ran.out;
    if (r.width == 0) {
      EXPECT_FALSE(fs::exists(png));
      continue;
    }
    auto [width, height] = PngSize(png);
    EXPECT_EQ(width, r.width);
    if (r.height == -2)
      EXPECT_GT(height, 0);
    else
      EXPECT_EQ(height, r.height);
  }
  fs::remove_all(dir);
}
