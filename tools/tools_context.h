// The TallexKit library's own context: its connection, folders, settings name and language state.
#pragma once

#include "common/context.h"

namespace tools {
common::LibraryContext& context();
}  // namespace tools
