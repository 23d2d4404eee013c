// Numbers inside right-to-left text are stored left to right: the book
// compiler reverses a paragraph into display order and turns each number
// back, and an export that mirrors a paragraph turns them back once more.
// A number is a run of ASCII digits; a single . , : / + or - between two
// digits belongs to it ("1:13", "3.5", "3-4"), as numbers are read in
// bidirectional text. The rule reads the same from either end, so turning
// the numbers of a reversed text gives the reversal of the turned text.
#pragma once

#include <algorithm>

template <typename Unit>
bool IsNumberDigit(Unit u) {
  return u >= '0' && u <= '9';
}

template <typename Unit>
bool JoinsDigits(Unit u) {
  return u == '.' || u == ',' || u == ':' || u == '/' || u == '+' || u == '-';
}

// Turns each number in [begin, end) around, in place.
template <typename Unit>
void TurnNumbersAround(Unit* begin, Unit* end) {
  for (Unit* at = begin; at != end;) {
    if (!IsNumberDigit(*at)) {
      ++at;
      continue;
    }
    Unit* stop = at + 1;
    while (stop != end) {
      if (IsNumberDigit(*stop)) {
        ++stop;
      } else if (JoinsDigits(*stop) && stop + 1 != end && IsNumberDigit(stop[1])) {
        stop += 2;
      } else {
        break;
      }
    }
    std::reverse(at, stop);
    at = stop;
  }
}
