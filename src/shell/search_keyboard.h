// The search dialog's letter keyboard: the picture the resource build draws
// (bitmap IDB_KEYBOARD) and the tap test of the dialog share this geometry,
// so that a tap lands on the letter drawn under it.
//
// Three rows of nine letter cells, 17 x 25 pixels each, from the top-left
// corner, cells running right to left (row r from 1, column c from 0 at the
// left: cell 9r - c); the pixel column after the ninth cell is the grid's
// right border. Below the rows, a space bar over cell columns 2 to 6.
#pragma once

#define KEYBOARD_WIDTH 154
#define KEYBOARD_HEIGHT 95
#define KEYBOARD_CELL_WIDTH 17
#define KEYBOARD_CELL_HEIGHT 25
#define KEYBOARD_COLUMNS 9
#define KEYBOARD_LETTER_ROWS 3
#define KEYBOARD_SPACE_FIRST_COLUMN 2
#define KEYBOARD_SPACE_LAST_COLUMN 6
#define KEYBOARD_CELLS 27  // letters; cell 0 is the space bar
// Where the picture sits in the dialog, in dialog units.
#define KEYBOARD_X 7
#define KEYBOARD_Y 71
// The face and character height (pixels) the letters are drawn in.
#define KEYBOARD_FACE u"David CLM"
#define KEYBOARD_LETTER_HEIGHT 18

// Byte k - 1 is the BookCode letter of cell k: the alphabet, each final form
// directly after its ordinary form.
inline constexpr char KeyboardLetters[KEYBOARD_CELLS + 1] = "abcdefghijlkmonqprsutwvxyz{";

// The cell under a point of the picture, or -1 for none.
inline int KeyboardCellAt(int dx, int dy) {
  if (dx < 0 || dy < 0 || dy >= KEYBOARD_HEIGHT || dx >= KEYBOARD_WIDTH - 1) return -1;
  int row = dy / KEYBOARD_CELL_HEIGHT, column = dx / KEYBOARD_CELL_WIDTH;
  if (row < KEYBOARD_LETTER_ROWS) return (row + 1) * KEYBOARD_COLUMNS - column;
  return column >= KEYBOARD_SPACE_FIRST_COLUMN && column <= KEYBOARD_SPACE_LAST_COLUMN ? 0 : -1;
}
