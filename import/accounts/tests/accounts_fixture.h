// Shared set-up of the accounts importer tests: a company file with two branches on the import
// library's context, the accounting fixture's year file as an open work copy, and helpers that
// read the chart and the journal back.
#pragma once

#include "import/accounts/acc_import.h"
#include "import/jet/tests/jet_fixtures.h"
#include "import/tests/import_fixture.h"
#include "platform/core/conversions.h"
#include "platform/data/statement.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

namespace acctest {

namespace fx = import::jet::fixtures;
using import::accounts::AccountImporter;

inline QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct CardRow
{
    qint64 id = 0;
    QString father;
    QString nameA;
    QString nameE;
    int haves = 0;
    QString subCards;
    double maxBalance = 0;
    double startDebit = 0;
    double startCredit = 0;
};

class AccountsTest : public importtest::ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        company.exec(QStringLiteral(
            "INSERT INTO Branch (ID, fNo, AName, EName) VALUES (2, '2', 'فرع الشمال', 'North')"));
        source = oldFolder.path();
        fx::writeAccountingFolder(source);
        // The work copy the importer reads and deletes in: a copy of the year file.
        workCopy = copies.file(QStringLiteral("work.tmp"));
        ASSERT_TRUE(
            QFile::copy(source + QLatin1Char('/') + QString::fromLatin1(fx::kYearFileName), workCopy));
        QFile::setPermissions(workCopy, QFile::ReadOwner | QFile::WriteOwner);
        imp.OldDb = platform::Connection::open(workCopy);
        imp.targetBranch = 1;
        imp.oldBranch = platform::Variant(1);
        imp.prompt = &prompt;
    }
    void TearDown() override
    {
        imp.OldDb.reset();
        ImportTest::TearDown();
    }

    // The target branch's chart by account number.
    QMap<QString, CardRow> chart(qint64 branch = 1)
    {
        QMap<QString, CardRow> out;
        platform::Statement st(
            cnn().shared_from_this(),
            QStringLiteral("SELECT AccNo, ID, fFather, AccNameA, AccNameE, Haves, SubCardsID, "
                           "MaxBalance, StartDebit, StartCredit FROM CardAcc WHERE BranchID = ?"));
        st.bind(1, int64_t(branch));
        while (st.step()) {
            CardRow r;
            r.id = st.column(1).toLong();
            r.father = st.column(2).text();
            r.nameA = st.column(3).text();
            r.nameE = st.column(4).text();
            r.haves = int(st.column(5).isNull() ? -1 : st.column(5).toLong());
            r.subCards = st.column(6).text();
            r.maxBalance = st.column(7).toDouble();
            r.startDebit = st.column(8).toDouble();
            r.startCredit = st.column(9).toDouble();
            out.insert(st.column(0).text(), r);
        }
        return out;
    }

    // Every account's Haves equals the number of its children.
    static void expectHavesCountChildren(const QMap<QString, CardRow>& c)
    {
        QMap<QString, int> children;
        for (auto it = c.cbegin(); it != c.cend(); ++it)
            children[it->father] += 1;
        for (auto it = c.cbegin(); it != c.cend(); ++it)
            EXPECT_EQ(it->haves, children.value(it.key())) << "Haves of " << it.key().toStdString();
    }

    // The sub-card list every card should hold: its descendants' IDs, its own ID when it has none.
    static QSet<QString> expectedSubCards(const QMap<QString, CardRow>& c, const QString& no)
    {
        QSet<QString> ids;
        QStringList level{no};
        while (!level.isEmpty()) {
            QStringList next;
            for (auto it = c.cbegin(); it != c.cend(); ++it)
                if (level.contains(it->father)) {
                    ids.insert(QString::number(it->id));
                    next << it.key();
                }
            level = next;
        }
        if (ids.isEmpty()) ids.insert(QString::number(c.value(no).id));
        return ids;
    }
    static void expectListsRebuilt(const QMap<QString, CardRow>& c)
    {
        for (auto it = c.cbegin(); it != c.cend(); ++it) {
            const QStringList got = it->subCards.split(QLatin1Char(','), Qt::SkipEmptyParts);
            EXPECT_EQ(QSet<QString>(got.cbegin(), got.cend()), expectedSubCards(c, it.key()))
                << "SubCardsID of " << it.key().toStdString();
        }
    }

    // The account numbers still listed in the work copy for an old branch, in list order.
    QStringList listed(int oldBranch = 1)
    {
        QStringList out;
        platform::Statement st(imp.OldDb,
                               QStringLiteral("SELECT \"رقم_الحساب\" FROM \"Card\" WHERE \"رقم_الفرع\" = ? "
                                              "ORDER BY \"ffather\", rowid"));
        st.bind(1, int64_t(oldBranch));
        while (st.step())
            out << st.column(0).text();
        return out;
    }

    qint64 count(const QString& sql, const platform::Params& params = {})
    {
        return cnn().scalar(sql, params).toLong();
    }

    testkit::TempDir oldFolder;
    testkit::TempDir copies;
    QString source;
    QString workCopy;
    import::ScriptedReplacePrompt prompt;
    AccountImporter imp;
};

} // namespace acctest
