// Test fixtures: fresh company data files made from the schema, with charts given as small tables.
#pragma once

#include "product/product_files.h"
#include <QHash>
#include <QString>
#include <QTemporaryDir>

namespace fixtures {

using product::Card;
using product::TreeLists;

struct CompanyOptions
{
    QString fileName = QStringLiteral("TEST.MDB");
    bool templateRows = true; // the template's rows: company row, lock rows, supervisor, NewAcc, ...
    bool branch = true;       // one branch, ID 1, "الفرع الرئيسي" / "Main branch"
};

// Makes a fresh company data file in `folder` and answers its path; the file must not exist.
QString makeCompanyFile(const QString& folder, const CompanyOptions& options = {});

// Adds cards to a table of card trees ("CardAcc", "Costing") of the file at `path`, Haves and
// SubCardsID computed for the whole table (TreeLists::Compute) or kept as given (AsGiven).
// Answers each card's ID by its AccNo.
QHash<QString, qint64> addCards(const QString& path, const QList<Card>& cards,
                                TreeLists lists = TreeLists::Compute,
                                const QString& table = QStringLiteral("CardAcc"));

// Runs statements of the test's own on the file (setting up rows the test needs).
void exec(const QString& path, const QString& sql);

// A company data file in a temporary folder of its own, removed with the object.
//
//   fixtures::CompanyFile f;
//   auto ids = f.addCards({{"1", "_", "الأصول", "Assets"}, {"11", "1", "نقدية", "Cash"}});
class CompanyFile
{
public:
    explicit CompanyFile(const CompanyOptions& options = {});
    const QString& path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    qint64 branchId() const { return 1; }

    QHash<QString, qint64> addCards(const QList<Card>& cards, TreeLists lists = TreeLists::Compute,
                                    const QString& table = QStringLiteral("CardAcc"))
    {
        return ::fixtures::addCards(m_path, cards, lists, table);
    }
    void exec(const QString& sql) { ::fixtures::exec(m_path, sql); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace fixtures
