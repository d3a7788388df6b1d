// The quantity conversion: the 45 quantity columns of a company data file become Double.
#pragma once

#include "platform/data/catalog.h"
#include <QList>
#include <QString>
#include <functional>

namespace mend {

struct QuantityColumn
{
    QString table;
    QString column;
};

// The 45 quantity columns of 20 tables, in the order every pass works through them.
const QList<QuantityColumn>& quantityColumns();

// For every column of the list, in order, AddNumericColumn of the name followed by the suffix, type
// Double; failures ignored.
void AddQtyFields(const QString& suffix, platform::Catalog& catalog);
// For every column of the list, DropColumn of the name followed by the suffix; failures ignored.
void DropQtyFields(const QString& suffix, platform::Catalog& catalog);
// On a connection of its own to the file, UpdateCopy of every column of the list from the name
// followed by `fromSuffix` to the name followed by `toSuffix`; the copies ignore their failures,
// opening the file does not.
void CopyQtyFields(const QString& fromSuffix, const QString& toSuffix, const QString& path);

// What the conversion tells the window that moves its progress bar.
class ConversionProgress
{
public:
    virtual ~ConversionProgress() = default;
    // A pass begins: 1 the columns, 2 the pauses.
    virtual void pass(int number, int count) {}
    // A column of the list is done (index from 0 in the list's order).
    virtual void column(int index, int count, const QuantityColumn& column) {}
};

struct ConversionOptions
{
    ConversionProgress* progress = nullptr;
    bool pauses = true; // the seven seconds of pauses after the change (benchmarks leave them out)
};

// Converts the file: every quantity column ends Double, Nullable, Default "0", with its values; a
// table of the list that is missing is passed over, a missing column of a present table is added,
// a column left only in its "_1" twin comes back from it, a leftover twin goes. The whole change
// is one transaction (the file is converted or unchanged); the pauses come after it. Takes no
// exclusive hold of the file: another process's connection stays open and its writes are waited
// for through the busy timeout. Raises platform::Error when the file cannot be opened or written.
void ConvertQuantities(const QString& path, const ConversionOptions& options = {});

} // namespace mend
