#include "resources/ui/choose_section_template.h"

#include "platform/controls.h"

namespace ui {

// Done or the caption's OK ends the dialog; there is nothing else to press.
DialogTemplate ChooseSectionTemplate() {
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

}  // namespace ui
