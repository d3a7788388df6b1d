// The opening and closing of an older edition's file by the importer windows' buttons.
#include "import/jet/old_file_handler.h"
#include "import/jet/progress_window.h"
#include "jet_fixtures.h"
#include "jet_test_support.h"
#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>
#include <sys/resource.h>
#include <cerrno>
#include <csignal>

using import::jet::OldFileHandler;
namespace fx = import::jet::fixtures;
namespace ui = platform::ui;

namespace {

const QString kOpen = QStringLiteral("فتح");
const QString kClose = QStringLiteral("اغلاق");
// The flags are combined by addition. The hooks hand them to the handler for its right-to-left
// boxes, while the box for "no file chosen" is expected without them.
constexpr int kRtl = ui::vbMsgBoxRight + ui::vbMsgBoxRtlReading;

using jettest::copyReader;
using jettest::writeScript;

using jettest::processGone;

// What the window sees through the hooks.
struct WindowLog
{
    QList<int> chosen;
    int newRsClosed = 0;
};

// Translation is the identity, so prompts can be compared with the untranslated text. The two
// recording hooks capture the log by reference, so the log must outlive the handler built from
// these hooks.
OldFileHandler::Hooks hooks(WindowLog& log)
{
    OldFileHandler::Hooks h;
    h.translate = [](const QString& s) { return s; };
    h.msgRtlFlags = [] { return kRtl; };
    h.branchChosen = [&log](int i) { log.chosen << i; };
    h.closeNewRs = [&log] { ++log.newRsClosed; };
    return h;
}

// Flattens the branch list to its display texts, so it can be compared with a plain string list.
QStringList texts(const QList<import::jet::OldBranch>& list)
{
    QStringList out;
    for (const auto& b : list)
        out << b.text;
    return out;
}

// Flattens the branch list to its numbers through toLong, so the stored order can be compared
// directly.
QList<qint64> numbers(const QList<import::jet::OldBranch>& list)
{
    QList<qint64> out;
    for (const auto& b : list)
        out << b.number.toLong();
    return out;
}

// The table name is put into the SQL with arg between double quotes. It is only given the fixed
// names these tests use.
qint64 count(platform::Connection& cnn, const QString& table)
{
    return cnn.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLong();
}

} // namespace

TEST(OldFileHandler, StockFileOpensWithItsBranchesInStoredOrderAndClosesAgain)
{
    ui::ExpectUiFailures noBoxes;
    testkit::TempDir product, tools;
    // The file's name on disk is in small letters: found without regard to case, opened as it is.
    fx::writeStockFile(product.file(QStringLiteral("tallex001.mdb")));
    // Taken before anything opens, so the check at the end proves that opening, deleting and
    // reopening never touched the product file.
    const auto before = jettest::fingerprint(product.file(QStringLiteral("tallex001.mdb")));
    WindowLog log;
    OldFileHandler h(OldFileHandler::Edition::Stock, hooks(log), product.path());
    h.conversionOptions().program = copyReader(tools);
    EXPECT_EQ(h.oldDbFile(), product.file(QStringLiteral("tallex001.mdb")));
    EXPECT_EQ(h.state().openCaption, kOpen);
    EXPECT_FALSE(h.state().filterEnabled);
    // The 0x7777 mask keeps every permission bit. Expecting only the Owner and User flags means
    // the private folder has no group or other access.
    EXPECT_EQ(QFileInfo(h.privateFolder()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                  QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

    // The first click opens the file. The branches appear in the order the file stores them, the
    // first is chosen, and branchChosen(0) is reported through the hooks.
    h.cmdOpenOldDbClick();
    EXPECT_TRUE(h.isOpen());
    EXPECT_EQ(h.state().openCaption, kClose);
    EXPECT_TRUE(h.state().filterEnabled);
    EXPECT_EQ(numbers(h.state().branches), (QList<qint64>{2, 1}));
    EXPECT_EQ(h.state().chosenBranch, 0);
    EXPECT_EQ(log.chosen, QList<int>{0});
    // The pointer is back to default once the opening has returned.
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
    ASSERT_TRUE(h.oldDb());
    // The handler works on the work copy inside its private folder, never on the product file
    // itself.
    EXPECT_EQ(h.oldDb()->path(), h.workCopyPath());
    EXPECT_TRUE(h.workCopyPath().startsWith(h.privateFolder() + QLatin1Char('/')));

    // The importers delete what they took over; a reopen brings every row back.
    const qint64 items = count(*h.oldDb(), QStringLiteral("الاصناف"));
    ASSERT_GT(items, 0);
    // Rows are deleted only in the work copy. The reopen below converts again from the untouched
    // source, so the count comes back.
    h.oldDb()->execute(QStringLiteral("DELETE FROM \"الاصناف\""));

    // The second click closes. The branches are cleared, and the choice of -1 is reported through
    // branchChosen. closeNewRs is called once.
    h.cmdOpenOldDbClick();
    EXPECT_FALSE(h.isOpen());
    EXPECT_EQ(h.state().openCaption, kOpen);
    EXPECT_FALSE(h.state().filterEnabled);
    EXPECT_TRUE(h.state().branches.isEmpty());
    EXPECT_EQ(h.state().chosenBranch, -1);
    EXPECT_EQ(log.chosen, (QList<int>{0, -1}));
    EXPECT_EQ(log.newRsClosed, 1);
    EXPECT_FALSE(h.oldDb());

    h.cmdOpenOldDbClick();
    ASSERT_TRUE(h.oldDb());
    EXPECT_EQ(count(*h.oldDb(), QStringLiteral("الاصناف")), items);
    h.cmdOpenOldDbClick();
    EXPECT_EQ(jettest::fingerprint(product.file(QStringLiteral("tallex001.mdb"))), before);
    EXPECT_TRUE(noBoxes.failures().isEmpty());
}

TEST(OldFileHandler, EmptyBranchesOpenWithNothingChosenAndAMissingFileIsReported)
{
    ui::ExpectUiFailures guard;
    testkit::TempDir product, tools;
    WindowLog log;
    OldFileHandler h(OldFileHandler::Edition::Stock, hooks(log), product.path());
    h.conversionOptions().program = copyReader(tools);

    // No file behind the path: the message, nothing opened, the button still reads "فتح".
    ui::TestDriver::queueAnswer(ui::vbOK);
    h.cmdOpenOldDbClick();
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    const auto box = ui::TestDriver::shown().at(0);
    EXPECT_EQ(box.prompt, QStringLiteral("ملف قاعدة بيانات الإصدار الأول غير موجود"));
    // The not-found box is OK-only and critical, carrying the right-to-left flags from the hooks.
    EXPECT_EQ(box.buttons, ui::vbOKOnly + ui::vbCritical + kRtl);
    EXPECT_EQ(h.state().openCaption, kOpen);
    // A failed open leaves the private folder empty.
    EXPECT_EQ(jettest::entries(h.privateFolder()), QStringList());
    ui::TestDriver::clearShown();

    // The file now exists under an upper-case name and is found.
    fx::writeEmptyBranchesStockFile(product.file(QStringLiteral("TALLEX001.MDB")));
    h.cmdOpenOldDbClick();
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    EXPECT_EQ(h.state().openCaption, kClose);
    EXPECT_TRUE(h.state().filterEnabled);
    EXPECT_TRUE(h.state().branches.isEmpty());
    EXPECT_EQ(h.state().chosenBranch, -1);
    // With no branches nothing is chosen, and branchChosen is not called at all, unlike closing,
    // which reports -1.
    EXPECT_TRUE(log.chosen.isEmpty());
}

TEST(OldFileHandler, FoundFolderGetsTheFileNameAndReopens)
{
    ui::ExpectUiFailures guard;
    testkit::TempDir first, second, tools;
    fx::writeStockFile(first.file(QStringLiteral("TALLEX001.MDB")));
    fx::writeEmptyBranchesStockFile(second.file(QStringLiteral("Tallex001.mdb")));
    WindowLog log;
    OldFileHandler h(OldFileHandler::Edition::Stock, hooks(log), first.path());
    h.conversionOptions().program = copyReader(tools);
    h.cmdOpenOldDbClick();
    ASSERT_EQ(h.state().branches.size(), 2);

    // A tag of one character or less does nothing.
    h.openFoundFolder(QStringLiteral("/"));
    EXPECT_EQ(h.oldDbFile(), first.file(QStringLiteral("TALLEX001.MDB")));
    EXPECT_TRUE(h.isOpen());

    // A bare folder (no trailing "/") still gives a valid path; the open file is closed first.
    h.openFoundFolder(second.path());
    EXPECT_EQ(h.oldDbFile(), second.file(QStringLiteral("Tallex001.mdb")));
    EXPECT_TRUE(h.isOpen());
    EXPECT_TRUE(h.state().branches.isEmpty());
    EXPECT_EQ(log.newRsClosed, 1);
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
}

TEST(OldFileHandler, AccountingFolderRefusalsAndBranchLists)
{
    ui::ExpectUiFailures guard;
    testkit::TempDir withGeneral, withoutGeneral, tools;
    fx::writeAccountingFolder(withGeneral.path());
    fx::writeAccountingFolderWithoutGeneralFile(withoutGeneral.path());
    // The general file under its name in small letters.
    ASSERT_TRUE(QFile::rename(withGeneral.file(QStringLiteral("OXVANT.MDB")),
                              withGeneral.file(QStringLiteral("oxvant.mdb"))));
    WindowLog log;
    // This edition is built without a product folder. Its file comes from setFile1Folder and
    // setFile1Chosen instead.
    OldFileHandler h(OldFileHandler::Edition::Accounting, hooks(log));
    h.conversionOptions().program = copyReader(tools);
    // Before opening, the file list can be used and the other import control is off. Opening swaps
    // the two, as checked further down.
    EXPECT_TRUE(h.state().file1Enabled);
    EXPECT_FALSE(h.state().importGaidEnabled);

    // Nothing chosen: a plain box with OK only, without the right-to-left flags.
    ui::TestDriver::queueAnswer(ui::vbOK);
    h.cmdOpenOldDbClick();
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    EXPECT_EQ(ui::TestDriver::shown().at(0).prompt, QStringLiteral("يجب تحديد ملف قاعدة بيانات"));
    EXPECT_EQ(ui::TestDriver::shown().at(0).buttons, ui::vbOKOnly);
    EXPECT_EQ(h.state().openCaption, kOpen);

    h.setFile1Folder(withGeneral.path());
    EXPECT_TRUE(h.file1Files().contains(QStringLiteral("oxvant.mdb")));
    EXPECT_TRUE(h.file1Files().contains(QString::fromLatin1(fx::kYearFileName)));
    // Each name here is refused, whatever its letter case, the general file itself included.
    // shown() is cleared each round so it holds only that round's box, and the private folder
    // stays empty every time.
    const char* refused[] = {"oxvant.mdb", "PLUXEN1.MDB", "Duvrik0.mdb", "duvrik1.MDB"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        ui::TestDriver::clearShown();
        h.setFile1Chosen(QString::fromLatin1(name));
        ui::TestDriver::queueAnswer(ui::vbOK);
        h.cmdOpenOldDbClick();
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        EXPECT_EQ(ui::TestDriver::shown().at(0).prompt, QStringLiteral("لايمكن فتح هذا الملف"));
        EXPECT_EQ(ui::TestDriver::shown().at(0).buttons, ui::vbOKOnly + ui::vbCritical + kRtl);
        EXPECT_EQ(h.state().openCaption, kOpen);
        EXPECT_EQ(jettest::entries(h.privateFolder()), QStringList());
    }
    ui::TestDriver::clearShown();

    // With the general file: its names in its stored order, read from a copy that is dropped.
    const auto general = jettest::fingerprint(withGeneral.file(QStringLiteral("oxvant.mdb")));
    h.setFile1Chosen(QString::fromLatin1(fx::kYearFileName));
    h.cmdOpenOldDbClick();
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    EXPECT_EQ(h.state().openCaption, kClose);
    EXPECT_EQ(numbers(h.state().branches), (QList<qint64>{2, 1}));
    EXPECT_EQ(h.state().branches.at(0).text.isEmpty(), false);
    EXPECT_EQ(h.state().chosenBranch, 0);
    // While a file is open the file list is disabled and the other import control is enabled.
    EXPECT_FALSE(h.state().file1Enabled);
    EXPECT_TRUE(h.state().importGaidEnabled);
    ASSERT_TRUE(h.oldDb());
    EXPECT_GT(count(*h.oldDb(), QStringLiteral("Card")), 0);
    EXPECT_EQ(jettest::fingerprint(withGeneral.file(QStringLiteral("oxvant.mdb"))), general);
    EXPECT_FALSE(QFileInfo::exists(h.privateFolder() + QStringLiteral("/oxvant.tmp")));
    // File1 cannot be changed while the file is open.
    h.setFile1Folder(withoutGeneral.path());
    EXPECT_EQ(h.file1Folder(), withGeneral.path());

    h.cmdOpenOldDbClick();
    EXPECT_EQ(h.state().openCaption, kOpen);
    EXPECT_TRUE(h.state().branches.isEmpty());
    EXPECT_TRUE(h.state().file1Enabled);
    EXPECT_FALSE(h.state().importGaidEnabled);
    // Closing here counts the first closeNewRs of this handler.
    EXPECT_EQ(log.newRsClosed, 1);

    // Without the general file: the year file's distinct branch numbers, ascending.
    h.setFile1Folder(withoutGeneral.path());
    h.setFile1Chosen(QString::fromLatin1(fx::kYearFileName));
    h.cmdOpenOldDbClick();
    EXPECT_EQ(h.state().openCaption, kClose);
    EXPECT_EQ(numbers(h.state().branches), (QList<qint64>{1, 2}));
    EXPECT_EQ(texts(h.state().branches), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
}

TEST(OldFileHandler, FailedConversionOffersAbortRetryIgnore)
{
    ui::ExpectUiFailures guard;
    testkit::TempDir product, tools;
    ::fixtures::CompanyFile company;
    const auto companyBefore = jettest::fingerprint(company.path());
    fx::writeStockFile(product.file(QStringLiteral("TALLEX001.MDB")));
    // The marker file records that the script has already failed once.
    const QString counter = tools.file(QStringLiteral("tried"));
    // Refuses the first time, converts after.
    const QString flaky =
        writeScript(tools, QStringLiteral("flaky-reader"),
                    "if [ ! -f '" + counter.toUtf8() + "' ]; then touch '" + counter.toUtf8() +
                        "'; echo 'table X is missing from the file' >&2; exit 1; fi\n"
                        "cp \"$1\" \"$2\" && echo done\n");
    WindowLog log;
    OldFileHandler h(OldFileHandler::Edition::Stock, hooks(log), product.path());
    // The first run of this program writes an error line to stderr and exits with 1. Every later
    // run copies its first argument to its second.
    h.conversionOptions().program = flaky;

    struct Case
    {
        const char* name;
        int answer;
        bool opens;
    };
    const Case cases[] = {{"abort", ui::vbAbort, false},
                          {"ignore ends too", ui::vbIgnore, false},
                          {"retry runs the conversion again", ui::vbRetry, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the marker makes the first conversion of every case fail, so each case meets
        // exactly one failure box.
        QFile::remove(counter);
        ui::TestDriver::clearShown();
        int pointerAtBox = -1;
        // The handler records the pointer when the box appears. The test expects the hourglass to
        // be reset before the question is asked.
        ui::TestDriver::setMessageBoxHandler([&](const ui::ShownBox&) {
            pointerAtBox = ui::screenMousePointer();
            return c.answer;
        });
        h.cmdOpenOldDbClick();
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        const auto box = ui::TestDriver::shown().at(0);
        // The prompt is the DataEngine code followed by the reader's stderr text.
        EXPECT_EQ(box.prompt,
                  QStringLiteral("Err:%1\ntable X is missing from the file").arg(platform::err::DataEngine));
        EXPECT_EQ(box.buttons, ui::vbAbortRetryIgnore + ui::vbQuestion);
        EXPECT_EQ(box.title, ui::appTitle());
        EXPECT_EQ(pointerAtBox, ui::vbDefault);
        EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
        // Abort and Ignore both end with nothing open. Retry runs the conversion again, and this
        // time it succeeds.
        EXPECT_EQ(h.isOpen(), c.opens);
        EXPECT_EQ(h.state().openCaption, c.opens ? kClose : kOpen);
        if (c.opens) {
            EXPECT_EQ(numbers(h.state().branches), (QList<qint64>{2, 1}));
            // The opened file is closed so the next case starts from a closed handler.
            h.cmdOpenOldDbClick();
        } else {
            EXPECT_EQ(jettest::entries(h.privateFolder()), QStringList());
            EXPECT_FALSE(h.oldDb());
        }
    }
    // The company file is never written by any path through the failure box.
    EXPECT_EQ(jettest::fingerprint(company.path()), companyBefore);
}

TEST(OldFileHandler, GenuineFilesCancelAndRefusal)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    ui::ExpectUiFailures guard;
    testkit::TempDir product, tools;
    ::fixtures::CompanyFile company;
    const auto companyBefore = jettest::fingerprint(company.path());
    // A Jet file that is not the edition's, under the edition's name: the missing table is named.
    const QString source = product.file(QStringLiteral("TALLEX001.MDB"));
    // A genuine file that lacks the edition's tables is placed under the edition's name and made
    // read-only.
    ASSERT_TRUE(QFile::copy(nwind, source));
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const auto sourceBefore = jettest::fingerprint(source);
    WindowLog log;
    OldFileHandler h(OldFileHandler::Edition::Stock, hooks(log), product.path());
    h.conversionOptions().program = jettest::reader();
    ui::TestDriver::queueAnswer(ui::vbAbort);
    h.cmdOpenOldDbClick();
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    // The refusal comes as a DataEngine error whose text names the missing table.
    EXPECT_TRUE(ui::TestDriver::shown().at(0).prompt.startsWith(
        QStringLiteral("Err:%1\n").arg(platform::err::DataEngine)));
    EXPECT_TRUE(ui::TestDriver::shown().at(0).prompt.contains(QStringLiteral("is missing")))
        << ui::TestDriver::shown().at(0).prompt.toStdString();
    EXPECT_EQ(h.state().openCaption, kOpen);
    EXPECT_EQ(jettest::entries(h.privateFolder()), QStringList());

    // Cancel while the genuine file converts (the reader told to take every table it has): no
    // copy, no reader left, no box, and the button still reads "فتح".
    ui::TestDriver::clearShown();
    // The script hands the reader only the two paths, so the reader takes every table it has.
    h.conversionOptions().program = writeScript(tools, QStringLiteral("all-tables"),
                                                "exec '" + jettest::reader().toUtf8() + "' \"$1\" \"$2\"\n");
    h.conversionOptions().codePage = QStringLiteral("CP1252");
    qint64 pid = 0;
    bool clicked = false;
    int pointerWhileConverting = -1;
    // The reader's process id is kept so the test can check afterwards that the process is gone.
    h.conversionOptions().onStarted = [&](qint64 p) { pid = p; };
    // The cancel button is clicked once, on the first Orders report with at least one row done.
    // The pointer is read at that moment and should show the hourglass.
    h.conversionOptions().onProgress = [&](const import::jet::ConversionProgress& p) {
        if (clicked || p.table != QLatin1String("Orders") || p.done == 0) return;
        clicked = true;
        pointerWhileConverting = ui::screenMousePointer();
        h.progressWindow()->CmdCancel->button()->click();
    };
    // A cancel shows no box, leaves no process and no files, and keeps the closed caption.
    h.cmdOpenOldDbClick();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(pointerWhileConverting, ui::vbHourglass);
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    EXPECT_EQ(h.state().openCaption, kOpen);
    EXPECT_FALSE(h.oldDb());
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(jettest::entries(h.privateFolder()), QStringList());
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);

    // The same without a cancel opens it (it has no `الفروع`, so the branch list fails: Ignore
    // goes on, and the file is open with no branches).
    h.conversionOptions().onProgress = nullptr;
    // The conversion succeeds, but reading the branch list fails. Answering Ignore keeps the file
    // open with no branches.
    ui::TestDriver::queueAnswer(ui::vbIgnore);
    h.cmdOpenOldDbClick();
    EXPECT_EQ(ui::TestDriver::shown().size(), 1);
    EXPECT_EQ(h.state().openCaption, kClose);
    ASSERT_TRUE(h.oldDb());
    EXPECT_EQ(count(*h.oldDb(), QStringLiteral("Customers")), 91);
    // Closing removes the work copy but not the private folder, which lasts as long as the
    // handler.
    h.cmdOpenOldDbClick();

    const QString folder = h.privateFolder();
    EXPECT_EQ(jettest::fingerprint(source), sourceBefore);
    EXPECT_EQ(jettest::fingerprint(company.path()), companyBefore);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(OldFileHandler, ADamagedFileIsSaidToBeDamagedInTheWindowsLanguage)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    ui::ExpectUiFailures guard;
    testkit::TempDir product;
    const QString source = product.file(QStringLiteral("TALLEX001.MDB"));
    ASSERT_TRUE(QFile::copy(nwind, source));
    // Write permission for the owner is needed so that zeroCatalogRows can change the copy in
    // place.
    QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A positive count shows that catalog rows were actually zeroed, so the file really is
    // damaged.
    ASSERT_GT(jettest::zeroCatalogRows(source), 0);
    WindowLog log;
    OldFileHandler::Hooks h = hooks(log);
    // Only the damaged-file text is replaced, so the prompt shows it went through translate.
    h.translate = [](const QString& s) {
        return s == QStringLiteral("الملف تالف ولا يمكن قراءته :") ? QStringLiteral("DAMAGED:") : s;
    };
    OldFileHandler handler(OldFileHandler::Edition::Stock, h, product.path());
    handler.conversionOptions().program = jettest::reader();
    ui::TestDriver::clearShown();
    ui::TestDriver::queueAnswer(ui::vbIgnore); // a failed conversion cannot be ignored
    handler.cmdOpenOldDbClick();
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    // The prompt carries the damaged-file code, the translated text and the source path.
    EXPECT_EQ(ui::TestDriver::shown().at(0).prompt,
              QStringLiteral("Err:%1\nDAMAGED:\n%2").arg(import::jet::kDamagedFileError).arg(source));
    EXPECT_EQ(handler.state().openCaption, kOpen);
    EXPECT_FALSE(handler.oldDb());
    EXPECT_EQ(jettest::entries(handler.privateFolder()), QStringList());
}

TEST(OldFileHandler, EachWindowHasItsOwnFolderGoneAtClose)
{
    ui::ExpectUiFailures guard;
    testkit::TempDir product, tools;
    fx::writeStockFile(product.file(QStringLiteral("TALLEX001.MDB")));
    WindowLog a, b;
    QString folderA;
    {
        // Two handlers on the same source each get their own private folder and work copy.
        OldFileHandler ha(OldFileHandler::Edition::Stock, hooks(a), product.path());
        OldFileHandler hb(OldFileHandler::Edition::Stock, hooks(b), product.path());
        ha.conversionOptions().program = copyReader(tools);
        hb.conversionOptions().program = copyReader(tools);
        ha.cmdOpenOldDbClick();
        hb.cmdOpenOldDbClick();
        ASSERT_TRUE(ha.oldDb() && hb.oldDb());
        EXPECT_NE(ha.workCopyPath(), hb.workCopyPath());
        // Emptying one copy leaves the other copy's rows in place, so the copies are not shared.
        ha.oldDb()->execute(QStringLiteral("DELETE FROM \"الاصناف\""));
        EXPECT_GT(count(*hb.oldDb(), QStringLiteral("الاصناف")), 0);
        folderA = ha.privateFolder();
        // The window closes with the file open: it is closed, and the folder goes.
    }
    // Leaving the scope destroys the handlers while their files are open. Each one closes its
    // file, which counts one closeNewRs, and removes its folder.
    EXPECT_FALSE(QFileInfo::exists(folderA));
    EXPECT_EQ(a.newRsClosed, 1);
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
}

TEST(OldFileHandler, RetryRunsTheFailedStepAgainAndTheReaderTimeoutIsTheSetting)
{
    ui::ExpectUiFailures guard;
    // The settings are written under a scoped root, so the value set below touches no real
    // settings.
    testkit::ScopedSettingsRoot root;
    testkit::TempDir product, tools;
    // A work copy without its branches table: the branch list fails until the table is there.
    {
        // The writer lives in its own block so its connection is closed before the handler reads
        // the file.
        fx::WorkCopyWriter w(product.file(QStringLiteral("TALLEX001.MDB")), fx::stockSchema());
        w.connection()->execute(QStringLiteral("DROP TABLE \"الفروع\""));
    }
    WindowLog log;
    const QString app = QStringLiteral("QUORVEX\\TEST");
    // The setting is in seconds: 1 becomes an idle timeout of 1000 ms.
    platform::SettingsStore(app).setValue(QStringLiteral("Import"), QStringLiteral("JetReaderTimeout"), 1);
    auto hk = hooks(log);
    hk.settingsAppName = app;
    OldFileHandler h(OldFileHandler::Edition::Stock, hk, product.path());
    EXPECT_EQ(h.conversionOptions().idleTimeoutMs, 1000);
    h.conversionOptions().program = copyReader(tools);

    int boxes = 0;
    // The box handler runs while the box is up. It creates the branches table in the open work
    // copy and inserts branch 7, then answers Retry.
    ui::TestDriver::setMessageBoxHandler([&](const ui::ShownBox& box) {
        ++boxes;
        EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("Err:"))) << box.prompt.toStdString();
        // The user mends the cause before answering Retry.
        auto fix = fx::stockSchema();
        for (const auto& t : fix)
            if (t.name == QStringLiteral("الفروع")) h.oldDb()->execute(fx::createTableSql(t));
        h.oldDb()->execute(
            QStringLiteral("INSERT INTO \"الفروع\" (\"رقم_الفرع\", \"الاسم\") VALUES (7, 'x')"));
        return int(ui::vbRetry);
    });
    h.cmdOpenOldDbClick();
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(h.state().openCaption, kClose);
    // Retry ran the branch-list step again on the same work copy, so the branch inserted in the
    // handler is the only one.
    EXPECT_EQ(numbers(h.state().branches), QList<qint64>{7});
    EXPECT_EQ(h.state().chosenBranch, 0);
    h.cmdOpenOldDbClick();

    // A reader that stops answering is ended after the setting's silence; Abort leaves nothing.
    ui::TestDriver::setMessageBoxHandler([](const ui::ShownBox&) { return int(ui::vbAbort); });
    ui::TestDriver::clearShown();
    // The script prints one progress line and then goes silent. After 1000 ms of silence the
    // handler ends it.
    h.conversionOptions().program =
        writeScript(tools, QStringLiteral("hang"), "printf '0\\t10\\tT\\n'\nexec sleep 60\n");
    // (another source: the unchanged one would be served from the kept conversion)
    {
        QFile other(tools.file(QStringLiteral("OTHER.MDB")));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("x");
    }
    // The new source holds a single byte and has never been converted.
    h.setOldDbFile(tools.file(QStringLiteral("OTHER.MDB")));
    h.cmdOpenOldDbClick();
    ASSERT_EQ(ui::TestDriver::shown().size(), 1);
    EXPECT_TRUE(ui::TestDriver::shown().at(0).prompt.contains(QStringLiteral("stopped answering")))
        << ui::TestDriver::shown().at(0).prompt.toStdString();
    EXPECT_EQ(h.state().openCaption, kOpen);
    // Abort removes the work copy, and nothing stays open.
    EXPECT_FALSE(QFileInfo::exists(h.workCopyPath()));
    EXPECT_FALSE(h.oldDb());
}

TEST(OldFileHandler, HostileFilesEndInTheBoxWithNothingLeft)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    ui::ExpectUiFailures guard;
    testkit::TempDir tools;
    ::fixtures::CompanyFile company;
    const auto companyBefore = jettest::fingerprint(company.path());
    QFile in(nwind);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();

    struct Case
    {
        const char* name;
        std::function<void(const QString& path)> make;
        bool notFound; // not a file: the not-found message instead of the failure box
    };
    // Each case gets a writer that puts its captured bytes at the given path.
    auto bytes = [](QByteArray b) {
        return [b](const QString& p) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(b);
        };
    };
    const Case cases[] = {
        {"empty", bytes({}), false},
        {"100 bytes", bytes(whole.left(100)), false},
        {"half", bytes(whole.left(whole.size() / 2)), false},
        {"text", bytes("not a database\n"), false},
        {"sqlite", [](const QString& p) { fx::WorkCopyWriter w(p, fx::generalFileSchema()); }, false},
        {"genuine, not the edition's", bytes(whole), false},
        {"folder", [](const QString& p) { QDir().mkpath(p); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Quotes, blanks and Arabic letters in the path change nothing.
        testkit::TempDir product;
        // The folder name mixes a single quote, double quotes, spaces and Arabic letters, so any
        // quoting mistake in the reader's command line would show here.
        const QString folder = product.file(QStringLiteral("it's \"old\" نسخة"));
        ASSERT_TRUE(QDir().mkpath(folder));
        c.make(folder + QStringLiteral("/TALLEX001.MDB"));
        ui::TestDriver::clearShown();
        // Every box is answered with Ignore, yet none of these files ends up open.
        ui::TestDriver::setMessageBoxHandler([](const ui::ShownBox&) { return int(ui::vbIgnore); });
        QString privateFolder;
        {
            WindowLog log;
            OldFileHandler h(OldFileHandler::Edition::Stock, hooks(log), folder);
            h.conversionOptions().program = jettest::reader();
            h.cmdOpenOldDbClick();
            ASSERT_EQ(ui::TestDriver::shown().size(), 1);
            const QString prompt = ui::TestDriver::shown().at(0).prompt;
            if (c.notFound) {
                EXPECT_EQ(prompt, QStringLiteral("ملف قاعدة بيانات الإصدار الأول غير موجود"));
            } else {
                // Either code is accepted, depending on where the reader stops. The length check
                // ensures the message carries more than the code alone.
                EXPECT_TRUE(prompt.startsWith(QStringLiteral("Err:%1\n").arg(platform::err::DataEngine)) ||
                            prompt.startsWith(QStringLiteral("Err:%1\n").arg(import::jet::kDamagedFileError)))
                    << prompt.toStdString();
                EXPECT_GT(prompt.size(), 20) << prompt.toStdString();
            }
            EXPECT_EQ(h.state().openCaption, kOpen);
            EXPECT_FALSE(h.oldDb());
            EXPECT_EQ(jettest::entries(h.privateFolder()), QStringList());
            privateFolder = h.privateFolder();
        }
        // Once the handler is destroyed its private folder is gone as well.
        EXPECT_FALSE(QFileInfo::exists(privateFolder));
    }
    EXPECT_EQ(jettest::fingerprint(company.path()), companyBefore);
}

// One importer window in a process of its own (run by the test below): opens the stock file,
// reports its work copy, private folder and item count, deletes the items from its copy, and
// closes when told to.
TEST(OldFileHandlerChild, HoldsAWorkCopy)
{
    const QString folder = qEnvironmentVariable("TALLEX_OLDFILE_CHILD_FOLDER");
    // The test runs only when the parent test starts it with the environment set, so an ordinary
    // run skips it.
    if (folder.isEmpty()) GTEST_SKIP() << "run by OldFileHandler.TwoWindowsInTwoProcessesHaveTheirOwnCopiesAndAKilledOnesGoesNextTime";
    ui::ExpectUiFailures guard;
    WindowLog log;
    OldFileHandler h(OldFileHandler::Edition::Stock, hooks(log), folder);
    h.conversionOptions().program = qEnvironmentVariable("TALLEX_OLDFILE_CHILD_READER");
    h.cmdOpenOldDbClick();
    ASSERT_TRUE(h.oldDb());
    const qint64 items = count(*h.oldDb(), QStringLiteral("الاصناف"));
    h.oldDb()->execute(QStringLiteral("DELETE FROM \"الاصناف\""));
    {
        // The output is written under a temporary name and then renamed, so the parent, which
        // waits for the final name, never reads half a file.
        QFile out(qEnvironmentVariable("TALLEX_OLDFILE_CHILD_OUT") + QStringLiteral(".part"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write((h.workCopyPath() + u'\n' + h.privateFolder() + u'\n' + QString::number(items)).toUtf8());
    }
    QFile::rename(qEnvironmentVariable("TALLEX_OLDFILE_CHILD_OUT") + QStringLiteral(".part"),
                  qEnvironmentVariable("TALLEX_OLDFILE_CHILD_OUT"));
    const QString go = qEnvironmentVariable("TALLEX_OLDFILE_CHILD_GO");
    // The child waits up to 1500 × 20 ms, 30 s, for the go file. Returning then destroys the
    // handler, which closes the file and removes its folder.
    for (int i = 0; i < 1500 && !QFileInfo::exists(go); ++i)
        QThread::msleep(20);
}

TEST(OldFileHandler, TwoWindowsInTwoProcessesHaveTheirOwnCopiesAndAKilledOnesGoesNextTime)
{
    testkit::TempDir product, tools;
    fx::writeStockFile(product.file(QStringLiteral("TALLEX001.MDB")));
    const auto before = jettest::fingerprint(product.file(QStringLiteral("TALLEX001.MDB")));
    const QString reader = copyReader(tools);
    const QString go = tools.file(QStringLiteral("go"));
    // Polls every 20 ms for up to 30 s and reports whether the file appeared.
    auto waitFor = [](const QString& path) {
        for (int i = 0; i < 1500 && !QFileInfo::exists(path); ++i)
            QThread::msleep(20);
        return QFileInfo::exists(path);
    };
    auto readOut = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(u'\n');
    };
    QProcess children[2];
    QList<QStringList> outs;
    for (int i = 0; i < 2; ++i) {
        const QString out = tools.file(QStringLiteral("out%1").arg(i));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TALLEX_OLDFILE_CHILD_FOLDER"), product.path());
        env.insert(QStringLiteral("TALLEX_OLDFILE_CHILD_READER"), reader);
        env.insert(QStringLiteral("TALLEX_OLDFILE_CHILD_OUT"), out);
        env.insert(QStringLiteral("TALLEX_OLDFILE_CHILD_GO"), go);
        // The offscreen platform lets the child create its windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        children[i].setProcessEnvironment(env);
        children[i].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=OldFileHandlerChild.HoldsAWorkCopy")});
        ASSERT_TRUE(children[i].waitForStarted());
        // The second starts once the first has emptied its copy's items: a shared copy would show.
        ASSERT_TRUE(waitFor(out)) << children[i].readAllStandardOutput().toStdString();
        outs << readOut(out);
        ASSERT_EQ(outs.last().size(), 3);
    }
    EXPECT_NE(outs[0][0], outs[1][0]);
    EXPECT_NE(outs[0][1], outs[1][1]);
    // Both children read the same item count because neither saw the other's deletions.
    EXPECT_EQ(outs[0][2], outs[1][2]);
    EXPECT_GT(outs[1][2].toLongLong(), 0);
    EXPECT_TRUE(QFileInfo(outs[0][0]).isFile());
    EXPECT_TRUE(QFileInfo(outs[1][0]).isFile());

    // A window whose process is killed leaves its folder behind; the user's next window removes
    // it, and leaves alone the folder of a window that is still open.
    children[0].kill();
    ASSERT_TRUE(children[0].waitForFinished(30000));
    EXPECT_TRUE(QFileInfo::exists(outs[0][1]));
    {
        WindowLog log;
        // Constructing a new handler removes the folder left by the dead process. It keeps the
        // live child's work copy and makes a folder of its own.
        OldFileHandler next(OldFileHandler::Edition::Stock, hooks(log), product.path());
        EXPECT_FALSE(QFileInfo::exists(outs[0][1]));
        EXPECT_TRUE(QFileInfo(outs[1][0]).isFile());
        EXPECT_NE(next.privateFolder(), outs[1][1]);
    }
    // Creating the go file lets the second child return, destroy its handler and remove its
    // folder.
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(children[1].waitForFinished(30000));
    EXPECT_EQ(children[1].exitCode(), 0) << children[1].readAllStandardOutput().toStdString();
    EXPECT_FALSE(QFileInfo::exists(outs[1][1]));
    // Neither child's conversion nor deletions changed the product file.
    EXPECT_EQ(jettest::fingerprint(product.file(QStringLiteral("TALLEX001.MDB"))), before);
}

// Damaged copies of the genuine files through the importer: the damaged-file box in the window's
// language, nothing opened, nothing left; a reader that prints without end is not kept in memory.
TEST(OldFileHandler, DamagedFilesAndAFloodingReaderEndInTheDamagedBoxWithMemoryBounded)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    ui::ExpectUiFailures guard;
    testkit::TempDir tools;
    QFile in(nwind);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();
    namespace damage = jettest::damage;
    // Ten megabytes of the library's warning, then the reader's own verdict.
    const QString flooding = writeScript(
        tools, QStringLiteral("flooding-reader"),
        "yes 'Warning: mdb_col_to_string called on unsupported data type 0.' | head -c 300000000 >&2\n"
        "echo 'the file is damaged' >&2\nexit 3\n");
    struct Case
    {
        const char* name;
        std::function<bool(QByteArray&)> make;
        bool flood = false;
    };
    const Case cases[] = {
        {"cut inside its last page", damage::cutInsideLastPage},
        {"a property that loops the library", damage::propertyOfLengthZero},
        {"a property block that allocates without end", damage::propertyRecordOfLengthZero},
        {"the table list's used-pages map on a row its page has not",
         [](QByteArray& b) { return damage::usageMapPointer(b, true, damage::pageWithOneRow(b), 2); }},
        {"a reader printing without end", [](QByteArray&) { return true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempDir product;
        const QString source = product.file(QStringLiteral("TALLEX001.MDB"));
        QByteArray bytes = whole;
        // Each damage helper reports whether it could change the bytes. A case it could not apply
        // would test nothing.
        ASSERT_TRUE(c.make(bytes));
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        WindowLog log;
        OldFileHandler::Hooks h = hooks(log);
        h.translate = [](const QString& s) {
            return s == QStringLiteral("الملف تالف ولا يمكن قراءته :") ? QStringLiteral("DAMAGED:") : s;
        };
        OldFileHandler handler(OldFileHandler::Edition::Stock, h, product.path());
        handler.conversionOptions().program = c.flood ? flooding : jettest::reader();
        ui::TestDriver::clearShown();
        // Only one box is expected, and Abort ends it.
        ui::TestDriver::queueAnswer(ui::vbAbort);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        handler.cmdOpenOldDbClick();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        EXPECT_EQ(ui::TestDriver::shown().at(0).prompt,
                  QStringLiteral("Err:%1\nDAMAGED:\n%2").arg(import::jet::kDamagedFileError).arg(source));
        // The flood is 300 MB; what the importer keeps of it is a few KB.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KB";
        EXPECT_EQ(handler.state().openCaption, kOpen);
        EXPECT_FALSE(handler.oldDb());
        EXPECT_EQ(jettest::entries(handler.privateFolder()), QStringList());
    }
}

// The window is closed while a slow conversion runs: the handler stays until the opening has
// returned, the reader is ended, the opening stops, and nothing is left.
TEST(OldFileHandler, AbandonedWhileConvertingEndsTheReaderAndStopsTheOpening)
{
    ui::ExpectUiFailures guard;
    testkit::TempDir tools, product;
    const QString source = product.file(QStringLiteral("TALLEX001.MDB"));
    fx::writeStockFile(source);
    // The reader leaves a partial file named after the target and its process id, then prints a
    // progress line every 50 ms without end.
    const QString slow = writeScript(tools, QStringLiteral("slow-reader"),
                                     "touch \"$2.partial-$$\"\n"
                                     "while :; do printf '1\\t100\\tx\\n'; sleep 0.05; done\n");
    WindowLog log;
    OldFileHandler handler(OldFileHandler::Edition::Stock, hooks(log), product.path());
    handler.conversionOptions().program = slow;
    qint64 pid = 0;
    bool busyMeanwhile = false;
    handler.conversionOptions().onStarted = [&](qint64 p) {
        pid = p;
        // The timer fires 300 ms later from the event loop, which keeps running inside
        // cmdOpenOldDbClick during the conversion. It records that the handler is busy and then
        // abandons it.
        QTimer::singleShot(300, [&] {
            busyMeanwhile = handler.busy();
            handler.abandon();
        });
    };
    ui::TestDriver::clearShown();
    handler.cmdOpenOldDbClick();
    EXPECT_TRUE(busyMeanwhile);
    // The opening has returned, so the handler is no longer busy. The reader has been ended, and
    // its partial file is gone from the private folder too.
    EXPECT_FALSE(handler.busy());
    EXPECT_TRUE(processGone(pid));
    EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
    EXPECT_EQ(handler.state().openCaption, kOpen);
    EXPECT_FALSE(handler.oldDb());
    EXPECT_EQ(jettest::entries(handler.privateFolder()), QStringList());
    EXPECT_FALSE(handler.progressWindow()->isVisible());
    // The next opening is a fresh one.
    handler.conversionOptions().program = copyReader(tools);
    handler.conversionOptions().onStarted = nullptr;
    // After abandoning, a new opening with a working reader opens normally.
    handler.cmdOpenOldDbClick();
    EXPECT_EQ(handler.state().openCaption, kClose);
}
