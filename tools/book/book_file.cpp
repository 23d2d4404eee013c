/*
 * Takes a book source from disk to a packed resource blob: read with a size cap, parse, compile,
 * verify by expanding each container, then pack. Source faults go to err as FILE:LINE:COLUMN
 * lines, other failures as "program: message", and the first failing step ends the run with false.
 */
#include "tools/book/book_file.h"

#include "platform/regular_file.h"
#include "shell/resource_ids.h"
#include "tools/book/book_source.h"

namespace book {
namespace {

// 256 MiB is the largest source ReadRegularFile is asked to return.
constexpr size_t kMaxBookBytes = size_t{256} << 20;

bool ReadFile(const std::string& path, std::string* contents, std::string* error) {
  std::string why;
  bool opened = false;
  // The opened flag picks between "cannot open" and "cannot read".
  if (ReadRegularFile(path, kMaxBookBytes, contents, &why, &opened)) return true;
  *error = (opened ? "cannot read " : "cannot open ") + path + ": " + why;
  return false;
}

void Report(const std::string& file, const std::vector<Diagnostic>& diagnostics, std::ostream& err) {
  for (const Diagnostic& d : diagnostics) err << FormatDiagnostic(file, d) << '\n';
}

}  // namespace

const std::string& ProgramVersion() {
  // Built once on first call; each UTF-16 unit is cut to its low byte, so only ASCII comes through
  // unchanged.
  static const std::string text = [] {
    std::string ascii;
    for (const char16_t* p = PRODUCT_VERSION; *p != 0; ++p) ascii += static_cast<char>(*p);
    return ascii;
  }();
  return text;
}

bool CompileBookFile(const std::string& path, const std::string& program, bool notes, bool fast,
                     CompiledBook* compiled, std::vector<uint8_t>* pack, std::ostream& err) {
  std::string text, error;
  if (!ReadFile(path, &text, &error)) {
    err << program << ": " << error << '\n';
    return false;
  }
  BookSource source;
  std::vector<Diagnostic> diagnostics;
  bool parsed = ParseBookSource(text, &source, &diagnostics);
  // Reported before `parsed` is tested, so a failed parse still prints every message and the
  // dropped-marks note.
  Report(path, diagnostics, err);
  if (notes && source.droppedMarks > 0)
    err << path << ": note: " << source.droppedMarks << " points and cantillation marks dropped\n";
  if (!parsed) return false;

  diagnostics.clear();
  if (!CompileBook(source, compiled, &diagnostics, fast)) {
    Report(path, diagnostics, err);
    return false;
  }
  // Verification runs before packing, and both steps write the same `error`.
  if (!VerifyCompiledBook(*compiled, &error) || !BuildResourcePack(BookResources(*compiled), pack, &error)) {
    err << program << ": " << error << '\n';
    return false;
  }
  return true;
}

}  // namespace book
