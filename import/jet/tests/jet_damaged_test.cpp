// TallexJetReader on damaged copies of the genuine Jet files: every one is refused as damaged
// (exit 3, the cause on standard error), in bounded time, memory and output, and leaves nothing.
#include "import/jet/jet_conversion.h"
#include "jet_test_support.h"
#include <QElapsedTimer>
#include <QProcess>
#include <sqlite3.h>
#include <functional>

using import::jet::JetConversion;
namespace damage = jettest::damage;

namespace {

struct ReaderRun
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out, err;
};

// The reader's memory under a cap, as the importer's machine would have it; not in a build with
// AddressSanitizer, whose shadow memory alone exceeds it.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kMemoryCap = "";
#else
constexpr const char* kMemoryCap = "ulimit -v 3000000; ";
#endif

// The reader on source in a child under a memory limit of its own (beside the reader's own) and
// a time limit; stderr and stdout are read as they come and only their first 256 KB kept.
ReaderRun runReader(const QString& source, const QString& copy, const QStringList& tables = {},
              const QString& program = jettest::reader())
{
    ReaderRun r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP1252"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"),
                                                   QLatin1String(kMemoryCap) + QStringLiteral("exec \"$0\" \"$@\""), program,
                                                   source, copy} +
                                           tables);
    if (!p.waitForStarted(10000)) return r;
    constexpr qsizetype kKept = 256 * 1024;
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        p.waitForReadyRead(100);
        r.out += p.readAllStandardOutput().left(kKept);
        r.err += p.readAllStandardError().left(kKept);
        if (r.err.size() >= kKept || r.out.size() >= kKept) break; // printing without end
    }
    r.finished = p.state() == QProcess::NotRunning || p.waitForFinished(2000);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.out += p.readAllStandardOutput().left(kKept);
    r.err += p.readAllStandardError().left(kKept);
    r.status = p.exitStatus();
    r.code = p.exitCode();
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The copy's rows of every table, as text, to compare two conversions.
QString dump(const QString& copy)
{
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<cannot open>");
    }
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& t : tables) {
        out += t + u'\n';
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\"").arg(t).toUtf8().constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const QByteArray v(reinterpret_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
                out += sqlite3_column_type(st, i) == SQLITE_NULL ? QStringLiteral("<null>")
                                                                 : QString::fromLatin1(v.toHex());
                out += u'|';
            }
            out += u'\n';
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

void expectRefused(const ReaderRun& r, const testkit::TempDir& out)
{
    ASSERT_TRUE(r.finished) << "the reader did not end in time; stderr: " << r.err.left(300).toStdString();
    EXPECT_EQ(r.status, QProcess::NormalExit) << "died by a signal";
    EXPECT_EQ(r.code, JetConversion::kDamagedExitCode) << r.err.left(500).toStdString();
    EXPECT_TRUE(r.err.contains("damaged")) << r.err.left(500).toStdString();
    EXPECT_LT(r.err.size(), 16 * 1024);
    EXPECT_FALSE(r.out.contains("done"));
    EXPECT_EQ(jettest::entries(out.path()), QStringList());
}

struct Damage
{
    const char* name;
    std::function<bool(QByteArray&)> make;
};

QList<Damage> damages()
{
    using namespace damage;
    return {
        {"cut inside its last page", cutInsideLastPage},
        {"a property block's record of length 0", propertyRecordOfLengthZero},
        {"a property of length 0 and no type", propertyOfLengthZero},
        {"the table list's used-pages map beyond the file",
         [](QByteArray& b) { return usageMapPointer(b, true, pageCount(b) + 100, 0); }},
        {"every table's used-pages map beyond the file",
         [](QByteArray& b) { return usageMapPointer(b, false, pageCount(b) + 100, 0); }},
        {"the table list's used-pages map on a row its page has not",
         [](QByteArray& b) { return pageWithOneRow(b) > 0 && usageMapPointer(b, true, pageWithOneRow(b), 2); }},
        {"every table's used-pages map on a row its page has not",
         [](QByteArray& b) { return pageWithOneRow(b) > 0 && usageMapPointer(b, false, pageWithOneRow(b), 2); }},
        {"the table list's used-pages map wrapping round", usageMapWrapsRound},
        {"every long-value page zeroed",
         [](QByteArray& b) {
             const QList<qint64> pages = longValuePages(b);
             for (const qint64 pg : pages)
                 zeroPage(b, pg);
             return !pages.isEmpty();
         }},
    };
}

} // namespace

TEST(JetReaderDamaged, EveryDamageIsRefusedAsDamagedInBoundedTimeAndOutput)
{
    for (const char* name : {"nwind.mdb", "DateTestDatabase.mdb"}) {
        const QString sound = jettest::genuineFile(QString::fromLatin1(name));
        if (sound.isEmpty()) GTEST_SKIP() << "the shared Jet test file " << name << " is missing";
        const QByteArray whole = readAll(sound);
        ASSERT_FALSE(whole.isEmpty());
        testkit::TempDir dir;
        for (const Damage& d : damages()) {
            SCOPED_TRACE(std::string(name) + ": " + d.name);
            QByteArray bytes = whole;
            ASSERT_TRUE(d.make(bytes));
            ASSERT_NE(bytes, whole);
            const QString source = dir.file(QStringLiteral("damaged.mdb"));
            ASSERT_TRUE(writeAll(source, bytes));
            const auto before = jettest::fingerprint(source);
            testkit::TempDir out;
            expectRefused(runReader(source, out.file(QStringLiteral("copy.sqlite"))), out);
            EXPECT_EQ(jettest::fingerprint(source), before);
        }
    }
}

// A long value's pages damaged one at a time: a page the converted tables use is refused (as the
// tables are read, not only the table list), one they do not use changes nothing; never is a
// value given back in part.
TEST(JetReaderDamaged, ALongValuePageZeroedOrWithRowsPastItsEndIsNeverReadInPart)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    const QStringList tables{QStringLiteral("Categories"), QStringLiteral("Employees")};
    testkit::TempDir dir;
    const QString soundCopy = dir.file(QStringLiteral("sound.sqlite"));
    const ReaderRun sound = runReader(nwind, soundCopy, tables);
    ASSERT_EQ(sound.code, 0) << sound.err.toStdString();
    const QString expected = dump(soundCopy);
    const QByteArray whole = readAll(nwind);
    const QList<qint64> pages = damage::longValuePages(whole);
    ASSERT_GE(pages.size(), 4);
    int refusedInATable = 0;
    for (const bool zeroed : {true, false})
        for (const qint64 pg : pages.mid(0, 4)) {
            SCOPED_TRACE(QStringLiteral("page %1 %2").arg(pg).arg(zeroed ? "zeroed" : "rows past its end").toStdString());
            QByteArray bytes = whole;
            ASSERT_TRUE(zeroed ? damage::zeroPage(bytes, pg) : damage::rowOffsetsPastPageEnd(bytes, pg));
            const QString source = dir.file(QStringLiteral("damaged.mdb"));
            ASSERT_TRUE(writeAll(source, bytes));
            testkit::TempDir out;
            const QString copy = out.file(QStringLiteral("copy.sqlite"));
            const ReaderRun r = runReader(source, copy, tables);
            ASSERT_TRUE(r.finished);
            ASSERT_EQ(r.status, QProcess::NormalExit);
            if (r.code == 0) {
                EXPECT_EQ(dump(copy), expected);
                continue;
            }
            expectRefused(r, out);
            if (r.err.contains("long value in column")) ++refusedInATable;
        }
    EXPECT_GE(refusedInATable, 2);
}

// The reader's last line: a crash inside it (here one sent from outside) ends in exit 3 with its
// fixed message and no partial copy; an end asked from outside stays that.
TEST(JetReaderDamaged, ACrashEndsInExitThreeAndAnEndAskedForStaysOne)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    for (const int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGXCPU, SIGPROF, SIGTERM}) {
        SCOPED_TRACE(sig);
        testkit::TempDir out;
        QProcess p;
        p.start(jettest::reader(), {nwind, out.file(QStringLiteral("copy.sqlite"))});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Once it writes its copy.
        ASSERT_TRUE(p.waitForReadyRead(30000));
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000));
        if (sig == SIGTERM) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        } else {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), JetConversion::kDamagedExitCode);
            EXPECT_TRUE(p.readAllStandardError().contains("damaged"));
        }
        EXPECT_EQ(jettest::entries(out.path()), QStringList());
    }
}
