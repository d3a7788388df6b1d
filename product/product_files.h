// Building the product's database files from the schema: template, translation database, backup
// template, demo company; and card trees given as data.
#pragma once

#include "product/schema.h"
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

struct sqlite3;

namespace product {

// An open SQLite file for building; closed by the destructor. Statements that fail raise
// platform::Error (err::DataEngine) with the engine's message.
class BuildDb
{
public:
    // Opens an existing file, or creates it when `create` is set.
    explicit BuildDb(const QString& path, bool create = false);
    ~BuildDb();
    BuildDb(const BuildDb&) = delete;
    BuildDb& operator=(const BuildDb&) = delete;

    sqlite3* handle() const { return m_db; }
    void exec(const QString& sql);
    const QString& path() const { return m_path; }

private:
    sqlite3* m_db = nullptr;
    QString m_path;
};

// Creates every table and index of the schema in an empty database.
void createTables(BuildDb& db, const Schema& schema);

// Runs a row file (see rows/template.rows for the format) against the database.
void loadRows(BuildDb& db, const Schema& schema, const QString& text, const QString& fileName);

// A translation database gives each Arabic text once: which English wording a window showed would
// otherwise depend on the order of the rows. Raises error 5 naming every text given more than once
// (fileName is where the rows came from).
void refuseDuplicateTexts(BuildDb& db, const QString& fileName);

// A card of a chart (account cards, cost centres or the default chart), given as data.
struct Card
{
    QString AccNo;
    QString fFather; // "_" at the top level
    QString AccNameA;
    QString AccNameE;
    int fType = 0;
    qint64 BranchID = 1;
    std::optional<int> Haves = {}; // kept as given when the lists are not computed
    std::optional<QString> SubCardsID = {};
    int Credit = 0;
    double Debit = 0;
};

enum class TreeLists {
    Compute, // Haves and SubCardsID of every card of the table's branches are recomputed
    AsGiven, // the cards keep the Haves and SubCardsID given (Null where not given)
};

// Inserts cards into `table` ("CardAcc", "Costing" or "NewAcc"); answers AccNo -> ID (the last
// card wins when a number repeats across branches). Cost centres also get fNo and AName/EName.
QHash<QString, qint64> insertCards(BuildDb& db, const QString& table, const QList<Card>& cards,
                                   TreeLists lists = TreeLists::Compute);

// Recomputes Haves (direct children) and SubCardsID (the IDs of all descendants, the card's own
// excluded; a leaf holds its own ID) of every card of the table, each branch a tree of its own
// when the table has BranchID. Trees are built from AccNo and fFather alone, whatever the row
// order or the numbers' shapes.
void computeTreeLists(BuildDb& db, const QString& table);

// The product files. Each is built in a temporary file beside the target and renamed over it, so
// that a failed build leaves the previous file whole.
void makeTemplate(const QString& path);       // "TALLEXDB.mdb"
void makeLangDb(const QString& path);         // "ZELQUA.DRV"
void makeBackupTemplate(const QString& path); // "VQZ.dll"
void makeDemo(const QString& path);           // the demo company data file

// A fresh company data file with the current schema; with `templateRows`, holding the template's
// rows too (company row, lock rows, supervisor, default chart, ...). The file must not exist.
void makeCompanyFile(const QString& path, bool templateRows = true);

} // namespace product
