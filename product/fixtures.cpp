// Test fixtures: fresh company data files made from the schema.
#include "product/fixtures.h"

#include "platform/core/error.h"
#include <QDir>

namespace fixtures {

QString makeCompanyFile(const QString& folder, const CompanyOptions& options)
{
    const QString path = QDir(folder).filePath(options.fileName);
    // The schema file is written first; the branch row is added afterwards through a separate
    // BuildDb that closes when the if-block ends, before the path is returned.
    product::makeCompanyFile(path, options.templateRows);
    if (options.branch) {
        product::BuildDb db(path);
        db.exec(QStringLiteral(
            "INSERT INTO Branch (ID, fNo, AName, EName) VALUES (1, '1', 'الفرع الرئيسي', 'Main branch')"));
    }
    return path;
}

QHash<QString, qint64> addCards(const QString& path, const QList<Card>& cards, TreeLists lists,
                                const QString& table)
{
    product::BuildDb db(path);
    // BEGIN and COMMIT wrap all of insertCards' inserts, so the cards are written as one
    // transaction.
    db.exec(QStringLiteral("BEGIN"));
    auto ids = product::insertCards(db, table, cards, lists);
    db.exec(QStringLiteral("COMMIT"));
    return ids;
}

void exec(const QString& path, const QString& sql)
{
    product::BuildDb db(path);
    db.exec(sql);
}

CompanyFile::CompanyFile(const CompanyOptions& options)
{
    // A failed QTemporaryDir ends construction with PathNotFound and Qt's reason, before any file
    // is made.
    if (!m_dir.isValid()) throw platform::Error(platform::err::PathNotFound, m_dir.errorString());
    m_path = makeCompanyFile(m_dir.path(), options);
}

} // namespace fixtures
