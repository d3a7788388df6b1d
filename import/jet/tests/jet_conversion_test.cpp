// The conversion runner and the private work-copy folder: failures of every kind end clearly,
// leave no work copy and never harm the source or this process.
#include "import/jet/edition_tables.h"
#include "import/jet/jet_conversion.h"
#include "import/jet/work_copy.h"
#include "jet_test_support.h"
#include "platform/core/error.h"
#include "platform/data/catalog.h"
#include "platform/store/settings_store.h"
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <csignal>
#include <sys/stat.h>

using import::jet::JetConversion;
using import::jet::WorkCopyFolder;

namespace {

using jettest::processGone;
using jettest::writeScript;

void copyPrefix(const QString& from, const QString& to, qint64 bytes)
{
    QFile in(from);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile out(to);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.read(bytes < 0 ? in.size() : bytes));
}

} // namespace

TEST(JetConversion, HostileSourcesEndInAClearMessageWithNothingLeft)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir sources;
    const qint64 size = QFileInfo(nwind).size();
    const qint64 page = 2048; // a Jet 3 page

    struct Case
    {
        QString name;
        QString path;
        QStringList tables;
        QString mentions; // a text the message must hold ("" for any)
    };
    QList<Case> cases;
    auto cut = [&](const char* label, qint64 bytes) {
        const QString p = sources.file(QStringLiteral("cut-%1.mdb").arg(QString::fromLatin1(label)));
        copyPrefix(nwind, p, bytes);
        cases << Case{QString::fromLatin1(label), p, {}, {}};
    };
    cut("0 bytes", 0);
    cut("100 bytes", 100);
    cut("one page", page);
    cut("half", size / 2);
    {
        // Pages overwritten with random bytes from a fixed seed: the catalog and table pages.
        const QString p = sources.file(QStringLiteral("random.mdb"));
        copyPrefix(nwind, p, -1);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QRandomGenerator rng(28);
        for (qint64 pg = 1; pg < 40; ++pg) {
            QByteArray bytes(page, '\0');
            for (char& b : bytes)
                b = char(rng.bounded(256));
            f.seek(pg * page);
            f.write(bytes);
        }
        f.close();
        cases << Case{QStringLiteral("random pages"), p, {}, {}};
    }
    {
        // Data pages overwritten further on: the tables' definitions read, their rows do not.
        const QString p = sources.file(QStringLiteral("random-data.mdb"));
        copyPrefix(nwind, p, -1);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QRandomGenerator rng(1028);
        for (int k = 0; k < 60; ++k) {
            QByteArray bytes(page, '\0');
            for (char& b : bytes)
                b = char(rng.bounded(256));
            f.seek(rng.bounded(40, int(size / page)) * page);
            f.write(bytes);
        }
        f.close();
        cases << Case{QStringLiteral("random data pages"), p, {}, QStringLiteral("damaged")};
    }
    {
        // The table list's rows zeroed: the file reads as one without tables.
        const QString p = sources.file(QStringLiteral("zeroed-catalog.mdb"));
        copyPrefix(nwind, p, -1);
        ASSERT_GT(jettest::zeroCatalogRows(p), 0);
        cases << Case{QStringLiteral("zeroed catalog"), p, {}, QStringLiteral("damaged")};
        cases << Case{QStringLiteral("zeroed catalog, tables named"), p, import::jet::stockFileTables(),
                      QStringLiteral("damaged")};
    }
    {
        const QString p = sources.file(QStringLiteral("text.mdb"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("this is no database\n");
        cases << Case{QStringLiteral("text file"), p, {}, QStringLiteral("damaged")};
    }
    {
        const QString p = sources.file(QStringLiteral("sqlite.mdb"));
        platform::OpenOptions o;
        o.create = true;
        platform::Connection::open(p, o)->execute(QStringLiteral("CREATE TABLE Customers (a TEXT)"));
        cases << Case{QStringLiteral("SQLite file"),
                      p,
                      {QStringLiteral("Customers")},
                      QStringLiteral("damaged")};
    }
    {
        const QString p = sources.file(QStringLiteral("folder.mdb"));
        QDir().mkpath(p);
        cases << Case{QStringLiteral("folder"), p, {}, QStringLiteral("damaged")};
    }
    cases << Case{QStringLiteral("missing file"),
                  sources.file(QStringLiteral("nothing.mdb")),
                  {},
                  QStringLiteral("nothing.mdb")};
    {
        // A genuine Jet file that is not the edition's: the first missing table is named.
        const QString p = sources.file(QStringLiteral("TALLEX001.MDB"));
        QFile::copy(nwind, p);
        cases << Case{QStringLiteral("another edition's file"), p, import::jet::stockFileTables(),
                      QStringLiteral("الفروع")};
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const jettest::Fingerprint before = jettest::fingerprint(c.path);
        WorkCopyFolder folder;
        qint64 pid = 0;
        auto o = jettest::options(QStringLiteral("CP1252"), 15000);
        o.onStarted = [&](qint64 p) { pid = p; };
        int number = 0;
        QString message;
        try {
            folder.makeWorkCopy(c.path, c.tables, o);
        } catch (const platform::Error& e) {
            number = e.number();
            message = e.description();
        }
        EXPECT_FALSE(message.isEmpty());
        // A damaged file is named by its path alone, for the window to say what is wrong in its
        // own language; every other failure says why itself.
        if (c.mentions == QLatin1String("damaged")) {
            EXPECT_EQ(number, import::jet::kDamagedFileError);
            EXPECT_EQ(message, QDir::toNativeSeparators(c.path));
        } else if (number == import::jet::kDamagedFileError) {
            EXPECT_TRUE(c.mentions.isEmpty()) << message.toStdString();
            EXPECT_EQ(message, QDir::toNativeSeparators(c.path));
        } else {
            EXPECT_EQ(number, platform::err::DataEngine);
            if (!c.mentions.isEmpty()) {
                EXPECT_TRUE(message.contains(c.mentions)) << message.toStdString();
            }
        }
        EXPECT_EQ(jettest::entries(folder.path()), QStringList()) << message.toStdString();
        EXPECT_TRUE(processGone(pid));
        EXPECT_EQ(jettest::fingerprint(c.path), before);
    }
}

TEST(JetConversion, APathWithQuotesBlanksAndArabicConvertsLikeAnyOther)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir dir;
    const QString folderPath = dir.file(QStringLiteral("O'Neil \"old\" بيانات قديمة"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    const QString source = folderPath + QStringLiteral("/ملف 'قديم'.mdb");
    ASSERT_TRUE(QFile::copy(nwind, source));
    WorkCopyFolder folder(folderPath); // the private folder may sit under such a path too
    const QString copy =
        folder.makeWorkCopy(source, {QStringLiteral("Shippers")}, jettest::options(QStringLiteral("CP1252")));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(jettest::openCopy(copy)->scalar(QStringLiteral("SELECT count(*) FROM Shippers")).asLong(), 3);
}

TEST(JetConversion, AKilledOrCancelledReaderLeavesNoWorkCopyAndNoProcess)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "killed");
        // A kill -9 from outside races the reader, which needs a fraction of a second for the whole
        // file: a round where it had finished first is run again (a cancel always counts).
        for (int round = 1; round <= 3; ++round) {
            testkit::TempDir dir;
            const QString copy = dir.file(QStringLiteral("copy.sqlite"));
            auto o = jettest::options(QStringLiteral("CP1252"));
            qint64 pid = 0;
            JetConversion* self = nullptr;
            o.onStarted = [&](qint64 p) { pid = p; };
            // At the first progress line the copy is under way: end the reader there.
            o.onProgress = [&](const import::jet::ConversionProgress&) {
                if (cancel)
                    self->cancel();
                else if (pid > 0)
                    ::kill(pid_t(pid), SIGKILL);
            };
            JetConversion c(nwind, copy, {}, o);
            self = &c;
            const auto outcome = c.run();
            if (!cancel && outcome == JetConversion::Outcome::Complete && round < 3) continue;
            EXPECT_EQ(outcome, cancel ? JetConversion::Outcome::Cancelled : JetConversion::Outcome::Failed);
            EXPECT_FALSE(c.errorText().isEmpty());
            EXPECT_FALSE(c.isRunning());
            EXPECT_TRUE(processGone(pid));
            EXPECT_EQ(jettest::entries(dir.path()), QStringList());
            break;
        }
    }
}

TEST(JetConversion, ASilentReaderIsEndedAfterTheTimeoutAndACrashIsReported)
{
    testkit::TempDir dir;
    const struct
    {
        const char* name;
        QByteArray script;
        const char* mentions;
    } cases[] = {
        // Reports once, then hangs as the library does on a looping page chain.
        {"hang", "printf '0\\t10\\tT\\n'\nexec sleep 60\n", "stopped answering"},
        // Leaves a partial file behind and crashes.
        {"crash", "touch \"$2.partial-$$\"\nkill -SEGV $$\n", "may be damaged"},
        // Ends without its last line: not complete, whatever the exit code.
        {"quiet", "exit 0\n", "without completing"},
        {"refuses", "echo 'library noise' >&2\necho 'table X is missing from the file' >&2\nexit 1\n",
         "table X is missing from the file"},
        {"damaged", "echo 'cannot read the table list of x; the file is damaged' >&2\nexit 3\n", "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the hanging reader waits for the (shortened) timeout; the others must end on their own.
        const bool hangs = QByteArray(c.name) == "hang";
        auto o = jettest::options(QStringLiteral("CP1256"), hangs ? 300 : 20000);
        o.program = writeScript(dir, QString::fromLatin1(c.name), c.script);
        qint64 pid = 0;
        o.onStarted = [&](qint64 p) { pid = p; };
        const QString copy = dir.file(QStringLiteral("copy.sqlite"));
        JetConversion conv(QStringLiteral("/nonexistent.mdb"), copy, {}, o);
        EXPECT_EQ(conv.run(), JetConversion::Outcome::Failed);
        EXPECT_TRUE(conv.errorText().contains(QString::fromLatin1(c.mentions)))
            << conv.errorText().toStdString();
        // A reader that crashes on a file says the file is damaged; one that ends with its own
        // cause does not, unless that exit says so.
        const QByteArray n(c.name);
        EXPECT_EQ(conv.sourceDamaged(), n == "crash" || n == "damaged");
        EXPECT_TRUE(processGone(pid));
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".partial-%1").arg(pid)));
    }
}

TEST(JetConversion, TheCodePageIsSetForTheReaderOnly)
{
    testkit::TempDir dir;
    auto o = jettest::options(QStringLiteral("CP1256"));
    o.program = writeScript(dir, QStringLiteral("env"), "echo \"$MDB_JET3_CHARSET\" >&2\nexit 1\n");
    ::unsetenv("MDB_JET3_CHARSET");
    JetConversion conv(QStringLiteral("/x.mdb"), dir.file(QStringLiteral("c")), {}, o);
    EXPECT_EQ(conv.run(), JetConversion::Outcome::Failed);
    EXPECT_EQ(conv.errorText(), QStringLiteral("CP1256"));
    EXPECT_EQ(qgetenv("MDB_JET3_CHARSET"), QByteArray());
}

TEST(JetConversion, TheTimeoutSettingDefaultsToThirtySeconds)
{
    testkit::ScopedSettingsRoot root;
    const QString app = QStringLiteral("QUORVEX\\TEST");
    EXPECT_EQ(import::jet::readerTimeoutSeconds(app), 30);
    platform::SettingsStore(app).setValue(QStringLiteral("Import"), QStringLiteral("JetReaderTimeout"), 2);
    EXPECT_EQ(import::jet::readerTimeoutSeconds(app), 2);
    platform::SettingsStore(app).setValue(QStringLiteral("Import"), QStringLiteral("JetReaderTimeout"), 0);
    EXPECT_EQ(import::jet::readerTimeoutSeconds(app), 30);
}

TEST(WorkCopyFolder, PrivateFolderFreshCopiesAndReuseWhileTheSourceIsUnchanged)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    testkit::TempDir dir;
    const QString source = dir.file(QStringLiteral("TALLEX001.MDB"));
    ASSERT_TRUE(QFile::copy(nwind, source));
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup)); // read-only
    const jettest::Fingerprint before = jettest::fingerprint(source);
    const QStringList tables{QStringLiteral("Customers"), QStringLiteral("Shippers")};

    QString folderPath;
    {
        WorkCopyFolder folder;
        folderPath = folder.path();
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folderPath).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        int conversions = 0;
        auto o = jettest::options(QStringLiteral("CP1252"));
        o.onStarted = [&](qint64) { ++conversions; };
        const QString copy = folder.makeWorkCopy(source, tables, o);
        ASSERT_EQ(copy, folder.workCopyPath());
        EXPECT_EQ(conversions, 1);
        // The importer deletes what it imported from the copy...
        jettest::openCopy(copy); // a reader does not block
        {
            auto cnn = platform::Connection::open(copy);
            cnn->execute(QStringLiteral("DELETE FROM Customers"));
        }
        // ...and a reopen brings every record back, from the kept conversion.
        folder.makeWorkCopy(source, tables, o);
        EXPECT_EQ(conversions, 1);
        EXPECT_EQ(jettest::openCopy(copy)->scalar(QStringLiteral("SELECT count(*) FROM Customers")).asLong(),
                  91);

        // Another table list, or a touched source, is converted anew.
        folder.makeWorkCopy(source, {QStringLiteral("Shippers")}, o);
        EXPECT_EQ(conversions, 2);
        folder.makeWorkCopy(source, tables, o);
        EXPECT_EQ(conversions, 3);
        const QDateTime later = QFileInfo(source).lastModified().addSecs(5);
        {
            QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            f.setFileTime(later, QFileDevice::FileModificationTime);
        }
        folder.makeWorkCopy(source, tables, o);
        EXPECT_EQ(conversions, 4);
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        f.setFileTime(QDateTime::fromMSecsSinceEpoch(before.mtimeNs / 1000000),
                      QFileDevice::FileModificationTime);
        f.close();

        // A failed opening leaves nothing in the folder, not even the kept conversion.
        EXPECT_EQ(testkit::errorOf([&] { folder.makeWorkCopy(source, {QStringLiteral("NoSuchTable")}, o); }),
                  platform::err::DataEngine);
        EXPECT_EQ(jettest::entries(folder.path()), QStringList());

        // Two windows on one source each get their own copy.
        WorkCopyFolder second;
        EXPECT_NE(second.path(), folder.path());
        const QString a = folder.makeWorkCopy(source, tables, o);
        const QString b = second.makeWorkCopy(source, tables, o);
        EXPECT_NE(a, b);
        EXPECT_TRUE(QFileInfo(a).isFile());
        EXPECT_TRUE(QFileInfo(b).isFile());
    }
    EXPECT_FALSE(QFileInfo::exists(folderPath)); // gone with its window
    EXPECT_EQ(jettest::sha256(source), before.digest);
}

TEST(WorkCopyFolder, CancelReturnsNoCopy)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    WorkCopyFolder folder;
    auto o = jettest::options(QStringLiteral("CP1252"));
    o.onProgress = [&](const import::jet::ConversionProgress&) { folder.cancel(); };
    EXPECT_EQ(folder.makeWorkCopy(nwind, {}, o), QString());
    EXPECT_EQ(jettest::entries(folder.path()), QStringList());
}

TEST(WorkCopyFolder, NamedCopiesLiveSideBySide)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    WorkCopyFolder folder;
    const auto o = jettest::options(QStringLiteral("CP1252"));
    const QString year = folder.makeWorkCopy(nwind, {QStringLiteral("Customers")}, o);
    const QString general =
        folder.makeWorkCopy(nwind, {QStringLiteral("Shippers")}, o, QStringLiteral("general.tmp"));
    EXPECT_NE(year, general);
    EXPECT_TRUE(platform::Catalog(jettest::openCopy(year)).hasTable(QStringLiteral("Customers")));
    EXPECT_TRUE(platform::Catalog(jettest::openCopy(general)).hasTable(QStringLiteral("Shippers")));
    EXPECT_EQ(testkit::errorOf([&] { folder.makeWorkCopy(nwind, {}, o, QStringLiteral("../escape.tmp")); }),
              platform::err::InvalidProcedureCall);
    folder.removeWorkCopy(QStringLiteral("general.tmp"));
    EXPECT_FALSE(QFileInfo::exists(general));
    EXPECT_TRUE(QFileInfo::exists(year));
}

TEST(WorkCopyFolder, TwoReadersOnOneSourceAtOnceEachWriteTheirOwnCopy)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    // Two importer windows in two processes: each reader writes into its own private folder.
    WorkCopyFolder first, second;
    const jettest::Fingerprint before = jettest::fingerprint(nwind);
    QProcess a, b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MDB_JET3_CHARSET"), QStringLiteral("CP1252"));
    a.setProcessEnvironment(env);
    b.setProcessEnvironment(env);
    a.start(jettest::reader(), {nwind, first.workCopyPath()});
    b.start(jettest::reader(), {nwind, second.workCopyPath()});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    for (const WorkCopyFolder* f : {&first, &second})
        EXPECT_EQ(jettest::openCopy(f->workCopyPath())
                      ->scalar(QStringLiteral("SELECT count(*) FROM \"Order Details\""))
                      .asLong(),
                  2155);
    EXPECT_EQ(jettest::fingerprint(nwind), before);
}
