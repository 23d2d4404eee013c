/*
 * Implements the command line of lumora-book: it parses and checks the options, then compiles the
 * book once. It then prints statistics or a dump of one record if asked, and finally writes the
 * pack and/or embedding source unless --check was given. ParseArguments returns the first problem
 * as text, which RunBookCompiler reports with exit status 2. Compile and output failures give
 * status 1. Output paths are checked before the compile, and standard output is flushed and
 * checked before any file is written.
 */
#include "tools/book/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "tools/book/book_dump.h"
#include "tools/book/book_file.h"
#include "tools/book/book_output.h"
#include "tools/book/book_resources.h"
#include "tools/book/book_source.h"

namespace {

constexpr const char kUsage[] =
    "usage: lumora-book [options] BOOK\n"
    "Compiles a book source into the reader's 221 stored resources.\n"
    "\n"
    "  --pack FILE    write the resource pack\n"
    "  --source FILE  write a C++ source that embeds the pack\n"
    "  --stats        print the size of every article and of the index\n"
    "  --check        check the book only; write nothing\n"
    "  --dump N       print the records of article N (1-220) or of the index (32767)\n"
    "  --help         print this text\n"
    "  --version      print the version\n"
    "\n"
    "Errors are reported as FILE:LINE:COLUMN: MESSAGE; the exit status is 0 when\n"
    "the book compiled, 1 when it did not, 2 for a usage error.\n";

// An empty pack or source means that output is not requested. dump is set only by a valid --dump.
struct Options {
  std::string book;
  std::string pack;
  std::string source;
  bool stats = false;
  bool check = false;
  bool help = false;
  bool version = false;
  std::optional<int> dump;
};

// Returns an empty string, or what is wrong with the command line.
std::string ParseArguments(const std::vector<std::string>& args, Options* o) {
  // Stops at the first problem found, so later arguments are never looked at.
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::optional<std::string> inlineValue;
    // Only arguments starting with "--" are split at '=': "--pack=out.pdb" becomes "--pack" and
    // "out.pdb". "-h=x" is not split and is reported as an unknown option.
    if (arg.rfind("--", 0) == 0) {
      size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        inlineValue = arg.substr(eq + 1);
        arg.resize(eq);
      }
    }
    // Without an inline value this takes the next argument as the value, even one that starts with
    // "--". An empty value such as "--pack=" is refused.
    auto value = [&](std::string* into) -> std::string {
      if (inlineValue) {
        *into = *inlineValue;
      } else if (i + 1 < args.size()) {
        *into = args[++i];
      } else {
        return arg + " needs a value";
      }
      return into->empty() ? arg + " needs a value" : "";
    };
    // Sets the flag even when it returns a problem. The caller stops on that problem anyway.
    auto flag = [&](bool* into) -> std::string {
      *into = true;
      return inlineValue ? arg + " takes no value" : "";
    };
    std::string problem;
    if (arg == "--pack") {
      problem = value(&o->pack);
    } else if (arg == "--source") {
      problem = value(&o->source);
    } else if (arg == "--stats") {
      problem = flag(&o->stats);
    } else if (arg == "--check") {
      problem = flag(&o->check);
    } else if (arg == "--help" || arg == "-h") {
      problem = flag(&o->help);
    } else if (arg == "--version") {
      problem = flag(&o->version);
    } else if (arg == "--dump") {
      std::string text;
      problem = value(&text);
      if (problem.empty()) {
        char* end = nullptr;
        errno = 0;
        // The value must be all digits in range, so "12x", or a value too large for long (errno
        // ERANGE), is refused.
        long n = std::strtol(text.c_str(), &end, 10);
        bool ok = errno == 0 && *end == '\0' &&
                  ((n >= 1 && n <= book::kArticleCount) || n == book::kIndexResource);
        if (!ok) return "--dump takes an article number from 1 to 220, or 32767 for the index";
        o->dump = static_cast<int>(n);
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option " + arg;
    } else if (!o->book.empty()) {
      problem = "more than one book: " + o->book + " and " + arg;
    } else {
      o->book = arg;
    }
    if (!problem.empty()) return problem;
  }
  // --help and --version need no book, so they skip the checks that follow.
  if (o->help || o->version) return "";
  if (o->book.empty()) return "no book source given";
  if (o->check && (!o->pack.empty() || !o->source.empty())) return "--check writes nothing: drop --pack and --source";
  // A write in place of the book, or of the other output, would lose it.
  for (const std::string* output : {&o->pack, &o->source}) {
    if (!output->empty() && book::SameFile(*output, o->book)) return *output + " is the book source itself";
  }
  if (!o->pack.empty() && !o->source.empty() && book::SameFile(o->pack, o->source))
    return "--pack and --source name the same file: " + o->pack;
  return "";
}

// The ratio is compressed over expanded as a percentage. For example, 1000 bytes expanded and 450
// compressed shows 45.0%. An empty item shows 0.0% instead of dividing by zero.
std::string StatsRow(const std::string& name, size_t records, size_t expanded, size_t compressed) {
  char row[96];
  std::snprintf(row, sizeof row, "%-8s %7zu %8zu %8zu %6.1f%%\n", name.c_str(), records, expanded, compressed,
                expanded == 0 ? 0.0 : 100.0 * static_cast<double>(compressed) / static_cast<double>(expanded));
  return row;
}

void PrintStats(const book::CompiledBook& compiled, size_t packSize, std::ostream& out) {
  out << "article  records        D        C  ratio\n";
  size_t records = 0, expanded = 0, compressed = 0;
  const book::CompiledItem* largest = nullptr;
  for (const book::CompiledItem& item : compiled.items) {
    bool isIndex = item.number == book::kIndexResource;
    out << StatsRow(isIndex ? "index" : std::to_string(item.number), item.records, item.data.size(),
                    item.stream.size());
    records += item.records;
    expanded += item.data.size();
    compressed += item.stream.size();
    // The index is left out of the largest-article search. The comparison is strict, so the first
    // of equally large articles is kept.
    if (!isIndex && (largest == nullptr || item.data.size() > largest->data.size())) largest = &item;
  }
  out << StatsRow("total", records, expanded, compressed);
  if (largest != nullptr) {
    out << "largest: article " << largest->number << ", " << largest->data.size() << " bytes, "
        << largest->stream.size() << " compressed\n";
  }
  out << "pack: " << packSize << " bytes\n";
}

}  // namespace

int RunBookCompiler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  std::string problem = ParseArguments(args, &options);
  if (!problem.empty()) {
    err << "lumora-book: " << problem << "\nTry 'lumora-book --help'.\n";
    return 2;
  }
  // What was printed counts only once it is out (a full disk, a closed pipe).
  auto printed = [&out, &err] {
    if (out << std::flush) return true;
    err << "lumora-book: cannot write to standard output\n";
    return false;
  };
  if (options.help) {
    out << kUsage;
    return printed() ? 0 : 1;
  }
  if (options.version) {
    out << "lumora-book " << book::ProgramVersion() << '\n';
    return printed() ? 0 : 1;
  }

  std::string error;
  std::vector<std::string> outputs;
  for (const std::string* o : {&options.pack, &options.source})
    if (!o->empty()) outputs.push_back(*o);
  // Runs before the compile, so an output that cannot be replaced fails without spending time
  // compiling.
  if (!book::OutputPathsReplaceable(outputs, &error)) {
    err << "lumora-book: " << error << '\n';
    return 1;
  }
  book::CompiledBook compiled;
  std::vector<uint8_t> pack;
  if (!book::CompileBookFile(options.book, "lumora-book", true, false, &compiled, &pack, err)) return 1;
  if (options.stats) PrintStats(compiled, pack.size(), out);
  if (options.dump) {
    const book::CompiledItem* item = book::FindItem(compiled, *options.dump);
    std::string listing;
    if (item == nullptr || !book::DumpItem(*item, &listing)) {
      err << "lumora-book: cannot expand resource " << *options.dump << '\n';
      return 1;
    }
    out << listing;
  }
  // Stats and dump output must be flushed and checked before --check returns 0 or any file is
  // written.
  if (!printed()) return 1;
  if (options.check) return 0;

  std::vector<book::OutputFile> files;
  if (!options.pack.empty()) files.push_back({options.pack, std::string(pack.begin(), pack.end())});
  // The embedding source is built from the same pack bytes that --pack writes.
  if (!options.source.empty()) files.push_back({options.source, book::EmbeddingSource(pack, options.book)});
  if (!book::WriteOutputFiles(files, &error)) {
    err << "lumora-book: " << error << '\n';
    return 1;
  }
  return 0;
}
