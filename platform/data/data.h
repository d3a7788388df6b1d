// The data layer in one include: connections, statements, recordsets, catalog, locks, compaction.
#pragma once

#include "platform/data/catalog.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/data_types.h"
#include "platform/data/file_lock.h"
#include "platform/data/recordset.h"
#include "platform/data/statement.h"
