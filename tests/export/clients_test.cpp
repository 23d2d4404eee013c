// What Copy and Append write, read by real clients: pandoc and LibreOffice
// Writer (headless) read every document, each paragraph's Hebrew in reading
// order with the separator between appended articles; Writer keeps the
// paragraphs right to left in David, and a document Writer wrote is an old
// document Append joins onto. The default book and the real books beside
// the project, first sides.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "book_articles.h"
#include "export/clipboard_export.h"
#include "export/rtf.h"
#include "export_test_support.h"
#include "platform/desktop/xvfb.h"
#include "platform/window/utf8.h"
#include "shell/shell_state.h"

namespace {

namespace fs = std::filesystem;
using exporttest::Articles;
using Lines = std::vector<std::u16string>;

const std::u16string kStars = u"*  *  *  *  *";

// A line as a reader of the output compares it: white space runs (Writer
// sets a run of spaces with narrow ones) as one space, none at either end.
// pandoc takes the byte after a control word for its delimiter even when
// it is no space, so it drops the separator's first star: a line of stars
// is the separator line.
std::u16string Squeezed(const std::u16string& line) {
  if (!line.empty() && line.find_first_not_of(u"* \u2006") == std::u16string::npos &&
      std::count(line.begin(), line.end(), u'*') >= 4)
    return u"* * * * *";
  std::u16string out;
  for (char16_t u : line) {
    bool space = u == u' ' || u == u'\t' || u == u'\u00A0' || (u >= u'\u2000' && u <= u'\u200A');
    if (space && (out.empty() || out.back() == u' ')) continue;
    out.push_back(space ? u' ' : u);
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

Lines SqueezedLines(const Lines& lines) {
  Lines out;
  for (const std::u16string& l : lines) out.push_back(Squeezed(l));
  return out;
}

// Our lines as pandoc shows them. It also takes a printable character
// that directly ends a "\uN" word (valid RTF: "\u1488:") for the word's
// delimiter and drops it; a space, a digit (written after a space) and an
// escape are read right. The Hebrew it shows is whole and in order.
Lines AsPandocShowsOurs(const Lines& lines) {
  Lines out;
  for (const std::u16string& l : lines) {
    std::u16string shown;
    for (size_t i = 0; i < l.size(); ++i) {
      char16_t u = l[i];
      bool endsCode = i > 0 && l[i - 1] > 0x7E && u >= 0x21 && u <= 0x7E && !(u >= u'0' && u <= u'9') &&
                      u != u'\\' && u != u'{' && u != u'}';
      if (!endsCode) shown.push_back(u);
    }
    out.push_back(shown);
  }
  return out;
}

Lines TextLines(const std::string& utf8) {
  std::string text = utf8.rfind("\xEF\xBB\xBF", 0) == 0 ? utf8.substr(3) : utf8;
  std::u16string units;
  EXPECT_TRUE(Utf8ToUtf16(text, &units)) << "the output is UTF-8";
  return SqueezedLines(exporttest::NonEmptyLines(units));
}

std::string ReadFile(const fs::path& path) { return exporttest::ReadWhole(path.string()); }

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// One document the copy wrote, and the lines a reader must find in it.
struct Document {
  std::string name;
  std::string rtf;
  Lines lines;
};

class Clients : public exporttest::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    for (const char* program : {"pandoc", "soffice", "unzip"})
      ASSERT_TRUE(Installed(program)) << program << " is not installed: scripts/install-deps installs it";
    dir_ = fs::path(::testing::TempDir()) / ("lumora-clients-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "in");
    FontSpec.letterBase = 1488;
    Flags = DEFAULT_FLAGS;
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ExportTest::TearDown();
  }

  // Copy (append 0) or Append (1) of one article, as the command does it.
  static void CopyArticle(const std::vector<BYTE>& article, int append) {
    ArticleView view{};
    view.text = exporttest::Block(article);
    CopyArticleToClipboard(&view, append);
    LocalFree(view.text);
  }

  // For a book: Copy of its first article, and Copy of its first side
  // with the next main text appended.
  static std::vector<Document> Documents(const std::string& tag, const book::BookSource& source,
                                         const Articles& articles) {
    auto lines = [&](int n) {
      const book::SourceSide& side = source.sides.at(static_cast<size_t>((n - 1) / 2));
      return SqueezedLines(exporttest::SourceLines(n % 2 ? side.main : side.commentary));
    };
    std::vector<Document> docs;
    CopyArticle(articles.at(0), 0);
    docs.push_back({tag + "-copy", exporttest::HeldDocument(), lines(1)});
    Lines appended = lines(1);
    for (int n : {2, 3}) {
      CopyArticle(articles.at(static_cast<size_t>(n - 1)), 1);
      appended.push_back(Squeezed(kStars));
      Lines more = lines(n);
      appended.insert(appended.end(), more.begin(), more.end());
    }
    docs.push_back({tag + "-append", exporttest::HeldDocument(), appended});
    return docs;
  }

  std::vector<Document> AllDocuments() {
    std::vector<Document> docs;
    book::BookSource source;
    EXPECT_TRUE(exporttest::ParseBook(LUMORA_BOOK_SOURCE, &source));
    for (Document& d : Documents("default", source, exporttest::DefaultBookArticles())) docs.push_back(d);
    for (const std::string& path : exporttest::SharedBooks()) {
      book::BookSource shared;
      EXPECT_TRUE(exporttest::ParseBook(path, &shared)) << path;
      Articles articles = exporttest::CompiledArticles(shared);
      EXPECT_EQ(articles.size(), 220u) << path;
      if (articles.size() != 220) continue;
      for (Document& d : Documents(fs::path(path).stem().string(), shared, articles)) docs.push_back(d);
    }
    for (const Document& d : docs) WriteFile(dir_ / "in" / (d.name + ".rtf"), d.rtf);
    return docs;
  }

  // Converts every document of a folder in one run of Writer, whose start
  // is slow; a profile of the test's own keeps the user's out of it. True
  // when every document was converted.
  bool Convert(const fs::path& from, const std::string& extension, const std::string& filter,
               const fs::path& to) {
    std::vector<std::string> argv = {"soffice", "-env:UserInstallation=file://" + (dir_ / "profile").string(),
                                     "--headless", "--convert-to", filter, "--outdir", to.string()};
    std::vector<fs::path> outputs;
    std::string outExtension = "." + filter.substr(0, filter.find(':'));
    for (const auto& entry : fs::directory_iterator(from)) {
      if (entry.path().extension() != extension) continue;
      argv.push_back(entry.path().string());
      outputs.push_back(to / entry.path().stem().replace_extension(outExtension));
    }
    if (RunProgram(argv, false, 240).code != 0) return false;
    for (const fs::path& p : outputs)
      if (!fs::exists(p)) return false;
    return !outputs.empty();
  }

  static Lines Pandoc(const fs::path& file) {
    Ran r = RunProgram({"pandoc", "-f", "rtf", "-t", "plain", "--wrap=none", file.string()}, true, 60);
    EXPECT_EQ(r.code, 0) << "pandoc reads " << file;
    return TextLines(r.out);
  }

  fs::path dir_;
};

// Paragraph styles and text styles of an ODT's content, by name.
std::map<std::string, std::string> Styles(const std::string& xml) {
  std::map<std::string, std::string> styles;
  std::regex style(R"re(<style:style style:name="([^"]+)"[^>]*?(/>|>([\s\S]*?)</style:style>))re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), style); it != std::sregex_iterator(); ++it)
    styles[(*it)[1]] = (*it)[0];
  return styles;
}

std::string WithoutTags(const std::string& xml) { return std::regex_replace(xml, std::regex("<[^>]*>"), ""); }

// Every paragraph with text is right to left, and every piece of its text
// is set in David, by its paragraph style or by its span's.
void ExpectRightToLeftInDavid(const std::string& content, const std::string& name) {
  SCOPED_TRACE(name);
  std::map<std::string, std::string> styles = Styles(content);
  auto david = [&](const std::string& s) { return styles[s].find("style:font-name=\"David\"") != std::string::npos; };
  std::regex paragraph(R"re(<text:p text:style-name="([^"]+)">([\s\S]*?)</text:p>)re");
  std::regex span(R"re(<text:span text:style-name="([^"]+)">([\s\S]*?)</text:span>)re");
  int withText = 0;
  for (auto p = std::sregex_iterator(content.begin(), content.end(), paragraph); p != std::sregex_iterator(); ++p) {
    std::string style = (*p)[1], inner = (*p)[2];
    if (WithoutTags(inner).empty()) continue;
    ++withText;
    EXPECT_NE(styles[style].find("style:writing-mode=\"rl-tb\""), std::string::npos) << "paragraph " << withText;
    bool fontOk = true;
    for (auto s = std::sregex_iterator(inner.begin(), inner.end(), span); s != std::sregex_iterator(); ++s)
      if (!WithoutTags((*s)[2]).empty() && !david((*s)[1]) && !david(style)) fontOk = false;
    if (!WithoutTags(std::regex_replace(inner, span, "")).empty() && !david(style)) fontOk = false;
    EXPECT_TRUE(fontOk) << "paragraph " << withText << " is in David";
  }
  EXPECT_GT(withText, 0);
}

TEST_F(Clients, PandocAndWriterReadEveryDocument) {
  std::vector<Document> docs = AllDocuments();
  if (exporttest::SharedBooks().empty()) std::cout << "no books in " << LUMORA_SHARED_BOOKS << ": the default book only\n";

  for (const Document& d : docs) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(Pandoc(dir_ / "in" / (d.name + ".rtf")), AsPandocShowsOurs(d.lines));
  }

  ASSERT_TRUE(Convert(dir_ / "in", ".rtf", "txt:Text (encoded):UTF8", dir_ / "txt"));
  ASSERT_TRUE(Convert(dir_ / "in", ".rtf", "odt", dir_ / "odt"));
  for (const Document& d : docs) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(TextLines(ReadFile(dir_ / "txt" / (d.name + ".txt"))), d.lines);
    Ran content = RunProgram({"unzip", "-p", (dir_ / "odt" / (d.name + ".odt")).string(), "content.xml"}, true);
    ASSERT_EQ(content.code, 0);
    ExpectRightToLeftInDavid(content.out, d.name);
  }

  // Writer's own RTF of each document, then Append onto it: the old text
  // stays, the separator and the new article follow, and both clients read
  // the whole.
  ASSERT_TRUE(Convert(dir_ / "odt", ".odt", "rtf", dir_ / "written"));
  fs::create_directories(dir_ / "joined");
  const std::vector<BYTE> next = exporttest::DefaultBookArticles().at(2);
  book::BookSource source;
  ASSERT_TRUE(exporttest::ParseBook(LUMORA_BOOK_SOURCE, &source));
  Lines nextLines = SqueezedLines(exporttest::SourceLines(source.sides.at(1).main));
  for (const Document& d : docs) {
    SCOPED_TRACE(d.name);
    std::string written = ReadFile(dir_ / "written" / (d.name + ".rtf"));
    ASSERT_FALSE(written.empty());
    exporttest::PutDocument(written);
    CopyArticle(next, 1);
    std::string joined = exporttest::HeldDocument();
    EXPECT_EQ(joined.find(RtfHeader), std::string::npos) << "no header of ours inside Writer's document";
    WriteFile(dir_ / "joined" / (d.name + ".rtf"), joined);
    Lines want = d.lines;
    want.push_back(Squeezed(kStars));
    Lines ours = AsPandocShowsOurs(nextLines);
    want.insert(want.end(), ours.begin(), ours.end());
    EXPECT_EQ(Pandoc(dir_ / "joined" / (d.name + ".rtf")), want);
  }
  ASSERT_TRUE(Convert(dir_ / "joined", ".rtf", "txt:Text (encoded):UTF8", dir_ / "joined-txt"));
  for (const Document& d : docs) {
    SCOPED_TRACE(d.name);
    Lines want = d.lines;
    want.push_back(Squeezed(kStars));
    want.insert(want.end(), nextLines.begin(), nextLines.end());
    EXPECT_EQ(TextLines(ReadFile(dir_ / "joined-txt" / (d.name + ".txt"))), want);
  }

  // The picture of a copied side, as Writer renders it, when asked for:
  // the shortest main text of the built-in book with its commentary
  // appended, the upper part of the PDF's first page as a PNG.
  const char* wanted = std::getenv("LUMORA_WRITE_DOCS");
  if (wanted != nullptr && std::string(wanted) == "1") {
    Articles book = exporttest::DefaultBookArticles();
    size_t shortest = 0;
    for (size_t n = 0; n < book.size(); n += 2)
      if (book[n].size() < book[shortest].size()) shortest = n;
    CopyArticle(book[shortest], 0);
    CopyArticle(book[shortest + 1], 1);
    fs::create_directories(dir_ / "picture");
    WriteFile(dir_ / "picture" / "copy-libreoffice.rtf", exporttest::HeldDocument());
    ASSERT_TRUE(Convert(dir_ / "picture", ".rtf", "pdf", dir_ / "picture"));
    std::string png = (fs::path(LUMORA_SOURCE_DIR) / "docs" / "copy-libreoffice").string();
    EXPECT_EQ(RunProgram({"pdftoppm", "-png", "-r", "110", "-singlefile", "-x", "0", "-y", "40", "-W", "910", "-H", "640",
                          (dir_ / "picture" / "copy-libreoffice.pdf").string(), png},
                         false)
                  .code,
              0);
  }
}

}  // namespace
