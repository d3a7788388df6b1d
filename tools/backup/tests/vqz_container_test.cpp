// The ".VQZ" container without a window: storing, packing, unpacking, the password record, the
// archive mark and the listings.
#include "backup_fixture.h"

#include "platform/core/error.h"
#include "product/fixtures.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace tools::backup;
using namespace backuptest;

namespace {

// Fixture giving each test a fresh temporary folder; file() builds paths inside it.
class VqzContainer : public ::testing::Test
{
protected:
    testkit::TempDir dir;
    QString file(const QString& name) const { return dir.file(name); }
};

// Progress percentages a store is expected to report: one per whole BlockSize block, as that
// block's share of all whole blocks, truncated; three whole blocks give 33, 66, 100, and a file
// under one block gives none.
QList<int> expectedSteps(qint64 size)
{
    QList<int> steps;
    // Integer division: a trailing partial block adds no step, so the last step is always 100
    // whenever n is at least one.
    const qint64 n = size / BlockSize;
    for (qint64 i = 1; i <= n; ++i)
        steps.append(int(i * 100 / n));
    return steps;
}

} // namespace

TEST_F(VqzContainer, FilesOfEverySizeComeBackByteForByteAfterStorePackAndUnpack)
{
    // Sizes just below, at and above 16384 bytes and a multiple of it test the edges of the block
    // loop; a real company file is added as well.
    fixtures::CompanyFile company;
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("ONE.MDB"), patternBytes(1, 1)},
        {QStringLiteral("ALMOST.MDB"), patternBytes(16383, 2)},
        {QStringLiteral("BLOCK.MDB"), patternBytes(16384, 3)},
        {QStringLiteral("BLOCKANDONE.MDB"), patternBytes(16385, 4)},
        {QStringLiteral("TWENTY.MDB"), patternBytes(20000, 5)},
        {QStringLiteral("THREE.MDB"), patternBytes(3 * 16384, 6)},
        {QStringLiteral("TEST.MDB"), readAll(company.path())},
    };
    // The fixture must not be empty, since an empty file is stored as Empty rather than Added.
    ASSERT_GT(files.last().second.size(), 0);
    const QString work = newWorkingCopy(file(QStringLiteral("work.db")));
    {
        auto cnn = openWorkingCopy(work);
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name.toStdString());
            // The fixture is stored from its own path; every other file is first written into the
            // temporary folder.
            const QString path = name == QLatin1String("TEST.MDB") ? company.path() : file(name);
            if (path != company.path()) {
                ASSERT_TRUE(writeAll(path, bytes));
            }
            QList<int> steps;
            int events = 0;
            // The first callback collects the percentages, the second counts events, which must
            // equal the number of whole blocks.
            StoreProgress progress{[&](int p) { steps.append(p); }, [&] { ++events; }};
            EXPECT_EQ(storeFileData(*cnn, path, name, false, progress), StoreResult::Added);
            EXPECT_EQ(steps, expectedSteps(bytes.size()));
            EXPECT_EQ(events, bytes.size() / BlockSize);
        }
    }
    // The container name has the dated form proposedContainerName produces.
    const QString container = file(QStringLiteral("2024_03_07.VQZ"));
    ZlibTool z;
    z.InputFile = work;
    z.OutputFile = container;
    z.Compress();
    ASSERT_EQ(z.Status, StatusSuccess);
    // One stream in zlib's own format (level 6), so any zlib reader takes it.
    const QByteArray packed = readAll(container);
    const QByteArray whole = readAll(work);
    // qUncompress wants a four-byte big-endian length before the zlib stream, so adding it lets
    // Qt's own reader check the packed file.
    QByteArray sizePrefix(4, '\0');
    qToBigEndian(quint32(whole.size()), sizePrefix.data());
    EXPECT_TRUE(qUncompress(sizePrefix + packed) == whole);
    EXPECT_EQ(packed.left(2), QByteArray("\x78\x9c", 2));

    // Rows come back in the order they were stored, so they are matched to files by index.
    const QList<StoredRow> rows = unpackRows(container, file(QStringLiteral("back.db")));
    ASSERT_EQ(rows.size(), files.size());
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].first.toStdString());
        EXPECT_EQ(rows[i].fName, files[i].first);
        EXPECT_FALSE(rows[i].isArchive);
        EXPECT_EQ(rows[i].data.size(), files[i].second.size());
        EXPECT_TRUE(rows[i].data == files[i].second);
    }
    // Unpacking rebuilds the working copy byte for byte, not only its rows.
    EXPECT_EQ(readAll(work), readAll(file(QStringLiteral("back.db"))));
}

TEST_F(VqzContainer, RowsAreKeptPerNameAndArchiveFlag)
{
    const QString work = newWorkingCopy(file(QStringLiteral("work.db")));
    auto cnn = openWorkingCopy(work);
    const QString company = file(QStringLiteral("COMPANY.MDB"));
    const QString apostrophe = file(QStringLiteral("O'NEIL.MDB"));
    const QString empty = file(QStringLiteral("EMPTY.MDB"));
    ASSERT_TRUE(writeAll(company, patternBytes(5000, 1)));
    ASSERT_TRUE(writeAll(apostrophe, patternBytes(300, 2)));
    ASSERT_TRUE(writeAll(empty, {}));

    EXPECT_EQ(storeFileData(*cnn, company, QStringLiteral("COMPANY.MDB"), false), StoreResult::Added);
    // A zero-byte file returns Empty and adds no row.
    EXPECT_EQ(storeFileData(*cnn, empty, QStringLiteral("EMPTY.MDB"), false), StoreResult::Empty);
    ASSERT_TRUE(writeAll(company, patternBytes(7000, 3)));
    // Same name (in another case) and flag: the row is replaced; as an archive: a second row.
    EXPECT_EQ(storeFileData(*cnn, company, QStringLiteral("Company.mdb"), false), StoreResult::Replaced);
    // The archive flag is part of the key, so the same name as an archive is a new row.
    EXPECT_EQ(storeFileData(*cnn, company, QStringLiteral("COMPANY.MDB"), true), StoreResult::Added);
    EXPECT_EQ(storeFileData(*cnn, apostrophe, QStringLiteral("O'NEIL.MDB"), false), StoreResult::Added);
    // Storing a name with an apostrophe a second time finds and replaces the first row rather than
    // adding another.
    EXPECT_EQ(storeFileData(*cnn, apostrophe, QStringLiteral("O'NEIL.MDB"), false), StoreResult::Replaced);
    // A file that went away stores nothing and removes nothing.
    EXPECT_EQ(storeFileData(*cnn, file(QStringLiteral("GONE.MDB")), QStringLiteral("COMPANY.MDB"), true),
              StoreResult::Empty);
    // The connection is closed so storedRows reads the file as written.
    cnn.reset();

    const QList<StoredRow> rows = storedRows(work);
    // Three rows: the replaced "Company.mdb", the archive "COMPANY.MDB" and "O'NEIL.MDB"; neither
    // EMPTY nor GONE left anything.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].fName, QStringLiteral("Company.mdb"));
    EXPECT_FALSE(rows[0].isArchive);
    EXPECT_TRUE(rows[0].data == patternBytes(7000, 3));
    EXPECT_EQ(rows[1].fName, QStringLiteral("COMPANY.MDB"));
    EXPECT_TRUE(rows[1].isArchive);
    EXPECT_EQ(rows[2].fName, QStringLiteral("O'NEIL.MDB"));
    EXPECT_TRUE(rows[2].data == patternBytes(300, 2));
}

TEST_F(VqzContainer, AFailedStoreLeavesTheOldRow)
{
    const QString work = newWorkingCopy(file(QStringLiteral("work.db")));
    auto cnn = openWorkingCopy(work);
    const QString data = file(QStringLiteral("A.MDB"));
    ASSERT_TRUE(writeAll(data, patternBytes(40000, 1)));
    ASSERT_EQ(storeFileData(*cnn, data, QStringLiteral("A.MDB"), false), StoreResult::Added);
    ASSERT_TRUE(writeAll(data, patternBytes(40000, 2)));
    // The file shrinks under the copy: the read fails half-way and the transaction goes back.
    StoreProgress progress{[&](int) { QFile::resize(data, 100); }, {}};
    QString error;
    EXPECT_EQ(storeFileData(*cnn, data, QStringLiteral("A.MDB"), false, progress, &error),
              StoreResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    cnn.reset();
    const QList<StoredRow> rows = storedRows(work);
    ASSERT_EQ(rows.size(), 1);
    // The first row's bytes survive, so the failed store's changes were rolled back as a whole.
    EXPECT_TRUE(rows[0].data == patternBytes(40000, 1));
}

TEST_F(VqzContainer, UnpackingRefusesWhatIsNoWholeContainer)
{
    const QString work = newWorkingCopy(file(QStringLiteral("work.db")));
    const QString good = file(QStringLiteral("GOOD.VQZ"));
    ZlibTool z;
    z.InputFile = work;
    z.OutputFile = good;
    z.Compress();
    ASSERT_EQ(z.Status, StatusSuccess);
    const QByteArray packed = readAll(good);

    // Bytes 20 to 39 are flipped by XOR with 0x5a, inside the compressed stream.
    QByteArray damaged = packed;
    for (int i = 20; i < 40 && i < damaged.size(); ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);
    // Every case must end as Damaged and name the container: a stream cut short, an empty file,
    // altered bytes, a whole stream with bytes after it, a zlib stream of plain text with
    // qCompress's length prefix removed by mid(4), and bytes that are not zlib at all.
    const QList<QPair<const char*, QByteArray>> cases = {
        {"truncated", packed.left(packed.size() - 5)},
        {"cut to nothing", QByteArray()},
        {"damaged", damaged},
        {"followed by other bytes", packed + QByteArray("tail")},
        {"not a database", qCompress(QByteArray("just some text, no database at all")).mid(4)},
        {"not zlib", QByteArray("SQLite format 3")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        // The same BAD.VQZ path is rewritten for each case.
        const QString c = file(QStringLiteral("BAD.VQZ"));
        ASSERT_TRUE(writeAll(c, bytes));
        ZlibTool u;
        u.InputFile = c;
        u.OutputFile = file(QStringLiteral("out.db"));
        u.Decompress();
        EXPECT_NE(u.Status, StatusSuccess);
        EXPECT_FALSE(u.Status.isEmpty());
        // The window's sentence names the container, not the half-written copy.
        EXPECT_EQ(u.Failure, ZlibFailure::Damaged);
        EXPECT_EQ(u.FailedFile, c);
    }
    // Output that would pass the free space of the folder stops the unpacking.
    {
        ZlibTool u;
        u.InputFile = good;
        u.OutputFile = file(QStringLiteral("out.db"));
        // freeSpace is asked for the output folder's free bytes; reporting 1000 makes the unpacked
        // working copy exceed it.
        u.freeSpace = [&](const QString& folder) {
            EXPECT_EQ(folder, dir.path());
            return qint64(1000);
        };
        u.Decompress();
        EXPECT_NE(u.Status, StatusSuccess);
        EXPECT_EQ(u.Failure, ZlibFailure::Write);
        EXPECT_EQ(u.FailedFile, u.OutputFile);
        // The reason is the system's text for ENOSPC, the same as a real full disk would give.
        EXPECT_EQ(u.FailureReason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        // Output stops at or below the reported free space rather than being written whole.
        EXPECT_LE(QFileInfo(u.OutputFile).size(), 1000);
    }
    // A write the disk refuses: the reason is the system's own, taken at the write (Qt alone would
    // say "Unknown error" where the failure comes late).
    if (QFileInfo(QStringLiteral("/dev/full")).exists()) {
        // Every write to /dev/full fails with ENOSPC; freeSpace returns -1 here so that the
        // failure seen is the write's own.
        ZlibTool u;
        u.InputFile = good;
        u.OutputFile = QStringLiteral("/dev/full");
        u.freeSpace = [](const QString&) { return qint64(-1); };
        u.Decompress();
        EXPECT_EQ(u.Failure, ZlibFailure::Write);
        EXPECT_EQ(u.FailedFile, QStringLiteral("/dev/full"));
        EXPECT_EQ(u.FailureReason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        // The sentence names the failed file after its prefix and puts the system reason on the
        // next line.
        EXPECT_EQ(zlibFailureText(u, {}), QStringLiteral("تعذرت الكتابة في الملف : /dev/full\n") +
                                              QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
    // A database that is no container is refused when opened as a working copy.
    fixtures::CompanyFile company;
    // A plain company database lacks the container's tables and is refused with DataEngine.
    EXPECT_EQ(testkit::errorOf([&] { openWorkingCopy(company.path()); }), platform::err::DataEngine);

    // Files of another shape are refused as no container, before any run reads a missing table or
    // column; the refusal carries no engine words for the window to show.
    struct Shape
    {
        // Label for SCOPED_TRACE.
        const char* what;
        QString sql; // run on a fresh working copy
        // The refusal reason each altered shape must produce.
        ContainerRefused::Why why;
    };
    const QList<Shape> shapes = {
        {"TB1 without fData",
         QStringLiteral("DROP TABLE TB1; CREATE TABLE TB1 (IsArchive INTEGER, fName TEXT)"),
         ContainerRefused::Why::NotAContainer},
        {"no TB2", QStringLiteral("DROP TABLE TB2"), ContainerRefused::Why::NotAContainer},
        {"TB2 without fPW", QStringLiteral("DROP TABLE TB2; CREATE TABLE TB2 (fFiles TEXT)"),
         ContainerRefused::Why::NotAContainer},
    };
    for (const Shape& sh : shapes) {
        SCOPED_TRACE(sh.what);
        // A fresh working copy for each shape, removed at the end of the loop, so each shape
        // alters the full schema.
        const QString w = newWorkingCopy(file(QStringLiteral("shape.db")));
        {
            auto cnn = platform::Connection::open(w);
            cnn->executeScript(sh.sql);
        }
        try {
            openWorkingCopy(w);
            // Reached only if nothing was thrown; any exception other than ContainerRefused
            // escapes and fails the test.
            ADD_FAILURE() << "opened";
        } catch (const ContainerRefused& e) {
            EXPECT_EQ(e.why(), sh.why);
            EXPECT_EQ(e.number(), platform::err::DataEngine);
            // An empty detail means the window shows only its own sentence.
            EXPECT_TRUE(e.detail().isEmpty()) << e.detail().toStdString();
            EXPECT_EQ(containerRefusalText(e, QStringLiteral("X.VQZ"), {}),
                      QStringLiteral("الملف ليس ملف نسخ إحتياطي : X.VQZ"));
        }
        QFile::remove(w);
    }
    // Column names in other cases are the same columns to SQLite and to the runs' queries.
    const QString upper = newWorkingCopy(file(QStringLiteral("upper.db")));
    // The same columns with upper-case names must still be accepted.
    platform::Connection::open(upper)->executeScript(
        QStringLiteral("DROP TABLE TB1; CREATE TABLE TB1 (ISARCHIVE INTEGER, FNAME TEXT, FDATA BLOB)"));
    EXPECT_NO_THROW(openWorkingCopy(upper));
}

TEST_F(VqzContainer, PackingReplacesTheContainerWholeOrNotAtAll)
{
    const QString work = newWorkingCopy(file(QStringLiteral("work.db")));
    const QString data = file(QStringLiteral("A.MDB"));
    ASSERT_TRUE(writeAll(data, patternBytes(70000, 1)));
    {
        auto cnn = openWorkingCopy(work);
        ASSERT_EQ(storeFileData(*cnn, data, QStringLiteral("A.MDB"), false), StoreResult::Added);
    }
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    // A container already at the target, to check it is replaced whole or left as it was.
    const QString target = file(QStringLiteral("out/OLD.VQZ"));
    ASSERT_TRUE(writeAll(target, QByteArray("the previous backup")));

    // A folder that cannot be written, and a write that fails half-way (the disk full): the old
    // container stays and no temporary file is left.
    auto onlyOld = [&] {
        EXPECT_EQ(readAll(target), QByteArray("the previous backup"));
        // Hidden files are listed too, so a dot-named temporary would be caught.
        EXPECT_EQ(QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("OLD.VQZ")});
    };
    ZlibTool z;
    z.InputFile = work;
    z.OutputFile = target;
    // Root ignores folder permissions, so the read-only folder case runs only for other users.
    if (::geteuid() != 0) {
        // Without write permission the temporary cannot be created in the folder.
        QFile::setPermissions(file(QStringLiteral("out")), QFile::ReadOwner | QFile::ExeOwner);
        z.Compress();
        // Write permission comes back at once so the later steps and the folder's cleanup can
        // write.
        QFile::setPermissions(file(QStringLiteral("out")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_NE(z.Status, StatusSuccess);
        onlyOld();
    }
    // The first packed block throws as a full disk would; Status then carries the error's own
    // text.
    setCheckpointHook([](const char* point) {
        if (QByteArray(point) == "pack-block")
            throw platform::Error(platform::err::PathFileAccess, QStringLiteral("No space left on device"));
    });
    z.Compress();
    // Cleared before the checks, so the next Compress runs without the fault.
    setCheckpointHook({});
    EXPECT_EQ(z.Status, QStringLiteral("No space left on device"));
    onlyOld();

    // Progress runs over the bytes of the working copy; the names written never end in ".VQZ"
    // until the rename.
    QList<qint64> done;
    QStringList seen;
    // Just before the rename the folder holds the old container and the temporary; the temporary's
    // name must not end in ".VQZ" so no "*.VQZ" listing shows a half-written container.
    setCheckpointHook([&](const char* point) {
        if (QByteArray(point) == "pack-before-rename")
            seen = QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden);
    });
    // onProgress gets bytes done and the total; the total is the working copy's size and the last
    // call reports all of it.
    z.onProgress = [&](qint64 d, qint64 total) {
        EXPECT_EQ(total, QFileInfo(work).size());
        done.append(d);
    };
    z.Compress();
    setCheckpointHook({});
    ASSERT_EQ(z.Status, StatusSuccess);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.last(), QFileInfo(work).size());
    ASSERT_EQ(seen.size(), 2);
    for (const QString& name : seen)
        if (name != QLatin1String("OLD.VQZ")) {
            EXPECT_FALSE(name.endsWith(QStringLiteral(".VQZ"), Qt::CaseInsensitive));
        }
    // After the rename only OLD.VQZ remains: the temporary became the target and the old bytes are
    // gone.
    EXPECT_EQ(QDir(file(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("OLD.VQZ")});
    const QList<StoredRow> rows = unpackRows(target, file(QStringLiteral("back.db")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].data == patternBytes(70000, 1));
}

TEST(VqzPassword, RecordsAreSaltedAndAcceptThePasswordInEitherCase)
{
    // One password in two cases gives two different records, since each record carries its own
    // salt.
    const QString a = makePasswordRecord(QStringLiteral("Secret"));
    const QString b = makePasswordRecord(QStringLiteral("SECRET"));
    EXPECT_NE(a, b);
    // Layout traced: scheme, rounds, base64 salt and base64 hash, separated by "$", with 100000
    // rounds.
    EXPECT_TRUE(a.startsWith(QStringLiteral("PBKDF2-SHA256$100000$")));
    EXPECT_GT(a.size(), 10);
    const QStringList parts = a.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), PasswordSaltBytes);
    // The password, in any case, never appears in the record.
    EXPECT_FALSE(a.contains(QStringLiteral("SECRET"), Qt::CaseInsensitive));
    for (const QString& record : {a, b}) {
        EXPECT_TRUE(isPasswordRecord(record));
        // Both records accept any casing of the password, since the typed text is upper-cased
        // before the hash is derived, as the record below derived from "SECRET" shows.
        EXPECT_TRUE(checkPassword(QStringLiteral("secret"), record));
        EXPECT_TRUE(checkPassword(QStringLiteral("SECRET"), record));
        EXPECT_FALSE(checkPassword(QStringLiteral("SECRET1"), record));
        // An empty typed password never matches a record.
        EXPECT_FALSE(checkPassword(QString(), record));
    }
}

TEST(VqzPassword, LegacyAndEmptyValues)
{
    struct Case
    {
        const char* fPW;
        const char* typed;
        bool accepted;
    };
    // Traced: an empty fPW accepts any typed text; a legacy value compares without case and
    // refuses empty text; ten characters are still legacy, eleven without the record prefix open
    // nothing; records of zero or huge rounds are refused.
    const Case cases[] = {
        {"", "", true},
        {"", "anything", true},
        {"ABC", "abc", true},
        {"ABC", "ABC", true},
        {"ABC", "ABD", false},
        {"ABC", "", false},
        {"ABCDEFGHIJ", "abcdefghij", true},
        // Longer than a legacy value and no record: nothing opens it.
        {"ABCDEFGHIJK", "ABCDEFGHIJK", false},
        {"PBKDF2-SHA256$0$AAAA$AAAA", "", false},
        {"PBKDF2-SHA256$999999999$AAAAAAAAAAAAAAAAAAAAAA==$AAAA", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fPW) + " / " + c.typed);
        EXPECT_EQ(checkPassword(QString::fromUtf8(c.typed), QString::fromUtf8(c.fPW)), c.accepted);
    }
    // The automatic mode keeps a container's password: a legacy value becomes a record of it.
    const QString kept = keptPasswordRecord(QStringLiteral("ABC"));
    EXPECT_TRUE(isPasswordRecord(kept));
    EXPECT_TRUE(checkPassword(QStringLiteral("abc"), kept));
    EXPECT_EQ(keptPasswordRecord(QString()), QString());
    EXPECT_EQ(keptPasswordRecord(kept), kept);
}

// The rounds a record asks for are capped: a record at the cap opens with its password; one above
// it, or one whose parts cannot be read, is a damaged record, refused before any hash is derived.
TEST(VqzPassword, RoundsAboveTheCapAreADamagedRecordAndNeverDerived)
{
    // A fixed salt of the record's length, so records can be built by hand.
    const QByteArray salt(PasswordSaltBytes, 'k');
    auto record = [&](qint64 rounds, const QByteArray& hash) {
        return QStringLiteral("PBKDF2-SHA256$%1$%2$%3")
            .arg(rounds)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
    };
    // The cap lies between the default rounds and ten times them.
    EXPECT_GE(PasswordIterationsCap, PasswordIterations);
    EXPECT_LE(PasswordIterationsCap, 10 * PasswordIterations);
    int derived = 0;
    // Each key derivation passes the "password-derive" checkpoint, so derived counts them.
    setCheckpointHook([&derived](const char* at) {
        if (QByteArray(at) == "password-derive") ++derived;
    });
    // The hook is cleared on scope exit, also when an ASSERT returns early, so no later test calls
    // into this dead local.
    struct Unhook
    {
        ~Unhook() { setCheckpointHook({}); }
    } unhook;

    // The hash is derived directly with Qt from the upper-case password at exactly the cap, 32
    // bytes long.
    const QByteArray atCap = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "SECRET", salt,
                                                               PasswordIterationsCap, 32);
    const QString sound = record(PasswordIterationsCap, atCap);
    EXPECT_TRUE(isPasswordRecord(sound));
    EXPECT_FALSE(isDamagedPasswordRecord(sound));
    EXPECT_TRUE(checkPassword(QStringLiteral("secret"), sound));
    // The sound record costs exactly one derivation.
    EXPECT_EQ(derived, 1);

    struct Case
    {
        const char* what;
        QString fPW;
        bool damaged;
    };
    // Damaged: rounds above the cap, zero, beyond an int or not a number, a salt that is not
    // base64, a part missing; a legacy text, another scheme and an empty value are simply not
    // records.
    const QList<Case> cases = {
        {"one round above the cap", record(PasswordIterationsCap + 1, atCap), true},
        {"ten million rounds", record(10000000, atCap), true},
        {"rounds beyond an int", record(99999999999, atCap), true},
        {"no rounds", record(0, atCap), true},
        {"rounds that are no number", QStringLiteral("PBKDF2-SHA256$1e5$AAAA$AAAA"), true},
        {"a salt that is no base64", QStringLiteral("PBKDF2-SHA256$1000$*$AAAA"), true},
        {"a part missing", QStringLiteral("PBKDF2-SHA256$1000$AAAA"), true},
        {"a legacy password", QStringLiteral("SECRET"), false},
        {"another text", QStringLiteral("PBKDF2-SHA1$1000$AAAA$AAAA"), false},
        {"no password", QString(), false},
    };
    derived = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isDamagedPasswordRecord(c.fPW), c.damaged);
        if (c.damaged) {
            EXPECT_FALSE(isPasswordRecord(c.fPW));
            EXPECT_FALSE(checkPassword(QStringLiteral("secret"), c.fPW));
        }
    }
    // No case derived a key: damaged records are refused before any hashing.
    EXPECT_EQ(derived, 0);
}

// The container's own reading refuses a damaged record and a row without a name as a damaged
// container, so that every window says so in its own sentence.
TEST_F(VqzContainer, ADamagedRecordOrANamelessRowIsADamagedContainer)
{
    // The same path is recreated for each case by newWorkingCopy.
    const QString work = dir.file(QStringLiteral("work.db"));
    struct Case
    {
        const char* what;
        const char* sql;
        bool passwordRefused, rowsRefused;
    };
    const QList<Case> cases = {
        {"sound", "", false, false},
        {"a record of ten million rounds",
         "UPDATE TB2 SET fPW = 'PBKDF2-SHA256$10000000$AAAAAAAAAAAAAAAAAAAAAA==$AAAA'", true, false},
        {"a row without a name", "UPDATE TB1 SET fName = NULL WHERE fName = 'B.MDB'", false, true},
        {"a NULL password and archive flag", "UPDATE TB2 SET fPW = NULL; UPDATE TB1 SET IsArchive = NULL", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newWorkingCopy(work);
        auto cnn = openWorkingCopy(work);
        for (const char* name : {"A.MDB", "B.MDB"})
            cnn->execute(QStringLiteral("INSERT INTO TB1 (IsArchive, fName, fData) VALUES (0, ?, x'00')"),
                         {QString::fromLatin1(name)});
        // TB2 gets the legacy password "ABC" and a data folder, so the password read has a value
        // to refuse or accept.
        writeContainerInfo(*cnn, QStringLiteral("ABC"), QStringLiteral("/data/"));
        // The sound case has no SQL and alters nothing.
        if (*c.sql) cnn->executeScript(QString::fromLatin1(c.sql));
        // 0 when the read succeeds, 1 when refused as Damaged, 2 when refused for another reason,
        // 3 for any other exception.
        auto refusal = [](const std::function<void()>& read) {
            try {
                read();
            } catch (const ContainerRefused& e) {
                return e.why() == ContainerRefused::Why::Damaged ? 1 : 2;
            } catch (...) {
                return 3;
            }
            return 0;
        };
        // Only the oversized record is refused; a NULL fPW is read without refusal.
        EXPECT_EQ(refusal([&] { containerPassword(*cnn); }), c.passwordRefused ? 1 : 0);
        // Only a row without a name is refused; a NULL IsArchive reads as not an archive.
        EXPECT_EQ(refusal([&] { storedFiles(*cnn); }), c.rowsRefused ? 1 : 0);
        if (!c.rowsRefused) {
            const QList<StoredFile> rows = storedFiles(*cnn);
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[1].name, QStringLiteral("B.MDB"));
            EXPECT_FALSE(rows[1].isArchive);
            // dataType reports the stored value's SQLite type, "blob" for x'00'.
            EXPECT_EQ(rows[1].dataType, QStringLiteral("blob"));
        }
    }
}

TEST_F(VqzContainer, ArchiveMarksAsATable)
{
    // Four copies of the company fixture, each given a different mark.
    fixtures::CompanyFile archive, current, emptyMark, noRow;
    fixtures::exec(archive.path(), QStringLiteral("UPDATE SysInfo SET IsArchive = -1"));
    fixtures::exec(current.path(), QStringLiteral("UPDATE SysInfo SET IsArchive = 0"));
    // The template's column refuses Null: an older file's table may hold one.
    fixtures::exec(emptyMark.path(), QStringLiteral("DROP TABLE SysInfo"));
    fixtures::exec(emptyMark.path(), QStringLiteral("CREATE TABLE SysInfo (IsArchive YESNO)"));
    fixtures::exec(emptyMark.path(), QStringLiteral("INSERT INTO SysInfo (IsArchive) VALUES (NULL)"));
    fixtures::exec(noRow.path(), QStringLiteral("DELETE FROM SysInfo"));
    const QString text = file(QStringLiteral("B.MDB"));
    ASSERT_TRUE(writeAll(text, QByteArray("this is a text file\n")));
    const QString missing = file(QStringLiteral("MISSING.MDB"));

    // -1 for an archive mark, 0 for a current one, 2 for any file whose mark cannot be read:
    // missing, not a database, a Null mark, or no row.
    const QList<QPair<QString, int16_t>> cases = {
        {archive.path(), -1},  {current.path(), 0}, {missing, 2}, {text, 2},
        {emptyMark.path(), 2}, {noRow.path(), 2},
    };
    for (const auto& [path, mark] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(Is_File_Archive(path), mark);
    }
    // Checking a missing file does not create it, and the text file is left unchanged.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(readAll(text), QByteArray("this is a text file\n"));
}

TEST_F(VqzContainer, ListingsMatchWithoutCaseAndKeepNamesAsOnDisk)
{
    // Besides matches: a hidden .mdb file, another extension, and two containers in different
    // cases.
    for (const char* n : {"Company.mdb", "B.MDB", "c.MdB", ".hidden.mdb", "notes.txt", "X.VQZ", "y.vqz"})
        ASSERT_TRUE(writeAll(file(QString::fromUtf8(n)), "x"));
    // A folder whose name matches the pattern must not be listed.
    QDir(dir.path()).mkdir(QStringLiteral("Folder.MDB"));
    // The extension matches without case, hidden files are left out, names keep their case on
    // disk, and the order is sorted without case ("B", "c.MdB", "Company").
    EXPECT_EQ(listFolder(dir.path(), QStringLiteral("*.MDB")),
              (QStringList{QStringLiteral("B.MDB"), QStringLiteral("c.MdB"), QStringLiteral("Company.mdb")}));
    // A folder path ending in a slash gives the same kind of listing.
    EXPECT_EQ(listFolder(dir.path() + QStringLiteral("/"), QStringLiteral("*.VQZ")),
              (QStringList{QStringLiteral("X.VQZ"), QStringLiteral("y.vqz")}));
    // A folder that does not exist raises error number 76.
    EXPECT_EQ(testkit::errorOf([&] { listFolder(file(QStringLiteral("nowhere")), QStringLiteral("*.MDB")); }),
              76);
}

TEST(VqzNames, ContainerExtensionAndProposedName)
{
    // Traced: no extension gains ".VQZ"; lower-case ".vqz" is not taken as the extension and gains
    // another; "A.VQZ.OLD" and "A.VQZ" are kept as typed.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("A"), QStringLiteral("A.VQZ")},
        {QStringLiteral("a.vqz"), QStringLiteral("a.vqz.VQZ")},
        {QStringLiteral("A.VQZ.OLD"), QStringLiteral("A.VQZ.OLD")},
        {QStringLiteral("A.VQZ"), QStringLiteral("A.VQZ")},
    };
    for (const auto& [typed, used] : cases)
        EXPECT_EQ(withContainerExt(typed), used) << typed.toStdString();
    // Year, month and day, zero-padded and joined by underscores.
    EXPECT_EQ(proposedContainerName(QDate(2024, 3, 7)), QStringLiteral("2024_03_07.VQZ"));
}

TEST(VqzNames, KeepTenCountsOnlyDatedContainers)
{
    // Names for count consecutive days from 2024-01-01 plus from days.
    auto dated = [](int from, int count) {
        QStringList names;
        for (int i = 0; i < count; ++i)
            names.append(proposedContainerName(QDate(2024, 1, 1).addDays(from + i)));
        return names;
    };
    QStringList handNamed;
    for (int i = 0; i < 10; ++i)
        handNamed.append(QStringLiteral("MONTH%1.VQZ").arg(QChar(u'A' + i)));

    // Twelve dated containers: the two oldest are the ones beyond ten.
    EXPECT_EQ(containersBeyondTen(dated(0, 12)), dated(0, 2));
    EXPECT_TRUE(containersBeyondTen(dated(0, 10)).isEmpty());
    // Hand-named containers do not count: ten of them plus one dated leave nothing to remove.
    EXPECT_TRUE(containersBeyondTen(handNamed + dated(0, 1)).isEmpty());
    // Unordered input, lower-case dated names: still the oldest go.
    QStringList mixed = dated(0, 11);
    std::reverse(mixed.begin(), mixed.end());
    mixed[3] = mixed[3].toLower();
    // Reversed order and one lower-cased name still give the oldest, dated(0), as the one to
    // remove.
    EXPECT_EQ(containersBeyondTen(mixed + handNamed), dated(0, 1));
    // Only the exact dated form counts: two-digit month and day, ending in ".VQZ".
    EXPECT_FALSE(isDatedContainerName(QStringLiteral("2024_03_07.VQZ.OLD")));
    EXPECT_FALSE(isDatedContainerName(QStringLiteral("2024_3_7.VQZ")));
}

// A container holds every stored file: a new one, and the temporary it is written as, is for its
// owner only whatever the umask; a container that is replaced keeps its own mode.
TEST_F(VqzContainer, ANewContainerIsForItsOwnerOnlyAndAReplacedOneKeepsItsMode)
{
    const QString work = newWorkingCopy(file(QStringLiteral("work.db")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("modes")));
    const QString folder = file(QStringLiteral("modes"));
    const QString target = folder + QStringLiteral("/C.VQZ");
    struct Case
    {
        const char* name;
        mode_t umask;
        mode_t existing; // 0: no container yet
        mode_t expected;
    };
    const Case cases[] = {
        {"new under umask 022", 022, 0, 0600},
        {"new under umask 0", 0, 0, 0600},
        {"replacing one of 0640", 022, 0640, 0640},
        {"replacing one of 0644 under umask 077", 077, 0644, 0644},
    };
    // Permission bits of a file; 07777 when stat fails, so a missing file never matches an
    // expected mode.
    auto modeOf = [](const QString& path) {
        struct stat st{};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? mode_t(st.st_mode & 07777) : mode_t(07777);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a target.
        QFile::remove(target);
        if (c.existing) {
            ASSERT_TRUE(writeAll(target, QByteArray("the previous backup")));
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.existing), 0);
        }
        QList<mode_t> whileWritten;
        // At each packed block the mode of every file other than C.VQZ, the temporary, is
        // recorded.
        setCheckpointHook([&](const char* point) {
            if (QByteArray(point) != "pack-block") return;
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                if (name != QLatin1String("C.VQZ")) whileWritten.append(modeOf(folder + u'/' + name));
        });
        // The umask is set only around Compress and then restored, so the test's own files keep
        // the process's umask.
        const mode_t before = ::umask(c.umask);
        ZlibTool z;
        z.InputFile = work;
        z.OutputFile = target;
        z.Compress();
        ::umask(before);
        setCheckpointHook({});
        ASSERT_EQ(z.Status, StatusSuccess);
        // A new container is 0600 under any umask; a replaced one keeps its earlier mode even
        // under a narrower umask.
        EXPECT_EQ(modeOf(target), c.expected);
        // At least one block was packed, so the temporary's mode was seen and checked as 0600.
        ASSERT_FALSE(whileWritten.isEmpty());
        for (mode_t m : whileWritten)
            EXPECT_EQ(m, mode_t(0600));
    }
}
