// A book source file made into its resource pack: the steps lumora-book
// takes, and the reader's --book at start.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/book/book_resources.h"

namespace book {

// The program's version, as the reader's About box shows it.
const std::string& ProgramVersion();

// Reads, parses, compiles and verifies the book and packs its resources.
// False when it did not compile; what is wrong goes to err, one a line:
// FILE:LINE:COLUMN: MESSAGE for the source's own faults, "program: message"
// for the rest. Notes (marks left out of the text) only when asked for;
// `fast` as CompileBook's.
bool CompileBookFile(const std::string& path, const std::string& program, bool notes, bool fast,
                     CompiledBook* compiled, std::vector<uint8_t>* pack, std::ostream& err);

}  // namespace book
