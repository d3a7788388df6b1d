// accounts_agent: one workstation for the crash and two-process tests of the accounts importer.
//
//   accounts_agent import <data file> <product folder> <work copy> [k]
//       imports every account of old branch 1 into branch 1, then every journal entry; with k it
//       ends itself with SIGKILL inside the transaction of its (k+1)-th unit (accounts and entries
//       counted together), after the unit's rows are written and before the commit.
//   accounts_agent host <data file> <product folder> <first number> <count>
//       adds host journal entries of three lines to branch 1 as the host does: each under the
//       flag lock "Gaid", in one transaction.
//
// A message box is a failure: it prints "box <text>" and exits 4. The end prints "done <units>".
#include "common/language.h"
#include "common/table_locks.h"
#include "import/accounts/acc_import.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/ui/test_driver.h"

#include <QApplication>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The flag locks' waits run thirty times faster than the product's (15 seconds pass in half a
// second), so that a wait that ends in a takeover does not stretch the test.
common::SteadyLockClock& lockClock()
{
    static common::SteadyLockClock clock(30.0);
    return clock;
}

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int runImport(const QStringList& a)
{
    import::accounts::AccountImporter imp;
    imp.OldDb = platform::Connection::open(a[4]);
    imp.targetBranch = 1;
    imp.oldBranch = platform::Variant(1);
    // Existing accounts are overwritten without asking.
    import::ScriptedReplacePrompt prompt(QList<int>{3});
    imp.prompt = &prompt;
    imp.lockServices.clock = &lockClock();
    if (a.size() > 5) {
        const int k = a[5].toInt();
        imp.insideUnit = [k](int before) {
            if (before == k) ::kill(::getpid(), SIGKILL);
        };
    }
    const auto accounts = imp.importAll();
    const auto journal = imp.importAllGaid();
    if (accounts.failed || journal.failed) return 1;
    say(QStringLiteral("done %1 %2").arg(accounts.written).arg(journal.entries));
    return 0;
}

int runHost(const QStringList& a)
{
    platform::Connection& cnn = *import::context().cnn;
    const int first = a[4].toInt();
    const int n = a[5].toInt();
    for (int no = first; no < first + n; ++no) {
        // As a workstation does, an entry that met a busy file is written again.
        for (int attempt = 1;; ++attempt) {
            try {
                common::LockServices services;
                services.clock = &lockClock();
                common::ScopedTableLock lock(import::context(), QStringLiteral("Gaid"), services);
                platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);
                cnn.execute(
                    QStringLiteral("INSERT INTO Gaid (GaidNo, BranchID, UserID, fDate, fTime, GaidType, "
                                   "Debit, Credit) VALUES (?, 1, 1, '2024/01/01', '09:00', 1, 30, 30)"),
                    {no});
                const qint64 id = cnn.lastInsertId();
                for (int l = 0; l < 3; ++l)
                    cnn.execute(
                        QStringLiteral("INSERT INTO GaidDetails (GaidID, AccNoID, Details, BillNo, BillType, "
                                       "Debit, Credit) VALUES (?, 99999, 'host', ?, 1, ?, ?)"),
                        {id, QString::number(no), l < 2 ? 15.0 : 0.0, l < 2 ? 0.0 : 30.0});
                tx.commit();
                lock.release();
                // The next entry comes after a moment, as from a workstation.
                QThread::msleep(5);
                break;
            } catch (const platform::Error& e) {
                if (attempt >= 8 || !e.description().contains(QLatin1String("locked"))) throw;
                QThread::msleep(unsigned(25 * attempt));
            }
        }
    }
    say(QStringLiteral("done %1").arg(n));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5) {
        say(QStringLiteral("usage"));
        return 2;
    }
    platform::ui::TestDriver::setTestMode(true);
    platform::ui::TestDriver::setMessageBoxHandler([](const platform::ui::ShownBox& box) {
        say(QStringLiteral("box ") + box.prompt);
        std::_Exit(4);
        return 0;
    });
    common::LibraryContext& ctx = import::context();
    ctx.appPath = a[3];
    ctx.iniPath = QStringLiteral("ACCOUNTS\\AGENT");
    if (!common::OpenProductLang(ctx)) return 2;
    try {
        ctx.cnn = platform::Connection::open(a[2]);
        if (a[1] == QLatin1String("import")) return runImport(a);
        if (a[1] == QLatin1String("host") && a.size() > 5) return runHost(a);
    } catch (const platform::Error& e) {
        say(QStringLiteral("error ") + e.description());
        return 1;
    }
    say(QStringLiteral("usage"));
    return 2;
}
