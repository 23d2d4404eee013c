/*
 * Parses the line-based book source into groups, sides and articles of records, collecting
 * diagnostics rather than stopping at the first fault. Run splits the text on LF, and HandleLine
 * dispatches each line: '%' comments, blank lines that end a paragraph, '#', '##' and '###'
 * structure lines, and article lines that become titles, lemmas, rules, explicit {flags=...}
 * records or paragraph text. The Parser tracks the open side, the current article and whether a
 * paragraph still takes lines. Structure lines close the article, and group and side lines also
 * close the side, running their end checks. Diagnostics are capped, then sorted by position;
 * success means there are none.
 */
#include "tools/book/book_source.h"

#include <algorithm>
#include <cstdio>

#include "tools/book/book_text.h"

namespace book {

namespace {

constexpr size_t kRecordOverhead = 3;  // flags, parameter, NUL
constexpr size_t kArticleEnd = 3;      // the end mark and two more zero bytes
// The id is two bytes, so 2 + 1 + 1 + 1 = 5.
constexpr size_t kEntryOverhead = 5;   // id, flags, level, NUL
// Five zero bytes after the last entry, the same count EncodeIndex writes.
constexpr size_t kIndexEnd = 5;

// Trims ASCII spaces only; tabs stay. A line of spaces alone gives an empty view.
std::string_view TrimSpaces(std::string_view s) {
  size_t begin = s.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(' ');
  return s.substr(begin, end - begin + 1);
}

std::string_view TrimTrailingSpaces(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

// The marker must end the line or be followed by a space, so "!!x" matches neither "!!" nor "!"
// and is read as paragraph text.
bool StartsWithMarker(std::string_view line, std::string_view marker) {
  return line.substr(0, marker.size()) == marker &&
         (line.size() == marker.size() || line[marker.size()] == ' ');
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads "0x" and one or two hex digits at *pos.
bool ReadHexByte(std::string_view s, size_t* pos, uint8_t* value) {
  if (s.substr(*pos, 2) != "0x" && s.substr(*pos, 2) != "0X") return false;
  size_t p = *pos + 2;
  int v = 0;
  size_t digits = 0;
  while (p < s.size() && digits < 2 && HexValue(s[p]) >= 0) v = v * 16 + HexValue(s[p++]), ++digits;
  // A third hex digit fails the whole byte rather than being left for the caller: "0x1FF" fails,
  // while "0x1F}" reads 0x1F and stops at the brace.
  if (digits == 0 || (p < s.size() && HexValue(s[p]) >= 0)) return false;
  *value = static_cast<uint8_t>(v);
  *pos = p;
  return true;
}

// Holds pointers to the caller's book and diagnostics and changes both as lines arrive; Run is
// meant to be called once on an empty book.
class Parser {
 public:
  Parser(BookSource* book, std::vector<Diagnostic>* diagnostics)
      : book_(book), diagnostics_(diagnostics) {}

  void Run(std::string_view text);

 private:
  // True once the stop note has been appended, which makes the list kMaxDiagnostics + 1 long.
  bool Stopped() const { return diagnostics_->size() > kMaxDiagnostics; }
  void Error(int line, int column, std::string message);
  void CarriageReturn(int line, int column);
  std::string Encode(std::string_view utf8, int line, int column);
  void CheckComment(std::string_view line, int number);

  void HandleLine(std::string_view line, int number);
  void HandleStructure(std::string_view line, int number);
  bool ReadLabel(std::string_view line, size_t hashes, int number, const char* what, std::string* label);
  void StartArticle(std::string_view rest, int number);
  void HandleArticleLine(std::string_view line, int number);
  void AddSingleLineRecord(SourceRecord::Kind kind, std::string_view line, size_t markerLength, int number);
  void AddRule(std::string_view line, int number);
  void AddExplicit(std::string_view line, int number);
  void AddParagraphLine(std::string_view line, int number);
  SourceRecord StartRecord(SourceRecord::Kind kind, uint8_t flags, int number);
  void AddRecord(SourceRecord record);
  void CheckParagraphLength(const SourceRecord& record);

  void EndParagraph();
  void CloseArticle();
  void CloseSide();
  void Finish(int lastLine);

  BookSource* book_;
  std::vector<Diagnostic>* diagnostics_;
  bool sawCarriageReturn_ = false;
  bool tooManySides_ = false;
  bool sideOpen_ = false;
  SourceArticle* article_ = nullptr;
  bool commentary_ = false;
  SourceArticle orphan_;  // takes the lines of a misplaced article, so they are still checked
  // Sides past the book's count, and groups past what the index can hold,
  // are read and checked but not kept: a source of millions of them once
  // took gigabytes to say that the book has too many.
  SourceSide extraSide_;
  size_t droppedIndexBytes_ = 0;  // their entries' bytes, for the index's size
  // Once tooManySides_ is set, every further side and its articles land in the single extraSide_,
  // each overwriting the one before.
  SourceSide& CurrentSide() { return tooManySides_ ? extraSide_ : book_->sides.back(); }
  // True while the last record of article_ is a paragraph or a text explicit record that following
  // plain lines join.
  bool paragraphOpen_ = false;
};

void Parser::Error(int line, int column, std::string message) {
  if (Stopped()) return;
  // The message that would be number kMaxDiagnostics + 1 is replaced by the stop note; after that
  // Error does nothing and Run stops reading lines.
  if (diagnostics_->size() == kMaxDiagnostics) {
    diagnostics_->push_back({line, column, "too many errors; stopping here"});
    return;
  }
  diagnostics_->push_back({line, column, std::move(message)});
}

void Parser::CarriageReturn(int line, int column) {
  // A file with CRLF endings has one on every line: once is enough.
  if (sawCarriageReturn_) return;
  sawCarriageReturn_ = true;
  Error(line, column, "carriage return: the file must use LF line endings");
}

// The column advances once per decoded character rather than per byte, so positions match what an
// editor shows for Hebrew text.
std::string Parser::Encode(std::string_view utf8, int line, int column) {
  std::string out;
  out.reserve(utf8.size());
  bool reportedBadUtf8 = false;
  for (size_t i = 0; i < utf8.size(); ++column) {
    Utf8Char c = DecodeUtf8(utf8.substr(i));
    // Only the first invalid sequence in this piece of text is reported; the decoder's length
    // still moves past each one.
    if (!c.valid) {
      if (!reportedBadUtf8) {
        char message[48];
        std::snprintf(message, sizeof message, "invalid UTF-8 (byte 0x%02X)", static_cast<uint8_t>(utf8[i]));
        Error(line, column, message);
        reportedBadUtf8 = true;
      }
    } else if (c.codePoint == '\r') {
      CarriageReturn(line, column);
    } else {
      // MapSourceChar decides each character: stored as one byte, dropped and counted in
      // droppedMarks, or rejected with its own reason.
      CharMapping m = MapSourceChar(c.codePoint);
      if (m.kind == CharMapping::kStored) {
        out.push_back(static_cast<char>(m.code));
      } else if (m.kind == CharMapping::kDropped) {
        ++book_->droppedMarks;
      } else {
        Error(line, column, m.why);
      }
    }
    i += c.length;
  }
  return out;
}

// Comment text is never encoded; only UTF-8 validity and stray carriage returns are checked, and
// the first invalid sequence ends the scan.
void Parser::CheckComment(std::string_view line, int number) {
  int column = 1;
  for (size_t i = 0; i < line.size(); ++column) {
    Utf8Char c = DecodeUtf8(line.substr(i));
    if (!c.valid) {
      Error(number, column, "invalid UTF-8 in a comment");
      return;
    }
    if (c.codePoint == '\r') CarriageReturn(number, column);
    i += c.length;
  }
}

void Parser::Run(std::string_view text) {
  int number = 0;
  size_t start = 0;
  while (start < text.size() && !Stopped()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    HandleLine(text.substr(start, end - start), ++number);
    start = end + 1;
  }
  // Skipped once stopped, so the end-of-book checks add nothing past the cap.
  if (!Stopped()) Finish(number == 0 ? 1 : number);
  // In line order; the note that the list stops stays last.
  auto sorted = Stopped() ? diagnostics_->end() - 1 : diagnostics_->end();
  // A stable sort keeps messages at the same position in the order they were raised.
  std::stable_sort(diagnostics_->begin(), sorted, [](const Diagnostic& a, const Diagnostic& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
}

void Parser::HandleLine(std::string_view line, int number) {
  // The trailing CR is removed before the line is classified, so a CRLF file still parses and its
  // line endings are reported once.
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
    // The column counts characters; the prefix may hold Hebrew.
    int column = 1;
    // The column is the character count before the CR plus one: "ab\r" reports column 3.
    for (size_t i = 0; i < line.size(); ++column) i += DecodeUtf8(line.substr(i)).length;
    CarriageReturn(number, column);
  }
  // A comment line leaves an open paragraph open, so text after it still joins the same paragraph.
  if (!line.empty() && line[0] == '%') {
    CheckComment(line, number);
  } else if (TrimSpaces(line).empty()) {
    EndParagraph();
  } else if (line[0] == '#') {
    HandleStructure(line, number);
  } else if (article_ == nullptr) {
    Error(number, 1, "text outside an article: it belongs after '### main' or '### commentary'");
  } else {
    HandleArticleLine(line, number);
  }
}

bool Parser::ReadLabel(std::string_view line, size_t hashes, int number, const char* what,
                       std::string* label) {
  std::string_view rest = line.substr(hashes);
  // "#x" is an error at column 2; a bare "#" leaves rest empty and is reported as an empty label
  // instead.
  if (!rest.empty() && rest[0] != ' ') {
    Error(number, static_cast<int>(hashes) + 1,
          "'" + std::string(hashes, '#') + "' must be followed by a space and the " + what);
    return false;
  }
  std::string_view trimmed = TrimSpaces(rest);
  if (trimmed.empty()) {
    Error(number, 1, std::string("empty ") + what);
    return false;
  }
  // The prefix before the label is only '#' and spaces, so its byte offset equals its character
  // column.
  int column = static_cast<int>(trimmed.data() - line.data()) + 1;
  // Counting first means the empty-label error is raised only when Encode itself reported nothing.
  size_t before = diagnostics_->size();
  *label = Encode(trimmed, number, column);
  // Marks alone are dropped and a maqaf is a space: the stored label may
  // still be empty, which the index cannot show.
  if (diagnostics_->size() == before && TrimSpaces(*label).empty()) {
    Error(number, column, std::string("empty ") + what + " once its marks are dropped");
    return false;
  }
  return true;
}

void Parser::HandleStructure(std::string_view line, int number) {
  // Any structure line, even a malformed one, ends the current article first.
  CloseArticle();
  // A line made only of '#' characters counts all of them.
  size_t hashes = line.find_first_not_of('#');
  if (hashes == std::string_view::npos) hashes = line.size();
  if (hashes == 1) {
    CloseSide();
    SourceGroup group;
    group.line = number;
    ReadLabel(line, hashes, number, "group label", &group.label);
    // One entry more than fit is enough for the index to be too large.
    if (book_->groups.size() <= kMaxIndexStream / kEntryOverhead) book_->groups.push_back(std::move(group));
    else droppedIndexBytes_ += kEntryOverhead + group.label.size();
  } else if (hashes == 2) {
    CloseSide();
    SourceSide side;
    side.line = number;
    // This is -1 before any group, which the error below reports.
    side.group = static_cast<int>(book_->groups.size()) - 1;
    ReadLabel(line, hashes, number, "side label", &side.label);
    if (book_->groups.empty()) Error(number, 1, "a side must come after a group line ('# label')");
    // Reported once, at the first side past kSideCount.
    if (book_->sides.size() == kSideCount && !tooManySides_) {
      tooManySides_ = true;
      Error(number, 1, "more than " + std::to_string(kSideCount) + " sides: a book has exactly " +
                           std::to_string(kSideCount));
    }
    if (tooManySides_) {
      droppedIndexBytes_ += kEntryOverhead + side.label.size();
      extraSide_ = std::move(side);
    } else {
      book_->sides.push_back(std::move(side));
    }
    // Set even for an extra or groupless side, so its articles are still read and checked.
    sideOpen_ = true;
  } else if (hashes == 3) {
    // The space after "###" is kept, because StartArticle requires it.
    StartArticle(line.substr(3), number);
  } else {
    Error(number, 1, "unknown structure line: expected '# ', '## ', '### main' or '### commentary'");
  }
}

void Parser::StartArticle(std::string_view rest, int number) {
  std::string_view word = TrimSpaces(rest);
  bool isMain = word == "main";
  // "###main" fails for lack of a space, while "###  main  " passes because the word is trimmed.
  if ((!isMain && word != "commentary") || rest.empty() || rest[0] != ' ') {
    Error(number, 1, "expected '### main' or '### commentary'");
    return;
  }
  // Lines go to orphan_ unless the placement is valid, so a misplaced or repeated article is still
  // parsed and checked without touching the side.
  orphan_ = SourceArticle{};
  article_ = &orphan_;
  commentary_ = !isMain;
  if (!sideOpen_) {
    Error(number, 1, "an article outside a side: a side starts with '## label'");
    return;
  }
  SourceSide& side = CurrentSide();
  // A nonzero line marks an article already begun; lines count from 1.
  if (isMain && side.main.line != 0) {
    Error(number, 1, "this side already has its main article (line " + std::to_string(side.main.line) + ")");
  } else if (!isMain && side.commentary.line != 0) {
    Error(number, 1, "this side already has its commentary article (line " +
                         std::to_string(side.commentary.line) + ")");
  } else {
    // Out of order, but still the side's article: its lines are read as such.
    if (isMain && side.commentary.line != 0) {
      Error(number, 1, "'### main' must come before the side's '### commentary'");
    } else if (!isMain && side.main.line == 0) {
      Error(number, 1, "'### commentary' must follow the side's '### main'");
    }
    article_ = isMain ? &side.main : &side.commentary;
  }
  article_->line = number;
}

void Parser::HandleArticleLine(std::string_view line, int number) {
  if (StartsWithMarker(line, "!!")) {
    AddSingleLineRecord(SourceRecord::kSecondTitle, line, 2, number);
  } else if (StartsWithMarker(line, "!")) {
    AddSingleLineRecord(SourceRecord::kTitle, line, 1, number);
  } else if (StartsWithMarker(line, ">")) {
    AddSingleLineRecord(SourceRecord::kLemma, line, 1, number);
  } else if (StartsWithMarker(line, "---")) {
    AddRule(line, number);
  } else if (line.substr(0, 7) == "{flags=") {
    AddExplicit(line, number);
  } else {
    AddParagraphLine(line, number);
  }
}

void Parser::AddSingleLineRecord(SourceRecord::Kind kind, std::string_view line, size_t markerLength,
                                 int number) {
  EndParagraph();
  // Both tables are indexed by kind, which holds only while kTitle, kSecondTitle and kLemma are 0,
  // 1 and 2.
  static constexpr const char* kNames[] = {"a title ('!')", "a second title ('!!')", "a lemma ('>')"};
  static constexpr uint8_t kFlags[] = {kTitleFlags, kSecondTitleFlags, kLemmaFlags};
  const std::string name = kNames[kind];
  const std::vector<SourceRecord>& records = article_->records;
  // A placement error still adds the record, so the lemma-follower and length checks run on it.
  if (kind == SourceRecord::kTitle && !records.empty()) {
    Error(number, 1, name + " is allowed only as the first record of an article");
  } else if (kind == SourceRecord::kSecondTitle &&
             (records.empty() || records.back().kind != SourceRecord::kTitle)) {
    Error(number, 1, name + " must come right after the first title ('!')");
  } else if (kind == SourceRecord::kLemma && !commentary_) {
    Error(number, 1, name + " belongs only in a commentary article");
  }
  std::string_view text = TrimSpaces(line.substr(markerLength));
  SourceRecord record = StartRecord(kind, kFlags[kind], number);
  record.text = Encode(text, number, static_cast<int>(text.data() - line.data()) + 1);
  // Checked on the encoded text, so a title made only of dropped marks also needs text.
  if (TrimSpaces(record.text).empty()) Error(number, 1, name + " needs a text");
  CheckParagraphLength(record);
  AddRecord(std::move(record));
}

void Parser::AddRule(std::string_view line, int number) {
  SourceRecord record = StartRecord(SourceRecord::kRule, kRuleFlags, number);
  record.parameter = kDefaultRuleWidth;
  std::string_view width = TrimSpaces(line.substr(3));
  if (!width.empty()) {
    int value = 0;
    // At most three digits, then at most 255: "--- 40" sets 40, while "--- 256" and "--- 0040"
    // fail.
    bool ok = width.size() <= 3 && std::all_of(width.begin(), width.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (ok) {
      for (char c : width) value = value * 10 + (c - '0');
      ok = value <= 255;
    }
    if (!ok) {
      Error(number, static_cast<int>(width.data() - line.data()) + 1,
            "rule width must be a whole number from 0 to 255");
      // A bad width drops the record; StartRecord has already closed any paragraph.
      return;
    }
    record.parameter = static_cast<uint8_t>(value);
  }
  AddRecord(std::move(record));
}

void Parser::AddExplicit(std::string_view line, int number) {
  SourceRecord record = StartRecord(SourceRecord::kExplicit, 0, number);
  // Fixed layout: "{flags=0xNN param=0xNN}", single spaces, each byte one or two hex digits.
  size_t pos = 7;
  size_t flagsAt = pos;
  bool ok = ReadHexByte(line, &pos, &record.flags);
  if (ok && line.substr(pos, 7) == " param=") {
    pos += 7;
    ok = ReadHexByte(line, &pos, &record.parameter);
  } else {
    ok = false;
  }
  if (ok && line.substr(pos, 1) == "}") {
    ++pos;
    // The closing brace must end the line or be followed by a space.
    ok = pos == line.size() || line[pos] == ' ';
  } else {
    ok = false;
  }
  if (!ok) {
    // The column points at the character where the header stopped matching.
    Error(number, static_cast<int>(pos) + 1, "malformed record header: expected '{flags=0xNN param=0xNN} text'");
    return;
  }
  if (record.flags == 0) {
    Error(number, static_cast<int>(flagsAt) + 1, "flags must not be zero: a zero flags byte ends the article");
    return;
  }
  // One space separates the header from the text; any more belong to the text.
  std::string_view text = TrimTrailingSpaces(line.substr(std::min(pos + 1, line.size())));
  int column = static_cast<int>(pos) + 2;
  // IsRule is the flags & 7 == 7 test; text on a rule is reported and not stored.
  if (IsRule(record.flags) && !text.empty()) {
    Error(number, column, "a rule record (flags & 7 == 7) carries no text");
  } else {
    record.text = Encode(text, number, column);
  }
  bool takesMoreLines = !IsRule(record.flags);
  AddRecord(std::move(record));
  // Set after AddRecord because StartRecord cleared it: a text explicit record takes following
  // plain lines, while a rule does not.
  paragraphOpen_ = takesMoreLines;
}

void Parser::AddParagraphLine(std::string_view line, int number) {
  std::string_view trimmed = TrimSpaces(line);
  std::string text = Encode(trimmed, number, static_cast<int>(trimmed.data() - line.data()) + 1);
  if (paragraphOpen_) {
    std::string& into = article_->records.back().text;
    // Joined lines get one space between them, and none when either side encodes to nothing.
    if (!into.empty() && !text.empty()) into.push_back(' ');
    into += text;
    return;
  }
  SourceRecord record =
      StartRecord(SourceRecord::kParagraph, commentary_ ? kCommentaryParagraphFlags : kMainParagraphFlags, number);
  record.text = std::move(text);
  AddRecord(std::move(record));
  paragraphOpen_ = true;
}

// Every new record first closes an open paragraph, so EndParagraph checks its finished text.
SourceRecord Parser::StartRecord(SourceRecord::Kind kind, uint8_t flags, int number) {
  EndParagraph();
  SourceRecord record;
  record.kind = kind;
  record.flags = flags;
  record.line = number;
  return record;
}

void Parser::AddRecord(SourceRecord record) {
  std::vector<SourceRecord>& records = article_->records;
  bool isText = record.kind == SourceRecord::kParagraph ||
                (record.kind == SourceRecord::kExplicit && !IsRule(record.flags));
  // The error points at the lemma's own line; a lemma that ends the article is caught in
  // CloseArticle instead.
  if (!records.empty() && records.back().kind == SourceRecord::kLemma && !isText) {
    Error(records.back().line, 1, "a lemma ('>') must be followed by a paragraph");
  }
  records.push_back(std::move(record));
}

void Parser::EndParagraph() {
  if (!paragraphOpen_) return;
  paragraphOpen_ = false;
  // A paragraph's length is checked only here, once no more lines can join it; the empty check
  // covers only plain paragraphs, not explicit records.
  const SourceRecord& record = article_->records.back();
  // A line of points or a maqaf alone would store a paragraph of nothing.
  if (record.kind == SourceRecord::kParagraph && TrimSpaces(record.text).empty())
    Error(record.line, 1, "empty paragraph once its marks are dropped");
  CheckParagraphLength(record);
}

void Parser::CheckParagraphLength(const SourceRecord& record) {
  // Measured in encoded bytes, after marks are dropped.
  if (record.text.size() > kMaxParagraph) {
    Error(record.line, 1, "paragraph of " + std::to_string(record.text.size()) + " bytes: at most " +
                              std::to_string(kMaxParagraph));
  }
}

void Parser::CloseArticle() {
  EndParagraph();
  SourceArticle* article = article_;
  article_ = nullptr;
  // Orphan articles are skipped because their placement was already reported.
  if (article == nullptr || article == &orphan_) return;
  const std::vector<SourceRecord>& records = article->records;
  if (!records.empty() && records.back().kind == SourceRecord::kLemma) {
    Error(records.back().line, 1, "a lemma ('>') must be followed by a paragraph");
  }
  if (records.empty()) {
    Error(article->line, 1, "empty article: it has no records");
  } else if (records.front().text.empty() && !IsRule(records.front().flags) &&
             records.front().kind == SourceRecord::kExplicit) {
    Error(records.front().line, 1, "empty article: its first record has no text");
  }
  // Two records of 10 and 20 bytes store 13 + 23 + 3 = 39 bytes.
  size_t size = StoredArticleSize(*article);
  if (size > kMaxArticle) {
    Error(article->line, 1, "article of " + std::to_string(size) + " bytes when stored: at most " +
                                std::to_string(kMaxArticle));
  }
}

void Parser::CloseSide() {
  if (!sideOpen_) return;
  sideOpen_ = false;
  // Gives extraSide_ once the count is exceeded, so extra sides are checked for missing articles
  // too.
  const SourceSide& side = CurrentSide();
  if (side.main.line == 0) Error(side.line, 1, "this side has no '### main' article");
  if (side.commentary.line == 0) Error(side.line, 1, "this side has no '### commentary' article");
}

void Parser::Finish(int lastLine) {
  CloseArticle();
  CloseSide();
  // Only a shortfall is reported here; too many sides were reported when the first extra side was
  // read.
  if (book_->sides.size() < kSideCount) {
    Error(lastLine, 1, "the book has " + std::to_string(book_->sides.size()) + " sides: it must have exactly " +
                           std::to_string(kSideCount));
  }
  // Adds the bytes of the groups and sides that were counted but not kept.
  size_t indexSize = IndexStreamSize(*book_) + droppedIndexBytes_;
  if (indexSize > kMaxIndexStream) {
    Error(book_->groups.empty() ? 1 : book_->groups.front().line, 1,
          "the index stream is " + std::to_string(indexSize) + " bytes: it must stay below 65536");
  }
}

}  // namespace

std::string FormatDiagnostic(std::string_view file, const Diagnostic& d) {
  return std::string(file) + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message;
}

size_t StoredArticleSize(const SourceArticle& article) {
  size_t size = kArticleEnd;
  for (const SourceRecord& r : article.records) size += kRecordOverhead + r.text.size();
  return size;
}

// One group with a 4-byte label and one side with a 6-byte label: 5 + 9 + 11 = 25 bytes.
size_t IndexStreamSize(const BookSource& book) {
  size_t size = kIndexEnd;
  for (const SourceGroup& g : book.groups) size += kEntryOverhead + g.label.size();
  for (const SourceSide& s : book.sides) size += kEntryOverhead + s.label.size();
  return size;
}

bool ParseBookSource(std::string_view text, BookSource* book, std::vector<Diagnostic>* diagnostics) {
  *book = BookSource{};
  diagnostics->clear();
  Parser parser(book, diagnostics);
  parser.Run(text);
  return diagnostics->empty();
}

}  // namespace book
