// The tables the importer takes from the older editions' files, by their names in those files.
#pragma once

#include <QStringList>

namespace import::jet {

// The stock edition's data file ("TALLEX001.MDB"): branches, items, customers, suppliers, the
// sales and purchase invoices with their lines, their returns with their lines, the sales lines
// with their cost, and the vouchers.
QStringList stockFileTables();
// A year file of the accounting edition: the chart of accounts and the journal.
QStringList yearFileTables();
// The accounting edition's general file ("OXVANT.MDB"): the branches.
QStringList generalFileTables();

} // namespace import::jet
