// StartLock: its set-up steps, its two early returns and their boxes, and the closing window.
#include "closing/GetLock.h"

#include "closing/closing_context.h"
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>

using platform::ui::TestDriver;

namespace {

// Settings root handed to StartLock as its ini argument; settings() reads and writes through this
// same root, so whatever a test stores here is what StartLock reads.
const QString Settings = QStringLiteral("QUORVEX\\TALLEX2");
// Registered in SetUp against the fixture company file and passed by start() by default; the
// data-source test later re-registers it against a file that does not exist.
const QString Dsn = QStringLiteral("HOSTDSN");

class StartLockTest : public ::testing::Test
{
protected:
    testkit::ScopedSettingsRoot root;
    platform::ui::UiTestScope ui;
    testkit::TempDir product;
    fixtures::CompanyFile file;
    QString appPath;

    void SetUp() override
    {
        // The trailing slash lets tests build paths by plain appending, as in appPath +
        // "ZELQUA.DRV" and the expected DataFolder appPath + "Files/".
        appPath = product.path() + u'/';
        const QString lang = appPath + QStringLiteral("ZELQUA.DRV");
        // StartLock looks for the translation database under appPath, so a copy is placed there;
        // the missing-database test deletes this copy.
        ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang));
        // QFile::copy keeps the source's permissions, so the copy is made owner-writable; the
        // English test needs this to edit its Lang table.
        QFile::setPermissions(lang, QFile::ReadOwner | QFile::WriteOwner);
        platform::DataSources::registerSource(Dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"),
                                              file.path());
        // Seeds the SysInfo values the first test reads back from the state: the fiscal year
        // bounds, calendar type 1 and auto-change -1, which the state holds as true.
        file.exec(QStringLiteral("UPDATE SysInfo SET StartYear = '2025/01/01', EndYear = '2025/12/31', "
                                 "CalndrType = 1, CalndrAutoChange = -1"));
        // "old" acts as a marker. A run that completes clears it, and a run that returns early
        // leaves "old" in place.
        settings().setValue(QStringLiteral("Setting"), QStringLiteral("TransferNewFile"),
                            QStringLiteral("old"));
        // Only boxes from this test count, because lastShown() is read after StartLock returns.
        TestDriver::clearShown();
    }
    void TearDown() override
    {
        // The closing state and context are process-wide, so they and both connections are reset
        // to keep one test's results out of the next.
        closing::state() = closing::ClosingContext();
        closing::context().cnn.reset();
        closing::context().langCnn.reset();
    }

    // A fresh store over the same root on every call, so each read sees the latest write.
    platform::SettingsStore settings() const { return platform::SettingsStore(Settings); }
    QString transfer() const
    {
        // The "none" default tells a missing key apart from an empty one; the success test expects
        // an empty string, so StartLock stores an empty value rather than removing the key.
        return settings().value(QStringLiteral("Setting"), QStringLiteral("TransferNewFile"),
                                QStringLiteral("none"));
    }

    // Runs StartLock; answers whether the closing window was shown. A window that is not expected
    // and shows anyway fails the test (nothing answers it).
    bool start(QString dsn = Dsn, bool expectWindow = true)
    {
        bool shown = false;
        // The handler is registered only when the window is expected. It records the window and
        // unloads it so StartLock's modal call returns. With no handler, the window has nothing to
        // answer it.
        if (expectWindow)
            TestDriver::onModal(QStringLiteral("Frm_Locked"), [&](platform::ui::Form& f) {
                shown = true;
                f.unload();
            });
        // Local copies are passed so that StartLock cannot change the fixture's appPath or
        // Settings through its arguments.
        QString path = appPath, ini = Settings;
        closing::GetLock().StartLock(path, ini, dsn);
        return shown;
    }
};

} // namespace

TEST_F(StartLockTest, SetsUpTheClosingAndShowsItsWindow)
{
    // Expected formats: a missing or "0" setting gives two places, and "1" or "2" give three.
    const struct
    {
        const char* decimal; // nullptr: not stored
        const char* format;
    } cases[] = {{nullptr, "0.00"}, {"0", "0.00"}, {"1", "0.000"}, {"2", "0.000"}};
    for (const auto& c : cases) {
        // Keys are only ever set, never removed, so the missing case must run first; each later
        // case overwrites the one before.
        if (c.decimal)
            settings().setValue(QStringLiteral("Setting"), QStringLiteral("Decimal"),
                                QString::fromLatin1(c.decimal));
        // Each successful run clears the marker, so it is put back before every round.
        settings().setValue(QStringLiteral("Setting"), QStringLiteral("TransferNewFile"),
                            QStringLiteral("old"));
        EXPECT_TRUE(start());
        EXPECT_EQ(closing::state().AmountFormat, QString::fromLatin1(c.format))
            << (c.decimal ? c.decimal : "missing");
        EXPECT_EQ(transfer(), QString());
    }
    // The remaining checks read the state left by the last round.
    const closing::ClosingContext& s = closing::state();
    EXPECT_EQ(s.FiscalYearStart, QStringLiteral("2025/01/01"));
    EXPECT_EQ(s.FiscalYearEnd, QStringLiteral("2025/12/31"));
    EXPECT_EQ(s.CompanyCalendarType, 1);
    EXPECT_TRUE(s.CompanyCalendarAutoChange);
    EXPECT_EQ(s.MsgRtlFlags, 0x180000);
    // With no Path_Files setting stored, the data folder defaults to appPath + "Files/"; the next
    // test stores one.
    EXPECT_EQ(s.DataFolder, appPath + QStringLiteral("Files/"));
    ASSERT_TRUE(s.CompanyConnection);
    EXPECT_EQ(s.CompanyConnection->path(), file.path());
    // The ini argument is kept in the shared context.
    EXPECT_EQ(closing::context().iniPath, Settings);
}

TEST_F(StartLockTest, TheFiscalYearIsHeldInTenCharacters)
{
    // A file whose year columns take longer texts than the product writes.
    file.exec(QStringLiteral("DROP TABLE SysInfo"));
    // TEXT columns with no length accept values longer than ten characters.
    file.exec(QStringLiteral("CREATE TABLE SysInfo (StartYear TEXT, EndYear TEXT, CalndrType INTEGER, "
                             "CalndrAutoChange YESNO)"));
    // The start text is sixteen characters long and the end text seven.
    file.exec(QStringLiteral("INSERT INTO SysInfo VALUES ('2025/01/01 extra', '2025/12', 0, 0)"));
    // A stored Path_Files replaces the default data folder exactly as written.
    settings().setValue(QStringLiteral("Setting"), QStringLiteral("Path_Files"),
                        QStringLiteral("/data/files/"));
    EXPECT_TRUE(start());
    EXPECT_EQ(closing::state().FiscalYearStart, QStringLiteral("2025/01/01"));
    // The start is cut to its first ten characters, and the seven-character end is padded with
    // three spaces to make ten.
    EXPECT_EQ(closing::state().FiscalYearEnd, QStringLiteral("2025/12   "));
    EXPECT_EQ(closing::state().DataFolder, QStringLiteral("/data/files/"));
}

TEST_F(StartLockTest, AMissingTranslationDatabaseStopsBeforeAnySetting)
{
    QFile::remove(appPath + QStringLiteral("ZELQUA.DRV"));
    // This OK answers the error box; start(Dsn, false) registers no window handler.
    TestDriver::queueAnswer(platform::ui::vbOK);
    start(Dsn, false);
    const auto box = TestDriver::lastShown();
    EXPECT_EQ(box.prompt, appPath + QStringLiteral("ZELQUA.DRV\nخطأ أثناء القراءة من الملف"));
    EXPECT_EQ(box.buttons, 0);
    // StartLock stopped before clearing the marker and before opening the company connection.
    EXPECT_EQ(transfer(), QStringLiteral("old"));
    EXPECT_FALSE(closing::state().CompanyConnection);
}

TEST_F(StartLockTest, AnUnknownDataSourceShowsTheErrorAndReturns)
{
    // In English, the heading comes from the translation database.
    settings().setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("E"));
    {
        // The block ends this connection before StartLock opens the same file.
        auto lang = platform::Connection::open(appPath + QStringLiteral("ZELQUA.DRV"));
        // The row is deleted first so that the insert leaves a single row for that text.
        lang->execute(QStringLiteral("DELETE FROM Lang WHERE Ara = ?"),
                      {platform::Variant(QStringLiteral("حدث الخطأ التالي:"))});
        lang->execute(QStringLiteral("INSERT INTO Lang (Ara, Eng) VALUES (?, ?)"),
                      {platform::Variant(QStringLiteral("حدث الخطأ التالي:")),
                       platform::Variant(QStringLiteral("The following error occurred: "))});
    }
    TestDriver::queueAnswer(platform::ui::vbOK);
    // A name that was never registered makes the company connection fail, and StartLock shows the
    // driver's message after the heading and a newline.
    start(QStringLiteral("NO-SUCH-DSN"), false);
    const auto box = TestDriver::lastShown();
    EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("The following error occurred:")))
        << box.prompt.toStdString();
    EXPECT_TRUE(box.prompt.contains(u'\n'));
    EXPECT_TRUE(box.prompt.contains(QStringLiteral("Data source name not found")));
    EXPECT_EQ(box.buttons, platform::ui::vbCritical); // no reading flags in English
    EXPECT_EQ(transfer(), QStringLiteral("old"));
    EXPECT_FALSE(closing::state().CompanyConnection);

    // A name that leads to a file that is gone fails the same way.
    platform::DataSources::registerSource(Dsn, QStringLiteral("Microsoft Access Driver (*.mdb)"),
                                          product.file(QStringLiteral("GONE.MDB")));
    // The box is answered in the same way; the result must match the unknown-name case, with the
    // marker untouched.
    TestDriver::queueAnswer(platform::ui::vbOK);
    start(Dsn, false);
    EXPECT_EQ(TestDriver::lastShown().buttons, platform::ui::vbCritical);
    EXPECT_EQ(transfer(), QStringLiteral("old"));
}
