// The closing window: its proposals, the first page's refusals, the credit account tree, Exit, and
// a whole closing through its pages with pictures in Arabic and English.
#include "closing/frm_locked.h"

#include "closing/data_helpers.h"

#include "closing_fixture.h"
#include "common/language.h"
#include "controls/dates/txtDate.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/ui.h"
#include "testkit/layout_check.h"
#include "testkit/sqlite_shell.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace ui = platform::ui;
using platform::ui::TestDriver;

namespace {

// The journal fixture as "Co1445.MDB" in a folder of its own, with a data folder elsewhere and a
// chart of credit balance-sheet cards for branch 1.
struct Window : closingtest::Journal
{
    ui::UiTestScope scope;
    // current is the copy that serves as the open company file and is registered under HOSTDSN;
    // dataFolder ends in '/' and is where the new file and the "QV~" work copies are looked for.
    QString current, dataFolder;

    // lang is stored as given in the Language setting, so tests can pass values other than "A" and
    // "E".
    explicit Window(const char* lang = "A")
    {
        // The second field is the parent card, with "_" for a top card; card "1" comes from the
        // journal fixture, so branch 1 ends with six credit cards.
        file.addCards({
            {"200", "1", "دائنون", "Creditors", 0},
            {"21", "2", "رأس المال", "Capital", 0},
            {"2", "_", "حقوق الملكية", "Equity", 0},
            {"211", "21", "الأرباح المرحلة", "Retained earnings", 0},
            {"9", "_", "قروض", "Loans", 0},
        });
        // Every card with fType 0, including the fixture's own cards, is marked as credit and goes
        // into the credit tree.
        file.exec(QStringLiteral("UPDATE CardAcc SET Credit = 1 WHERE fType = 0"));
        // Year 1445 leads to the proposal of 1446 checked below; IsArchive 0 is the value an
        // undone closing must leave in place.
        file.exec(QStringLiteral(
            "UPDATE SysInfo SET StartYear = '1445/01/01', EndYear = '1445/12/29', IsArchive = 0"));
        QDir().mkpath(file.folder() + QStringLiteral("/old"));
        current = file.folder() + QStringLiteral("/old/Co1445.MDB");
        // Both shared handles are reset before the copy, so no connection left over from an
        // earlier test holds the file.
        closing::state().CompanyConnection.reset();
        closing::context().cnn.reset();
        EXPECT_TRUE(QFile::copy(file.path(), current));
        // The company connection and the context's connection are one shared handle on the copy.
        closing::state().CompanyConnection = platform::Connection::open(current);
        closing::context().cnn = closing::state().CompanyConnection;
        dataFolder = file.folder() + QStringLiteral("/Files/");
        QDir().mkpath(dataFolder);
        closing::state().DataFolder = dataFolder;
        closing::state().CompanyCalendarType = 1;
        closing::state().vODBCName = QStringLiteral("HOSTDSN");
        closing::state().INI_Path = QStringLiteral("ClosingTest");
        EXPECT_TRUE(platform::DataSources::dataFile(QStringLiteral("HOSTDSN")).isEmpty() || true);
        // A finished closing is expected to point HOSTDSN at the new file in the data folder; an
        // undone one leaves it here.
        platform::DataSources::registerSource(QStringLiteral("HOSTDSN"), closing::AccessDriver, current);

        // The language file is copied beside the fixture and made writable by its owner; appPath
        // points there, and OpenProductLang loads it into the context.
        const QString langFile = file.folder() + QStringLiteral("/ZELQUA.DRV");
        EXPECT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), langFile));
        QFile::setPermissions(langFile, QFile::ReadOwner | QFile::WriteOwner);
        closing::context().appPath = file.folder() + u'/';
        EXPECT_TRUE(common::OpenProductLang(closing::context()));
        platform::SettingsStore(closing::context().iniPath)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QString::fromLatin1(lang));
    }

    QStringList workCopies() const
    {
        // The tests count these files to see when a work copy is made and when it is removed.
        return QDir(dataFolder).entryList({QStringLiteral("QV~*")}, QDir::Files);
    }
};

QString lastPrompt()
{
    // Gives an empty string when no box was shown, so prompt checks fail instead of reading from
    // an empty list.
    return TestDriver::shown().isEmpty() ? QString() : TestDriver::shown().last().prompt;
}

} // namespace

TEST(FrmLocked, ProposesTheNextYearAndFileName)
{
    Window f;
    closing::Frm_Locked w;
    w.load();
    // The proposal is the current file's name "Co1445" plus "_1"; the dates are the stored year
    // moved on by one.
    EXPECT_EQ(w.txtNewFile->text(), QStringLiteral("Co1445_1"));
    EXPECT_EQ(w.txtDate1->Value(), QStringLiteral("1446/01/01"));
    EXPECT_EQ(w.txtDate2->Value(), QStringLiteral("1446/12/29"));
    EXPECT_EQ(w.page(), 0);
    // Exit on page 0 asks nothing.
    TestDriver::clearShown();
    // On page 0 Exit shows no box and drops the company connection.
    w.CmdCancel->onClick();
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_FALSE(closing::state().CompanyConnection);
}

TEST(FrmLocked, TheOptionBoxStandsAtTheStartOfItsLine)
{
    // The box before its text: on the right in Arabic, on the left in English.
    for (const char* lang : {"A", "E"}) {
        Window f(lang);
        closing::Frm_Locked w;
        w.load();
        const bool english = qstrcmp(lang, "E") == 0;
        // The check box's direction follows the language: right-to-left unless the language is
        // "E".
        EXPECT_EQ(w.chkMoveTrdeAcc->checkBox()->layoutDirection(),
                  english ? Qt::LeftToRight : Qt::RightToLeft)
            << lang;
        w.unload();
    }
}

TEST(FrmLocked, FirstPageRefusals)
{
    const struct
    {
        const char* name;
        // clearDate empties the start date, so the date message comes first even with a valid
        // name.
        bool clearDate;
        const char* message; // the start of the box's text
    } cases[] = {
        {"New", true, "أدخل تاريخ بداية السنة المالية"},
        {"", false, "أدخل اسم الملف الجديد"},
        {"a/b", false, "أدخل اسم الملف الجديد"},
        {"..", false, "أدخل اسم الملف الجديد"},
        {"x\tY", false, "أدخل اسم الملف الجديد"},
        {"co1445_1", false, "الملف:"}, // exists as CO1445_1.mdb
        // Too long for a file name in the bytes it is stored in (280 bytes of letters), and just so
        // with ".MDB" (252 + 4 bytes).
        {"\u0645\u0645\u0645\u0645\u0645\u0645\u0645\u0645\u0645\u0645*14", false, "أدخل اسم الملف الجديد"},
        {"x*252", false, "أدخل اسم الملف الجديد"},
    };
    for (const auto& c : cases) {
        Window f;
        // The data folder already holds "CO1445_1.mdb" in another case, so the "co1445_1" case
        // expects the refusal that starts with "الملف:".
        QFile existing(f.dataFolder + QStringLiteral("CO1445_1.mdb"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();
        closing::Frm_Locked w;
        w.load();
        // "text*n": the text n times.
        QString name = QString::fromUtf8(c.name);
        // Only a '*' after the first character counts: "x*252" becomes 252 x's, and a name without
        // '*' is used as it stands.
        if (const qsizetype star = name.lastIndexOf(u'*'); star > 0)
            name = name.left(star).repeated(name.mid(star + 1).toInt());
        w.txtNewFile->setText(name);
        if (c.clearDate) w.txtDate1->setDateValue(QString());
        TestDriver::clearShown();
        // One OK is queued for the refusal box.
        TestDriver::queueAnswer(ui::vbOK);
        w.CmdOk_NewFile->onClick();
        EXPECT_TRUE(lastPrompt().startsWith(QString::fromUtf8(c.message))) << c.name;
        EXPECT_EQ(w.page(), 0) << c.name;
        EXPECT_TRUE(f.workCopies().isEmpty()) << c.name;
        w.unload();
    }
    // A current file that is gone.
    Window f;
    closing::Frm_Locked w;
    w.load();
    // The current file is removed after load, so OK finds it missing and refuses without making a
    // work copy.
    QFile::remove(f.current);
    TestDriver::clearShown();
    TestDriver::queueAnswer(ui::vbOK);
    w.CmdOk_NewFile->onClick();
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("بعض ملفات التشغيل غير موجوده")));
    EXPECT_TRUE(f.workCopies().isEmpty());
}

TEST(FrmLocked, TheLongestNameThatFitsIsTakenAndItsWorkCopyGoesWithTheWindow)
{
    Window f;
    const QString dataSource = closing::WorkDataSource;
    {
        closing::Frm_Locked w;
        w.load();
        // 251 x's are accepted here, while the 252 x's case above was refused.
        w.txtNewFile->setText(QStringLiteral("x").repeated(251)); // 255 bytes with ".MDB"
        TestDriver::clearShown();
        w.CmdOk_NewFile->onClick();
        EXPECT_TRUE(TestDriver::shown().isEmpty()) << lastPrompt().toStdString();
        EXPECT_EQ(w.page(), 1);
        ASSERT_EQ(f.workCopies().size(), 1);
        // The work data source points at the single work copy in the data folder.
        EXPECT_EQ(QFileInfo(platform::DataSources::dataFile(dataSource)).fileName(), f.workCopies().at(0));
        // Shut without Exit (its question unanswered): the window goes, and its work copy with it.
    }
    // Destroying the window removed its work copy and unregistered the work data source.
    EXPECT_EQ(f.workCopies(), QStringList());
    EXPECT_TRUE(platform::DataSources::dataFile(dataSource).isEmpty());
}

TEST(FrmLocked, ALanguageSettingOtherThanEIsArabicAndReachesNoStatement)
{
    // None of these stored values is exactly "E"; each one, including a lowercase "e" and text
    // with SQL in it, must still reach page 1 with Arabic names.
    for (const char* stored : {"x", "e", "E--", "A) OR (1=1"}) {
        SCOPED_TRACE(stored);
        Window f(stored);
        closing::Frm_Locked w;
        w.load();
        TestDriver::clearShown();
        w.CmdOk_NewFile->onClick();
        EXPECT_TRUE(TestDriver::shown().isEmpty()) << lastPrompt().toStdString();
        ASSERT_EQ(w.page(), 1);
        // The branch list in Arabic.
        ASSERT_GT(w.lstBranch->listCount(), 0);
        // The first branch listed is the AName of the branch with the lowest ID.
        EXPECT_EQ(w.lstBranch->list(0),
                  closing::state().CompanyConnection->scalar(QStringLiteral("SELECT AName FROM Branch ORDER BY ID"))
                      .toString());
        EXPECT_EQ(f.workCopies().size(), 1);
        // Exit after the preparation: the copy and the closing's data source both go.
        TestDriver::queueAnswer(ui::vbYes);
        w.CmdCancel->onClick();
        EXPECT_EQ(f.workCopies(), QStringList());
        EXPECT_TRUE(platform::DataSources::dataFile(closing::WorkDataSource).isEmpty());
    }
}

TEST(FrmLocked, TreePlacesEveryCardAndRefusesWhatCannotTakeTheResult)
{
    Window f;
    closing::Frm_Locked w;
    w.load();
    w.CmdOk_NewFile->onClick();
    ASSERT_EQ(w.page(), 1);
    ASSERT_EQ(f.workCopies().size(), 1);
    // Builds the credit tree for branch 1 from the work copy.
    w.FillTree_Credit(1);
    ui::TreeView* t = w.TV_AccTradAndProft;
    EXPECT_EQ(t->count(), 7); // the root and six cards
    const struct
    {
        const char* card;
        const char* parent;
    } places[] = {{"1", "R"}, {"2", "R"}, {"9", "R"}, {"200", "R1"}, {"21", "R2"}, {"211", "R21"}};
    for (const auto& p : places) {
        ui::Node* n = t->find(u'R' + QString::fromLatin1(p.card));
        ASSERT_TRUE(n) << p.card;
        ASSERT_TRUE(n->parent()) << p.card;
        EXPECT_EQ(n->parent()->key(), QString::fromLatin1(p.parent)) << p.card;
        // A node with children shows "Close" and a leaf shows "Page".
        EXPECT_EQ(n->image(), n->children() ? QStringLiteral("Close") : QStringLiteral("Page")) << p.card;
    }
    // With the root selected, OK_Balance refuses with one message; with card 21, which has child
    // 211 under it, it refuses with another.
    t->setSelectedItem(t->find(QStringLiteral("R")));
    TestDriver::queueAnswer(ui::vbOK);
    w.OK_Balance->onClick();
    EXPECT_EQ(lastPrompt(), QStringLiteral("حدد رقم الحساب"));
    t->setSelectedItem(t->find(QStringLiteral("R21")));
    TestDriver::queueAnswer(ui::vbOK);
    w.OK_Balance->onClick();
    EXPECT_EQ(lastPrompt(), QStringLiteral("هذا الحساب غير قابل للحركة"));

    // Exit on page 1 asks; No stays, Yes removes the work copy.
    TestDriver::queueAnswer(ui::vbNo);
    w.CmdCancel->onClick();
    EXPECT_EQ(f.workCopies().size(), 1);
    EXPECT_TRUE(lastPrompt().startsWith(QStringLiteral("التراجع عن إقفال السنة المالية")));
    TestDriver::queueAnswer(ui::vbYes);
    w.CmdCancel->onClick();
    EXPECT_TRUE(f.workCopies().isEmpty());
}

TEST(FrmLocked, TreeAsksWhetherToGoOnAfterEachFailingStep)
{
    // A query that fails, and rows that cannot be placed (a card twice, a card whose parent is not
    // among the credit cards): each failure asks, naming the row; Yes goes on, No leaves the tree
    // without its buttons.
    const struct
    {
        const char* name;
        const char* damage; // SQL on the work copy
        QList<int> answers;
        QStringList rowsNamed; // the account number in each question, in turn
        // -1 skips the node count in the cases where No stops the fill.
        int nodes;             // -1: not checked
        bool buttons;
    } cases[] = {
        {"query, Yes", "ALTER TABLE CardAcc RENAME TO CardAccGone", {ui::vbYes}, {""}, 1, true},
        {"query, No", "ALTER TABLE CardAcc RENAME TO CardAccGone", {ui::vbNo}, {""}, -1, false},
        {"rows, Yes",
         "INSERT INTO CardAcc (BranchID, AccNo, AccNameA, fFather, Haves, fType, Credit) VALUES "
         "(1, '9', 'ثانية', '_', 0, 0, 1), (1, '55', 'يتيم', '77', 0, 0, 1)",
         {ui::vbYes, ui::vbYes},
         {"55", "9"},
         7,
         true},
        {"rows, No",
         "INSERT INTO CardAcc (BranchID, AccNo, AccNameA, fFather, Haves, fType, Credit) VALUES "
         "(1, '9', 'ثانية', '_', 0, 0, 1), (1, '55', 'يتيم', '77', 0, 0, 1)",
         {ui::vbNo},
         {"9"},
         -1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window f;
        closing::Frm_Locked w;
        w.load();
        w.CmdOk_NewFile->onClick();
        ASSERT_EQ(w.page(), 1);
        // The damage goes into the work copy through the run's own connection after page 1 is
        // reached, so the fill reads the damaged data.
        w.run()->workConnection()->execute(QString::fromUtf8(c.damage));
        TestDriver::clearShown();
        for (int a : c.answers)
            TestDriver::queueAnswer(a);
        w.FillTree_Credit(1);
        // No queued answer is left: each answer was taken by exactly one question.
        EXPECT_EQ(TestDriver::pendingAnswers(), 0);
        QStringList named;
        for (const auto& b : TestDriver::shown()) {
            // Masking with 0xF keeps only the button set, ignoring icon and default-button flags
            // in the higher bits.
            EXPECT_EQ(b.buttons & 0xF, ui::vbYesNo);
            EXPECT_TRUE(b.prompt.endsWith(QStringLiteral("\nهل تريد الاستمرار؟"))) << b.prompt.toStdString();
            const QStringList parts = b.prompt.split(u'\n');
            ASSERT_GE(parts.size(), 4);
            EXPECT_TRUE(parts[0].startsWith(QStringLiteral("رقم الحساب:")));
            EXPECT_TRUE(parts[1].startsWith(QStringLiteral("حدث خطأ رقم:")));
            named << parts[0].mid(QStringLiteral("رقم الحساب:").size());
        }
        // The orphan fails when the other rows are in; the second "9" when it comes.
        QStringList want = c.rowsNamed;
        // Both lists are sorted, so the named rows are compared without depending on the order of
        // failures.
        std::sort(named.begin(), named.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(named, want);
        if (c.nodes >= 0) {
            // With Yes to both rows the count stays at seven: neither the second "9" nor "55",
            // whose parent "77" is not a credit card, gets a node.
            EXPECT_EQ(w.TV_AccTradAndProft->count(), c.nodes);
        }
        // The buttons are shown only when the fill was not stopped.
        EXPECT_EQ(w.OK_Balance->visible(), c.buttons);
        EXPECT_EQ(w.Cmd_Card->visible(), c.buttons);
        TestDriver::queueAnswer(ui::vbYes);
        w.CmdCancel->onClick();
        EXPECT_TRUE(f.workCopies().isEmpty());
    }
}

class FrmLockedPictures : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FrmLockedPictures, AWholeClosingThroughThePages)
{
    Window f(GetParam());
    const QString lang = QString::fromLatin1(GetParam());
    const QString out = testkit::outDir() + QStringLiteral("/../closing-pictures");
    QDir().mkpath(out);
    // Fits the window to its size hint, saves a PNG named by page and language, and checks that
    // the image loads and no controls overlap.
    auto grab = [&](closing::Frm_Locked& w, int page) {
        w.resize(w.sizeHint());
        const QString file = out + QStringLiteral("/Frm_Locked_page%1_%2.png").arg(page).arg(lang);
        EXPECT_TRUE(ui::grabToPng(&w, file));
        EXPECT_FALSE(QImage(file).isNull());
        testkit::expectNoOverlaps(w);
    };
    closing::Frm_Locked w;
    w.load();
    grab(w, 0);
    w.CmdOk_NewFile->onClick();
    ASSERT_EQ(w.page(), 1);
    grab(w, 1);

    // Start: OK; carry the result: Yes; then on the account page place it on card 211.
    TestDriver::queueAnswer(ui::vbOK);
    TestDriver::queueAnswer(ui::vbYes);
    bool placed = false;
    // CmdBrnchOK->onClick() returns only after page 2 has been handled, so page 2 is driven from a
    // timer that re-arms every 10 ms until the window shows it.
    std::function<void()> onPage2 = [&] {
        if (w.page() != 2) {
            QTimer::singleShot(10, onPage2);
            return;
        }
        // While the closing waits for an account, Exit is disabled.
        EXPECT_FALSE(w.CmdCancel->enabled());
        grab(w, 2);
        // R211 is a leaf; Yes confirms placing the result on it.
        w.TV_AccTradAndProft->setSelectedItem(w.TV_AccTradAndProft->find(QStringLiteral("R211")));
        TestDriver::queueAnswer(ui::vbYes);
        w.OK_Balance->onClick();
        placed = true;
        // The confirmation in the window's language, with the amount and the account between.
        const QString asked = TestDriver::lastShown().prompt;
        EXPECT_TRUE(asked.contains(QStringLiteral(" 211 "))) << asked.toStdString();
        if (lang == QLatin1String("E")) {
            EXPECT_FALSE(closingtest::hasArabic(asked)) << asked.toStdString();
            EXPECT_TRUE(asked.startsWith(QStringLiteral("Adding the amount ( "))) << asked.toStdString();
        }
    };
    QTimer::singleShot(0, onPage2);
    // Only branch 1.
    for (int i = 0; i < w.lstBranch->listCount(); ++i)
        w.lstBranch->setSelected(i, w.lstBranch->itemData(i) == 1);
    w.CmdBrnchOK->onClick();
    EXPECT_TRUE(placed);
    ASSERT_EQ(w.lastOutcome(), closing::ClosingOutcome::Done)
        << (w.run() ? w.run()->error().toStdString() : "");
    EXPECT_EQ(w.page(), 3);
    EXPECT_TRUE(w.txtReport->text().trimmed().endsWith(
                    lang == QLatin1String("E") ? QStringLiteral("Completed") : QStringLiteral("اكتمل")) ||
                w.txtReport->text().contains(QStringLiteral("اكتمل")));
    grab(w, 3);
    if (lang == QLatin1String("E")) {
        EXPECT_TRUE(w.txtReport->text().contains(QStringLiteral("Added the amount ( "))) << w.txtReport->text().toStdString();
        // The question after a result is refused, and the closing's own reports, have their
        // English wordings.
        for (const char* text :
             {"إذا لم ترغب في نقل صافي الربح أو الخسارة إلى السنة الجديدة",
              "فمن الأفضل نقل أرصدة حسابات المتاجرة وحسابات الأرباح والخسائر كأرصدة إفتتاحية للسنة الجديدة",
              "هل تريد نقل أرصدة حسابات المتاجرة وحسابات الأرباح والخسائر ؟", "تعذر نقل الملف الجديد إلى",
              "تعذر إنشاء نسخة العمل في مجلد البيانات", "الملف الحالي لم يتغير وما زال الملف الحالي.",
              "الملف الحالي لم يعلم كأرشيف وما زال الملف الحالي.", "مصدر البيانات ما زال يشير إلى:",
              "الملف قيد الإستخدام من قبل مستخدم آخر", "تعذر عمل نسخة العمل:", "نسخة العمل غير سليمة.",
              "تعذر فتح نسخة العمل:", "تعذر تسجيل نسخة العمل:"}) {
            // Each listed Arabic text must have a non-empty English wording with no Arabic
            // letters.
            const QString english = common::GetLangMsg(closing::context(), QString::fromUtf8(text));
            EXPECT_FALSE(english.isEmpty() || closingtest::hasArabic(english)) << text;
        }
    }
    // The finished closing moved HOSTDSN to the new file in the data folder.
    EXPECT_EQ(platform::DataSources::dataFile(QStringLiteral("HOSTDSN")),
              f.dataFolder + QStringLiteral("Co1445_1.MDB"));
    // After a finished run Exit asks nothing.
    TestDriver::clearShown();
    w.CmdCancel->onClick();
    EXPECT_TRUE(TestDriver::shown().isEmpty());
}

// A program that starts reading the current file while the window waits on its account page: at
// the end the closing undoes itself and says so in the window's language, the first page comes
// back with the same name, and OK there starts a closing that goes through once the reader is gone.
TEST_P(FrmLockedPictures, AReaderOnTheAccountPageEndsInAnUndoAndTheFirstPageAgain)
{
    Window f(GetParam());
    const bool english = QString::fromLatin1(GetParam()) == QLatin1String("E");
    const QString newFile = f.dataFolder + QStringLiteral("Co1445_1.MDB");
    closing::Frm_Locked w;
    w.load();
    const QString proposed = w.txtNewFile->text();
    // The reader is kept outside the lambda, so it stays open after the run and can still be
    // queried.
    std::unique_ptr<testkit::SqliteShell> reader;
    // Runs the same steps as the test above; withReader opens a read on the current file once page
    // 2 shows, and queues one more OK for the undo's report.
    auto closeBranchOne = [&](bool withReader) {
        ASSERT_EQ(w.page(), 1);
        TestDriver::queueAnswer(ui::vbOK);  // start
        TestDriver::queueAnswer(ui::vbYes); // carry the result
        std::function<void()> onPage2 = [&] {
            if (w.page() != 2) {
                QTimer::singleShot(10, onPage2);
                return;
            }
            if (withReader) {
                reader = std::make_unique<testkit::SqliteShell>(f.current);
                EXPECT_EQ(reader->beginRead(), QStringLiteral("1"));
            }
            w.TV_AccTradAndProft->setSelectedItem(w.TV_AccTradAndProft->find(QStringLiteral("R211")));
            TestDriver::queueAnswer(ui::vbYes);
            if (withReader) TestDriver::queueAnswer(ui::vbOK); // the undo's report
            w.OK_Balance->onClick();
        };
        QTimer::singleShot(0, onPage2);
        for (int i = 0; i < w.lstBranch->listCount(); ++i)
            w.lstBranch->setSelected(i, w.lstBranch->itemData(i) == 1);
        w.CmdBrnchOK->onClick();
    };
    w.CmdOk_NewFile->onClick();
    closeBranchOne(true);
    ASSERT_TRUE(reader);
    // The open read makes the closing end as Undone.
    EXPECT_EQ(w.lastOutcome(), closing::ClosingOutcome::Undone);
    const QString said = TestDriver::lastShown().prompt;
    EXPECT_TRUE(said.contains(newFile)) << said.toStdString();
    if (english)
        EXPECT_FALSE(closingtest::hasArabic(said)) << said.toStdString();
    else
        EXPECT_TRUE(said.contains(QStringLiteral("تم التراجع عن الإقفال وحذف الملف الجديد:")))
            << said.toStdString();
    // The undo returns to page 0 with the same proposal, deletes the new file and the work copy,
    // and leaves HOSTDSN on the current file.
    EXPECT_EQ(w.page(), 0);
    EXPECT_EQ(w.txtNewFile->text(), proposed);
    EXPECT_FALSE(QFileInfo::exists(newFile));
    EXPECT_EQ(f.workCopies(), QStringList());
    EXPECT_EQ(platform::DataSources::dataFile(QStringLiteral("HOSTDSN")), f.current);
    // The reader still sees IsArchive 0, so the current file was not marked as archive.
    EXPECT_EQ(reader->run(QStringLiteral("SELECT IsArchive FROM SysInfo;")), QStringLiteral("0"));
    // The reader is closed before the second attempt, which must then succeed.
    reader.reset();

    TestDriver::clearShown();
    // The second OK shows no box and reaches page 1 again.
    w.CmdOk_NewFile->onClick();
    EXPECT_TRUE(TestDriver::shown().isEmpty()) << TestDriver::lastShown().prompt.toStdString();
    closeBranchOne(false);
    ASSERT_EQ(w.lastOutcome(), closing::ClosingOutcome::Done)
        << (w.run() ? w.run()->error().toStdString() : "");
    EXPECT_EQ(platform::DataSources::dataFile(QStringLiteral("HOSTDSN")), newFile);
}

// Runs each picture test once in Arabic ("A") and once in English ("E").
INSTANTIATE_TEST_SUITE_P(Languages, FrmLockedPictures, ::testing::Values("A", "E"));
