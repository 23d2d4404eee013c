/*
 * Tests the registry behind the Reg* calls together with its settings file. Keys and value names
 * match without regard to case, queries report sizes and refuse short buffers, handles carry their
 * access, and every value survives a write and reread byte for byte. The fixture points the
 * registry at a fresh file under a per-process temporary folder. FlushRegistry writes that file,
 * and PlatformUseRegistryFile on the same path acts as the next start. Further tests cover damaged
 * and foreign files, depth and name bounds, order across thousands of entries, and writes that a
 * reader or an early stop must never see half done.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/registry.h"
#include "platform/registry_file.h"
#include "platform/testing.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes each UTF-16 unit low byte first, the layout REG_SZ data is compared in. withNul adds a
// two-byte terminator, so u"42" gives 4 bytes without it and 6 with it.
Bytes Utf16(const std::u16string& s, bool withNul = true) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (withNul) b.insert(b.end(), {0, 0});
  return b;
}

// Reads the whole file as bytes. A missing file yields an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps two runs of the suite at once apart.
    folder_ = fs::path(::testing::TempDir()) / ("lumora-registry-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    // The file sits in a sub folder that is not created here.
    path_ = folder_ / "sub" / "registry";
    PlatformUseRegistryFile(path_.string());
  }
  void TearDown() override {
    // Detaches the registry from the file before the folder is removed.
    PlatformUseRegistryFile("");
    fs::remove_all(folder_);
  }

  // Creates or opens the key under HKEY_CURRENT_USER. On failure it records a test failure without
  // stopping, and the handle returned is null.
  HKEY Create(const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, access, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  // Starts again from a file holding this text.
  void UseFile(const std::string& text) {
    fs::create_directories(path_.parent_path());
    { std::ofstream(path_, std::ios::binary) << text; }
    // The stream above is closed at its brace, so the whole text is on disk when the registry
    // reopens the file.
    PlatformUseRegistryFile(path_.string());
  }

  // First asks for the size with a null buffer, then reads into a buffer of exactly that size. A
  // value that cannot be found gives the single byte 0xEE, which tests compare against.
  Bytes Query(HKEY key, const char16_t* name, DWORD* type = nullptr) {
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return {0xEE};
    Bytes data(size);
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
    return data;
  }

  fs::path folder_, path_;
};

}  // namespace

TEST_F(Registry, KeysAndValuesAreFoundWhateverTheirCase) {
  HKEY key = Create(u"Software\\Varnatek\\Lumora");
  DWORD flags = 0xD1140040;
  ASSERT_EQ(RegSetValueExW(key, u"Flags", 0, REG_DWORD, reinterpret_cast<BYTE*>(&flags), 4), ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\VARNATEK\\lumora", 0, KEY_READ, &again), ERROR_SUCCESS);
  DWORD type = 0;
  // DWORD data comes back little-endian: 0xD1140040 reads as 40 00 14 D1.
  EXPECT_EQ(Query(again, u"FLAGS", &type), (Bytes{0x40, 0x00, 0x14, 0xD1}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  RegCloseKey(again);

  // The handle starts non-null, so the check below proves that a failed open clears it.
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nobody", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
}

TEST_F(Registry, QueryReportsSizesAndRefusesSmallPlaces) {
  HKEY key = Create(u"Software\\Test");
  Bytes text = Utf16(u"David CLM");
  ASSERT_EQ(RegSetValueExW(key, u"FontName", 0, REG_SZ, text.data(), static_cast<DWORD>(text.size())), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"FontName", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, text.size());

  // The value is 9 characters plus a NUL, which is 20 bytes. A 4-byte buffer fails with
  // ERROR_MORE_DATA, the size is set to the 20 needed, and the buffer stays untouched.
  Bytes small(4, 0x55);
  size = 4;
  EXPECT_EQ(RegQueryValueExW(key, u"FontName", nullptr, nullptr, small.data(), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, text.size());
  EXPECT_EQ(small, Bytes(4, 0x55)) << "nothing is written to a place that is too small";

  // A buffer without a size pointer is refused as a bad parameter.
  EXPECT_EQ(RegQueryValueExW(key, u"FontName", nullptr, nullptr, small.data(), nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueExW(key, u"Other", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, HandlesAndAccessAreChecked) {
  HKEY write = Create(u"Software\\Test");
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(write, u"A", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
  HKEY read = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &read), ERROR_SUCCESS);
  // A key opened with KEY_READ refuses both setting and deleting.
  EXPECT_EQ(RegSetValueExW(read, u"A", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueW(read, u"A"), ERROR_ACCESS_DENIED);

  // Deletion ignores case, so "a" removes "A". A second delete finds nothing.
  EXPECT_EQ(RegDeleteValueW(write, u"a"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(write, u"a"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(read), ERROR_SUCCESS);
  // A closed handle is rejected by every later call, the same as a value that was never a handle.
  EXPECT_EQ(RegCloseKey(read), ERROR_INVALID_HANDLE);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(read, u"A", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234), u"A", nullptr, nullptr, nullptr, &size),
            ERROR_INVALID_HANDLE);
  RegCloseKey(write);
}

TEST_F(Registry, EveryValueSurvivesTheFileByteForByte) {
  struct Row {
    const char16_t* key;
    std::u16string name;
    DWORD type;
    Bytes data;
  };
  // The rows cover empty binary data, text without a NUL, an odd byte count, an inner NUL, a lone
  // surrogate, a two-byte DWORD, quotes and backslashes that need escaping, the default value with
  // an empty name, and the unlisted type 9.
  std::vector<Row> rows = {
      {u"Software\\Varnatek\\Lumora", u"Flags", REG_DWORD, {0x40, 0x00, 0x14, 0xD1}},
      {u"Software\\Varnatek\\Lumora", u"FontName", REG_SZ, Utf16(u"\u05d3\u05d5\u05d3 CLM")},
      {u"Software\\Varnatek\\Lumora", u"Bookmarks", REG_BINARY, {5, 0, 0, 0, 7}},
      {u"Software\\Varnatek\\Lumora", u"Empty", REG_BINARY, {}},
      {u"Software\\Varnatek\\Lumora", u"NoNul", REG_SZ, Utf16(u"42", false)},
      {u"Software\\Varnatek\\Lumora", u"OddText", REG_SZ, {0x41, 0x00, 0x42}},
      {u"Software\\Varnatek\\Lumora", u"Inner\0Nul", REG_SZ, Utf16(std::u16string(u"a\0b", 3))},
      {u"Software\\Varnatek\\Lumora", u"ShortWord", REG_DWORD, {1, 2}},
      {u"Software\\Varnatek\\Lumora", u"Quote \" back \\ tab\t", REG_SZ, Utf16(u"line\nnext \"q\" \\")},
      {u"Software\\Varnatek\\Lumora", u"", REG_SZ, Utf16(u"default value")},
      {u"Software\\Varnatek\\Lumora", u"Lone", REG_SZ, Utf16(std::u16string(1, char16_t(0xD800)))},
      {u"software\\Odd ^ [key]\\\u05d0", u"Type9", 9, {0xFF}},
  };
  for (const Row& r : rows) {
    HKEY key = Create(r.key);
    ASSERT_EQ(RegSetValueExW(key, r.name.c_str(), 0, r.type, r.data.data(), static_cast<DWORD>(r.data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Flushed first so the file exists. The text checks then show a DWORD written as eight hex
  // digits and binary data as comma-separated bytes.
  ASSERT_TRUE(FlushRegistry());
  std::string text = ReadFile(path_);
  EXPECT_NE(text.find("[Software\\Varnatek\\Lumora]"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Flags\"=dword:d1140040"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Bookmarks\"=hex:05,00,00,00,07"), std::string::npos) << text;

  // Reloaded from the file, each value must keep its type and its exact bytes.
  PlatformUseRegistryFile(path_.string());  // start again from the file
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name.begin(), r.name.end()));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, r.key, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(Query(key, r.name.c_str(), &type), r.data);
    EXPECT_EQ(type, r.type);
    RegCloseKey(key);
  }
  EXPECT_EQ(ReadFile(path_), text) << "writing what was read gives the same file";
}

namespace {

// A key path of the given depth, each name `width` letters, with a value.
std::string DeepKey(size_t depth, size_t width) {
  // Joins depth names with backslashes and adds one DWORD value. DeepKey(3, 2) gives the line
  // [kk\kk\kk] followed by "V"=dword:00000001.
  std::string path;
  for (size_t i = 0; i < depth; ++i) path += (i ? "\\" : "") + std::string(width, 'k');
  return "[" + path + "]\n\"V\"=dword:00000001\n";
}

}  // namespace

TEST_F(Registry, ADamagedFileIsSetAsideNeverOverwritten) {
  // Each text breaks the format one way: an unclosed bracket, a value before any key, a short
  // DWORD, a bad hex digit, an open quote, an empty path part, a bad type, a name that is not
  // UTF-8, a passed limit, or zero bytes.
  const std::string damaged[] = {
      "[Software\nno closing bracket\n",
      "\"Value before any key\"=dword:00000001\n",
      "[A]\n\"X\"=dword:123\n",
      "[A]\n\"X\"=hex:0g\n",
      "[A]\n\"X\"=sz:\"unterminated\n",
      "[A\\\\B]\n",
      "[A]\n\"X\"=hex(abc):00\n",
      "[A]\n\"\xff\xfe\"=dword:00000001\n",
      // Past the bounds of a key: 513 deep (20,000 deep overflowed the
      // stack), a name of 256 letters.
      DeepKey(513, 1),
      DeepKey(20000, 1),
      "[A\\" + std::string(256, 'n') + "]\n",
      // Zeroed by a crash below the file system.
      std::string(64, '\0'),
  };
  int n = 0;
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    UseFile(text);
    HKEY key = nullptr;
    // No key A after any of these shows that nothing of a damaged file was loaded.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The first file set aside is named .bad. It stays for the whole test, so each later one gets
    // .bad.1, .bad.2 and so on.
    fs::path aside = n == 0 ? fs::path(path_.string() + ".bad") : fs::path(path_.string() + ".bad." + std::to_string(n));
    EXPECT_EQ(ReadFile(aside), text) << "kept aside as " << aside;
    // The damaged file is moved away, so no file stands at the path until the next flush.
    EXPECT_FALSE(fs::exists(path_));
    // Said again at the end, on the desktop in a box.
    ASSERT_TRUE(RegistryHasNotice());
    TestClearMessageBoxes();
    ShowUnsavedRegistry();
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].caption, u"Settings file not used");
    EXPECT_NE(TestMessageBoxes()[0].text.find(u"could not be read (line"), std::u16string::npos);
    EXPECT_NE(TestMessageBoxes()[0].text.find(u"; it is kept as "), std::u16string::npos);
    ++n;
  }
  // The registry works on: the next change writes a new file.
  HKEY key = Create(u"Fresh");
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, u"One", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_TRUE(FlushRegistry());
  EXPECT_NE(ReadFile(path_).find("[Fresh]"), std::string::npos);
  // The first set-aside file is still untouched after the new write.
  EXPECT_EQ(ReadFile(path_.string() + ".bad"), damaged[0]);
}

// A file that is no settings file at all, named by mistake, is neither set
// aside nor replaced: a book source once became "book.book.bad" with a
// registry in its place.
TEST_F(Registry, AFileThatIsNoSettingsFileIsLeftAsItIs) {
  const std::string others[] = {
      "# group\n## side\n### main\n",
      std::string("\x89PNG\r\n\x1a\n\0\0", 10),
      "\xEF\xBB\xBF\n  notes: [A]\n",
  };
  for (const std::string& text : others) {
    SCOPED_TRACE(text);
    UseFile(text);
    HKEY key = Create(u"Fresh");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"One", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    // The result is not checked: what matters is that the file keeps its bytes.
    FlushRegistry();
    EXPECT_EQ(ReadFile(path_), text);
    // Unlike a damaged settings file, this one is not set aside either.
    EXPECT_FALSE(fs::exists(path_.string() + ".bad"));
    ASSERT_TRUE(RegistryHasNotice());
    TestClearMessageBoxes();
    ShowUnsavedRegistry();
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_NE(TestMessageBoxes()[0].text.find(u"does not look like a settings file: it is left as it is"),
              std::u16string::npos);
  }
}

// A file saved by an editor elsewhere reads as the same registry: a byte
// order mark, CR LF line ends, blanks around a line. Blanks inside a value
// stay.
TEST_F(Registry, AFileEditedElsewhereReadsAsWritten) {
  const std::string edited[] = {
      "[A]\r\n\"X\"=dword:00000007\r\n\"S\"=sz:\"two  words \"\r\n",
      "\xEF\xBB\xBF[A]\n\"X\"=dword:00000007\n\"S\"=sz:\"two  words \"",
      "  ; note\n\t[A]  \n  \"X\"=dword:00000007 \t\n \r\n\"S\"=sz:\"two  words \"   \n",
  };
  for (const std::string& text : edited) {
    SCOPED_TRACE(text);
    UseFile(text);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A", 0, KEY_READ, &key), ERROR_SUCCESS);
    // CR LF, a byte order mark and blanks around lines are dropped, while the two spaces inside
    // the text value stay.
    EXPECT_EQ(Query(key, u"X"), (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(Query(key, u"S"), Utf16(u"two  words "));
    RegCloseKey(key);
    EXPECT_FALSE(fs::exists(path_.string() + ".bad"));
  }
}

TEST_F(Registry, KeysUpToTheirBoundsAreKeptAndNoneIsMadePastThem) {
  // This is 512 keys deep with names of 255 letters, just inside the bounds. The damaged list
  // shows 513 deep and a 256-letter name refused.
  std::string text = "; header\n" + DeepKey(512, 255);
  std::string canonical;
  // ParseRegistryFile returns the canonical text, and parsing that again must give it back
  // unchanged.
  ASSERT_TRUE(ParseRegistryFile(text, &canonical));
  std::string again;
  ASSERT_TRUE(ParseRegistryFile(canonical, &again));
  EXPECT_EQ(again, canonical);
  // Written as one line of its path, not one line for each key above it.
  EXPECT_EQ(std::count(canonical.begin(), canonical.end(), '['), 1);
  // One line for each ancestor would repeat the long path hundreds of times, far past twice the
  // input.
  EXPECT_LT(canonical.size(), 2 * text.size());

  // 511 below a key one down makes 512; one more is refused, from the root
  // and from an opened key alike, and nothing is made.
  std::u16string path;
  // Builds a path of 511 names, "k\k\...\k", so the key under Top is at depth 512.
  for (int i = 0; i < 511; ++i) path += i ? u"\\k" : u"k";
  HKEY top = Create(u"Top");
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(top, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  HKEY deeper = reinterpret_cast<HKEY>(1);
  // A key at depth 512 takes no subkey, whether the path is relative to it, absolute from the
  // root, or given to a handle opened again. A refusal sets the handle to null.
  EXPECT_EQ(RegCreateKeyExW(key, u"one\\more", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(deeper, nullptr);
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (u"Top\\" + path + u"\\x").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &deeper, nullptr),
            ERROR_INVALID_PARAMETER);
  HKEY opened = nullptr;
  ASSERT_EQ(RegOpenKeyExW(top, path.c_str(), 0, KEY_ALL_ACCESS, &opened), ERROR_SUCCESS);
  EXPECT_EQ(RegCreateKeyExW(opened, u"x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
            ERROR_INVALID_PARAMETER);
  std::u16string longName(256, u'n');
  // A 256-letter name is refused, and the same name one letter shorter is accepted.
  EXPECT_EQ(RegCreateKeyExW(top, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
            ERROR_INVALID_PARAMETER);
  longName.pop_back();
  EXPECT_EQ(RegCreateKeyExW(top, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
            ERROR_SUCCESS);
  for (HKEY h : {top, key, opened, deeper}) RegCloseKey(h);
}

TEST_F(Registry, ThousandsOfKeysAndValuesKeepTheirOrderAndAreFound) {
  // Read from a file, each found whatever its case; a value removed from the
  // middle leaves every other one found, and the file comes back in order.
  const int n = 20000;
  std::string text = "; header\n";
  // A blank line before each key must be skipped when reading.
  for (int i = 0; i < n; ++i) text += "\n[Many\\K" + std::to_string(i) + "]\n";
  text += "\n[Values]\n";
  // Value i holds i mod 10, written with seven leading zeros to make eight hex digits.
  for (int i = 0; i < n; ++i) text += "\"v" + std::to_string(i) + "\"=dword:0000000" + std::to_string(i % 10) + "\n";
  UseFile(text);

  // The first, second, middle and last keys are looked up in lower case.
  for (int i : {0, 1, n / 2, n - 1}) {
    HKEY key = nullptr;
    std::string name = "many\\k" + std::to_string(i);
    std::u16string wide(name.begin(), name.end());
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS) << name;
    RegCloseKey(key);
  }
  HKEY values = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"VALUES", 0, KEY_ALL_ACCESS, &values), ERROR_SUCCESS);
  // "V100" matches the stored "v100" regardless of case.
  EXPECT_EQ(RegDeleteValueW(values, u"V100"), ERROR_SUCCESS);
  for (int i : {0, 99, 101, n - 1}) {
    std::string name = "V" + std::to_string(i);
    std::u16string wide(name.begin(), name.end());
    EXPECT_EQ(Query(values, wide.c_str()), (Bytes{static_cast<uint8_t>(i % 10), 0, 0, 0})) << name;
  }
  // The removed value is gone, so Query gives its 0xEE marker.
  EXPECT_EQ(Query(values, u"v100"), Bytes{0xEE});
  DWORD seven = 7;
  ASSERT_EQ(RegSetValueExW(values, u"v100", 0, REG_DWORD, reinterpret_cast<BYTE*>(&seven), 4), ERROR_SUCCESS);
  RegCloseKey(values);
  ASSERT_TRUE(FlushRegistry());
  std::string written = ReadFile(path_);
  size_t first = written.find("\"v99\""), second = written.find("\"v101\""), last = written.find("\"v100\"");
  ASSERT_NE(last, std::string::npos);
  EXPECT_LT(first, second);
  // A value set again after deletion is written after all the others, so the file keeps insertion
  // order, not name order.
  EXPECT_GT(last, written.find("\"v" + std::to_string(n - 1) + "\"")) << "a value set again comes last";
  EXPECT_LT(written.find("[Many\\K0]"), written.find("[Many\\K" + std::to_string(n - 1) + "]"));
}

TEST_F(Registry, NoTemporaryFilesAreLeftAndKeysPersistEmpty) {
  HKEY key = Create(u"Software\\Empty\\Key");
  RegCloseKey(key);
  ASSERT_TRUE(FlushRegistry());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_.parent_path())) names.push_back(entry.path().filename());
  // After a flush the folder holds only the file: no temporary file remains.
  EXPECT_EQ(names, std::vector<std::string>{"registry"});
  PlatformUseRegistryFile(path_.string());
  HKEY again = nullptr;
  // An empty key survives the write and the reload.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Empty\\Key", 0, KEY_READ, &again), ERROR_SUCCESS);
  RegCloseKey(again);
}

// A child rewrites a 3000-byte value and flushes 300 times while the parent reloads in a loop. A
// reload that met a partial file would set it aside as .bad, so finding no .bad file shows that
// every write appeared whole.
TEST_F(Registry, AnotherProcessReadingNeverSeesHalfAFile) {
  HKEY key = Create(u"Software\\Race");
  RegCloseKey(key);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HKEY k = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Race", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    Bytes big(3000, 0xAB);
    for (DWORD i = 0; i < 300; ++i) {
      big[0] = static_cast<uint8_t>(i);
      RegSetValueExW(k, u"Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
      FlushRegistry();
    }
    _exit(0);
  }
  int reads = 0;
  // WNOHANG returns 0 while the child still runs, so the parent keeps reading until the child
  // exits.
  for (int status = 0; waitpid(child, &status, WNOHANG) == 0; ++reads) {
    PlatformUseRegistryFile(path_.string());
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Race", 0, KEY_READ, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_FALSE(fs::exists(path_.string() + ".bad")) << "a read saw a half-written file";
  }
  EXPECT_GT(reads, 0);
}

TEST_F(Registry, AWriteKilledBeforeItsRenameLeavesTheOldFile) {
  HKEY key = Create(u"Software\\Varnatek\\Lumora");
  DWORD before = 1, after = 2;
  ASSERT_EQ(RegSetValueExW(key, u"Lesson", 0, REG_DWORD, reinterpret_cast<BYTE*>(&before), 4), ERROR_SUCCESS);
  ASSERT_TRUE(FlushRegistry());
  std::string old = ReadFile(path_);
  // With the stop set, the flush below must leave the file as it was, as a process killed before
  // its rename would.
  TestRegistryStopBeforeRename(true);
  RegSetValueExW(key, u"Lesson", 0, REG_DWORD, reinterpret_cast<BYTE*>(&after), 4);
  RegCloseKey(key);
  FlushRegistry();
  // Cleared at once so that later flushes write normally.
  TestRegistryStopBeforeRename(false);
  EXPECT_EQ(ReadFile(path_), old) << "the old file is intact";

  PlatformUseRegistryFile(path_.string());  // the next start
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Varnatek\\Lumora", 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_EQ(Query(again, u"Lesson"), (Bytes{1, 0, 0, 0}));
  RegCloseKey(again);
  // The next start reads the old value and sets nothing aside.
  EXPECT_FALSE(fs::exists(path_.string() + ".bad"));
}
