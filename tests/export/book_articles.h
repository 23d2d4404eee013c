// The articles of the built-in book and of the real books beside the
// project, with each side's paragraphs as the source gives them.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/stored.h"
#include "platform/memory.h"
#include "tools/book/book_resources.h"
#include "tools/book/book_source.h"

namespace exporttest {

using Articles = std::vector<std::vector<BYTE>>;  // article n at n - 1

inline Articles DefaultBookArticles() {
  Articles articles;
  for (int n = FIRST_ARTICLE; n <= LAST_ARTICLE; ++n) {
    BYTE* block = FetchStored(n, nullptr);
    if (block == nullptr) return {};
    articles.emplace_back(block, block + StoredLength(block));
    LocalFree(block);
  }
  return articles;
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool ParseBook(const std::string& path, book::BookSource* source) {
  std::vector<book::Diagnostic> diagnostics;
  return book::ParseBookSource(ReadWhole(path), source, &diagnostics);
}

inline Articles CompiledArticles(const book::BookSource& source) {
  book::CompiledBook compiled;
  std::vector<book::Diagnostic> diagnostics;
  if (!book::CompileBook(source, &compiled, &diagnostics)) return {};
  Articles articles;
  for (const book::CompiledItem& item : compiled.items)
    if (item.number >= FIRST_ARTICLE && item.number <= LAST_ARTICLE) articles.push_back(item.data);
  return articles;
}

// The real books beside the project, when they are there.
inline std::vector<std::string> SharedBooks() {
  std::vector<std::string> books;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(LUMORA_SHARED_BOOKS, ec))
    if (entry.path().extension() == ".book") books.push_back(entry.path().string());
  std::sort(books.begin(), books.end());
  return books;
}

// A block as FetchStored gives it, to be freed with LocalFree.
inline BYTE* Block(const std::vector<BYTE>& data) {
  BYTE* block = static_cast<BYTE*>(LocalAlloc(LPTR, data.size() + 2));
  std::copy(data.begin(), data.end(), block);
  return block;
}

}  // namespace exporttest

namespace exporttest {

// BookCode to Unicode as a reader of the letters at `base` sees them.
inline std::u16string Letters(const std::string& bookCode, int base = 1488) {
  std::u16string out;
  for (unsigned char b : bookCode) {
    if (b >= 0x61 && b <= 0x7B)
      out.push_back(static_cast<char16_t>(base + (b - 0x61)));
    else
      out.push_back(b == 0x7E ? u'{' : static_cast<char16_t>(b));
  }
  return out;
}

inline std::u16string TrimEnd(std::u16string s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
  return s;
}

// The lines of an article as the source gives them, in reading order: each
// text record's text, each rule's hyphens; empty lines left out.
inline std::vector<std::u16string> SourceLines(const book::SourceArticle& article, int base = 1488) {
  std::vector<std::u16string> lines;
  for (const book::SourceRecord& r : article.records) {
    std::u16string line = book::IsRule(r.flags)
                              ? std::u16string(r.parameter <= 160 ? r.parameter : (r.parameter - 160) * 2, u'-')
                              : TrimEnd(Letters(r.text, base));
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The non-empty lines of a text, split at '\n' (a CR before it dropped),
// trailing spaces left out.
inline std::vector<std::u16string> NonEmptyLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find(u'\n', from);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    line = TrimEnd(line);
    if (!line.empty()) lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

}  // namespace exporttest
