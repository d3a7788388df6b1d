// Every window and message the host reaches, run in English on copies of the demo company and of the
// product files: a text the components look up and find without an English wording is learnt into
// the translation database with an empty one, and is shown in Arabic. None may be.
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "testkit/host_run.h"
#include "testkit/testkit.h"

#include <QRegularExpression>

namespace {

const QString Dsn = QStringLiteral("WORDINGS");

struct HostCall
{
    const char* what;
    QStringList call; // the member and its arguments, "--then" and further calls included
    QString script;   // empty: the headless host closes each window as its close box would
};

class EnglishWordings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testkit::HostFiles::builtDemo().isEmpty()) GTEST_SKIP() << "the demo company is not built";
        ASSERT_TRUE(files.copyDemo());
        ASSERT_TRUE(files.copyProduct());
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("E"));
        platform::DataSources::registerSource(Dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"), files.data());
    }

    // Runs one member on the demo copy through its data source.
    void run(const HostCall& r)
    {
        const QStringList args = QStringList{QStringLiteral("--dsn"), Dsn, QStringLiteral("--product"),
                                             files.product()} +
                                 files.scriptArgs(r.script) + QStringList{QStringLiteral("--call")} + r.call;
        const testkit::HostRun done = testkit::runHost(args, 120000);
        EXPECT_TRUE(done.finished) << r.what;
        // A script that stopped early would leave the rest of its path unseen.
        EXPECT_EQ(done.exitCode, 0) << r.what << ": " << done.err.toStdString();
    }

    // The Arabic texts of the translation database with no English wording, in the order they were
    // learnt. Texts without an Arabic letter (".." or "+" on a button, a path) are learnt too, and
    // show the same in either language.
    QStringList untranslated()
    {
        auto lang = platform::Connection::open(files.product() + QStringLiteral("/ZELQUA.DRV"));
        platform::Statement rows(lang, QStringLiteral("SELECT Ara FROM Lang WHERE trim(coalesce(Eng, '')) = '' "
                                                      "ORDER BY rowid"));
        static const QRegularExpression arabic(QStringLiteral("[\\x{0600}-\\x{06FF}\\x{0750}-\\x{077F}"
                                                              "\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
        QStringList texts;
        while (rows.step()) {
            const QString text = rows.column(0).text();
            if (text.contains(arabic)) texts << text;
        }
        return texts;
    }

    testkit::ScopedSettingsRoot settings; // the host processes inherit it
    testkit::TempDir dir;
    testkit::HostFiles files{dir};
};

} // namespace

TEST_F(EnglishWordings, EveryTextTheWindowsAndMessagesShowHasAnEnglishWording)
{
    ASSERT_EQ(untranslated(), QStringList()) << "the shipped translation database lacks wordings";
    const QString productPath = files.product() + QStringLiteral("/");
    const QString settingsName = QStringLiteral("QUORVEX\\TALLEX2");
    const QString t = QStringLiteral("True"), f = QStringLiteral("False");
    const QList<HostCall> runs = {
        // The tools library's windows, each closed by its close box.
        {"about", {QStringLiteral("ShowQuorvexFrm")}, {}},
        {"hints", {QStringLiteral("ShowToolTips"), t}, {}},
        {"mail", {QStringLiteral("ShowSendFileByEmail"), files.data(), dir.path(), f}, {}},
        {"accounts", {QStringLiteral("GetAccNoFromTree"), t, t, t, QStringLiteral("0"), QString()}, {}},
        {"cost centres", {QStringLiteral("GetCostNoFromTree"), t, t, t, QStringLiteral("0"), QString()}, {}},
        {"copy items", {QStringLiteral("CopyCatg")}, {}},
        {"export", {QStringLiteral("ExportData")}, {}},
        {"backup", {QStringLiteral("ShowBackup"), f}, {}},
        {"sample", {QStringLiteral("ShowSample")}, {}},
        {"labels",
         {QStringLiteral("StkrOpenRec"), QStringLiteral("1"), QStringLiteral("--then"), QStringLiteral("StkrShowForm"),
          QStringLiteral("--then"), QStringLiteral("StkrCloseRec"), QStringLiteral("1")},
         {}},
        {"bookmarks", {QStringLiteral("BookMarks_Bill"), QStringLiteral("1")}, {}},
        {"text", {QStringLiteral("GetText"), f, QStringLiteral("x")}, {}},
        {"lookup",
         {QStringLiteral("GetFrmBrowse"), QStringLiteral("BranchID = 1"), QStringLiteral("CardAcc"),
          QStringLiteral("CardAcc.AccNo"), QStringLiteral("AccNameA"), QStringLiteral("ID"), QStringLiteral("No"),
          QStringLiteral("Name"), QStringLiteral("0")},
         {}},
        {"budget", {QStringLiteral("ShowBudgetSetup"), QStringLiteral("1")}, {}},
        {"entry types", {QStringLiteral("ShowGaidType")}, {}},
        {"dialer", {QStringLiteral("CallPhone"), QStringLiteral("5551234")}, {}},
        {"cashier set-up", {QStringLiteral("CashierSetupDemo")}, {}},
        {"date box", {QStringLiteral("DateBoxDemo")}, {}},
        {"time box", {QStringLiteral("TimeBoxDemo")}, {}},
        {"item details", {QStringLiteral("ItemDetailsDemo")}, {}},
        // The options, a page at a time.
        {"options 0", {QStringLiteral("GetOptionsForm"), t, QStringLiteral("0")}, {}},
        {"options 1", {QStringLiteral("GetOptionsForm"), t, QStringLiteral("1")}, {}},
        {"options 2", {QStringLiteral("GetOptionsForm"), t, QStringLiteral("2")}, {}},
        {"options 3", {QStringLiteral("GetOptionsForm"), t, QStringLiteral("3")}, {}},
        {"options 4", {QStringLiteral("GetOptionsForm"), t, QStringLiteral("4")}, {}},
        // Windows' own messages: what a button says when the window lacks what it needs.
        {"export without a folder", {QStringLiteral("ExportData")},
         QStringLiteral("in FrmExport\nclick cmdOK\nbox OK\nclick cmdCancel\n")},
        {"backup without a file", {QStringLiteral("ShowBackup"), f},
         QStringLiteral("in FrmBackup\nclick CmdStartBackup\nbox OK\nclick CmdExit\n")},
        {"account search without a text",
         {QStringLiteral("GetAccNoFromTree"), f, f, f, QStringLiteral("0"), QString()},
         QStringLiteral("in FrmBrowseAcc\nbox No\nclick Command4\nkey Esc\n")},
        {"lookup choice among no rows",
         {QStringLiteral("GetFrmBrowse"), QStringLiteral("BranchID = 1"), QStringLiteral("CardAcc"),
          QStringLiteral("CardAcc.AccNo"), QStringLiteral("AccNameA"), QStringLiteral("ID"), QStringLiteral("No"),
          QStringLiteral("Name"), QStringLiteral("1")},
         QStringLiteral("in FrmBrowseM\nset Text1 zzzz\nclick CmdFilter\nclick cmdOK\nbox OK\nclick cmdCancel\n")},
        {"copy items without items", {QStringLiteral("CopyCatg")},
         QStringLiteral("in FrmCopyCatg\nclick CmdStart\nbox OK\nclick CmdExit\n")},
        // The importer: its chooser, then each importer's window and its message without a file.
        {"importer chooser", {QStringLiteral("StartUpdate"), productPath, settingsName, Dsn}, {}},
        {"stock importer",
         {QStringLiteral("StartUpdate"), productPath, settingsName, Dsn},
         QStringLiteral("in FrmStart\nclick Option1(0)\nclick Cmd_OK\nin FrmCat_Restore\nclick CmdOpenOldDB\nbox OK\n"
                        "click Cmd_Exit\nin FrmStart\nclick Command3\n")},
        {"accounts importer",
         {QStringLiteral("StartUpdate"), productPath, settingsName, Dsn},
         QStringLiteral("in FrmStart\nclick Option1(1)\nclick Cmd_OK\nin FrmAcc_Restore\nclick CmdOpenOldDB\nbox OK\n"
                        "click Cmd_Exit\nin FrmStart\nclick Command3\n")},
        // The wizard: every page, the messages of the fields left empty, and its cancel question.
        {"wizard",
         {QStringLiteral("StartWizard")},
         QStringLiteral("in FrmWizStart\nclick CmdNextStep\n"
                        "in FrmWizNewFile\nclick CmdNextStep\nbox OK\nset TxtFile WORDS\nclick CmdNextStep\n"
                        "in FrmWizBranch\nset txtAName \"\"\nset txtEName \"\"\nclick CmdNextStep\nbox OK\n"
                        "set txtAName فرع\nclick CmdNextStep\n"
                        "in FrmWizCashier\nclick CmdRemove\nbox OK\nclick CmdNextStep\n"
                        "in FrmWizClass\nclick CmdNextStep\n"
                        "in FrmWizCompany\nclick CmdCancel\nbox No\nclick CmdCancel\nbox Yes\n")},
        // The closing's first page and the two statements.
        {"closing", {QStringLiteral("StartLock")}, {}},
        {"trading account", {QStringLiteral("RptTradeAcc")}, {}},
        {"profit and loss", {QStringLiteral("rptLostAndProfit")}, {}},
    };
    QStringList seen = untranslated();
    QStringList report;
    for (const HostCall& r : runs) {
        run(r);
        const QStringList now = untranslated();
        for (const QString& text : now)
            if (!seen.contains(text)) report << QStringLiteral("%1: \"%2\"").arg(QString::fromUtf8(r.what), text);
        seen = now;
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(report.isEmpty()) << "shown in Arabic in English, learnt without a wording:\n"
                                  << report.join(QLatin1Char('\n')).toStdString();
}

// The failures the users met in Arabic words inside English windows: each box says ours in English
// (the script checks the whole text) and nothing new is learnt.
TEST_F(EnglishWordings, FailuresSayOurEnglishWording)
{
    // A branch name holding a character XML cannot hold, for the export.
    auto cnn = platform::Connection::open(files.data());
    cnn->execute(QStringLiteral("UPDATE Branch SET EName = 'Main' || char(1) WHERE ID = (SELECT min(ID) FROM Branch)"));
    cnn.reset();
    const QList<HostCall> runs = {
        {"export of a text XML cannot hold",
         {QStringLiteral("ExportData")},
         QStringLiteral("in FrmExport\nset txtExportPath %1\nclick cmdOK\nbox Yes\n"
                        "box OK The column holds a character that XML cannot hold: EName (U+0001)\nclick cmdCancel\n")
             .arg(dir.file(QStringLiteral("export")))},
    };
    for (const HostCall& r : runs)
        run(r);
    EXPECT_EQ(untranslated(), QStringList());
}
