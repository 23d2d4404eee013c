// The Choose Section box has no controls: the dialog window itself is the
// index list's surface, and Done or the caption's OK ends it.
#include "resources/ui/choose_section_box.h"

#include "platform/controls.h"

DialogTemplate ChooseSectionBox() {
  constexpr uint32_t style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT;
  static_assert(style == 0x90C80840u);
  return {.style = style,
          .exStyle = static_cast<uint32_t>(WS_EX_CAPTIONOKBTN),
          .width = 160,
          .height = 160,
          .caption = u"Choose Section",
          .pointSize = 8,
          .face = u"System",
          .items = {}};
}
