// The language setting, the message-box flags, the translation lookup with its learning, and the
// opening and repair of the translation database.
#include "common/language.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Connection;
using platform::Variant;
using platform::ui::TestDriver;

namespace {

const QString LangSettings = QStringLiteral("QUORVEX\\LANGTEST");

// A translation database laid out as the product's, with a few rows.
QString makeLangFile(const QString& path)
{
    platform::OpenOptions o;
    o.create = true;
    auto cnn = Connection::open(path, o);
    cnn->executeScript(QStringLiteral("CREATE TABLE Lang (Ara TEXT COLLATE NOCASE, Eng TEXT COLLATE NOCASE);"
                                      "CREATE INDEX Lang_Ara ON Lang (Ara)"));
    const QList<std::pair<QString, Variant>> rows = {
        {QStringLiteral("حفظ"), QStringLiteral("  Save  ")},
        {QStringLiteral("بدون ترجمة"), Variant::null()},
        {QStringLiteral("ترجمة فارغة"), QString()},
        {QStringLiteral("مسافات"), QStringLiteral("   ")},
        {QStringLiteral("حساب 'الصندوق'"), QStringLiteral("The 'cash' account")},
        {QStringLiteral("مكرر"), QStringLiteral("First")},
        {QStringLiteral("مكرر"), QStringLiteral("Second")},
    };
    for (const auto& [ara, eng] : rows)
        cnn->execute(QStringLiteral("INSERT INTO Lang (Ara, Eng) VALUES (?, ?)"), {ara, eng});
    return path;
}

int64_t rowsFor(const QString& path, const QString& ara)
{
    platform::OpenOptions o;
    o.readOnly = true;
    o.lock = platform::OpenOptions::Lock::None;
    return Connection::open(path, o)
        ->scalar(QStringLiteral("SELECT count(*) FROM Lang WHERE Ara = ?"), {ara})
        .toLong();
}

int64_t allRows(const QString& path)
{
    platform::OpenOptions o;
    o.readOnly = true;
    o.lock = platform::OpenOptions::Lock::None;
    return Connection::open(path, o)->scalar(QStringLiteral("SELECT count(*) FROM Lang")).toLong();
}

class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ctx.libraryName = QStringLiteral("language-test");
        ctx.iniPath = LangSettings;
        langPath = makeLangFile(dir.file(QStringLiteral("ZELQUA.DRV")));
        ctx.langCnn = Connection::open(langPath);
        common::setExeNameProvider({});
    }
    void TearDown() override { common::setExeNameProvider({}); }

    void setLanguage(const QString& lang)
    {
        platform::SettingsStore(LangSettings).setValue(QStringLiteral("Setting"), QStringLiteral("Language"),
                                                   lang);
    }

    testkit::ScopedSettingsRoot settings;
    testkit::TempDir dir;
    platform::ui::UiTestScope ui;
    common::LibraryContext ctx;
    QString langPath;
};

} // namespace

TEST_F(LanguageTest, LanguageIsEnglishOnlyForEAndDecidesTheMessageBoxFlags)
{
    EXPECT_EQ(common::GetLanguage(ctx), QStringLiteral("A"));
    EXPECT_EQ(common::MsgRtlFlags(ctx), 0x180000);
    EXPECT_EQ(common::MsgRtlFlags(ctx), platform::ui::vbMsgBoxRight + platform::ui::vbMsgBoxRtlReading);
    setLanguage(QStringLiteral("E"));
    EXPECT_EQ(common::GetLanguage(ctx), QStringLiteral("E"));
    EXPECT_EQ(common::MsgRtlFlags(ctx), 0);
    // Read afresh at every call; anything but "E" is Arabic, and none of a stored text comes
    // through (callers build column names from the answer).
    for (const char* stored : {"e", "", "x", "EE", " E", "E--", "A) OR 1=1 --", "AName, EName"}) {
        setLanguage(QString::fromLatin1(stored));
        EXPECT_EQ(common::GetLanguage(ctx), QStringLiteral("A")) << stored;
        EXPECT_EQ(common::MsgRtlFlags(ctx), 0x180000) << stored;
    }
    // Before a settings name was handed over the language is Arabic.
    common::LibraryContext bare;
    EXPECT_EQ(common::GetLanguage(bare), QStringLiteral("A"));
}

// One lookup: the stored language, the text, what the module lookup shows, what the member shows,
// and how many rows with that text Lang holds afterwards (-1: as before).
struct LookupCase
{
    const char* name;
    std::optional<QString> language; // nullopt: nothing stored
    QString text;
    QString module;
    QString member;
    int rowsAfter;
};

TEST_F(LanguageTest, TranslationTable)
{
    const QString missing = QStringLiteral("نص جديد");
    const QString missingQuote = QStringLiteral("نص 'جديد'");
    const LookupCase cases[] = {
        {"empty text, Arabic", std::nullopt, QString(), QString(), QString(), -1},
        {"empty text, English", QStringLiteral("E"), QString(), QString(), QString(), -1},
        {"wording trimmed", QStringLiteral("E"), QStringLiteral("حفظ"), QStringLiteral("Save"),
         QStringLiteral("Save"), 1},
        {"Null wording", QStringLiteral("E"), QStringLiteral("بدون ترجمة"), QStringLiteral("بدون ترجمة"),
         QStringLiteral("بدون ترجمة"), 1},
        {"empty wording", QStringLiteral("E"), QStringLiteral("ترجمة فارغة"), QStringLiteral("ترجمة فارغة"),
         QStringLiteral("ترجمة فارغة"), 1},
        {"wording of blanks", QStringLiteral("E"), QStringLiteral("مسافات"), QString(), QString(), 1},
        {"apostrophe found", QStringLiteral("E"), QStringLiteral("حساب 'الصندوق'"),
         QStringLiteral("The 'cash' account"), QStringLiteral("The 'cash' account"), 1},
        {"first row wins", QStringLiteral("E"), QStringLiteral("مكرر"), QStringLiteral("First"),
         QStringLiteral("First"), 2},
        {"missing text learned", QStringLiteral("E"), missing, missing, missing, 1},
        {"missing text not learned twice", QStringLiteral("E"), missing, missing, missing, 1},
        {"apostrophe learned verbatim", QStringLiteral("E"), missingQuote, missingQuote, missingQuote, 1},
        // Another stored value is Arabic for both lookups.
        {"other language", QStringLiteral("X"), QStringLiteral("حفظ"), QStringLiteral("حفظ"),
         QStringLiteral("حفظ"), 1},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.language)
            setLanguage(*c.language);
        else
            platform::SettingsStore(LangSettings).remove(QStringLiteral("Setting"), QStringLiteral("Language"));
        const int64_t before = allRows(langPath);
        EXPECT_EQ(common::GetLangMsg(ctx, c.text), c.module);
        EXPECT_EQ(common::memberGetLangMsg(ctx, c.text), c.member);
        if (c.rowsAfter >= 0) {
            EXPECT_EQ(rowsFor(langPath, c.text), c.rowsAfter);
        }
        // A learned text is one new row at most, with no English wording.
        EXPECT_LE(allRows(langPath) - before, 1);
    }
    EXPECT_TRUE(Connection::open(langPath)
                    ->scalar(QStringLiteral("SELECT Eng FROM Lang WHERE Ara = ?"), {missing})
                    .isNull());
}

TEST_F(LanguageTest, ArabicAndEmptyTextsNeverReachTheDatabase)
{
    // Without a translation database any lookup fails, so these answers prove nothing was read.
    ctx.langCnn.reset();
    EXPECT_EQ(common::GetLangMsg(ctx, QStringLiteral("نص غير موجود")), QStringLiteral("نص غير موجود"));
    EXPECT_EQ(common::memberGetLangMsg(ctx, QStringLiteral("حفظ")), QStringLiteral("حفظ"));
    setLanguage(QStringLiteral("E"));
    EXPECT_EQ(common::GetLangMsg(ctx, QString()), QString());
    EXPECT_EQ(common::memberGetLangMsg(ctx, QString()), QString());
    try {
        common::GetLangMsg(ctx, QStringLiteral("حفظ"));
        ADD_FAILURE() << "a lookup in English without a translation database must fail";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

TEST_F(LanguageTest, LearningFollowsTheLibrarysRuleAndTheExecutableName)
{
    setLanguage(QStringLiteral("E"));
    // The tools library learns unless it runs under the name "TALLEXKIT", compared exactly.
    common::setExeNameProvider([] { return QStringLiteral("TALLEXKIT"); });
    EXPECT_EQ(common::GetLangMsg(ctx, QStringLiteral("أ")), QStringLiteral("أ"));
    EXPECT_EQ(rowsFor(langPath, QStringLiteral("أ")), 0);
    // The other libraries always learn.
    EXPECT_EQ(common::GetLangMsg(ctx, QStringLiteral("أ"), common::LearnRule::Always), QStringLiteral("أ"));
    EXPECT_EQ(rowsFor(langPath, QStringLiteral("أ")), 1);
    common::setExeNameProvider([] { return QStringLiteral("TallexKit"); });
    EXPECT_EQ(common::GetLangMsg(ctx, QStringLiteral("ب")), QStringLiteral("ب"));
    EXPECT_EQ(rowsFor(langPath, QStringLiteral("ب")), 1);
}

TEST_F(LanguageTest, ExecutableNameIsTheFileBaseName)
{
    // This test program links the kit itself, so the kit runs under the program's name.
    EXPECT_EQ(common::runningExeName(), QStringLiteral("common_tests"));
    common::setExeNameProvider([] { return QStringLiteral("X"); });
    EXPECT_EQ(common::runningExeName(), QStringLiteral("X"));
    common::setExeNameProvider({});
    EXPECT_EQ(common::runningExeName(), QStringLiteral("common_tests"));
}

TEST_F(LanguageTest, ReadOnlyTranslationDatabaseShowsTheTextAndGoesOn)
{
    setLanguage(QStringLiteral("E"));
    platform::OpenOptions o;
    o.readOnly = true;
    ctx.langCnn = Connection::open(langPath, o);
    EXPECT_EQ(common::GetLangMsg(ctx, QStringLiteral("نص جديد")), QStringLiteral("نص جديد"));
    EXPECT_EQ(common::GetLangMsg(ctx, QStringLiteral("حفظ")), QStringLiteral("Save"));
    EXPECT_EQ(rowsFor(langPath, QStringLiteral("نص جديد")), 0);
}

// A product folder installed read-only, as an ordinary user meets it (root is not bound by
// permissions, so the lookups run in a child process that became "nobody"): the database opens,
// known texts are translated, and a text it cannot learn is shown as it is, without a message.
TEST_F(LanguageTest, ReadOnlyInstallationOpensAndShowsUnlearnedTexts)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a lookup as another user";
    setLanguage(QStringLiteral("E"));
    const QString folder = dir.file(QStringLiteral("installed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/ZELQUA.DRV");
    ctx.langCnn.reset();
    ASSERT_TRUE(QFile::copy(langPath, path));
    const auto mode = [](const QString& p, mode_t m) { ::chmod(QFile::encodeName(p).constData(), m); };
    mode(path, 0444);
    mode(folder, 0555);
    mode(dir.path(), 0755);
    // The settings are only read: let the other user read them.
    mode(settings.path(), 0755);
    QDirIterator it(settings.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        mode(p, QFileInfo(p).isDir() ? 0755 : 0644);
    }

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(10);
        int rc = 0;
        try {
            common::LibraryContext c;
            c.iniPath = LangSettings;
            if (!common::InitialLang(c, path))
                rc = 2;
            else if (common::GetLangMsg(c, QStringLiteral("نص جديد")) != QStringLiteral("نص جديد"))
                rc = 3;
            else if (common::GetLangMsg(c, QStringLiteral("نص جديد")) != QStringLiteral("نص جديد"))
                rc = 4;
            else if (common::GetLangMsg(c, QStringLiteral("حفظ")) != QStringLiteral("Save"))
                rc = 5;
            else if (!TestDriver::shown().isEmpty())
                rc = 6;
        } catch (...) {
            rc = 7;
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    mode(folder, 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: not opened, 3/4: the unlearned text failed, 5: no translation, 6: a message, 7: raised";
    EXPECT_EQ(rowsFor(path, QStringLiteral("نص جديد")), 0);
}

TEST_F(LanguageTest, InitialLangOpensTheTable)
{
    ctx.langCnn.reset();
    EXPECT_TRUE(common::InitialLang(ctx, langPath));
    ASSERT_TRUE(ctx.langCnn);
    EXPECT_EQ(ctx.langPath, langPath);
    EXPECT_TRUE(TestDriver::shown().isEmpty());
    setLanguage(QStringLiteral("E"));
    EXPECT_EQ(common::GetLangMsg(ctx, QStringLiteral("حفظ")), QStringLiteral("Save"));
    // A second call replaces the connection.
    auto first = ctx.langCnn;
    EXPECT_TRUE(common::InitialLang(ctx, langPath));
    EXPECT_NE(ctx.langCnn, first);
}

TEST_F(LanguageTest, InitialLangOnMissingPathReportsAndCreatesNothing)
{
    platform::ui::setAppTitle(QStringLiteral("Tallex"));
    const QString missing = dir.file(QStringLiteral("sub/none/ZELQUA.DRV"));
    const QString missingHere = dir.file(QStringLiteral("NOFILE.DRV"));
    for (const QString& path : {missing, missingHere}) {
        SCOPED_TRACE(path.toStdString());
        TestDriver::reset();
        TestDriver::queueAnswer(platform::ui::vbOK);
        EXPECT_FALSE(common::InitialLang(ctx, path));
        EXPECT_FALSE(ctx.langCnn);
        ASSERT_EQ(TestDriver::shown().size(), 1);
        const auto box = TestDriver::lastShown();
        EXPECT_EQ(box.prompt.section(QLatin1Char('\n'), 0, 0), path);
        EXPECT_FALSE(box.prompt.section(QLatin1Char('\n'), 1).isEmpty());
        EXPECT_EQ(box.buttons, platform::ui::vbOKOnly); // no icon, no right-to-left flags
        EXPECT_EQ(box.title, QStringLiteral("Tallex"));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("sub"))));
    // Nothing else was left in the folder either (no temporary copies).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ZELQUA.DRV")});
}

TEST_F(LanguageTest, InitialLangRepairsAFileNobodyHolds)
{
    // A database without its table: the opening fails, the file is compacted and the failure told.
    const QString path = dir.file(QStringLiteral("BROKEN.DRV"));
    {
        platform::OpenOptions o;
        o.create = true;
        Connection::open(path, o)->executeScript(QStringLiteral("CREATE TABLE Other (x TEXT)"));
    }
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The header's change counter: a compaction of the file itself moves it on.
    auto changeCounter = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(28).mid(24) : QByteArray();
    };
    const QByteArray counterBefore = changeCounter();
    TestDriver::queueAnswer(platform::ui::vbOK);
    EXPECT_FALSE(common::InitialLang(ctx, path));
    EXPECT_FALSE(ctx.langCnn);
    const auto box = TestDriver::lastShown();
    EXPECT_EQ(box.prompt.section(QLatin1Char('\n'), 0, 0), path);
    EXPECT_TRUE(box.prompt.contains(QStringLiteral("Lang"))) << box.prompt.toStdString();
    // The file itself was compacted.
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_NE(changeCounter(), counterBefore);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // ZELQUA.DRV and BROKEN.DRV
}

TEST_F(LanguageTest, InitialLangKeepsAFileOthersHold)
{
    const QString path = dir.file(QStringLiteral("HELD.DRV"));
    {
        platform::OpenOptions o;
        o.create = true;
        Connection::open(path, o)->executeScript(QStringLiteral("CREATE TABLE Other (x TEXT)"));
    }
    auto other = Connection::open(path); // another library of the process holds the file
    struct stat before
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // The header's change counter: a compaction of the file itself moves it on.
    auto changeCounter = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.read(28).mid(24) : QByteArray();
    };
    const QByteArray counterBefore = changeCounter();
    TestDriver::queueAnswer(platform::ui::vbOK);
    EXPECT_FALSE(common::InitialLang(ctx, path));
    const auto box = TestDriver::lastShown();
    EXPECT_EQ(box.prompt.section(QLatin1Char('\n'), 0, 0), path);
    EXPECT_TRUE(box.prompt.contains(QStringLiteral("in use"), Qt::CaseInsensitive))
        << box.prompt.toStdString();
    struct stat after
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    // The holder's later writes reach the file.
    other->execute(QStringLiteral("INSERT INTO Other (x) VALUES ('kept')"));
    other.reset();
    EXPECT_EQ(Connection::open(path)->scalar(QStringLiteral("SELECT x FROM Other")).text(),
              QStringLiteral("kept"));
}

TEST_F(LanguageTest, InitialLangLeavesADamagedFileWhenItCannotBeRepaired)
{
    const QString path = dir.file(QStringLiteral("GARBAGE.DRV"));
    const QByteArray junk(4096, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    TestDriver::queueAnswer(platform::ui::vbOK);
    EXPECT_FALSE(common::InitialLang(ctx, path));
    EXPECT_EQ(TestDriver::lastShown().prompt.section(QLatin1Char('\n'), 0, 0), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), junk);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(LanguageTest, OpeningVariantsOfTheOtherLibraries)
{
    // The setup library reports without repairing.
    const QString path = dir.file(QStringLiteral("NOTABLE.DRV"));
    {
        platform::OpenOptions o;
        o.create = true;
        Connection::open(path, o)->executeScript(QStringLiteral("CREATE TABLE Other (x TEXT)"));
    }
    struct stat before
    {
    }, after{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    TestDriver::queueAnswer(platform::ui::vbOK);
    EXPECT_FALSE(common::InitialLangNoRepair(ctx, path));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(TestDriver::lastShown().buttons, platform::ui::vbOKOnly);

    // The import and closing libraries open the product folder's file, with or without a final "/".
    common::LibraryContext lib;
    lib.iniPath = LangSettings;
    for (const QString& folder : {dir.path(), dir.path() + QLatin1Char('/')}) {
        lib.appPath = folder;
        EXPECT_TRUE(common::OpenProductLang(lib));
        EXPECT_TRUE(lib.langCnn);
        EXPECT_EQ(lib.langPath, langPath);
    }
    lib.appPath = dir.file(QStringLiteral("nowhere")) + QLatin1Char('/');
    TestDriver::queueAnswer(platform::ui::vbOK);
    EXPECT_FALSE(common::OpenProductLang(lib));
    EXPECT_FALSE(lib.langCnn);
    const auto box = TestDriver::lastShown();
    EXPECT_EQ(box.prompt, lib.appPath + QStringLiteral("ZELQUA.DRV\nخطأ أثناء القراءة من الملف"));
    EXPECT_EQ(box.buttons, platform::ui::vbOKOnly);
}

// The boxes' buttons name what the messages name: the Arabic captions in Arabic, the translation
// database's English wording in English (the English words where it has none, without learning),
// for the box as shown and for a box that the test driver answers alike.
TEST_F(LanguageTest, MessageBoxButtonsFollowTheInterfaceLanguage)
{
    using namespace platform::ui;
    struct Restore
    {
        ~Restore()
        {
            for (int a = vbOK; a <= vbNo; ++a)
                setButtonCaption(a, {});
            useQtTranslation(QLocale(QLocale::English));
        }
    } restore;
    ctx.langCnn->execute(QStringLiteral("INSERT INTO Lang (Ara, Eng) VALUES (?, ?)"),
                         {QStringLiteral("إلغاء الأمر"), QStringLiteral(" Cancel ")});
    const int before = int(allRows(langPath));

    struct Case
    {
        QString language;
        int buttons;
        QStringList captions;
    };
    const QList<Case> cases = {
        {QStringLiteral("A"), vbOKCancel, {QStringLiteral("موافق"), QStringLiteral("إلغاء الأمر")}},
        {QStringLiteral("A"), vbYesNoCancel, {QStringLiteral("نعم"), QStringLiteral("لا"), QStringLiteral("إلغاء الأمر")}},
        {QStringLiteral("A"),
         vbAbortRetryIgnore,
         {QStringLiteral("إحباط"), QStringLiteral("إعادة المحاولة"), QStringLiteral("تجاهل")}},
        {QStringLiteral("E"), vbOKCancel, {QStringLiteral("OK"), QStringLiteral("Cancel")}},
        {QStringLiteral("E"), vbYesNo, {QStringLiteral("Yes"), QStringLiteral("No")}},
        {QStringLiteral("E"), vbRetryCancel, {QStringLiteral("Retry"), QStringLiteral("Cancel")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString() + " " + std::to_string(c.buttons));
        setLanguage(c.language);
        common::ApplyBoxLanguage(ctx);
        EXPECT_EQ(buttonCaptions(c.buttons), c.captions);
        TestDriver::setMessageBoxHandler([](const ShownBox& box) {
            return (box.buttons & 7) == vbAbortRetryIgnore ? int(vbAbort) : (box.buttons & 7) == vbYesNo ? int(vbNo) : int(vbCancel);
        });
        msgBox(QStringLiteral("?"), c.buttons | common::MsgRtlFlags(ctx));
        EXPECT_EQ(TestDriver::lastShown().buttonCaptions, c.captions);
        TestDriver::reset();
    }
    // English learned nothing: the database keeps its rows.
    EXPECT_EQ(allRows(langPath), before);
    EXPECT_EQ(rowsFor(langPath, QStringLiteral("نعم")), 0);

    // Without a translation database English keeps the English words.
    ctx.langCnn.reset();
    common::ApplyBoxLanguage(ctx);
    EXPECT_EQ(buttonCaption(vbCancel), QStringLiteral("Cancel"));
    EXPECT_EQ(buttonCaption(vbOK), QStringLiteral("OK"));
}

// Qt's own dialogs follow: Arabic from Qt's translation files where they are installed, and back
// to English; a folder without them leaves Qt's English.
TEST_F(LanguageTest, QtsOwnDialogsFollowTheInterfaceLanguage)
{
    using platform::ui::useQtTranslation;
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    EXPECT_FALSE(useQtTranslation(QLocale(QLocale::Arabic), dir.path()));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    if (!useQtTranslation(QLocale(QLocale::Arabic))) GTEST_SKIP() << "Qt's Arabic translation is not installed";
    EXPECT_NE(cancel(), QStringLiteral("Cancel"));
    EXPECT_TRUE(cancel().contains(QChar(0x0644))) << cancel().toStdString(); // an Arabic letter
    // Only Qt's texts change: the application keeps its direction (the windows set their own).
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QWidget plain;
    EXPECT_EQ(plain.layoutDirection(), Qt::LeftToRight);
    setLanguage(QStringLiteral("E"));
    common::ApplyBoxLanguage(ctx);
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    setLanguage(QStringLiteral("A"));
    common::ApplyBoxLanguage(ctx);
    EXPECT_NE(cancel(), QStringLiteral("Cancel"));
    useQtTranslation(QLocale(QLocale::English));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

// A translation database made by someone else's program is neither repaired nor changed: the box
// names it with the product's sentence in Arabic, or the error's English words in English (nothing
// else could translate them). Other windows put the sentence, translated, before the file's name.
TEST_F(LanguageTest, ATranslationDatabaseMadeElsewhereIsRefusedByNameAndLeftAsItWas)
{
    ctx.langCnn.reset();
    const QString foreign = dir.file(QStringLiteral("OTHER.DRV"));
    makeLangFile(foreign);
    Connection::open(foreign)->executeScript(QStringLiteral("CREATE VIEW Names AS SELECT Ara FROM Lang"));
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    for (const char* language : {"A", "E"}) {
        SCOPED_TRACE(language);
        setLanguage(QString::fromLatin1(language));
        TestDriver::reset();
        TestDriver::queueAnswer(platform::ui::vbOK);
        EXPECT_FALSE(common::InitialLang(ctx, foreign));
        EXPECT_FALSE(ctx.langCnn);
        ASSERT_EQ(TestDriver::shown().size(), 1);
        EXPECT_EQ(TestDriver::shown().first().prompt,
                  QString::fromLatin1(language) == QLatin1String("A")
                      ? QStringLiteral("الملف ليس من ملفات هذا البرنامج : ") + foreign
                      : QStringLiteral("Not a file of this product: ") + foreign);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        f.close();
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("OTHER.DRV*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("OTHER.DRV")});
    }
    try {
        Connection::open(foreign);
        ADD_FAILURE() << "opened";
    } catch (const platform::Error& e) {
        EXPECT_EQ(common::ErrorWords(e, [](const QString& t) { return QStringLiteral("[%1]").arg(t); }),
                  QStringLiteral("[الملف ليس من ملفات هذا البرنامج :] ") + foreign);
    }
}
