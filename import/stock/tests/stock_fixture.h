// Shared set-up of the stock importer tests: a company file on the import context with a second
// branch and two units, the stock fixture as a work copy, and an engine whose boxes, prompts and
// locks are answered by the test.
#pragma once

#include "import/entry/entry_registry.h"
#include "import/jet/tests/jet_fixtures.h"
#include "import/jet/tests/jet_test_support.h"
#include "import/stock/stock_import.h"
#include "import/tests/import_fixture.h"
#include "platform/core/conversions.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"

#include <QFile>

namespace stocktest {

namespace fx = import::jet::fixtures;
using import::stock::RecordOutcome;
using import::stock::StockImporter;

inline QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A lock clock whose time moves only when a wait sleeps.
class FakeClock final : public common::LockClock
{
public:
    double seconds() override { return now; }
    void sleep(int ms) override { now += ms / 1000.0; }
    double now = 0;
};

using jettest::sha256;

class StockTest : public importtest::ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        company.exec("INSERT INTO Branch (ID, AName, EName) VALUES (2, 'فرع ثان', 'Second branch')");
        company.exec("INSERT INTO Unit (ID, AName, EName) VALUES (7, 'قطعة', 'Piece')");
        company.exec("INSERT INTO Unit (ID, AName, EName) VALUES (8, 'كرتون', 'Carton')");
        source = dir.file(QStringLiteral("TALLEX001.MDB"));
        fx::writeStockFile(source);
        sourceDigest = sha256(source);
        const QString copy = dir.file(QStringLiteral("work.sqlite"));
        QFile::copy(source, copy);
        imp.OldDb = platform::Connection::open(copy);
        imp.targetBranch = 1;
        imp.oldBranch = platform::Variant(1);
        imp.CboUnit.entries = {{s("قطعة"), 7}, {s("كرتون"), 8}};
        imp.CboUnit.chosen = 0;
        lockServices.clock = &clock;
        imp.hooks.lockServices = lockServices;
        imp.hooks.msgBox = [this](const QString& text, int style) {
            boxes << text;
            styles << style;
            return platform::ui::vbOK;
        };
        imp.hooks.plainBox = [this](const QString& text, int) {
            plainBoxes << text;
            return plainAnswer;
        };
        imp.hooks.focus = [this](const QString& c) { focused << c; };
        imp.hooks.processEvents = [this] {
            if (onPump) onPump();
        };
        imp.hooks.prompt = &prompt;
        imp.hooks.progress = [this](int w) { bars << w; };
        imp.hooks.view = [this] { view(); };
    }
    void TearDown() override
    {
        imp.OldRs.close();
        imp.OldDb.reset();
        ImportTest::TearDown();
    }

    // ViewRec of the current tab.
    void view()
    {
        if (imp.tab == 0) imp.viewItem();
        if (imp.tab == 1) imp.viewParty(import::stock::PartyKind::Customer);
        if (imp.tab == 2) imp.viewParty(import::stock::PartyKind::Provider);
    }
    void openTab(int tab)
    {
        imp.tab = tab;
        imp.openOldRs();
        view();
    }
    // The vouchers tab, ready to import: the parents of the payees' accounts (customers 12, suppliers
    // 21) and the cash box (18) as cards, the cash box chosen. Answers the cards' IDs by number.
    QHash<QString, qint64> openVoucherTab()
    {
        import::entry::forms().unloadAll();
        QHash<QString, qint64> ids = company.addCards({{"12", "_", s("العملاء"), "Customers"},
                                                       {"21", "_", s("الموردين"), "Suppliers"},
                                                       {"18", "_", s("الصندوق"), "Cash box"}});
        imp.CboCashier[2].entries = {{s("الصندوق"), int32_t(ids["18"])}};
        imp.CboCashier[2].chosen = 0;
        imp.voucherCustomerParent = QStringLiteral("12");
        imp.voucherProviderParent = QStringLiteral("21");
        imp.hooks.view = [this] {
            if (imp.tab == 5) imp.viewVoucher();
        };
        imp.tab = 5;
        imp.openOldRs();
        imp.viewVoucher();
        return ids;
    }
    // Adds an old row to the work copy.
    void addOld(const QString& table, const platform::Params& values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        imp.OldDb->execute(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(',')),
                           values);
    }
    qint64 oldCount(const QString& table, int branch = 1)
    {
        return imp.OldDb
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, s("رقم_الفرع")),
                {branch})
            .toLong();
    }
    platform::Variant value(const QString& sql, const platform::Params& p = {})
    {
        return cnn().scalar(sql, p);
    }
    qint64 count(const QString& sql, const platform::Params& p = {}) { return value(sql, p).toLong(); }

    FakeClock clock;
    common::LockServices lockServices;
    import::ScriptedReplacePrompt prompt;
    StockImporter imp;
    QString source;
    QByteArray sourceDigest;
    QStringList boxes, plainBoxes, focused;
    QList<int> styles, bars;
    int plainAnswer = platform::ui::vbAbort;
    std::function<void()> onPump;
};

} // namespace stocktest
