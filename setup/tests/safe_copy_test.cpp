// The template copy: it never replaces a file, leaves nothing under the target's name when it dies
// part-way, and makes a writable file from a read-only template; the check of typed names.
#include "setup/wizard/safe_copy.h"

#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Builds n bytes where each byte is seed plus seven times its index, wrapping within char, so
// different seeds give different contents; for example bytes(3, 1) yields 1, 8 and 15.
QByteArray bytes(int n, char seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i * 7);
    return b;
}

// Fails the test if the file cannot be opened for writing; the QFile closes when it leaves scope,
// so the data is on disk before the next step reads it.
void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Answers an empty array when the file cannot be opened, so a target that was never made compares
// unequal to any non-empty expected content.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SafeCopy, CopiesIntoAWritableFileAndLeavesNoTemporaryFile)
{
    testkit::TempDir dir;
    const QString src = dir.file(QStringLiteral("TALLEXDB.mdb"));
    const QByteArray data = bytes(200000, 3);
    write(src, data);
    // Only read bits are left on the source, so the check of the owner's write bit on the target
    // shows that copyNoReplace makes the copy writable itself rather than carrying over the
    // template's permissions.
    QFile::setPermissions(src, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString dst = dir.file(QStringLiteral("New.MDB"));
    setup::copyNoReplace(src, dst);
    EXPECT_EQ(read(dst), data);
    EXPECT_TRUE(QFile::permissions(dst) & QFile::WriteOwner);
    // Listing hidden files as well catches any temporary file left beside the target; exactly
    // these two names means the copy left nothing else in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"New.MDB", "TALLEXDB.mdb"}));
}

TEST(SafeCopy, AnExistingTargetIsKeptByteForByte)
{
    testkit::TempDir dir;
    const QString src = dir.file(QStringLiteral("TALLEXDB.mdb"));
    write(src, bytes(1000, 1));
    const QString dst = dir.file(QStringLiteral("Other.MDB"));
    const QByteArray theirs = bytes(77, 9);
    write(dst, theirs);
    // errorOf runs the call and yields the error it raised; an existing target must give
    // FileExists and keep its 77 bytes unchanged.
    EXPECT_EQ(testkit::errorOf([&] { setup::copyNoReplace(src, dst); }), platform::err::FileExists);
    EXPECT_EQ(read(dst), theirs);

    // Made by someone else while the copy was under way: the link into place refuses it.
    const QString late = dir.file(QStringLiteral("Late.MDB"));
    // The progress callback creates the target on its first call, after the copy has begun; the
    // final step must then refuse, so Late.MDB keeps the other writer's bytes and the folder holds
    // just three files: the source, Other.MDB and Late.MDB.
    EXPECT_EQ(testkit::errorOf([&] {
                  setup::copyNoReplace(src, late, [&](int64_t) {
                      if (!QFile::exists(late)) write(late, theirs);
                  });
              }),
              platform::err::FileExists);
    EXPECT_EQ(read(late), theirs);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A missing source must fail with FileNotFound, and the target name must not be created.
    EXPECT_EQ(testkit::errorOf([&] { setup::copyNoReplace(dir.file("missing.mdb"), dir.file("X.MDB")); }),
              platform::err::FileNotFound);
    EXPECT_FALSE(QFile::exists(dir.file("X.MDB")));
}

TEST(SafeCopy, AProcessKilledPartWayLeavesNothingAListingOfDataFilesTakes)
{
    testkit::TempDir dir;
    const QString src = dir.file(QStringLiteral("source.bin"));
    write(src, bytes(1 << 20, 5));
    const QString dst = dir.file(QStringLiteral("Killed.MDB"));
    QProcess p;
    // Runs a helper program from the test output folder with the source and target paths; the test
    // requires it to end with a crash exit within 30 seconds.
    p.start(testkit::outDir() + QStringLiteral("/setup_copy_child"), {src, dst});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFile::exists(dst));
    // No name matching *.MDB, hidden or not, may remain after the crash, so a listing of data
    // files by that pattern finds nothing half-written.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.MDB")}, QDir::Files | QDir::Hidden),
              QStringList());
    // The name is free for the next attempt.
    setup::copyNoReplace(src, dst);
    EXPECT_EQ(read(dst), read(src));
}

TEST(SafeCopy, TypedNamesThatStayInTheFolder)
{
    // Each case pairs a typed name with whether isPlainFileName must accept it: surrounding spaces
    // and non-Latin letters pass, while the empty name, the dot names, either slash and control
    // characters (tab, newline, 0x7f) are refused.
    const struct
    {
        const char* name;
        bool plain;
    } cases[] = {
        {"Acme", true},    {" Acme 2024 ", true}, {"شركة النور", true}, {"", false},
        {".", false},      {"..", false},         {"a/b", false},       {"..\\x", false},
        {"../etc", false}, {"a\tb", false},       {"a\nb", false},      {"x\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::isPlainFileName(QString::fromUtf8(c.name)), c.plain) << c.name;
}

} // namespace
