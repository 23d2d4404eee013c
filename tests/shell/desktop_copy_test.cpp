// Copy and Append in the reader on the desktop, on Xvfb: another program
// (xclip) reads our document byte for byte as text/rtf, or the text as
// UTF-8 with letters at 224, and the reader appends onto RTF that xclip put
// on the clipboard.
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "content/stored.h"
#include "export/clipboard_export.h"
#include "export/clipboard_held.h"
#include "platform/desktop/desktop_fixture.h"
#include "platform/testing.h"
#include "platform/window/utf8.h"
#include "process_folder.h"
#include "shell/shell_state.h"

namespace {

// What Copy (append 0) or Append (1) of a stored article makes of a
// clipboard that holds `old` as RTF, worked out in this process: the bytes
// the reader must offer.
std::vector<uint8_t> Expected(int article, int letterBase, int append, const std::string& old = "") {
  struct FontSpec savedSpec = FontSpec;
  DWORD savedFlags = Flags;
  FontSpec.letterBase = letterBase;
  Flags = DEFAULT_FLAGS;
  UINT rtf = RegisterClipboardFormatW(RTF_FORMAT_NAME);
  TestResetClipboard();
  if (!old.empty() && OpenClipboard(nullptr)) {
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, old.size() + 1);
    std::memcpy(block, old.c_str(), old.size() + 1);
    SetClipboardData(rtf, block);
    CloseClipboard();
  }
  ArticleView view{};
  view.text = FetchStored(article, nullptr);
  CopyArticleToClipboard(&view, append);
  LocalFree(view.text);
  std::string held = letterBase > 256 ? exporttest::HeldDocument() : Utf16ToUtf8(exporttest::HeldText());
  std::vector<uint8_t> bytes(held.begin(), held.end());
  TestResetClipboard();
  FontSpec = savedSpec;
  Flags = savedFlags;
  return bytes;
}

std::string AsString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// What xclip reads of a target, once it is `want` (or what it last read).
std::string Awaited(const std::string& target, const std::string& want) {
  Ran r;
  for (int i = 0; i < 500; ++i) {
    r = RunProgram({"xclip", "-selection", "clipboard", "-t", target, "-o"}, true);
    if (r.code == 0 && r.out == want) break;
    usleep(20000);
  }
  return r.out;
}

// The reader started on the test's display, its window shown and focused.
class DesktopCopy : public DesktopTest {
 protected:
  // A face chosen before, so that no font dialog of a first start takes the keys.
  void Start(const std::string& registry) {
    ASSERT_TRUE(StoreRegistryText(registry, SETTINGS_KEY, u"FontName", u"David CLM"));
    reader_ = StartProgram({LUMORA_PROGRAM, "--backend", "desktop", "--registry", registry});
    ASSERT_GT(reader_, 0);
    window_ = FindWindow("^Lumora$");
    ASSERT_FALSE(window_.empty());
    Geometry g = GeometryOf(window_);
    for (int i = 0; i < 500 && ScreenPixel(g.x + 1, g.y + 1) != 0x000080; ++i) usleep(20000);
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", window_}, false).code, 0);
  }
  void Key(const char* keys) { EXPECT_EQ(RunProgram({"xdotool", "key", "--delay", "30", keys}, false).code, 0); }
  void Stop() {
    Key("ctrl+q");
    EXPECT_EQ(FinishProgram(reader_, 60), 0);
  }

  pid_t reader_ = -1;
  std::string window_;
};

TEST_F(DesktopCopy, OtherProgramsReadTheDocumentAndTheReaderAppendsOntoTheirs) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  ASSERT_NO_FATAL_FAILURE(Start(folder.File("registry")));

  Key("ctrl+c");
  std::string copied = AsString(Expected(1, 1488, 0));
  EXPECT_EQ(Awaited("text/rtf", copied), copied) << "our document, byte for byte";
  Ran targets = RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, true);
  EXPECT_EQ(targets.out.find("UTF8_STRING\n"), std::string::npos) << "RTF only";

  // Another program's document, put there by xclip: the reader appends the
  // side onto it once it holds the clipboard.
  const std::string old = "{\\rtf1\\ansi{\\fonttbl{\\f0 Serif;}}\\f0 Before\\par\r\n}\r\n";
  std::string file = folder.File("old.rtf");
  std::ofstream(file, std::ios::binary) << old;
  EXPECT_EQ(RunProgram({"xclip", "-selection", "clipboard", "-t", "text/rtf", "-i", file}, false).code, 0);
  ASSERT_EQ(Awaited("text/rtf", old), old) << "xclip holds the clipboard";
  Key("ctrl+e");
  std::string appended = AsString(Expected(1, 1488, 1, old));
  EXPECT_EQ(appended.rfind("{\\rtf1\\ansi{\\fonttbl{\\f0 Serif;}}\\f0 Before\\par\r\n\\qc", 0), 0u);
  EXPECT_EQ(Awaited("text/rtf", appended), appended);
  Stop();
}

TEST_F(DesktopCopy, LettersAt224GoOutAsUtf8Text) {
  ProcessFolder folder;
  ASSERT_TRUE(folder.Made());
  std::string registry = folder.File("registry");
  ASSERT_TRUE(StoreRegistryNumber(registry, SETTINGS_KEY, u"FontAsciiBase", 224));
  ASSERT_NO_FATAL_FAILURE(Start(registry));

  Key("ctrl+c");
  std::string text = AsString(Expected(1, 224, 0));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(Awaited("UTF8_STRING", text), text);
  Ran plain = RunProgram({"xclip", "-selection", "clipboard", "-o"}, true);
  EXPECT_EQ(plain.out, text) << "xclip's own choice of target";
  Ran targets = RunProgram({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, true);
  EXPECT_EQ(targets.out.find("text/rtf\n"), std::string::npos) << "text only";

  Key("ctrl+e");
  std::string twice = text + text;
  EXPECT_EQ(Awaited("UTF8_STRING", twice), twice) << "appended onto the reader's own text";
  Stop();
}

}  // namespace
