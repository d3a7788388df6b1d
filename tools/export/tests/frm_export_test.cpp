// FrmExport: the filter, the six files read back, the folder's other files, a second export, a
// failing export that leaves the previous one whole, and the folder button.
#include "testkit/layout_check.h"
#include "common/language.h"
#include "controls/dates/HijriCalendar.h"
#include "controls/dates/txtDate.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include "testkit/layout_check.h"
#include "testkit/testkit.h"
#include "tools/export/FrmExport.h"
#include "tools/tools_context.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using platform::ui::TestDriver;
using tools::FrmExport;

namespace {

const QString SettingsName = QStringLiteral("QUORVEX\\TALLEX2");
// Elements are matched by namespace URI and local name together, so the export files may bind
// these URIs to any prefix.
const QString NsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString NsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
const QString NsZ = QStringLiteral("#RowsetSchema");

// What readBack collects from one export file; ok stays false when the file cannot be opened or
// its XML does not parse, so a test asserting ok tells a bad file apart from empty lists.
struct ReadBack
{
    QStringList names;   // AttributeType names in order
    QStringList numbers; // their rs:number
    QList<QXmlStreamAttributes> rows;
    bool ok = false;
};

// Streams the whole file, taking each AttributeType's plain name and its rs:number in document
// order and the full attribute set of each row element; a Null value shows up later as an
// attribute that is simply missing.
ReadBack readBack(const QString& path)
{
    ReadBack r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    QXmlStreamReader x(&f);
    // Without namespace processing namespaceUri() would be empty and no element would match the
    // three URIs.
    x.setNamespaceProcessing(true);
    while (!x.atEnd()) {
        // Only start elements carry what is collected; every other token is skipped.
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.namespaceUri() == NsS && x.name() == QLatin1String("AttributeType")) {
            r.names.append(x.attributes().value(QStringLiteral("name")).toString());
            // The column number is a namespaced attribute, so it is looked up by URI; the name is
            // unqualified.
            r.numbers.append(x.attributes().value(NsRs, QStringLiteral("number")).toString());
        }
        if (x.namespaceUri() == NsZ && x.name() == QLatin1String("row")) r.rows.append(x.attributes());
    }
    // Set only after the last token, so any parse error on the way makes the whole read back count
    // as failed even though the lists hold what came before it.
    r.ok = !x.hasError();
    return r;
}

// An unreadable or missing file gives an empty array, which then fails any comparison with the
// bytes of a real file.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FrmExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = fixtures::makeCompanyFile(dir.path());
        cnn = platform::Connection::open(path);
        cnn->executeScript(QStringLiteral(
            "DELETE FROM Branch;"
            "INSERT INTO Branch (ID, AName, EName) VALUES (1, 'الفرع الرئيسي', 'Main'), (3, 'فرع جدة', "
            "'Jeddah');"
            "INSERT INTO JobOrder (ID, OrderNo, fDate, CustomerName, BranchID) VALUES"
            " (1, 1, '2003/12/31', 'قبل', 3), (2, 2, '2004/01/01', 'O''Brien & <Co>', 3),"
            " (3, 3, '2004/12/31', NULL, 3), (4, 4, '2005/01/01', 'بعد', 3), (5, 5, '2004/06/01', 'الأول', "
            "1),"
            " (6, 6, '2004/06/01', 'بلا فرع', 0);"
            "INSERT INTO SaleInvoice (ID, InvoiceNo, fDate, BranchID) VALUES"
            " (1, 1, '2004/03/01', 3), (2, 2, '2005/03/01', 3), (3, 3, '2004/03/01', 1);"
            "INSERT INTO SInvSData (ID, InvoiceID, Description, Quantity) VALUES"
            " (1, 1, 'سطر' || char(13) || char(10) || 'ثان', 2), (2, 2, 'later', 1), (3, 3, 'main', 4);"));
        // The form reads its connection and its settings name through this context, so both must
        // be set before any window is built.
        common::LibraryContext& c = tools::context();
        c.cnn = cnn;
        c.iniPath = SettingsName;
        // Below the temporary folder and not yet created: tests either create it or answer the
        // form's prompt to create it.
        out = dir.path() + QStringLiteral("/out/Export");
        // The folder chooser is one global; it is saved here and put back in TearDown so a test
        // that replaces it leaves later tests unaffected.
        savedChooser = tools::folderChooser();
    }
    void TearDown() override
    {
        tools::folderChooser() = savedChooser;
        // Clears the fixed today so later tests see the real date.
        dates::setTodayOverride(std::nullopt);
        common::LibraryContext& c = tools::context();
        // The context outlives each test; dropping its connection here, before the members are
        // destroyed, lets the database close before the temporary folder goes.
        c.cnn.reset();
        c.iniPath.clear();
        c.langPath.clear();
        c.langCnn.reset();
    }
    // Each call builds and loads a new form, so it reads the settings and database as they are at
    // that moment; tests call it again after changing the language or calendar.
    std::unique_ptr<FrmExport> window()
    {
        auto f = std::make_unique<FrmExport>(tools::context());
        f->load();
        return f;
    }
    // Chooses a branch by its number (0: all branches) and the period; "" empties a box.
    static void choose(FrmExport& f, long branch, const QString& from, const QString& to)
    {
        // Every item is checked and the matching one selected; if none matches, the selection
        // stays as it was.
        for (int i = 0; i < f.CboBranch->listCount(); ++i)
            if (f.CboBranch->itemData(i) == branch) f.CboBranch->setListIndex(i);
        // An empty text leaves that bound out of the filter altogether, as the filter cases show.
        f.txtDate1->setValue(from);
        f.txtDate2->setValue(to);
    }
    // One digit after the fixed prefix, so this fits files 1 to 9: file(5) gives out +
    // "/A00005.EXP".
    QString file(int n) const { return out + QStringLiteral("/A0000%1.EXP").arg(n); }
    // The values of a column over the rows of an export file.
    static QStringList column(const ReadBack& r, const QString& name)
    {
        // Missing attributes become "<null>", since the writer leaves Null values out of a row.
        QStringList v;
        for (const auto& row : r.rows)
            v.append(row.hasAttribute(name) ? row.value(name).toString() : QStringLiteral("<null>"));
        return v;
    }

    // Declared first, so it is destroyed last, after the connection member has let go of the
    // database in it.
    testkit::TempDir dir;
    testkit::ScopedSettingsRoot settings;
    platform::ui::UiTestScope ui;
    std::shared_ptr<platform::Connection> cnn;
    QString out;
    common::FolderChooser savedChooser;
};

} // namespace

// The saved folder fills the folder box, both dates default to today, and the branch list ends
// with the all-branches entry.
TEST_F(FrmExportTest, LoadingShowsTodayTheBranchesAndTheSavedFolder)
{
    platform::SettingsStore(SettingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("ExportPath"), out);
    dates::setTodayOverride(QDate(2024, 3, 7));
    auto f = window();
    EXPECT_EQ(f->txtExportPath->text(), out);
    EXPECT_EQ(f->txtDate1->Value(), QStringLiteral("2024/03/07"));
    EXPECT_EQ(f->txtDate2->Value(), QStringLiteral("2024/03/07"));
    // The two seeded branches plus the all-branches entry, whose item data 0 is what choose() uses
    // for every branch.
    ASSERT_EQ(f->CboBranch->listCount(), 3);
    EXPECT_EQ(f->CboBranch->list(2), QStringLiteral("_الكل_"));
    EXPECT_EQ(f->CboBranch->itemData(2), 0);
    // The first item, branch 1, is selected on load.
    EXPECT_EQ(f->CboBranch->listIndex(), 0);
    EXPECT_EQ(f->CboBranch->itemData(0), 1);

    // A Hijri company sees today in its own calendar.
    cnn->execute(QStringLiteral("UPDATE SysInfo SET CalndrType = 1"));
    auto h = window();
    EXPECT_EQ(h->txtDate1->CalendarType(), 1);
    // The same fixed today, converted by the calendar's own function.
    EXPECT_EQ(h->txtDate1->Value(), dates::GregorianToHijri(QStringLiteral("2024/03/07")));
}

TEST_F(FrmExportTest, TheFilterBindsTheBranchAndThePeriod)
{
    // One export: branch and bounds chosen, the filter text and parameters expected from the form,
    // and the IDs expected in file 5 (job orders) and file 6 (invoice lines).
    struct Case
    {
        long branch;
        QString from, to, filter;
        platform::Params params;
        QList<qint64> jobOrders, lines;
    };
    const QList<Case> cases = {
        {3,
         "2004/01/01",
         "2004/12/31",
         "BranchID  = ? AND (fDate >= ?) AND (fDate <= ?)",
         {int64_t(3), QString("2004/01/01"), QString("2004/12/31")},
         {2, 3},
         {1}},
        {0,
         "",
         "2004/12/31",
         "BranchID  <> 0 AND (fDate <= ?)",
         {QString("2004/12/31")},
         {1, 2, 3, 5},
         {1, 3}},
        {0, "", "", "BranchID  <> 0", {}, {1, 2, 3, 4, 5}, {1, 2, 3}},
    };
    // Every prompt is answered Yes, which covers the folder-creation prompt of the first case;
    // later cases find the folder in place and overwrite its files.
    platform::ui::TestDriver::setMessageBoxHandler([](const auto&) { return platform::ui::vbYes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        auto f = window();
        f->txtExportPath->setText(out);
        choose(*f, c.branch, c.from, c.to);
        f->cmdOK->fireClick();
        EXPECT_EQ(f->ExportFilter, c.filter);
        ASSERT_EQ(f->ExportParams.size(), c.params.size());
        // Parameters are compared by their text, so the int64 branch and the text dates compare
        // the same way.
        for (int i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(f->ExportParams[i].value().toString(), c.params[i].value().toString());
        QStringList ids, lineIds;
        for (qint64 id : c.jobOrders)
            ids.append(QString::number(id));
        for (qint64 id : c.lines)
            lineIds.append(QString::number(id));
        EXPECT_EQ(column(readBack(file(5)), QStringLiteral("ID")), ids);
        EXPECT_EQ(column(readBack(file(6)), QStringLiteral("ID")), lineIds);
        // The same queries run here with bound values give the same rows.
        auto st = cnn->prepare(QStringLiteral("SELECT count(*) FROM JobOrder WHERE ") + c.filter);
        st.bindAll(c.params);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column(0).toLong(), c.jobOrders.size());
    }
}

TEST_F(FrmExportTest, TheSixFilesReadBackWithEveryValue)
{
    auto f = window();
    f->txtExportPath->setText(out);
    choose(*f, 3, "2004/01/01", "2004/12/31");
    // One queued Yes; the check that none is left pending shows the creation prompt was indeed
    // asked.
    TestDriver::queueAnswer(platform::ui::vbYes); // the folder does not exist yet: create it
    f->cmdOK->fireClick();
    EXPECT_EQ(TestDriver::pendingAnswers(), 0);
    // Hidden files are listed too, so anything left beside the six files would break the
    // comparison.
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, QStringList({"A00001.EXP", "A00002.EXP", "A00003.EXP", "A00004.EXP", "A00005.EXP",
                                  "A00006.EXP"}));
    // The table behind each file, in file order.
    const char* tables[6] = {"Branch", "Category", "Customer", "Provider", "JobOrder", "SInvSData"};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const ReadBack r = readBack(file(n));
        ASSERT_TRUE(r.ok);
        auto st = cnn->prepare(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(tables[n - 1]) +
                               QStringLiteral(" LIMIT 0"));
        // One AttributeType per column of the table, and the rs:number values run 1, 2, 3 in that
        // order.
        EXPECT_EQ(r.names.size(), st.columnCount());
        for (int i = 0; i < r.numbers.size(); ++i)
            EXPECT_EQ(r.numbers[i], QString::number(i + 1));
        // The schema check with xmllint runs only where it is installed.
        if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
            EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file(n)}), 0);
        }
    }
    const ReadBack branches = readBack(file(1));
    EXPECT_EQ(column(branches, QStringLiteral("AName")), QStringList({"الفرع الرئيسي", "فرع جدة"}));
    const ReadBack jobs = readBack(file(5));
    // The awkward text comes back unchanged, and the Null customer comes back as a missing
    // attribute.
    EXPECT_EQ(column(jobs, QStringLiteral("CustomerName")), QStringList({"O'Brien & <Co>", "<null>"}));
    const ReadBack lines = readBack(file(6));
    // The CR LF inside the description survives as it was stored.
    EXPECT_EQ(column(lines, QStringLiteral("Description")), QStringList({"سطر\r\nثان"}));

    // The whole tables do not depend on the branch or the period.
    QList<QByteArray> before;
    // Files 1 to 4 hold whole tables: a second export with all branches and no period must rewrite
    // them byte for byte.
    for (int n = 1; n <= 4; ++n)
        before.append(bytesOf(file(n)));
    choose(*f, 0, "", "");
    f->cmdOK->fireClick();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(bytesOf(file(n)), before[n - 1]) << n;
    // Orders 1 to 5; order 6, with branch 0, stays out even with no bounds.
    EXPECT_EQ(readBack(file(5)).rows.size(), 5);
}

TEST_F(FrmExportTest, OtherFilesSurviveAndAFailureLeavesThePreviousExportWhole)
{
    // A file and a folder of the user's own are put in the export folder before any export; the
    // folder then already exists, so no creation prompt comes.
    QDir().mkpath(out);
    QFile mine(out + QStringLiteral("/mine.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("keep");
    mine.close();
    QDir().mkpath(out + QStringLiteral("/sub"));
    auto f = window();
    f->txtExportPath->setText(out);
    choose(*f, 0, "", "");
    f->cmdOK->fireClick();
    f->cmdOK->fireClick(); // a second export right after the first
    // Neither export shows any message, not even a prompt.
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    EXPECT_EQ(bytesOf(out + QStringLiteral("/mine.txt")), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/sub")).isDir());
    // The six files of the second export, kept to compare after the failing one.
    QList<QByteArray> before;
    for (int n = 1; n <= 6; ++n)
        before.append(bytesOf(file(n)));

    // A text XML cannot hold: the export fails with a message and the previous files stay whole.
    cnn->execute(QStringLiteral("UPDATE SInvSData SET Description = 'a' || char(1) || 'b' WHERE ID = 1"));
    // Branch changes too, so file 1 would differ if it were replaced; its bytes staying the same
    // shows no file of the failing export takes the place of the previous ones.
    cnn->execute(QStringLiteral("UPDATE Branch SET AName = 'تغير' WHERE ID = 1"));
    // Answers the error message the failure shows.
    TestDriver::queueAnswer(platform::ui::vbOK);
    f->cmdOK->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    // The one message carries the critical icon and names the column that held the character.
    EXPECT_TRUE(TestDriver::shown()[0].buttons & platform::ui::vbCritical);
    EXPECT_TRUE(TestDriver::shown()[0].prompt.contains(QStringLiteral("Description")))
        << TestDriver::shown()[0].prompt.toStdString();
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(bytesOf(file(n)), before[n - 1]) << n;
    // Seven files exactly: nothing partial or temporary is left beside the previous export.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 7); // the six and mine.txt
}

TEST_F(FrmExportTest, FailuresAreToldInTheInterfacesLanguage)
{
    testkit::TempDir lang;
    // A writable copy of the translation database in its own temporary folder, for the English
    // pass.
    ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"),
                            lang.file(QStringLiteral("ZELQUA.DRV"))));
    QFile::setPermissions(lang.file(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
    // The bad character is in place for the first case; the size-limit case swaps it out and back.
    cnn->execute(QStringLiteral("UPDATE SInvSData SET Description = 'a' || char(1) || 'b' WHERE ID = 1"));
    QDir().mkpath(out);
    struct Case
    {
        const char* what;
        // An empty folder marks the case that runs under the file-size limit; the others export
        // into the existing folder.
        QString folder;          // empty: the export runs under a file-size limit
        QString arabic, english; // our sentence and its English wording
        QString then;            // what follows it
    };
    // Each case: the Arabic sentence, its English wording, and the tail the message must end with,
    // either the column and its code point or the system's own text for the write error.
    const QList<Case> cases = {
        {"a character XML cannot hold", out, QStringLiteral("يحتوي العمود على حرف لا يمكن حفظه في ملف XML :"),
         QStringLiteral("The column holds a character that XML cannot hold:"),
         QStringLiteral(" Description (U+0001)")},
        // A write the system refuses (a file-size limit standing in for a full disk): the system's
        // reason, never Qt's "Unknown error".
        {"a write the system refuses",
         {},
         QStringLiteral("تعذرت الكتابة في الملف :"),
         QStringLiteral("Cannot write the file:"),
         u'\n' + QString::fromLocal8Bit(std::strerror(EFBIG))},
    };
    // The Arabic pass runs with no translation connection; the English pass opens the copied
    // database.
    for (const QString& language : {QStringLiteral("A"), QStringLiteral("E")}) {
        platform::SettingsStore(SettingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), language);
        tools::context().langCnn.reset();
        if (language == QLatin1String("E"))
            ASSERT_TRUE(common::InitialLang(tools::context(), lang.file(QStringLiteral("ZELQUA.DRV"))));
        for (const Case& c : cases) {
            SCOPED_TRACE(language.toStdString() + " " + c.what);
            auto f = window();
            f->txtExportPath->setText(out);
            choose(*f, 0, "", "");
            TestDriver::clearShown();
            TestDriver::queueAnswer(platform::ui::vbOK);
            // The bad text is replaced by 'ab' so the export gets as far as writing; a 1000-byte
            // limit then makes a write fail with EFBIG. The limit ends with its scope, before the
            // bad text is put back for the next case.
            if (c.folder.isEmpty()) {
                cnn->execute(QStringLiteral("UPDATE SInvSData SET Description = 'ab' WHERE ID = 1"));
                {
                    testkit::FileSizeLimit limit;
                    limit.limit(1000);
                    f->cmdOK->fireClick();
                }
                cnn->execute(
                    QStringLiteral("UPDATE SInvSData SET Description = 'a' || char(1) || 'b' WHERE ID = 1"));
            } else {
                f->cmdOK->fireClick();
            }
            // Exactly one message; it must start with the sentence in the chosen language, hold
            // nothing of the other one, end with the case's tail and never say "Unknown error".
            ASSERT_EQ(TestDriver::shown().size(), 1);
            const QString shown = TestDriver::shown()[0].prompt;
            const bool english = language == QLatin1String("E");
            EXPECT_TRUE(shown.startsWith(english ? c.english : c.arabic)) << shown.toStdString();
            EXPECT_FALSE(shown.contains(english ? c.arabic : c.english)) << shown.toStdString();
            if (!c.then.isEmpty()) EXPECT_TRUE(shown.endsWith(c.then)) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("Unknown error"))) << shown.toStdString();
        }
    }
    // The copied database's folder is removed when this test returns, so its connection is closed
    // first.
    tools::context().langCnn.reset();
}

TEST_F(FrmExportTest, EmptyOrMissingFolderAndTheFolderButton)
{
    auto f = window();
    // An empty folder box: the export stops with a message in the default language.
    f->txtExportPath->setText(QString());
    TestDriver::queueAnswer(platform::ui::vbOK);
    f->cmdOK->fireClick();
    ASSERT_EQ(TestDriver::shown().size(), 1);
    EXPECT_EQ(TestDriver::shown()[0].prompt, QStringLiteral("يجب تحديد مسار/موقع تصدير البيانات"));

    f->txtExportPath->setText(out);
    // Declining to create the missing folder leaves nothing on disk.
    TestDriver::queueAnswer(platform::ui::vbNo);
    f->cmdOK->fireClick();
    EXPECT_FALSE(QFileInfo::exists(out));

    QString startedAt;
    QString chosen = dir.path() + QStringLiteral("/pick");
    // Records the folder the chooser starts from and returns whatever chosen holds at the time of
    // the click.
    tools::folderChooser() = [&](QWidget*, const QString&, const QString& start) {
        startedAt = start;
        return chosen;
    };
    // The chooser starts at the folder in the box; its answer gets "/Export" added and is both
    // shown and saved as ExportPath.
    f->CmdSaveWave->fireClick();
    EXPECT_EQ(startedAt, out);
    EXPECT_EQ(f->txtExportPath->text(), chosen + QStringLiteral("/Export"));
    EXPECT_EQ(
        platform::SettingsStore(SettingsName).value(QStringLiteral("Setting"), QStringLiteral("ExportPath")),
        chosen + QStringLiteral("/Export"));
    // A one-character answer is ignored, as is an empty one, which stands for a cancelled chooser.
    chosen = QStringLiteral("/");
    f->CmdSaveWave->fireClick(); // one character: nothing changes
    EXPECT_EQ(f->txtExportPath->text(), dir.path() + QStringLiteral("/pick/Export"));
    chosen = QString();
    f->CmdSaveWave->fireClick();
    EXPECT_EQ(f->txtExportPath->text(), dir.path() + QStringLiteral("/pick/Export"));
}

TEST_F(FrmExportTest, PicturesInBothLanguages)
{
    // A fixed today, so the date boxes read the same in every picture.
    dates::setTodayOverride(QDate(2024, 3, 7));
    // A copy of the translation database: the program adds texts it meets to it.
    const QString lang = dir.path() + QStringLiteral("/ZELQUA.DRV");
    ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang));
    QFile::setPermissions(lang, QFile::ReadOwner | QFile::WriteOwner);
    // Both passes use the copied database; the language setting alone decides which texts appear.
    ASSERT_TRUE(common::InitialLang(tools::context(), lang));
    struct Wanted
    {
        QString language, caption, frame, folder, period, branch;
        Qt::LayoutDirection direction;
    };
    const Wanted cases[] = {
        {QStringLiteral("A"), QStringLiteral("تصدير البيانات"), QStringLiteral("تصدير الى :"),
         QStringLiteral("المجلد :"), QStringLiteral("الفترة :"), QStringLiteral("الفرع :"), Qt::RightToLeft},
        {QStringLiteral("E"), QStringLiteral("Export data"), QStringLiteral("Export to:"), QStringLiteral("Folder:"),
         QStringLiteral("Period:"), QStringLiteral("Branch:"), Qt::LeftToRight},
    };
    for (const Wanted& w : cases) {
        SCOPED_TRACE(w.language.toStdString());
        platform::SettingsStore(SettingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), w.language);
        auto f = window();
        f->txtExportPath->setText(out);
        EXPECT_EQ(f->caption(), w.caption);
        EXPECT_EQ(f->Frame2->caption(), w.frame);
        EXPECT_EQ(f->Label2->caption(), w.folder);
        EXPECT_EQ(f->Frame1->caption(), w.period);
        EXPECT_EQ(f->Label1[8]->caption(), w.branch);
        // The labels and the branch box that must take the language's layout direction.
        const std::initializer_list<platform::ui::Control*> directed{f->Label2, f->Label1[0], f->Label1[8],
                                                                     f->CboBranch};
        for (platform::ui::Control* c : directed)
            EXPECT_EQ(c->widget()->layoutDirection(), w.direction) << c->name().toStdString();
        // Each label stands before its field in reading order: right of it in Arabic, left in English.
        const bool rtl = w.direction == Qt::RightToLeft;
        // Reading order decides sides: with right-to-left each label and the OK button lie right
        // of their partners.
        EXPECT_EQ(f->Label2->left() > f->txtExportPath->left(), rtl);
        EXPECT_EQ(f->Label1[8]->left() > f->CboBranch->left(), rtl);
        EXPECT_EQ(f->cmdOK->left() > f->cmdCancel->left(), rtl) << "OK comes first in reading order";
        // Setting TALLEX_SNAP_DIR keeps the pictures in that folder; otherwise they go to the
        // temporary folder and vanish with it.
        const QString dirName = qEnvironmentVariable("TALLEX_SNAP_DIR");
        const QString path = (dirName.isEmpty() ? dir.path() : dirName) +
                             QStringLiteral("/FrmExport_%1.png").arg(w.language);
        ASSERT_TRUE(platform::ui::grabToPng(f.get(), path));
        testkit::expectNoOverlaps(*f);
        const QImage img(path);
        ASSERT_FALSE(img.isNull());
        // A width check that shows the grab held a real window and not an empty picture.
        EXPECT_GT(img.width(), 300);
    }
}
