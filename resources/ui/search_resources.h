// The search dialog's resources: its template and the letter keyboard it
// shows, drawn from a Hebrew face with the platform's own fonts.
#pragma once

#include <string>

#include "platform/controls/dialog_template.h"
#include "platform/gdi/bitmap_resource.h"

namespace ui {

DialogTemplate SearchDialog();
// Black letters and lines on white, one bit a pixel; false with the reason
// when the face is missing or a letter does not fit its cell.
bool LetterKeyboard(IndexedBitmap* picture, std::string* error);

}  // namespace ui
