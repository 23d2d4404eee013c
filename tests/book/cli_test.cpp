// lumora-book's command line: usage errors, the error report, what it
// writes and what it leaves alone, and the dump that gives the source back.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book_test_support.h"
#include "case_name.h"
#include "tools/book/book_dump.h"
#include "tools/book/cli.h"

namespace {

// Parameterised cases print as their row's name.
template <class Row>
  requires requires(const Row& r) { r.name; }
// The rows live in this same unnamed namespace, so argument-dependent lookup finds this overload
// when gtest prints a parameter; the requires clause keeps it to types that have a name member,
// and every other type keeps gtest's own printer.
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

namespace fs = std::filesystem;

// The outcome of one in-process run: the exit status and everything written to standard output and
// standard error.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the compiler on string streams in place of the process's own streams, so a test sees
// exactly what would be printed and no separate process is started.
CliRun Compiler(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunBookCompiler(args, out, err);
  return {status, out.str(), err.str()};
}

// Splits on newlines with getline, so a final newline adds no empty line: "a\nb\n" gives two
// lines, and text without a final newline still yields its last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A private folder made fresh for one test and removed with all it holds when the object goes out
// of scope; if mkdtemp fails the path stays empty and removal is skipped.
class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the trailing XXXXXX inside the buffer itself, which is why pattern's own
    // data is passed and pattern then holds the made path.
    std::string pattern = (fs::temp_directory_path() / "lumora-book-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form of remove_all reports failure through ec instead of throwing, so the
    // destructor cannot throw.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // Sorted so tests can compare the folder's contents against a fixed, ordered list.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// Binary mode writes the text byte for byte with no newline translation; the temporary stream is
// flushed and closed at the end of the statement, before the caller reads the file.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string kSmall = booktest::DataPath("small.book");

struct UsageRow {
  std::string name;
  std::vector<std::string> args;
  std::string fragment;
};

// Each command line must be refused as a usage error. The small book has 110 sides of two articles
// each, so articles run from 1 to 220: 0 and 221 fall outside that range, and 32766 sits just
// below 32767, the number that dumps the index.
const UsageRow kUsage[] = {
    {"no_arguments", {}, "no book source given"},
    {"unknown_option", {"--fast", kSmall}, "unknown option --fast"},
    {"option_without_value", {kSmall, "--pack"}, "--pack needs a value"},
    {"empty_value", {"--source=", kSmall}, "--source needs a value"},
    {"flag_with_value", {"--stats=yes", kSmall}, "--stats takes no value"},
    {"two_books", {kSmall, kSmall}, "more than one book"},
    {"dump_zero", {"--dump", "0", kSmall}, "--dump takes an article number"},
    {"dump_past_the_last_article", {"--dump", "221", kSmall}, "--dump takes"},
    {"dump_below_the_index", {"--dump=32766", kSmall}, "--dump takes"},
    {"dump_not_a_number", {"--dump", "1x", kSmall}, "--dump takes"},
    {"check_with_output", {"--check", "--pack", "out.pack", kSmall}, "--check writes nothing"},
};

class bookCliUsage : public ::testing::TestWithParam<UsageRow> {};

// Each usage error has status 2, prints nothing on standard output and points to --help on
// standard error.
TEST_P(bookCliUsage, IsExitStatusTwoWithAMessage) {
  CliRun run = Compiler(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().fragment), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, bookCliUsage, ::testing::ValuesIn(kUsage), ByCaseName());

// Unlike the usage errors, help goes to standard output with status 0; each option is looked for
// together with its argument placeholder.
TEST(bookCli, HelpListsEveryOption) {
  CliRun run = Compiler({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--pack FILE", "--source FILE", "--stats", "--check", "--dump N", "--help"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

TEST(bookCli, UnreadableBookIsStatusOne) {
  // DataPath("") names the data folder itself, so the empty name checks a folder given as the
  // book, next to a path that does not exist.
  for (const char* name : {"no-such.book", ""}) {
    SCOPED_TRACE(name);
    CliRun run = Compiler({"--check", booktest::DataPath(name)});
    EXPECT_EQ(run.status, 1);
    // An empty name has its terminating zero as its first character, so it selects "cannot read",
    // and any other name selects "cannot open".
    EXPECT_NE(run.err.find(*name ? "cannot open" : "cannot read"), std::string::npos) << run.err;
  }
}

// The book is read only from a regular file, and only a regular file (or
// nothing) is replaced by an output: never a device, a pipe or a folder.
TEST(bookCli, ReadsAndReplacesOnlyRegularFiles) {
  TempDir dir;
  std::string fifo = dir.File("pipe"), folder = dir.File("folder");
  // Opening a FIFO for reading blocks until some writer opens it, so the rows that use it can only
  // finish if the pipe is refused without being opened that way.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(fs::create_directory(folder));
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  // Each row expects the whole of standard error, tool prefix and final newline included. The last
  // row gives a writable pack path as well, so the folder listing afterwards also shows that one
  // bad output stops the other from being written.
  const Row rows[] = {
      {"a pipe to read", {"--check", fifo}, "lumora-book: cannot read " + fifo + ": it is not a regular file\n"},
      {"a device to read", {"--check", "/dev/zero"}, "lumora-book: cannot read /dev/zero: it is not a regular file\n"},
      {"a folder to read", {"--check", folder}, "lumora-book: cannot read " + folder + ": it is a folder\n"},
      {"a pipe to replace", {kSmall, "--pack", fifo},
       "lumora-book: " + fifo + " exists and is not a regular file; nothing written\n"},
      {"a folder to replace", {kSmall, "--pack", dir.File("book.pack"), "--source", folder},
       "lumora-book: " + folder + " exists and is not a regular file; nothing written\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CliRun run = Compiler(r.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, r.err);
    // After every row the pipe is still a pipe, the folder still a folder, and no new file has
    // appeared.
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "pipe"}));
  }
}

// An output never takes the place of the book source or of the other
// output, however the path is spelt: that would lose the one written first.
TEST(bookCli, NoOutputInPlaceOfTheBookOrTheOtherOutput) {
  TempDir dir;
  std::string book = dir.File("book.book"), text = booktest::ReadFile(kSmall);
  WriteText(book, text);
  // A hard link is the same file under another name, so the third row only passes if the outputs
  // are compared with the book as files rather than as path strings.
  ASSERT_EQ(::link(book.c_str(), dir.File("same.book").c_str()), 0);
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string fragment;
  };
  // "./book.book" and "./out" spell paths already named in the same command differently; in the
  // last row "out" does not exist yet, so both outputs name one new file.
  const Row rows[] = {
      {"the pack over the book", {"--pack", book, book}, book + " is the book source itself"},
      {"the source over the book, spelt otherwise", {book, "--source", dir.File("./book.book")}, "book source itself"},
      {"the pack over a hard link to the book", {book, "--pack", dir.File("same.book")}, "book source itself"},
      {"both outputs to one new file", {book, "--pack", dir.File("out"), "--source", dir.File("./out")},
       "--pack and --source name the same file"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CliRun run = Compiler(r.args);
    // These are usage errors, status 2, not failures to read or write.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(r.fragment), std::string::npos) << run.err;
    // The book keeps its text and nothing is created: no "out", no pack.
    EXPECT_EQ(booktest::ReadFile(book), text);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"book.book", "same.book"}));
  }
}

// Standard output that cannot take what is printed (a full disk, a closed
// pipe) is a failure, and nothing is written after it.
TEST(bookCli, AFailedPrintIsStatusOne) {
  // With no buffer set, each character written goes straight to overflow, which always fails; the
  // first write therefore sets the failure state on the ostream wrapped around it.
  struct Refusing : std::streambuf {
    int overflow(int) override { return traits_type::eof(); }
  };
  TempDir dir;
  // Each command prints on standard output. The last one also asks for a pack; the empty folder
  // afterwards shows that no pack is written once printing the stats fails.
  const std::vector<std::string> runs[] = {
      {"--help"},
      {"--version"},
      {"--dump", "1", kSmall},
      {"--stats", "--pack", dir.File("book.pack"), kSmall},
  };
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args.front());
    // A fresh buffer and stream for each run, so the failed state of one run does not carry over
    // into the next.
    Refusing refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    EXPECT_EQ(RunBookCompiler(args, out, err), 1);
    EXPECT_NE(err.str().find("cannot write to standard output"), std::string::npos) << err.str();
    EXPECT_TRUE(dir.Names().empty());
  }
}

TEST(bookCli, ReportsErrorsAsFileLineColumn) {
  std::string book = booktest::DataPath("errors.book");
  std::string expected;
  // The first four characters of each expected line give way to the book's full path, so the
  // report is compared exactly, whatever folder the tests run from.
  for (const std::string& line : Lines(booktest::ReadFile(booktest::DataPath("errors.expected")))) {
    expected += book + line.substr(4) + "\n";
  }
  CliRun run = Compiler({"--check", book});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, expected);
  EXPECT_EQ(run.out, "");
}

TEST(bookCli, WritesThePackAndASourceHoldingTheSameBytes) {
  TempDir dir;
  CliRun run = Compiler({kSmall, "--pack", dir.File("book.pack"), "--source=" + dir.File("pack.cpp")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"book.pack", "pack.cpp"}));

  std::vector<uint8_t> expected;
  std::string error;
  // The expected pack is built in-process from the same text, so the file the command writes must
  // match it byte for byte.
  ASSERT_TRUE(BuildResourcePack(book::BookResources(booktest::CompileText(booktest::ReadFile(kSmall))), &expected, &error));
  EXPECT_EQ(booktest::ReadFile(dir.File("book.pack")), booktest::AsString(expected));

  std::string source = booktest::ReadFile(dir.File("pack.cpp"));
  EXPECT_NE(source.find("extern \"C\" const uint8_t* EmbeddedResourcePack(size_t* size)"), std::string::npos);
  EXPECT_NE(source.find("alignas("), std::string::npos);
  std::vector<uint8_t> embedded;
  // Each "0x" is read as one byte written with exactly two hex digits; the search then starts
  // again four characters on, past the literal just read, and the bytes gathered in order must be
  // the pack itself.
  for (size_t at = source.find("0x"); at != std::string::npos; at = source.find("0x", at + 4)) {
    embedded.push_back(static_cast<uint8_t>(std::stoul(source.substr(at + 2, 2), nullptr, 16)));
  }
  EXPECT_EQ(embedded, expected);
}

TEST(bookCli, FailedRunLeavesOutputsAsTheyWere) {
  TempDir dir;
  WriteText(dir.File("book.pack"), "old pack");
  WriteText(dir.File("pack.cpp"), "old source");
  // A book with errors fails with status 1 and, as the checks below show, keeps both old outputs
  // unchanged.
  CliRun broken = Compiler({booktest::DataPath("errors.book"), "--pack", dir.File("book.pack"), "--source",
                         dir.File("pack.cpp")});
  EXPECT_EQ(broken.status, 1);
  // The source cannot be written: the pack, though writable, is not replaced either.
  CliRun unwritable = Compiler({kSmall, "--pack", dir.File("book.pack"), "--source", dir.File("missing/pack.cpp")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find("missing/pack.cpp"), std::string::npos) << unwritable.err;
  EXPECT_EQ(booktest::ReadFile(dir.File("book.pack")), "old pack");
  EXPECT_EQ(booktest::ReadFile(dir.File("pack.cpp")), "old source");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"book.pack", "pack.cpp"}));
}

TEST(bookCli, DumpGivesRecordsInLogicalOrder) {
  // Article 1 is the main text of the first side and article 2 its commentary; each printed record
  // shows its flags and param bytes, then its text when it has any.
  CliRun main = Compiler({"--check", "--dump", "1", kSmall});
  ASSERT_EQ(main.status, 0) << main.err;
  EXPECT_EQ(main.out,
            "{flags=0xDC param=0x00} כותרת ראשונה\n"
            "{flags=0xD1 param=0x00} כותרת שנייה\n"
            "{flags=0xB1 param=0x00} שורה ראשונה של הפסקה ושורה שנייה (12) [3]\n"
            "{flags=0x21 param=0x05} ABC-123 [Q] {X}\n"
            "{flags=0x87 param=0xA0}\n"
            "{flags=0x87 param=0x32}\n"
            "{flags=0x07 param=0xD2}\n"
            "{flags=0xB1 param=0x00} פסקה אחרונה {בסוגריים}\n");
  CliRun commentary = Compiler({"--check", "--dump", "2", kSmall});
  EXPECT_EQ(Lines(commentary.out).at(2), "{flags=0xB2 param=0x00} בראשית עם מקף וסוף פסוק: וגרש' וגרשיים\"");
  EXPECT_EQ(Lines(commentary.out).at(4), "{flags=0xB2 param=0x00} פירוש שני, 1999 עד 2024.");
  // Article number 32767 dumps the index: 3 group entries and 110 side entries make 113 lines. A
  // side's id is 0x4000 plus the number of its main article: side 110's main article is 219, and
  // 0x4000 + 219 = 0x40DB.
  CliRun index = Compiler({"--check", "--dump", "32767", kSmall});
  std::vector<std::string> entries = Lines(index.out);
  ASSERT_EQ(entries.size(), 113u);
  EXPECT_EQ(entries[0], "id=0xBFFE flags=0x8C level=1 חלק 1");
  EXPECT_EQ(entries[1], "id=0x4001 flags=0x01 level=2 דף 1");
  EXPECT_EQ(entries[112], "id=0x40DB flags=0x01 level=2 דף 110");
}

// A book source made from the dumps alone: the index gives the groups and
// labels, each article its records as explicit lines.
std::string SourceFromDumps(const book::CompiledBook& compiled) {
  std::string index, text;
  // The whole index dump is collected first, and its lines then drive the order in which the
  // articles are dumped.
  EXPECT_TRUE(book::DumpItem(*book::FindItem(compiled, book::kIndexResource), &index));
  int side = 0;
  for (const std::string& entry : Lines(index)) {
    size_t level = entry.find("level=");
    // The label is everything after the first space that follows "level=", so a label may itself
    // contain spaces.
    std::string label = entry.substr(entry.find(' ', level) + 1);
    // The character six places after the start of "level=" is the level digit; level 1 entries
    // become groups and have no articles of their own.
    if (entry[level + 6] == '1') {
      text += "# " + label + "\n";
      continue;
    }
    ++side;
    text += "## " + label + "\n";
    // Sides are counted in index order, and side s owns articles 2s-1 (main) and 2s (commentary):
    // the third side uses articles 5 and 6.
    for (int n : {2 * side - 1, 2 * side}) {
      text += n % 2 ? "### main\n" : "### commentary\n";
      // DumpItem appends the article's records after the heading just added; if it replaced the
      // text, the book built here would lose its headings.
      EXPECT_TRUE(book::DumpItem(*book::FindItem(compiled, n), &text));
    }
  }
  return text;
}

TEST(bookCli, DumpsCompileBackToTheSameBook) {
  std::vector<std::string> books = booktest::SharedBooks();
  // The small test book always runs first; the shared books join it only when the folder beside
  // the project holds any.
  books.insert(books.begin(), kSmall);
  for (const std::string& path : books) {
    SCOPED_TRACE(path);
    book::CompiledBook original = booktest::CompileText(booktest::ReadFile(path));
    book::CompiledBook again = booktest::CompileText(SourceFromDumps(original));
    ASSERT_EQ(again.items.size(), original.items.size());
    for (size_t i = 0; i < original.items.size(); ++i) {
      // The compiled container bytes of every item must match, so the dump has to keep everything
      // that ends up in the output.
      EXPECT_EQ(again.items[i].container, original.items[i].container) << original.items[i].resourceId;
    }
  }
}

TEST(bookCli, StatsHaveARowPerItemAndTheTotals) {
  CliRun run = Compiler({"--check", "--stats", kSmall});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = Lines(run.out);
  // One heading line, a row for each of the 220 articles and the index, then the total, largest
  // and pack lines: 225 lines.
  ASSERT_EQ(lines.size(), 1u + 221u + 3u);
  book::CompiledBook compiled = booktest::CompileText(booktest::ReadFile(kSmall));
  size_t expanded = 0, compressed = 0;
  for (size_t i = 0; i < compiled.items.size(); ++i) {
    const book::CompiledItem& item = compiled.items[i];
    std::istringstream row(lines[1 + i]);
    std::string name;
    size_t records, d, c;
    row >> name >> records >> d >> c;
    // Rows follow item order: item i is article i + 1, and the last item, at i = 220, is the
    // index.
    EXPECT_EQ(name, i == 220 ? "index" : std::to_string(i + 1));
    EXPECT_EQ(records, item.records);
    EXPECT_EQ(d, item.data.size());
    EXPECT_EQ(c, item.stream.size());
    expanded += d;
    compressed += c;
  }
  std::istringstream total(lines[222]);
  std::string name;
  size_t records, d, c;
  total >> name >> records >> d >> c;
  EXPECT_EQ(name, "total");
  EXPECT_EQ(d, expanded);
  EXPECT_EQ(c, compressed);
  // rfind with a start position of 0 only matches at the front, so this checks that the line
  // begins with the given prefix.
  EXPECT_EQ(lines[223].rfind("largest: article ", 0), 0u) << lines[223];
  EXPECT_EQ(lines[224].rfind("pack: ", 0), 0u) << lines[224];
}

}  // namespace
