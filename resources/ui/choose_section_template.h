// Dialog template 118, Choose Section: no controls, the dialog window itself
// is the index list's surface (shell/choose_section.cpp).
#pragma once

#include "platform/controls/dialog_template.h"

namespace ui {

DialogTemplate ChooseSectionTemplate();

}  // namespace ui
