// The wizard's chart copy of a 20,000-card branch from another data file (read, one transaction of
// single-row inserts with the progress text, then the sub-card list rebuild) against one
// INSERT ... SELECT through an attached database, and against that plus the same rebuild.
// Prints the time of each path and its ratio to the baseline measured in the same run.
#include "bench_support.h"
#include "common/card_trees.h"
#include "platform/data/data.h"
#include "platform/store/settings_store.h"
#include "platform/ui/test_driver.h"
#include "setup/setup_context.h"
#include "setup/wizard/FrmWizBranch.h"
#include "tools/lookups/FrmBrowseM.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// 20 top-level cards, 10 children each, 100 leaves under each child: 20,220 cards.
int makeChart(platform::Connection& cnn)
{
    // All 20,220 inserts run inside one transaction and are written together by the commit below.
    platform::TransactionGuard tx(cnn);
    // The statement is prepared once and run for every card; SubCardsID starts empty, so the
    // copy's sub-card list rebuild has every list to fill.
    platform::Statement ins(
        cnn.shared_from_this(),
        QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, AccNameA, AccNameE, fFather, Haves, "
                       "SubCardsID, Credit, Debit, MaxBalance) VALUES (1, ?, ?, ?, ?, ?, '', 1, 2, 3)"));
    int count = 0;
    auto add = [&](const QString& no, const QString& father, int haves) {
        ins.execute({no, QStringLiteral("حساب ") + no, QStringLiteral("Account ") + no, father, haves});
        ++count;
    };
    // Numbers grow by appending: top card 7, its child 73 (one digit), its leaf 73042 (three
    // digits), giving 20 + 200 + 20,000 = 20,220 cards.
    for (int a = 1; a <= 20; ++a) {
        const QString na = QString::number(a);
        add(na, QStringLiteral("_"), 10);
        for (int b = 0; b < 10; ++b) {
            const QString nb = na + QString::number(b);
            add(nb, na, 100);
            for (int c = 0; c < 100; ++c)
                add(nb + QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')), nb, 0);
        }
    }
    tx.commit();
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("TALLEX_SETTINGS_ROOT", dir.filePath(QStringLiteral("settings")).toLocal8Bit());
    QApplication app(argc, argv);
    const QString productDir = bench::productDir();
    // The source and target sit in one folder, which Path_Files names below, so the wizard's file
    // list can offer the source file.
    const QString folder = dir.filePath(QStringLiteral("Files")) + QLatin1Char('/');
    QDir().mkpath(folder);
    const QString source = folder + QStringLiteral("Other.mdb"), target = folder + QStringLiteral("NEW.MDB");
    for (const QString& f : {source, target})
        if (!bench::copyTemplate(f)) return 1;
    int cards = 0;
    {
        auto cnn = platform::Connection::open(source);
        cnn->execute(QStringLiteral("INSERT INTO Branch (ID, fNo, AName, EName) VALUES (1, '1', 'ف', 'B')"));
        cards = makeChart(*cnn);
    }
    const QString settingsName = QStringLiteral("BENCH\\CHARTCOPY");
    platform::SettingsStore(settingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("Path_Files"), folder);
    platform::SettingsStore(settingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("A"));
    // The wizard page reads this shared context, so it is filled before the page is first used.
    common::LibraryContext& ctx = setup::context();
    ctx.libraryName = QStringLiteral("TallexSetup");
    ctx.iniPath = settingsName;
    ctx.appPath = productDir + QLatin1Char('/');
    ctx.cnn = platform::Connection::open(target);
    auto& cnn = *ctx.cnn;

    // In test mode a modal window is answered by the handler registered with onModal instead of
    // waiting for a user.
    platform::ui::TestDriver::setTestMode(true);
    setup::FrmWizBranch& page = setup::wizBranchPage();
    page.CboBranchACC->addItem(setup::FrmWizBranch::externalFileText());
    page.CboBranchACC->setListIndex(0);
    // The last file in the list is tried first; if it is not OTHER, the first one is used instead.
    page.CboFiles->setListIndex(page.CboFiles->listCount() - 1);
    if (page.CboFiles->text() != QLatin1String("OTHER")) page.CboFiles->setListIndex(0);

    // Each copy goes into a branch of its own, so the count check below sees only the rows of that
    // run.
    auto newBranch = [&] {
        cnn.execute(QStringLiteral("INSERT INTO Branch (fNo, AName) VALUES ('1', ?)"),
                    {QString::number(cnn.scalar(QStringLiteral("SELECT count(*) FROM Branch")).toLong())});
        return int32_t(cnn.lastInsertId());
    };
    const int runs = 3;
    double copy = 1e300, base = 1e300, baseRebuild = 1e300;
    for (int r = 0; r < runs; ++r) {
        const int32_t b1 = newBranch();
        // Registered before every copy: when the branch chooser opens, its first row is selected
        // and OK pressed, and the source file holds only the branch inserted above.
        platform::ui::TestDriver::onModal(QStringLiteral("FrmBrowseM"), [](platform::ui::Form& f) {
            auto& w = static_cast<tools::lookups::FrmBrowseM&>(f);
            QTableView* v = w.DataGrid1->view();
            v->setCurrentIndex(v->model()->index(0, 0));
            w.cmdOK->fireClick();
        });
        // The timed call covers the whole wizard path, including the progress text and the
        // rebuild; the best of the runs is kept.
        copy = std::min(copy, bench::timedMs([&] { page.CopyChartOfAccounts(b1); }));
        const qint64 copied =
            cnn.scalar(QStringLiteral("SELECT count(*) FROM CardAcc WHERE BranchID = ?"), {int64_t(b1)})
                .toLong();
        if (copied != cards) std::fprintf(stderr, "copied %lld of %d cards\n", (long long)copied, cards);

        const int32_t b2 = newBranch();
        // The baseline attaches and detaches inside the timing and zeroes the opening balances.
        const double insertSelect = bench::timedMs([&] {
            cnn.execute(QStringLiteral("ATTACH DATABASE ? AS src"), {source});
            cnn.execute(
                QStringLiteral("INSERT INTO CardAcc (BranchID, AccNo, AccNameA, AccNameE, fFather, Haves, "
                               "SubCardsID, fType, Credit, Debit, MaxBalance, StartCredit, StartDebit) "
                               "SELECT ?, AccNo, AccNameA, AccNameE, fFather, Haves, SubCardsID, fType, "
                               "Credit, Debit, MaxBalance, 0, 0 FROM src.CardAcc WHERE BranchID = 1"),
                {int64_t(b2)});
            cnn.execute(QStringLiteral("DETACH DATABASE src"));
        });
        base = std::min(base, insertSelect);
        // The rebuild is timed apart and added to the same run's insert, so baseRebuild is the
        // best sum over the runs, not the sum of the two best times.
        const double rebuild = bench::timedMs([&] {
            common::UpdateSubCardsID(ctx, QString(), b2, true, static_cast<common::CardProgress*>(nullptr),
                                     true);
        });
        baseRebuild = std::min(baseRebuild, insertSelect + rebuild);
    }
    std::printf("chart copy of %d cards from another data file (best of %d):\n", cards, runs);
    std::printf("  INSERT ... SELECT through ATTACH:          %9.1f ms (baseline)\n", base);
    std::printf("  INSERT ... SELECT + sub-card list rebuild: %9.1f ms  %.2fx\n", baseRebuild,
                baseRebuild / base);
    // Two ratios are printed: against the bare insert, and against the insert plus the same
    // rebuild the wizard does.
    std::printf(
        "  the wizard's copy (with the rebuild):      %9.1f ms  %.2fx, %.2fx of the baseline with rebuild\n",
        copy, copy / base, copy / baseRebuild);
    return 0;
}
