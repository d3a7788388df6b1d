// The TallexClose library's own context: its connection, folders, settings name and language state.
#pragma once

#include "common/context.h"

namespace closing {
common::LibraryContext& context();
} // namespace closing
