// The TallexSetup library's own context: its connection, folders, settings name and language state.
#pragma once

#include "common/context.h"

namespace setup {
common::LibraryContext& context();
} // namespace setup
