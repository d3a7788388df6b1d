// The TallexImport library's own context: its connection, folders, settings name and language state.
#pragma once

#include "common/context.h"

namespace import {
common::LibraryContext& context();
} // namespace import
