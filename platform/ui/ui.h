// The windows kit in one include: forms, controls, tree view, grids, boxes, pointer, test driver.
// Everything lives in namespace platform::ui (the library tallex_ui); failures raise
// platform::Error with the classic numbers.
#pragma once

#include "platform/ui/colors.h"
#include "platform/ui/control.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/input_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/twips.h"
