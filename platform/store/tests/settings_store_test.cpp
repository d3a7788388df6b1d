// Tests of SettingsStore and the INI files under it.
#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/store/store_root.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using platform::IniDocument;
using platform::SettingsStore;

namespace {

const QString kApp = QStringLiteral("QUORVEX\\TALLEX2");

class SettingsStoreTest : public ::testing::Test
{
protected:
    testkit::ScopedSettingsRoot m_root;

    QStringList filesUnderRoot() const
    {
        QStringList files;
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

TEST_F(SettingsStoreTest, MissingValuesGiveTheDefault)
{
    SettingsStore s(kApp);
    EXPECT_EQ(s.value("Setting", "Language", "A"), "A"); // no file at all yet
    EXPECT_EQ(s.value("Setting", "Language"), "");
    s.setValue("Setting", "Decimal", "0");
    EXPECT_EQ(s.value("Setting", "Language", "A"), "A"); // file and section exist, key missing
    EXPECT_EQ(s.value("Recent", "1", "x"), "x");         // section missing
    EXPECT_EQ(s.intValue("Setting", "ChkFont", 1), 1);
    EXPECT_FALSE(s.contains("Setting", "Language"));
    EXPECT_TRUE(s.contains("Setting", "Decimal"));
}

TEST_F(SettingsStoreTest, AValueUnderOneApplicationNameIsNotSeenUnderAnother)
{
    SettingsStore(kApp).setValue("Setting", "Language", "E");
    EXPECT_EQ(SettingsStore(kApp).value("Setting", "Language", "A"), "E");
    EXPECT_EQ(SettingsStore("QUORVEX\\OTHER").value("Setting", "Language", "A"), "A");
    EXPECT_EQ(SettingsStore("QUORVEX").value("Setting", "Language", "A"), "A");
    EXPECT_EQ(SettingsStore("TALLEX2").value("Setting", "Language", "A"), "A");
    EXPECT_EQ(SettingsStore("QUORVEX\\TALLEX2\\Sub").value("Setting", "Language", "A"), "A");
    // The backslash is a folder of the layout.
    EXPECT_EQ(SettingsStore(kApp).filePath(), m_root.path() + "/settings/QUORVEX/TALLEX2.ini");
    EXPECT_TRUE(QFileInfo::exists(m_root.path() + "/settings/QUORVEX/TALLEX2.ini"));
}

TEST_F(SettingsStoreTest, NamesAreMatchedWithoutRegardToCase)
{
    SettingsStore(kApp).setValue("Setting", "LastBranch", "3");
    EXPECT_EQ(SettingsStore("quorvex\\tallex2").value("SETTING", "lastbranch"), "3");
    SettingsStore("Quorvex\\Tallex2").setValue("setting", "LASTBRANCH", "4");
    const auto list = SettingsStore(kApp).section("Setting");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].first, "LastBranch"); // the first writer's spelling stays
    EXPECT_EQ(list[0].second, "4");
    EXPECT_EQ(filesUnderRoot().size(), 1);
}

TEST_F(SettingsStoreTest, ApplicationNamesCannotReachOutsideTheRoot)
{
    const QString settingsFolder = m_root.path() + "/settings/";
    const QStringList names = {"..\\..\\evil", "../../evil", "a/../../b", "..",        ".",
                               "\\..\\x",      ".hidden",    "x\\..",     "%2E%2E\\y", "nul\x01l"};
    for (const QString& name : names) {
        SettingsStore s(name);
        s.setValue("S", "K", name);
        const QString path = s.filePath();
        EXPECT_TRUE(path.startsWith(settingsFolder)) << name.toStdString() << " -> " << path.toStdString();
        EXPECT_EQ(QDir::cleanPath(path), path) << name.toStdString();
        EXPECT_EQ(SettingsStore(name).value("S", "K"), name);
    }
    for (const QString& f : filesUnderRoot())
        EXPECT_TRUE(f.startsWith(settingsFolder)) << f.toStdString();
    // No two of these names share a file, but "/" and "\\" are the same separator.
    EXPECT_EQ(filesUnderRoot().size(), names.size() - 1);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_root.path()).absolutePath() + "/evil.ini"));
}

TEST_F(SettingsStoreTest, SectionsWithBackslashesAreSectionsOfTheirOwn)
{
    SettingsStore s(kApp);
    s.setValue("BarCode", "B0", "base");
    s.setValue("BarCode\\1", "B0", "1");
    s.setValue("BarCode\\3", "SizeW", "2835");
    s.setValue("32\\3", "Currency", "SR");
    EXPECT_EQ(s.value("BarCode\\3", "SizeW"), "2835");
    EXPECT_EQ(s.value("BarCode", "SizeW", "none"), "none");
    EXPECT_EQ(s.value("32\\3", "Currency"), "SR");

    // Write then delete, as restoring the built-in layout does: the other layouts stay.
    EXPECT_TRUE(s.removeSection("BarCode\\1"));
    EXPECT_FALSE(s.removeSection("BarCode\\1"));
    EXPECT_EQ(s.value("BarCode\\1", "B0", "gone"), "gone");
    EXPECT_EQ(s.value("BarCode\\3", "SizeW"), "2835");
    EXPECT_EQ(s.value("BarCode", "B0"), "base");

    EXPECT_TRUE(s.removeSection("BarCode"));
    EXPECT_EQ(s.value("BarCode\\3", "SizeW"), "2835");
    EXPECT_EQ(s.sectionNames(), (QStringList{"BarCode\\3", "32\\3"}));
}

TEST_F(SettingsStoreTest, ArabicRoundTripsAsUtf8)
{
    const QString section = QStringLiteral("الإعدادات");
    const QString key = QStringLiteral("اسم الشركة");
    const QString value = QStringLiteral("شركة النور للتجارة - الرياض");
    SettingsStore(kApp).setValue(section, key, value);
    SettingsStore(kApp).setValue("Setting", "Title", value);
    EXPECT_EQ(SettingsStore(kApp).value(section, key), value);
    EXPECT_EQ(SettingsStore(kApp).value("Setting", "Title"), value);

    QFile f(SettingsStore(kApp).filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(value.toUtf8())); // readable in the file, not escaped
}

TEST_F(SettingsStoreTest, AwkwardTextsSurviveTheFile)
{
    // Values and names that would break an INI line if written as they stand.
    const QStringList texts = {"",
                               "=",
                               "a=b=c",
                               "[Section]",
                               ";not a comment",
                               "#nor this",
                               "  blanks  ",
                               "100% sure",
                               "%41",
                               "line\nbreak",
                               "cr\r\nlf",
                               "tab\there",
                               "back\\slash\\",
                               "quote\"s",
                               "]",
                               "C:\\DATA\\A.MDB"};
    SettingsStore s(kApp);
    int i = 0;
    for (const QString& t : texts) {
        s.setValue("Values", QString("k%1").arg(i++), t);
        if (!t.trimmed().isEmpty()) {
            s.setValue("Keys", t, "v");
            s.setValue(t, "k", "in section");
        }
    }
    i = 0;
    for (const QString& t : texts) {
        EXPECT_EQ(s.value("Values", QString("k%1").arg(i++), "missing"), t) << t.toStdString();
        if (!t.trimmed().isEmpty()) {
            EXPECT_EQ(s.value("Keys", t), "v") << t.toStdString();
            EXPECT_EQ(s.value(t, "k"), "in section") << t.toStdString();
        }
    }
    // The file parses back to the same document.
    QFile f(s.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(IniDocument::parse(bytes).serialize(), bytes);
    // A line written by hand with blanks around "=" reads as people mean it.
    {
        QFile hand(s.filePath());
        ASSERT_TRUE(hand.open(QIODevice::Append));
        hand.write("\n[Hand]\n  Language = E  \r\n");
    }
    EXPECT_EQ(s.value("Hand", "Language"), "E");
}

TEST_F(SettingsStoreTest, EverySpaceAndCharacterAtEitherEndComesBackExactly)
{
    // Each kind of space the reader might take for a blank, at the start, at the end, or alone.
    const QList<char16_t> spaces = {u' ',   u'\t',  0x00a0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
                                    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200a, 0x2028,
                                    0x2029, 0x202f, 0x205f, 0x3000, 0x0085, 0x000b, 0x000c, 0xfeff};
    QStringList texts = {"Total\u00a0",
                         "\u00a0Total",
                         "مجموع\u3000",
                         "\u2003إجمالي\u2003",
                         "x\ny\n",
                         "\r\nlead",
                         "=",
                         "[x",
                         ";x",
                         "#x",
                         "a]",
                         "%",
                         "عربي = نص",
                         QString::fromUtf8("\xf0\x9d\x94\x98\xf0\x9f\x98\x80"), // outside the basic plane
                         QString::fromUtf8("\xf0\x9f\x98\x80\xc2\xa0"),
                         "\u00a0\u00a0"};
    for (char16_t c : spaces) {
        const QString sp(QChar{c});
        texts << sp + "Name"
              << "Name" + sp << sp + "Name" + sp << sp;
    }
    SettingsStore s(kApp);
    auto named = [](const QString& t) { return !t.trimmed().isEmpty(); }; // names need more than spaces
    s.setValue("Setting", "Total\u00a0", "Total\u00a0");                  // one through the ordinary write
    // The rest in one write of the file (each write reaches the disk, which takes its time).
    platform::IniFile(s.filePath()).update([&](IniDocument& doc) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            doc.setValue("Values", QString("k%1").arg(i), texts[i]);
            if (named(texts[i])) {
                doc.setValue("Keys", texts[i], QString("v%1").arg(i));
                doc.setValue(texts[i], "k", QString("in %1").arg(i));
            }
        }
        return true;
    });
    EXPECT_EQ(s.value("Setting", "Total\u00a0", "missing"), "Total\u00a0");
    EXPECT_EQ(s.value("Setting", "Total", "missing"), "missing");
    // Read back by a fresh parse of the file, as another process reads it.
    const IniDocument doc = IniDocument::parse([&] {
        QFile f(s.filePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& t = texts[i];
        SCOPED_TRACE(t.toStdString() + " / " + QString::number(t.at(0).unicode(), 16).toStdString());
        EXPECT_EQ(s.value("Values", QString("k%1").arg(i), "missing"), t);
        EXPECT_EQ(doc.value("Values", QString("k%1").arg(i)).value_or("missing"), t);
        if (!named(t)) continue;
        EXPECT_EQ(s.value("Keys", t, "missing"), QString("v%1").arg(i));
        EXPECT_EQ(s.value(t, "k", "missing"), QString("in %1").arg(i));
        EXPECT_TRUE(doc.hasSection(t));
    }
    // "Name" and "Name" with a no-break space are two keys, not one.
    EXPECT_EQ(s.value("Keys", "Name", "missing"), "missing");
    EXPECT_EQ(doc.entries("Keys").size(), std::count_if(texts.begin(), texts.end(), named));
}

TEST_F(SettingsStoreTest, DeleteKeyAndSection)
{
    SettingsStore s(kApp);
    s.setValue("Dial", "Port", "1");
    s.setValue("Dial", "Prefix", "0");
    EXPECT_TRUE(s.remove("Dial", "Port"));
    EXPECT_FALSE(s.remove("Dial", "Port"));
    EXPECT_FALSE(s.remove("Nothing", "Port"));
    EXPECT_FALSE(SettingsStore("Never\\Written").remove("Dial", "Port"));
    EXPECT_EQ(s.value("Dial", "Port", "d"), "d");
    EXPECT_EQ(s.value("Dial", "Prefix"), "0");
    EXPECT_TRUE(s.removeSection("Dial"));
    EXPECT_TRUE(s.section("Dial").isEmpty());
    // Nothing left: the file goes too.
    EXPECT_FALSE(QFileInfo::exists(s.filePath()));
    EXPECT_FALSE(s.removeSection("Dial"));
}

TEST_F(SettingsStoreTest, ReadingAWholeSectionKeepsTheOrderOfWriting)
{
    SettingsStore s(kApp);
    for (const char* k : {"4", "1", "3", "2"})
        s.setValue("Recent", k, QString("/data/%1.MDB").arg(k));
    s.setValue("Recent", "1", "/data/new.MDB"); // rewritten in place
    const auto list = s.section("Recent");
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0], qMakePair(QString("4"), QString("/data/4.MDB")));
    EXPECT_EQ(list[1], qMakePair(QString("1"), QString("/data/new.MDB")));
    EXPECT_EQ(list[3].first, "2");
    EXPECT_TRUE(s.section("Missing").isEmpty());
}

TEST_F(SettingsStoreTest, TypedReadersAndWriters)
{
    SettingsStore s(kApp);
    struct Case
    {
        const char* text;
        int asInt;
        double asDouble;
        bool asBool;
    };
    const Case cases[] = {
        {"1", 1, 1.0, true},
        {"0", 0, 0.0, false},
        {"-1", -1, -1.0, true},
        {"2.5", 2, 2.5, true},
        {"3.5", 4, 3.5, true},
        {"12abc", 12, 12.0, true},
        {"abc", 0, 0.0, false},
        {"True", 0, 0.0, true},
        {"false", 0, 0.0, false},
        {"1e3", 1000, 1000.0, true},
        {"99999999999", 2147483647, 99999999999.0, true},
    };
    for (const Case& c : cases) {
        s.setValue("T", "k", c.text);
        EXPECT_EQ(s.intValue("T", "k", 77), c.asInt) << c.text;
        EXPECT_DOUBLE_EQ(s.doubleValue("T", "k", 77), c.asDouble) << c.text;
        EXPECT_EQ(s.boolValue("T", "k", !c.asBool), c.asBool) << c.text;
    }
    s.setValue("T", "k", "");
    EXPECT_EQ(s.intValue("T", "k", 77), 77); // empty text reads as missing
    s.setValue("T", "i", 42);
    s.setValue("T", "d", 0.1);
    s.setValue("T", "b", true);
    EXPECT_EQ(s.value("T", "i"), "42");
    EXPECT_EQ(s.value("T", "d"), "0.1");
    EXPECT_EQ(s.value("T", "b"), "True");
}

TEST_F(SettingsStoreTest, WritesWithEmptyNamesRaiseError5)
{
    for (auto [app, section, key] :
         {std::tuple{"", "S", "K"}, {"A", "", "K"}, {"A", "S", ""}, {"A", " ", "K"}}) {
        try {
            SettingsStore(app).setValue(section, key, "v");
            ADD_FAILURE() << "no error for " << app << "/" << section << "/" << key;
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
    EXPECT_EQ(SettingsStore("").value("S", "K", "d"), "d"); // reads never fail
    EXPECT_TRUE(filesUnderRoot().isEmpty());
}

TEST_F(SettingsStoreTest, FollowsTheRootVariable)
{
    SettingsStore(kApp).setValue("Setting", "Language", "E");
    {
        testkit::ScopedSettingsRoot other;
        EXPECT_EQ(platform::storeRoot(), other.path());
        EXPECT_EQ(SettingsStore(kApp).value("Setting", "Language", "A"), "A");
    }
    EXPECT_EQ(SettingsStore(kApp).value("Setting", "Language", "A"), "E");
}

// Runs work in a child process, as another program on the same settings would; the child must end well.
void inChild(const std::function<void()>& work)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SettingsStoreTest, SeesWritesOfAnotherProcess)
{
    SettingsStore s(kApp);
    s.setValue("Setting", "ReLoadAccTree", "0");
    EXPECT_EQ(s.value("Setting", "ReLoadAccTree"), "0"); // now cached in this process
    inChild([] { SettingsStore(kApp).setValue("Setting", "ReLoadAccTree", "1"); });
    EXPECT_EQ(s.value("Setting", "ReLoadAccTree"), "1");
}

TEST_F(SettingsStoreTest, ProcessesWritingDifferentKeysKeepEachOthersValues)
{
    constexpr int kProcesses = 4, kKeys = 30;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            try {
                for (int k = 0; k < kKeys; ++k)
                    SettingsStore(kApp).setValue("Setting", QString("P%1K%2").arg(p).arg(k),
                                                 QString::number(k));
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto list = SettingsStore(kApp).section("Setting");
    EXPECT_EQ(list.size(), kProcesses * kKeys);
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_EQ(SettingsStore(kApp).value("Setting", QString("P%1K%2").arg(p).arg(k)),
                      QString::number(k));
    // No lock file or temporary file is left behind.
    EXPECT_EQ(filesUnderRoot(), QStringList{SettingsStore(kApp).filePath()});
}

// A lock file left behind by a writer that died: empty (killed before it wrote anything into it)
// or from a writer killed while it held the lock. Neither may hold up the next write.
TEST_F(SettingsStoreTest, ALockLeftByADeadWriterDoesNotHoldUpTheNextWrite)
{
    SettingsStore s(kApp);
    s.setValue("Setting", "Language", "A");
    const QString lockFile = s.filePath() + ".lock";

    {
        QFile empty(lockFile);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    QElapsedTimer t;
    t.start();
    EXPECT_NO_THROW(s.setValue("Setting", "Language", "E"));
    EXPECT_LT(t.elapsed(), 5000); // a moment, not the wait for someone else's lock
    EXPECT_EQ(s.value("Setting", "Language"), "E");
    EXPECT_FALSE(QFileInfo::exists(lockFile));

    // A writer killed while it holds the lock, in the middle of its change.
    for (int round = 0; round < 2; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            platform::IniFile(s.filePath()).update([](IniDocument&) {
                ::raise(SIGKILL);
                return false;
            });
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_TRUE(QFileInfo::exists(lockFile)); // left behind, as after a crash
        t.restart();
        EXPECT_NO_THROW(s.setValue("Setting", "Round", round));
        EXPECT_LT(t.elapsed(), 5000);
        EXPECT_EQ(s.intValue("Setting", "Round", -1), round);
    }
    EXPECT_EQ(filesUnderRoot(), QStringList{s.filePath()});
}

TEST_F(SettingsStoreTest, TheNextWriteRemovesTemporaryFilesOfKilledWriters)
{
    SettingsStore s(kApp);
    s.setValue("Setting", "Language", "A");
    // What a writer killed between writing its temporary file and renaming it leaves behind.
    for (const QString& name : {s.filePath() + ".~tmp1a2b3c", s.filePath() + ".~tmpzz"}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    // Files of other names in the folder are no business of the writer.
    const QString other = QFileInfo(s.filePath()).absolutePath() + "/OTHER.ini.~tmp1";
    QFile(other).open(QIODevice::WriteOnly);
    s.setValue("Setting", "Language", "E");
    EXPECT_EQ(s.value("Setting", "Language"), "E");
    QStringList expected{s.filePath(), other};
    expected.sort();
    QStringList files = filesUnderRoot();
    files.sort();
    EXPECT_EQ(files, expected);
}

// The file as another process would read it: parsed afresh from its bytes.
IniDocument freshParse(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return IniDocument::parse(f.readAll());
}

// Every section and key that a fresh parse of the file finds reads back the same through the
// store (whose reads come from its cache), and the store finds nothing more.
void expectStoreAgreesWithTheFile(const SettingsStore& s)
{
    const IniDocument disk = freshParse(s.filePath());
    EXPECT_EQ(s.sectionNames(), disk.sectionNames());
    for (const auto& section : disk.sections()) {
        EXPECT_EQ(s.section(section.name), section.entries) << section.name.toStdString();
        for (const auto& kv : section.entries)
            ASSERT_EQ(s.value(section.name, kv.first, "missing"), kv.second) << kv.first.toStdString();
    }
}

// A big file as a host that keeps many values has it, written as text by another program.
QByteArray bigSettingsFile(int keys)
{
    QByteArray text = "[Setting]\nLanguage=A\n\n[Recent]\n";
    for (int i = 0; i < keys; ++i)
        text += "Key" + QByteArray::number(i) + "=Value " + QByteArray::number(i * 7) + "\n";
    text += "\n[Dial]\nCOM=1\n";
    return text;
}

void writeFileAsIs(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Reads of a big file are answered from what was parsed once; every change, by this process or by
// another one, by rename or in place, is seen by the next read, and a write keeps what others wrote.
TEST_F(SettingsStoreTest, CachedReadsOfABigFileFollowEveryChange)
{
    SettingsStore s(kApp);
    writeFileAsIs(s.filePath(), bigSettingsFile(6000));
    EXPECT_EQ(s.value("Recent", "Key5999"), "Value 41993");
    EXPECT_EQ(s.value("recent", "KEY0"), "Value 0");

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const QList<Step> steps = {
        {"a new key written here", [&] { s.setValue("Recent", "Key6000", "new"); }},
        {"a key changed here", [&] { s.setValue("Recent", "Key5", "changed"); }},
        {"a key removed here (the keys after it move up)", [&] { s.remove("Recent", "Key3"); }},
        {"a section removed here", [&] { s.removeSection("Dial"); }},
        {"a key written by another process",
         [&] { inChild([] { SettingsStore(kApp).setValue("Recent", "Key7", "from the child"); }); }},
        {"a key removed by another process",
         [&] { inChild([] { SettingsStore(kApp).remove("Recent", "Key8"); }); }},
        {"a section written by another process",
         [&] { inChild([] { SettingsStore(kApp).setValue("Other", "X", "1"); }); }},
        {"a write here after theirs", [&] { s.setValue("Setting", "Language", "E"); }},
        {"the file rewritten in place by an editor, same size",
         [&] {
             QFile f(s.filePath());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes = f.readAll();
             const qsizetype at = bytes.indexOf("Language=E");
             ASSERT_GE(at, 0);
             bytes[at + 9] = 'A';
             ASSERT_TRUE(f.seek(0));
             ASSERT_EQ(f.write(bytes), bytes.size());
         }},
        {"the file replaced by another program", [&] { writeFileAsIs(s.filePath(), bigSettingsFile(3)); }},
        {"the file removed", [&] { QFile::remove(s.filePath()); }},
        {"the file made again here", [&] { s.setValue("Setting", "Language", "A"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        expectStoreAgreesWithTheFile(s);
    }
    // Values of every writer are there together, and the last steps took effect.
    EXPECT_EQ(s.value("Setting", "Language"), "A");
    EXPECT_EQ(s.value("Recent", "Key6000", "gone"), "gone");
    EXPECT_EQ(s.sectionNames(), QStringList{"Setting"});
}

TEST_F(SettingsStoreTest, WritesKeepWhatOthersWroteAndTheStoreSeesTheirsAtOnce)
{
    SettingsStore s(kApp);
    writeFileAsIs(s.filePath(), bigSettingsFile(5000));
    EXPECT_EQ(s.value("Recent", "Key10"), "Value 70"); // parsed and cached here
    inChild([] { SettingsStore(kApp).setValue("Recent", "Key10", "theirs"); });
    s.setValue("Recent", "Key11", "ours");
    const IniDocument disk = freshParse(s.filePath());
    EXPECT_EQ(disk.value("Recent", "Key10").value_or("missing"), "theirs");
    EXPECT_EQ(disk.value("Recent", "Key11").value_or("missing"), "ours");
    EXPECT_EQ(disk.entries("Recent").size(), 5000);
    EXPECT_EQ(s.value("Recent", "Key10"), "theirs");
    // And the other way round: their process reads what this one wrote last.
    inChild([] {
        if (SettingsStore(kApp).value("Recent", "Key11") != "ours") throw 1;
    });
}

TEST_F(SettingsStoreTest, AHugeValueRoundTripsAndLeavesTheOtherKeysReadable)
{
    SettingsStore s(kApp);
    QString huge;
    huge.reserve(4 * 1024 * 1024);
    const QString piece = QStringLiteral("سطر %1 = [x] ; 100%\t\n");
    for (int i = 0; huge.size() < 3 * 1024 * 1024; ++i)
        huge += piece.arg(i);
    s.setValue("Setting", "Language", "E");
    s.setValue("Setting", "Huge", huge);
    s.setValue("Setting", "After", "small");
    EXPECT_EQ(s.value("Setting", "Huge"), huge);
    EXPECT_EQ(s.value("Setting", "Language"), "E");
    EXPECT_EQ(s.value("Setting", "After"), "small");
    EXPECT_EQ(freshParse(s.filePath()).value("Setting", "Huge").value_or("missing"), huge);
    // Another process sees the same; a change of the huge value is seen here.
    inChild([&] {
        if (SettingsStore(kApp).value("Setting", "Huge") != huge) throw 1;
        SettingsStore(kApp).setValue("Setting", "Huge", huge + "!");
    });
    EXPECT_EQ(s.value("Setting", "Huge"), huge + "!");
    s.remove("Setting", "Huge");
    EXPECT_EQ(s.value("Setting", "Huge", "gone"), "gone");
    EXPECT_EQ(s.value("Setting", "After"), "small");
    EXPECT_LT(QFileInfo(s.filePath()).size(), 1000);
}

TEST_F(SettingsStoreTest, OddKeysAreFoundAsTheyWereWritten)
{
    // Names that match without regard to case (beyond ASCII too) are one key; others stay apart.
    struct Case
    {
        QString written, asked;
        bool same;
    };
    const QList<Case> cases = {
        {"Ärger", "ärger", true},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"Key", "Key ", false},      // a blank at the end is kept (and written escaped)
        {"Key\u00a0", "Key", false}, // a no-break space is
        {"مفتاح", "مفتاح", true},
        {"a%41", "a%41", true},
        {"a%41", "aA", false},
        {QString::fromUtf8("\xf0\x9d\x90\x80"), QString::fromUtf8("\xf0\x9d\x90\x9a"), false}, // 𝐀 / 𝐚
    };
    SettingsStore s(kApp);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.written.toStdString() + " / " + c.asked.toStdString());
        const QString section = QString("Odd%1").arg(i);
        s.setValue(section, c.written, "v");
        EXPECT_EQ(s.value(section, c.asked, "missing"), c.same ? "v" : "missing");
        EXPECT_EQ(freshParse(s.filePath()).value(section, c.asked).has_value(), c.same);
        s.setValue(section, c.asked, "w"); // the same key again, or a second one
        EXPECT_EQ(s.section(section).size(), c.same ? 1 : 2);
        EXPECT_EQ(s.section(section).first().first, c.written); // the first writer's spelling
    }
    // A hand-written file with a key and a section twice: the last value wins, in the first place.
    writeFileAsIs(s.filePath(), "[A]\nk=1\nK=2\nother=x\n[b]\nz=1\n[a]\nk=3\n");
    EXPECT_EQ(s.value("A", "k"), "3");
    EXPECT_EQ(s.section("a"), (platform::KeyValueList{{"k", "3"}, {"other", "x"}}));
    EXPECT_EQ(s.sectionNames(), (QStringList{"A", "b"}));
    // A lone half of a surrogate pair cannot be written as UTF-8: what this process reads after
    // writing it is what the file says, as another process reads it.
    const QString lone = QString(QChar(char16_t(0xd800))) + "x";
    s.setValue("A", lone, lone);
    expectStoreAgreesWithTheFile(s);
}

} // namespace
