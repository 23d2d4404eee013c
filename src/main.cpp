// Process entry: the platform's options (with the program's version and its
// book compiler for --book), then the program.
#include <iostream>
#include <string>
#include <vector>

#include "platform/entry.h"
#include "tools/book/book_file.h"

namespace {

// At start time counts more than bytes: the quicker compressor.
bool CompileBook(const std::string& path, std::vector<uint8_t>* pack) {
  book::CompiledBook compiled;
  return book::CompileBookFile(path, "lumora", false, true, &compiled, pack, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramOptions options;
  options.version = book::ProgramVersion().c_str();
  options.compileBook = CompileBook;
  PlatformSetProgramOptions(options);
  return PlatformMain(argc, argv, WinMain);
}
