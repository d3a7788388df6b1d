// TallexTools: the hand-over shared by every object, the calling order, and the members that
// forward to work this build does not carry yet.
#include "tools_fixture.h"

#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace toolstest;
using platform::Error;
using tools::TallexTools;

namespace {

// The error a call raises; fails the test when it raises none.
Error errorOf(const std::function<void()>& call)
{
    // Only platform::Error is caught here; any other exception leaves errorOf and fails the test
    // on its own.
    try {
        call();
    } catch (const Error& e) {
        return e;
    }
    // When the call raises nothing, the failure is recorded and a number-0 error is returned so
    // that the caller's checks still have a value to compare.
    ADD_FAILURE() << "the call raised no error";
    return Error(0, QStringLiteral("none"));
}

QString sysInfoName(TallexTools& t)
{
    QString condition;
    // The empty condition reads Name from SysInfo with no filter. The UPDATE statements in these
    // tests set every row, so whichever row comes back carries the expected name.
    return t.GetFieldValue(QStringLiteral("SysInfo"), QStringLiteral("Name"), condition);
}

} // namespace

TEST_F(ToolsTest, HandOverThroughOneObjectIsSeenThroughAnother)
{
    company->exec(QStringLiteral("UPDATE SysInfo SET Name = 'شركة أ'"));
    TallexTools first;
    TallexTools second;
    // Only first is handed the connection and settings name. second must still see them, because
    // every object reads the one process-wide tools::context().
    handOver(first);

    EXPECT_EQ(sysInfoName(second), QStringLiteral("شركة أ"));
    // The settings name too: the second object reads the language under it.
    platform::SettingsStore(SettingsName)
        .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), "A");
    // With the language "A", GetLangMsg answers its input unchanged. This shows that second reads
    // under the settings name that was handed only to first.
    EXPECT_EQ(second.GetLangMsg(QStringLiteral("حفظ")), QStringLiteral("حفظ"));
    // An object created after the hand-over sees it as well.
    TallexTools third;
    EXPECT_EQ(sysInfoName(third), QStringLiteral("شركة أ"));
}

TEST_F(ToolsTest, SecondInitialCnnReplacesTheFirstConnection)
{
    // A second company file with its own Name lets the test tell the two connections apart by what
    // sysInfoName reads.
    fixtures::CompanyFile other;
    other.exec(QStringLiteral("UPDATE SysInfo SET Name = 'الثانية'"));
    company->exec(QStringLiteral("UPDATE SysInfo SET Name = 'الأولى'"));
    auto secondCnn = platform::Connection::open(other.path());

    TallexTools a;
    TallexTools b;
    handOver(a);
    EXPECT_EQ(sysInfoName(b), QStringLiteral("الأولى"));
    // b replaces the connection in the shared context, so a, which was handed the first file, now
    // reads the second one.
    b.InitialCnn(secondCnn);

    EXPECT_EQ(sysInfoName(a), QStringLiteral("الثانية"));
    // The library let go of the first connection: only the host holds it now.
    EXPECT_EQ(cnn.use_count(), 1);
    EXPECT_EQ(tools::context().cnn, secondCnn);
}

TEST_F(ToolsTest, SeTAppPathKeepsItsValuesUnchangedAndTheLastCallWins)
{
    TallexTools a;
    TallexTools b;
    // a passes a path with a trailing separator. b's call then overwrites all three values,
    // because both objects write the same context.
    a.SeTAppPath(QStringLiteral("/opt/first/"), QStringLiteral("FIRST"), QStringLiteral("DSN1"));
    b.SeTAppPath(QStringLiteral("/opt/product"), SettingsName, QStringLiteral("TALLEX2"));

    const common::LibraryContext& c = tools::context();
    EXPECT_EQ(c.appPath, QStringLiteral("/opt/product")); // no separator added
    EXPECT_EQ(c.iniPath, SettingsName);
    EXPECT_EQ(c.odbcName, QStringLiteral("TALLEX2"));
}

TEST_F(ToolsTest, HandOverMembersComeInAnyOrder)
{
    company->exec(QStringLiteral("UPDATE SysInfo SET Name = 'ترتيب'"));
    TallexTools t;
    t.SeTAppPath(product.path() + QStringLiteral("/"), SettingsName, QStringLiteral("TALLEX2"));
    t.SetAppTitle(QStringLiteral("تالكس"));
    EXPECT_EQ(t.GetLangMsg(QStringLiteral("نص")), QStringLiteral("نص")); // settings only: works
    // The connection comes last, after the path and title calls. The data read still works without
    // repeating those calls.
    t.InitialCnn(cnn);
    EXPECT_EQ(sysInfoName(t), QStringLiteral("ترتيب"));
}

TEST_F(ToolsTest, MembersThatNeedAHandOverNameItWhenItIsMissing)
{
    TallexTools t;
    struct Case
    {
        const char* member;
        int number;
        std::function<void()> call;
    };
    platform::ui::Form form(QStringLiteral("FrmTest"));
    auto* combo = form.add<platform::ui::ComboBox>(QStringLiteral("Combo1"));
    // Each case pairs a member with the error number it must raise before any hand-over. The data
    // members expect 91, and the language, font and language-form members expect 5.
    const QList<Case> cases = {
        {"GetFieldValue", 91, [&] { sysInfoName(t); }},
        {"FillCombo", 91,
         [&] {
             t.FillCombo(combo, QStringLiteral("Branch"), QStringLiteral("AName"), QStringLiteral("ID"), 0);
         }},
        {"HardLockTable000", 91,
         [&] { t.HardLockTable000(QStringLiteral("Lock"), QStringLiteral("Class")); }},
        {"HardLockTable", 91,
         [&] { t.HardLockTable(QStringLiteral("Lock"), QStringLiteral("Class"), QStringLiteral("u")); }},
        {"GetLangMsg", 5, [&] { t.GetLangMsg(QStringLiteral("نص")); }},
        {"SetFormFont", 5, [&] { t.SetFormFont(&form); }},
        {"ShowLanguageFrm", 5, [&] { t.ShowLanguageFrm(); }},
        {"GetSubCards1", 91, [&] { t.GetSubCards1(1, QStringLiteral("1"), true); }},
        {"Get_Fathers", 91, [&] { t.Get_Fathers(QStringLiteral("1"), 1, true); }},
        {"GetCostIdOfAcc", 91, [&] { t.GetCostIdOfAcc(1, 1); }},
        {"UpdateSubCardsID", 91, [&] { t.UpdateSubCardsID(QStringLiteral("1"), 1, true, nullptr, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const Error e = errorOf(c.call);
        EXPECT_EQ(e.number(), c.number);
        // The description must begin with the member's name and a colon, so each error names the
        // member that was called too early.
        EXPECT_TRUE(e.description().startsWith(QString::fromLatin1(c.member) + QLatin1Char(':')))
            << e.description().toStdString();
    }
}

TEST_F(ToolsTest, MembersThatNeedNoHandOverWorkBeforeIt)
{
    TallexTools t;
    // A fresh object with nothing handed over can still make a temporary file. The test removes
    // that file again.
    const QString temp = t.GetTempFile();
    EXPECT_TRUE(QFileInfo(temp).isFile());
    QFile::remove(temp);

    QString dir = product.path() + QStringLiteral("/a/b");
    // CreateDir makes the nested folders, answers -1, and appends a separator to its argument in
    // place, as the next check shows.
    EXPECT_EQ(t.CreateDir(dir), -1);
    EXPECT_EQ(dir, product.path() + QStringLiteral("/a/b/"));
    EXPECT_EQ(t.Deltree(dir), 0);
    EXPECT_FALSE(QFileInfo::exists(dir));

    // type starts at 7 so that the check below can tell whether a key that cannot be found leaves
    // the out-argument untouched.
    int32_t type = 7;
    EXPECT_EQ(t.GetRegEntry(QStringLiteral("HKEY_NOWHERE"), QStringLiteral("X"), QString(), type), QString());
    EXPECT_EQ(type, 7);

    // SetAppTitle writes both the form kit's title and the shared context's appTitle, with no
    // hand-over needed.
    t.SetAppTitle(QStringLiteral("عنوان البرنامج"));
    EXPECT_EQ(platform::ui::appTitle(), QStringLiteral("عنوان البرنامج"));
    EXPECT_EQ(tools::context().appTitle, QStringLiteral("عنوان البرنامج"));
    EXPECT_FALSE(t.SkipGridClick());
    // An empty text comes back empty with no settings name at all.
    EXPECT_EQ(t.GetLangMsg(QString()), QString());
}

TEST_F(ToolsTest, CreateDirAnswersALongOfMinusOneOrZero)
{
    TallexTools t;
    QFile file(product.file(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The path runs through an ordinary file, so the folder cannot be made and CreateDir answers 0
    // instead of -1.
    QString throughFile = product.path() + QStringLiteral("/plain/sub");
    EXPECT_EQ(t.CreateDir(throughFile), 0);
}

TEST_F(ToolsTest, GetLangMsgAndSetFormFontFollowTheirSettings)
{
    TallexTools t;
    handOver(t);
    platform::SettingsStore store(SettingsName);
    platform::ui::Form form(QStringLiteral("FrmTest"));

    // ChkFont missing or 1: the designed fonts stay, nothing else is needed.
    t.SetFormFont(&form);
    store.setValue(QStringLiteral("Setting"), QStringLiteral("ChkFont"), "1");
    t.SetFormFont(&form);
    // A stored value that is no number fails the call before anything else.
    store.setValue(QStringLiteral("Setting"), QStringLiteral("ChkFont"), "abc");
    EXPECT_EQ(errorOf([&] { t.SetFormFont(&form); }).number(), platform::err::TypeMismatch);

    // Any language but "E" answers the text itself, the empty text stays empty.
    for (const char* lang : {"A", "X", ""}) {
        store.setValue(QStringLiteral("Setting"), QStringLiteral("Language"), lang);
        EXPECT_EQ(t.GetLangMsg(QStringLiteral("موافق")), QStringLiteral("موافق")) << lang;
    }
    store.setValue(QStringLiteral("Setting"), QStringLiteral("Language"), "E");
    // Even in English, an empty text comes back empty before the translation database is needed.
    EXPECT_EQ(t.GetLangMsg(QString()), QString());
    // English needs the translation database, which was not handed over.
    EXPECT_THROW(t.GetLangMsg(QStringLiteral("موافق")), Error);
    // Any other ChkFont hands the window to the form kit's locale font.
    store.setValue(QStringLiteral("Setting"), QStringLiteral("ChkFont"), "0");
    EXPECT_NO_THROW(t.SetFormFont(&form));
}

TEST_F(ToolsTest, CardTreeAndLanguageMembersForwardToTheirKits)
{
    TallexTools t;
    handOver(t);
    company->addCards(
        {{"1", "_", "الأصول", "Assets"}, {"11", "1", "نقدية", "Cash"}, {"12", "1", "بنوك", "Banks"}});
    // Cards 11 and 12 both hang under card 1. The answer is a list of quoted numbers that includes
    // the parent itself, '1'.
    const QString subCards = t.GetSubCards1(1, QStringLiteral("1"), true);
    for (const char* no : {"'1'", "'11'", "'12'"})
        EXPECT_TRUE(subCards.contains(QLatin1String(no))) << subCards.toStdString();
    // Asking for the fathers of 11 must include its parent, '1'.
    EXPECT_TRUE(t.Get_Fathers(QStringLiteral("11"), 1, true).contains(QLatin1String("'1'")));

    // A translation database that cannot be opened: False with a message naming it, the path kept.
    platform::ui::TestDriver::queueAnswer(platform::ui::vbOK);
    // Nothing ever writes this file into the product folder, so the open in InitialLang fails. The
    // queued OK answers the message that the failure shows.
    const QString missing = product.file(QStringLiteral("ZELQUA.DRV"));
    EXPECT_FALSE(t.InitialLang(missing));
    EXPECT_TRUE(platform::ui::TestDriver::lastShown().prompt.startsWith(missing));
    EXPECT_EQ(tools::context().langPath, missing);
}

TEST_F(ToolsTest, HardLockTable000ForwardsToTheFlagLock)
{
    TallexTools t;
    handOver(t);
    // Lock sets fLocked to -1 on the LockTables row of the named table, and UnLock sets it back to
    // 0.
    t.HardLockTable000(QStringLiteral("Lock"), QStringLiteral("Class"));
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'Class'")).toLong(), -1);
    t.HardLockTable000(QStringLiteral("UnLock"), QStringLiteral("Class"));
    EXPECT_EQ(
        cnn->scalar(QStringLiteral("SELECT fLocked FROM LockTables WHERE TableName = 'Class'")).toLong(), 0);
}

TEST_F(ToolsTest, SkipGridClickAnswersFalse)
{
    TallexTools t;
    handOver(t);
    // No lookup dialog has run, so SkipGridClick answers false after a hand-over just as it does
    // before one.
    EXPECT_FALSE(t.SkipGridClick());
}
