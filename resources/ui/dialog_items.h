// The dialog templates' items as the reader's resources build them.
#pragma once

#include <string>
#include <utility>

#include "platform/controls/dialog_template.h"
#include "platform/user.h"

namespace ui {

// A control that shows from the start.
inline DialogItem Shown(uint16_t cls, uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t id,
                        std::u16string text) {
  return MakeDialogItem(cls, style | WS_VISIBLE | WS_CHILD, x, y, w, h, id, std::move(text));
}

}  // namespace ui
