/*
 * Builds the Choose Font dialog template: a centred, captioned popup with an OK in the caption
 * holding face and size lists, a preview edit and two radio buttons.
 */
#include "resources/ui/font_dialog_template.h"

#include "platform/controls.h"
#include "shell/resource_ids.h"

namespace ui {

DialogTemplate ChooseFontTemplate() {
  const uint32_t shown = WS_VISIBLE | WS_CHILD;
  // Both lists notify their owner and keep any height; only the face list adds LBS_SORT.
  const uint32_t list = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT | WS_TABSTOP | shown;
  // The preview wraps, right-aligns and scrolls as text grows.
  const uint32_t preview = ES_MULTILINE | ES_RIGHT | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP | shown;
  return {.style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
          .exStyle = WS_EX_CAPTIONOKBTN,
          .width = 152,
          .height = 167,
          .caption = u"Choose Font",
          .pointSize = 8,
          .face = u"System",
          .items = {
              MakeDialogItem(DIALOG_CLASS_LISTBOX, LBS_SORT | list, 7, 7, 107, 94, IDC_FONT_FACES, u""),
              MakeDialogItem(DIALOG_CLASS_LISTBOX, list, 120, 44, 25, 56, IDC_FONT_SIZES, u""),
              MakeDialogItem(DIALOG_CLASS_EDIT, preview, 7, 106, 138, 50, IDC_FONT_PREVIEW, u""),
              MakeDialogItem(DIALOG_CLASS_BUTTON, BS_AUTORADIOBUTTON | shown, 116, 19, 29, 10, IDC_BASE_224, u"224"),
              MakeDialogItem(DIALOG_CLASS_BUTTON, BS_AUTORADIOBUTTON | shown, 116, 31, 29, 10, IDC_BASE_5D0, u"5D0"),
          }};
}

}  // namespace ui
