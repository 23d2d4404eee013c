// Dialog template 105, Choose Font: the face and size lists, the letter
// base buttons and the preview. The dialog procedure (shell/font_dialog.cpp)
// moves every control at each WM_SIZE; the boxes here hold until then.
#pragma once

#include "platform/controls/dialog_template.h"

namespace ui {

DialogTemplate ChooseFontTemplate();

}  // namespace ui
