// The renumbering of the target branch's invoices and returns: new consecutive numbers in date
// order from a start number the user types, the invoices first and their returns after them.
//
// Every row of the branch changes at once or none does: the work takes the documents' flag locks
// (so no entry form saves an invoice of that kind meanwhile) and runs in one transaction, in two
// passes. The invoice table keeps a unique index on (InvoiceNo, BranchID), so the first pass moves
// every row to a number below all the branch's numbers and the start, and the second gives the
// final ones; no row ever meets another's number on the way.
#pragma once

#include "common/table_locks.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace import::documents {

// The button pressed: CmdStartInvNo(0) renumbers the sales, CmdStartInvNo(1) the purchases.
enum class RenumberKind { Sales = 0, Purchases = 1 };

struct RenumberTables
{
    QString invoiceTable; // "SaleInvoice" / "BuyInvoice"
    QString returnTable;  // "RSaleInvoice" / "RBuyInvoice"
    QString invoiceLock;  // the entry forms' lock names: "Sales" / "BuyInvoice"
    QString returnLock;   // "RSales" / "RBuyInvoice"
};
RenumberTables renumberTables(RenumberKind kind);

// The start number of txtStartInvNo's text: its leading number rounded to a 32-bit integer, 1 for 0
// (which an empty or non-numeric text gives too) and for a negative number. Raises platform::Error (err::Overflow) beyond the
// 32-bit range.
int32_t startNumberOf(const QString& text);

struct RenumberHooks
{
    // The inner progress bar 1: its width in twips (position / rows × 6000 as each final number
    // is given, 15 after each table).
    std::function<void(int width)> bar;
    // Called after each row of a pass ("temporary" or "final", the row's position from 1) and
    // at "committed" before the locks go, so that a crash test can stop the process there.
    std::function<void(const char* point, int position)> probe;
    // The flag lock's services (clock, notice); the product's when unset.
    common::LockServices lockServices;
};

struct RenumberResult
{
    int invoices = 0;
    int returns = 0;
    int32_t next = 0; // the counter after the last row
};

// Renumbers on the importer's connection (import::context()) the rows of `branchId` of the kind's
// invoice table by fDate (ties by ID), from `start`, then its return table continuing the count.
// A failure rolls every number back, frees the locks and is raised again.
RenumberResult renumberDocuments(RenumberKind kind, int32_t branchId, int32_t start,
                                 const RenumberHooks& hooks = {});

// CmdStartInvNo's click for button `index` (0 sales, 1 purchases): the start number from the
// button's txtStartInvNo text, then the renumbering of the target branch. It asks nothing first.
// A failure changes no number and shows "Err:", the number, a line feed and the description;
// answers whether the numbers changed.
bool startInvNoClick(int index, const QString& startText, int32_t branchId, const RenumberHooks& hooks = {});

} // namespace import::documents
