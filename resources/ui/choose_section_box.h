// Dialog template 118, the Choose Section box.
#pragma once

#include "platform/controls/dialog_template.h"

DialogTemplate ChooseSectionBox();
