// The closing's data helpers: data source registration, list filling, status line, copy and move.
#include "closing/data_helpers.h"

#include "closing/closing_context.h"
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include "testkit/sqlite_shell.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using platform::ui::TestDriver;
namespace ui = platform::ui;

namespace {

// Returns the whole file, or the marker "<missing>" when it cannot be opened, so a comparison with
// expected bytes fails visibly instead of matching an empty result.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncate makes a shorter write replace all older content; a failed ASSERT_TRUE here returns only
// from this helper, and the calling test carries on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Each name is registered twice with different files; the second call must replace the entry
// rather than add one, so find() reports B.MDB and the Access driver.
TEST(ClosingDataHelpers, RegisteringAgainPointsTheNameAtTheNewFile)
{
    testkit::ScopedSettingsRoot root;
    // Both names are checked under the same rules, except that WorkDataSource has no Uid and
    // HOSTDSN has "Admin".
    for (const QString& name : {closing::WorkDataSource, QStringLiteral("HOSTDSN")}) {
        ASSERT_TRUE(closing::RegisterAccessDsn(name, QStringLiteral("/data/A.MDB")));
        ASSERT_TRUE(closing::RegisterAccessDsn(name, QStringLiteral("/data/B.MDB")));
        const auto source = platform::DataSources::find(name);
        ASSERT_TRUE(source.has_value());
        EXPECT_EQ(source->dataFile, QStringLiteral("/data/B.MDB"));
        EXPECT_EQ(source->driver, closing::AccessDriver);
        // The host's name keeps its user; neither carries a password.
        EXPECT_EQ(source->attribute(QStringLiteral("Uid")),
                  name == closing::WorkDataSource ? QString() : QStringLiteral("Admin"));
        EXPECT_EQ(source->attribute(QStringLiteral("Pwd")), QString());
    }
}

TEST(ClosingDataHelpers, AFailedRegistrationAnswersFalseAndLeadsNowhereNew)
{
    ui::UiTestScope scope;
    testkit::ScopedSettingsRoot root;
    ASSERT_TRUE(closing::RegisterAccessDsn(QStringLiteral("HOSTDSN"), QStringLiteral("/data/OLD.MDB")));
    // The store cannot be written: its file's place is taken by a folder.
    const QString store = platform::DataSources::filePath();
    // The store's bytes are kept before its file is replaced by a folder, so the earlier
    // registration can be written back and checked afterwards.
    const QByteArray saved = readAll(store);
    ASSERT_TRUE(QFile::remove(store));
    // A child inside the path leaves a non-empty folder where the store's file was, so the store
    // cannot be written.
    ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/blocked")));
    // A failed registration is expected to show a box; the queued OK answers it instead of a user.
    TestDriver::queueAnswer(ui::vbOK);
    EXPECT_FALSE(closing::RegisterAccessDsn(QStringLiteral("HOSTDSN"), QStringLiteral("/data/NEW.MDB")));
    const auto box = TestDriver::lastShown();
    EXPECT_TRUE(box.prompt.startsWith(QStringLiteral("Error number: "))) << box.prompt.toStdString();
    // The carriage return separates the error number's line from the rest of the prompt.
    EXPECT_TRUE(box.prompt.contains(u'\r'));
    EXPECT_EQ(box.buttons, ui::vbOKOnly);
    // The folder is removed and the saved bytes restored before the lookup, so OLD.MDB there shows
    // the failed call changed nothing.
    ASSERT_TRUE(QDir(store).removeRecursively());
    write(store, saved);
    EXPECT_EQ(platform::DataSources::dataFile(QStringLiteral("HOSTDSN")), QStringLiteral("/data/OLD.MDB"));

    // An empty name is refused the same way.
    TestDriver::queueAnswer(ui::vbOK);
    EXPECT_FALSE(closing::RegisterAccessDsn(QString(), QStringLiteral("/data/NEW.MDB")));
    // For the empty name the prompt's first line is error number 5.
    EXPECT_TRUE(TestDriver::lastShown().prompt.startsWith(QStringLiteral("Error number: 5\r")));
}

TEST(ClosingDataHelpers, FillListFromTableSkipsNullNamesAndKeepsTheChoice)
{
    testkit::ScopedSettingsRoot root;
    fixtures::CompanyFile file;
    // Row 7 has no AName and row 9 has no EName, so which rows are listed depends on the language.
    file.exec(QStringLiteral(
        "INSERT INTO Branch (ID, AName, EName) VALUES (5, 'الخامس', 'Fifth'), (7, NULL, 'Seventh'), "
        "(9, 'التاسع', NULL)"));
    auto cnn = platform::Connection::open(file.path());
    // FillListFromTable reads the language from the store named by iniPath, so the later write
    // under the same name switches it to English.
    closing::context().iniPath = QStringLiteral("ClosingListTest");

    ui::Form form(QStringLiteral("FrmList"));
    auto* combo = form.add<ui::ComboBox>(QStringLiteral("Combo1"), {}, ui::ComboBox::DropDownCombo);
    closing::FillListFromTable(combo, QStringLiteral("Branch"), cnn);
    QList<long> ids;
    for (int i = 0; i < combo->listCount(); ++i)
        ids << combo->itemData(i);
    // ID 1 comes from the fixture, and 5 and 9 were added above; 7 is skipped because its Arabic
    // name is NULL. itemData holds the ID and list() the name.
    EXPECT_EQ(ids, (QList<long>{1, 5, 9}));
    EXPECT_EQ(combo->list(1), QStringLiteral("الخامس"));
    // Right after filling, nothing is chosen and GetComboID answers -1.
    EXPECT_EQ(closing::GetComboID(combo), -1);

    // A choice still present stays; a typed text stays when nothing was chosen.
    combo->setListIndex(2);
    closing::FillListFromTable(combo, QStringLiteral("Branch"), cnn);
    EXPECT_EQ(closing::GetComboID(combo), 9);
    // With no choice, the refill keeps the typed text and GetComboID stays -1.
    combo->setListIndex(-1);
    combo->setText(QStringLiteral("typed"));
    closing::FillListFromTable(combo, QStringLiteral("Branch"), cnn);
    EXPECT_EQ(closing::GetComboID(combo), -1);
    EXPECT_EQ(combo->text(), QStringLiteral("typed"));
    // A choice that is gone leaves none chosen.
    combo->setListIndex(2);
    file.exec(QStringLiteral("DELETE FROM Branch WHERE ID = 9"));
    closing::FillListFromTable(combo, QStringLiteral("Branch"), cnn);
    EXPECT_EQ(closing::GetComboID(combo), -1);

    // In English the English names are listed.
    platform::SettingsStore(QStringLiteral("ClosingListTest"))
        .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("E"));
    auto* list = form.add<ui::ListBox>(QStringLiteral("List1"));
    closing::FillListFromTable(list, QStringLiteral("Branch"), cnn);
    ASSERT_EQ(list->listCount(), 3);
    EXPECT_EQ(list->itemData(2), 7);
    EXPECT_EQ(list->list(2), QStringLiteral("Seventh"));
    // context() is shared by all tests, so iniPath is cleared to keep later tests off this store.
    closing::context().iniPath.clear();
}

TEST(ClosingDataHelpers, ShowStatusWritesTheStatusLine)
{
    ui::Form form(QStringLiteral("Frm_Locked"));
    auto* label = form.add<ui::Label>(QStringLiteral("lblStatus"));
    // setStatusLabel(nullptr) at the end clears the shared label again before the form is
    // destroyed.
    closing::ShowStatus(QStringLiteral("nowhere")); // no status line yet: nothing happens
    closing::setStatusLabel(label);
    closing::ShowStatus(QStringLiteral("تجميع حساب المتاجره 50 % "));
    EXPECT_EQ(label->caption(), QStringLiteral("تجميع حساب المتاجره 50 % "));
    closing::setStatusLabel(nullptr);
}

// A data file that another program (the sqlite3 shell) is writing is not replaced by a copy; its
// commit lands in the file that stays.
TEST(ClosingDataHelpers, CopyNeverReplacesAFileAnotherProgramIsWriting)
{
    testkit::TempDir dir;
    const QString a = dir.file(QStringLiteral("A.MDB")), b = dir.file(QStringLiteral("B.MDB"));
    // Both files become real databases with a table T, so the shell can open a write on B.
    for (const QString& f : {a, b}) {
        platform::OpenOptions o;
        o.create = true;
        platform::Connection::open(f, o)->execute(QStringLiteral("CREATE TABLE T (V TEXT)"));
    }
    testkit::SqliteShell other(b);
    // An empty answer means the shell opened the write; it holds an uncommitted insert of "kept"
    // into B.
    EXPECT_EQ(other.beginWrite(QStringLiteral("T"), QStringLiteral("V"), QStringLiteral("kept")), QString());
    // While B is being written, the copy answers 0 and leaves B in place.
    EXPECT_EQ(closing::CopyFileTo(a, b), 0);
    // The commit still lands, and reading "kept" back shows that B is the same file the shell had
    // open.
    EXPECT_EQ(other.run(QStringLiteral("COMMIT; SELECT V FROM T;")), QStringLiteral("kept"));
    // Only the two files are left: no temporary file remains beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("A.MDB"), QStringLiteral("B.MDB")}));
    // Once it has committed, the copy replaces the file.
    EXPECT_EQ(closing::CopyFileTo(a, b), 1);
    // After the commit the copy answers 1 and B becomes A's copy, whose T is empty, so the count
    // is 0.
    EXPECT_EQ(platform::Connection::open(b)->scalar(QStringLiteral("SELECT count(*) FROM T")).toLong(), 0);
}

TEST(ClosingDataHelpers, CopyReplacesAndMoveNeverDoes)
{
    testkit::TempDir dir;
    const QString a = dir.file(QStringLiteral("A.MDB")), b = dir.file(QStringLiteral("B.MDB"));
    write(a, "new");
    write(b, "old");
    // The copy overwrites an existing target and keeps its source.
    EXPECT_EQ(closing::CopyFileTo(a, b), 1);
    EXPECT_EQ(readAll(b), QByteArray("new"));
    EXPECT_EQ(readAll(a), QByteArray("new"));
    // A missing source or a missing target folder answers 0 and leaves B as it was.
    EXPECT_EQ(closing::CopyFileTo(dir.file(QStringLiteral("none")), b), 0);
    EXPECT_EQ(closing::CopyFileTo(a, dir.file(QStringLiteral("no/such/folder/X.MDB"))), 0);
    EXPECT_EQ(readAll(b), QByteArray("new"));

    write(b, "kept");
    // A move onto an existing file answers 0 and changes neither file.
    EXPECT_EQ(closing::MoveFileTo(a, b), 0);
    EXPECT_EQ(readAll(a), QByteArray("new"));
    EXPECT_EQ(readAll(b), QByteArray("kept"));
    const QString c = dir.file(QStringLiteral("C.MDB"));
    // A move to a free name answers 1 and removes the source; moving the now-missing source again
    // answers 0.
    EXPECT_EQ(closing::MoveFileTo(a, c), 1);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(readAll(c), QByteArray("new"));
    EXPECT_EQ(closing::MoveFileTo(a, c), 0);
    // Nothing is left behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}
