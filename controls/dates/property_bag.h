// The property bag of the date library's controls: the host's own, shared by every control library.
#pragma once

#include "platform/ui/control_site.h"

namespace dates {

using PropertyBag = platform::ui::PropertyBag;

} // namespace dates
