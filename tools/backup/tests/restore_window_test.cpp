// The restore tab of FrmBackup, driven through the control model: opening a container with its
// password, the restore run with its replace question and Stop, and containers that are damaged
// or hostile.
#include "window_fixture.h"

#include "common/system_services.h"
#include "platform/data/file_lock.h"
#include "platform/ui/message_box.h"
#include "testkit/sqlite_shell.h"

#include <QDirIterator>
#include <QMap>

using namespace backuptest;
using namespace platform::ui;
using tools::FrmBackup;

namespace {


class RestoreWindowTest : public BackupWindowTest
{
protected:
    QString restoreDir() const { return top.path() + QStringLiteral("/restore/"); }
    void SetUp() override
    {
        BackupWindowTest::SetUp();
        QDir(top.path()).mkdir(QStringLiteral("restore"));
    }
    // A loaded window pointing at the restore folder, with `container` chosen and opened.
    std::unique_ptr<FrmBackup> opened(const QString& container, const QString& password = {},
                                      bool* listedOk = nullptr)
    {
        auto f = std::make_unique<FrmBackup>(tools::context());
        f->load();
        f->txtFilesPath->setText(restoreDir());
        const int i = int(listed(f->FileRestore).indexOf(container));
        EXPECT_GE(i, 0) << container.toStdString();
        if (i < 0) return f;
        f->FileRestore->setListIndex(i);
        f->txtPW1[2]->setText(password);
        const bool ok = f->OpenBackupFile(container);
        if (listedOk) *listedOk = ok;
        return f;
    }
    void selectAll(FrmBackup& f)
    {
        for (int i = 0; i < f.lstFiles[1]->listCount(); ++i)
            f.lstFiles[1]->setSelected(i, true);
    }
    QStringList restoredFiles() const { return QDir(restoreDir()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST_F(RestoreWindowTest, ABackupOfThreeFilesComesBackByteForByte)
{
    for (const char* n : {"A.MDB", "B.MDB", "C.MDB"})
        addCompany(QString::fromLatin1(n));
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("ALL")); },
              [](tools::frmBackupInfo&) {});
    // The bytes as stored (the run compacts each file first).
    QList<QByteArray> bytes;
    for (const char* n : {"A.MDB", "B.MDB", "C.MDB"})
        bytes.append(readAll(dataDir() + QString::fromLatin1(n)));
    bool ok = false;
    auto f = opened(QStringLiteral("ALL.VQZ"), {}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(listed(f->lstFiles[1]),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(listed(f->lstFileName[1]),
              (QStringList{QStringLiteral("A.MDB"), QStringLiteral("B.MDB"), QStringLiteral("C.MDB")}));
    // Opening again lists each file once.
    ASSERT_TRUE(f->OpenBackupFile(QStringLiteral("ALL.VQZ")));
    EXPECT_EQ(f->lstFiles[1]->listCount(), 3);
    selectAll(*f);
    f->CmdStartRestore->fireClick();
    EXPECT_FALSE(f->runActive());
    EXPECT_EQ(restoredFiles(),
              (QStringList{QStringLiteral("A.MDB"), QStringLiteral("B.MDB"), QStringLiteral("C.MDB")}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readAll(restoreDir() + restoredFiles()[i]), bytes[i]);
    // Idle again; the unpacked copies are gone, and not into the trash.
    EXPECT_FALSE(f->ProgressBar1->visible());
    EXPECT_EQ(f->lblStatus[1]->caption(), QString());
    EXPECT_EQ(f->CmdExit->caption(), QStringLiteral("خروج"));
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QDir(trashFiles()).exists() && !QDir(trashFiles()).isEmpty());
}

// A restore starts by removing the work copies that no run holds any more (what a killed run
// leaves); one a live run holds, and the host's own temporary files, stay.
TEST_F(RestoreWindowTest, AStartRemovesWorkCopiesNoRunHolds)
{
    const QString a = addCompany(QStringLiteral("A.MDB"));
    runBackup([](FrmBackup& f) { f.cboBackupFile->setText(QStringLiteral("ALL")); },
              [](tools::frmBackupInfo&) {});
    ASSERT_TRUE(tempLeftovers().isEmpty());
    const QByteArray data = readAll(a);
    const QString stale = common::GetTempFile(), held = common::GetTempFile(), notes = common::GetTempFile();
    ASSERT_TRUE(writeAll(stale, data));
    ASSERT_TRUE(writeAll(stale + QStringLiteral("-journal"), QByteArray("journal")));
    ASSERT_TRUE(writeAll(held, data));
    ASSERT_TRUE(writeAll(notes, QByteArray("the host's own notes")));
    const auto hold = common::holdWorkCopy(held);
    ASSERT_TRUE(hold);
    auto f = opened(QStringLiteral("ALL.VQZ"));
    selectAll(*f);
    f->CmdStartRestore->fireClick();
    EXPECT_EQ(restoredFiles(), QStringList{QStringLiteral("A.MDB")});
    QStringList want = {QFileInfo(held).fileName(), QFileInfo(notes).fileName()};
    want.sort();
    QStringList left = tempLeftovers();
    left.sort();
    EXPECT_EQ(left, want);
    EXPECT_EQ(readAll(held), data);
}

TEST_F(RestoreWindowTest, ReplaceQuestionArchiveEntryAndStop)
{
    const QByteArray cur = makeDatabase(tmpDir() + QStringLiteral("/c"), 20000, 1);
    const QByteArray arc = makeDatabase(tmpDir() + QStringLiteral("/a"), 30000, 2);
    const QByteArray other = makeDatabase(tmpDir() + QStringLiteral("/o"), 40000, 3);
    makeContainer(backupDir() + QStringLiteral("X.VQZ"), {{false, QStringLiteral("COMPANY.MDB"), cur},
                                                          {true, QStringLiteral("COMPANY.MDB"), arc},
                                                          {false, QStringLiteral("OTHER.MDB"), other}});
    QFile::remove(tmpDir() + QStringLiteral("/c"));
    QFile::remove(tmpDir() + QStringLiteral("/a"));
    QFile::remove(tmpDir() + QStringLiteral("/o"));
    auto f = opened(QStringLiteral("X.VQZ"));
    EXPECT_EQ(
        listed(f->lstFiles[1]),
        (QStringList{QStringLiteral("COMPANY"), QStringLiteral("COMPANY - أرشيف"), QStringLiteral("OTHER")}));
    EXPECT_EQ(f->lstFileName[1]->itemData(1), 1);

    // Stop while the second of three is written: it is completed, the third is not written.
    int pieces = 0;
    tools::backup::setCheckpointHook([&](const char* at) {
        if (QByteArray(at) != "restore-piece") return;
        if (++pieces == 3) f->CmdExit->fireClick(); // the second file's first piece
    });
    selectAll(*f);
    TestDriver::queueAnswer(vbYes); // the archive entry replaces the current one
    f->CmdStartRestore->fireClick();
    tools::backup::setCheckpointHook({});
    EXPECT_EQ(restoredFiles(), QStringList{QStringLiteral("COMPANY.MDB")});
    // Written back into the existing file: the archive's pages, the header's counters moved on.
    const QByteArray restored = readAll(restoreDir() + QStringLiteral("COMPANY.MDB"));
    EXPECT_TRUE(samePages(restored, arc));
    EXPECT_TRUE(
        TestDriver::lastShown().prompt.contains(QStringLiteral("الملف موجود مسبقا هل تريد استبداله؟")));
    EXPECT_FALSE(f->runActive());
    EXPECT_EQ(f->CmdExit->caption(), QStringLiteral("خروج"));

    // No leaves the file and the run goes on.
    selectAll(*f);
    TestDriver::queueAnswer(vbNo);
    TestDriver::queueAnswer(vbNo);
    f->CmdStartRestore->fireClick();
    EXPECT_EQ(readAll(restoreDir() + QStringLiteral("COMPANY.MDB")), restored);
    EXPECT_EQ(readAll(restoreDir() + QStringLiteral("OTHER.MDB")), other);
    EXPECT_EQ(TestDriver::pendingAnswers(), 0);

    // Choosing another container empties the listing and the password; Start asks for a selection.
    f->txtPW1[2]->setText(QStringLiteral("x"));
    f->FileRestore->setListIndex(-1);
    f->FileRestore->setListIndex(0);
    EXPECT_EQ(f->lstFiles[1]->listCount(), 0);
    EXPECT_EQ(f->txtPW1[2]->text(), QString());
    TestDriver::queueAnswer(vbOK);
    f->CmdStartRestore->fireClick();
    EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("يجب تحديد الملفات المطلوب استرجاعها"));
}

TEST_F(RestoreWindowTest, Passwords)
{
    const QByteArray db = makeDatabase(tmpDir() + QStringLiteral("/d"));
    QFile::remove(tmpDir() + QStringLiteral("/d"));
    makeContainer(backupDir() + QStringLiteral("NONE.VQZ"), {{false, QStringLiteral("D.MDB"), db}});
    makeContainer(backupDir() + QStringLiteral("REC.VQZ"), {{false, QStringLiteral("D.MDB"), db}},
                  tools::backup::makePasswordRecord(QStringLiteral("SECRET")));
    makeContainer(backupDir() + QStringLiteral("OLD.VQZ"), {{false, QStringLiteral("D.MDB"), db}},
                  QStringLiteral("secret"));
    struct Case
    {
        const char* container;
        const char* typed;
        bool opens;
    };
    for (const Case c :
         {Case{"NONE.VQZ", "anything", true}, Case{"NONE.VQZ", "", true}, Case{"REC.VQZ", "secret", true},
          Case{"REC.VQZ", "SECRET", true}, Case{"REC.VQZ", "secre", false}, Case{"OLD.VQZ", "SECRET", true},
          Case{"OLD.VQZ", "wrong", false}}) {
        SCOPED_TRACE(std::string(c.container) + " " + c.typed);
        if (!c.opens) TestDriver::queueAnswer(vbOK);
        bool ok = false;
        auto f = opened(QString::fromLatin1(c.container), QString::fromLatin1(c.typed), &ok);
        EXPECT_EQ(ok, c.opens);
        EXPECT_EQ(f->lstFiles[1]->listCount(), c.opens ? 1 : 0);
        if (!c.opens) EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("كلمة المرور غير صحيحه"));
    }
    EXPECT_TRUE(restoredFiles().isEmpty());
    EXPECT_TRUE(tempLeftovers().isEmpty());
}

TEST_F(RestoreWindowTest, DamagedOrHostileContainersWriteNothing)
{
    const QByteArray db = makeDatabase(tmpDir() + QStringLiteral("/d"), 60000);
    QFile::remove(tmpDir() + QStringLiteral("/d"));
    const QString good = tmpDir() + QStringLiteral("/good.vqz");
    makeContainer(good, {{false, QStringLiteral("D.MDB"), db}});
    const QByteArray packed = readAll(good);
    QFile::remove(good);
    QByteArray changed = packed;
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x55);
    // A stream of something that is not a database.
    const QString text = tmpDir() + QStringLiteral("/t");
    writeAll(text, QByteArray(50000, 'a'));
    tools::backup::ZlibTool z;
    z.InputFile = text;
    z.OutputFile = backupDir() + QStringLiteral("TEXT.VQZ");
    z.Compress();
    QFile::remove(text);
    // TB1 as a view.
    {
        const QString w = tmpDir() + QStringLiteral("/v");
        newWorkingCopy(w);
        {
            platform::OpenOptions o;
            auto cnn = platform::Connection::open(w, o);
            cnn->executeScript(QStringLiteral("DROP TABLE TB1; CREATE VIEW TB1 AS SELECT 0 AS IsArchive, "
                                              "'../V.MDB' AS fName, x'00' AS fData"));
        }
        z.InputFile = w;
        z.OutputFile = backupDir() + QStringLiteral("VIEW.VQZ");
        z.Compress();
        QFile::remove(w);
    }
    writeAll(backupDir() + QStringLiteral("HALF.VQZ"), packed.left(packed.size() / 2));
    writeAll(backupDir() + QStringLiteral("CHANGED.VQZ"), changed);
    writeAll(backupDir() + QStringLiteral("TRAIL.VQZ"), packed + "more");
    writeAll(backupDir() + QStringLiteral("EMPTY.VQZ"), QByteArray());
    writeAll(backupDir() + QStringLiteral("BIG.VQZ"), packed);

    // Each refusal speaks the interface's language: our sentence in it, none of ours in the other.
    const QString damaged = QStringLiteral("الملف تالف ولا يمكن قراءته :");
    const QString damagedE = QStringLiteral("The file is damaged and cannot be read:");
    struct Case
    {
        const char* name;
        QString sentence, english; // ours, besides the unpacking's heading
        QString then;              // what follows the sentence and the name
    };
    const QList<Case> cases = {
        {"HALF.VQZ", damaged, damagedE, {}},
        {"CHANGED.VQZ", damaged, damagedE, {}},
        {"TRAIL.VQZ", damaged, damagedE, {}},
        {"EMPTY.VQZ", damaged, damagedE, {}},
        {"TEXT.VQZ", damaged, damagedE, {}},
        // Another SQLite file: no engine words ("no such table"), our sentence.
        {"VIEW.VQZ",
         QStringLiteral("الملف ليس ملف نسخ إحتياطي :"),
         QStringLiteral("The file is not a backup file:"),
         {}},
        // The unpacking would fill the disk: the system's reason, never "Unknown error".
        {"BIG.VQZ", QStringLiteral("تعذرت الكتابة في الملف :"), QStringLiteral("Cannot write the file:"),
         QStringLiteral("\nNo space left on device")},
    };
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        useLanguage(lang);
        const auto before = snapshot(top.path());
        for (const Case& c : cases) {
            SCOPED_TRACE(lang.toStdString() + " " + c.name);
            TestDriver::clearShown();
            TestDriver::setMessageBoxHandler(
                [](const ShownBox& b) { return (b.buttons & 0x7) == vbRetryCancel ? vbCancel : vbOK; });
            auto f = std::make_unique<FrmBackup>(tools::context());
            f->load();
            f->txtFilesPath->setText(restoreDir());
            if (QByteArray(c.name) == "BIG.VQZ")
                f->ZlibTool1.freeSpace = [](const QString&) { return qint64(10000); };
            f->FileRestore->setListIndex(int(listed(f->FileRestore).indexOf(QString::fromLatin1(c.name))));
            EXPECT_FALSE(f->OpenBackupFile(QString::fromLatin1(c.name)));
            EXPECT_EQ(f->lstFiles[1]->listCount(), 0);
            ASSERT_FALSE(TestDriver::shown().isEmpty());
            const QString shown = TestDriver::lastShown().prompt;
            const QString ours = lang == QLatin1String("E") ? c.english : c.sentence;
            const QString other = lang == QLatin1String("E") ? c.sentence : c.english;
            const bool view = QByteArray(c.name) == "VIEW.VQZ";
            // The unpacking failed (with its heading) or the unpacked copy was refused (after the
            // container's name).
            const QString heading = lang == QLatin1String("E")
                                        ? QStringLiteral("An error occurred while decompressing the files\n")
                                        : QStringLiteral("حدث خطأ أثناء فك ضغط الملفات\n");
            const QString where = c.then.isEmpty() ? backupDir() + c.name : QString();
            EXPECT_TRUE(shown.startsWith(view ? QString() : heading)) << shown.toStdString();
            EXPECT_TRUE(shown.contains(ours + u' ' + where)) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(c.then)) << shown.toStdString();
            EXPECT_FALSE(shown.contains(other)) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("no such"))) << shown.toStdString();
            // The run unpacks again and refuses the same way.
            f->lstFiles[1]->addItem(QStringLiteral("D"));
            f->lstFileName[1]->addItem(QStringLiteral("D.MDB"));
            f->lstFiles[1]->setSelected(0, true);
            f->CmdStartRestore->fireClick();
            EXPECT_FALSE(f->runActive());
            const QString again = TestDriver::lastShown().prompt;
            EXPECT_TRUE(again.contains(ours + u' ' + where) && again.endsWith(c.then)) << again.toStdString();
            TestDriver::setMessageBoxHandler({});
        }
        EXPECT_EQ(snapshot(top.path()), before);
    }
}

TEST_F(RestoreWindowTest, HostileNamesAreRefusedWithAMessageNamingThem)
{
    const QByteArray db = makeDatabase(tmpDir() + QStringLiteral("/d"));
    QFile::remove(tmpDir() + QStringLiteral("/d"));
    const QStringList names{QStringLiteral("../x.MDB"),
                            QStringLiteral("..\\x.MDB"),
                            QStringLiteral("sub/x.MDB"),
                            QStringLiteral("/tmp/x.MDB"),
                            QStringLiteral("x\x02.MDB"),
                            QStringLiteral(".."),
                            QString()};
    QList<StoredRow> rows;
    for (const QString& n : names)
        rows.append({false, n, db});
    makeContainer(backupDir() + QStringLiteral("EVIL.VQZ"), rows);
    QDir(restoreDir()).mkdir(QStringLiteral("sub"));
    const auto before = snapshot(top.path());
    const auto home = snapshot(QDir::homePath() + QStringLiteral("/.local/share/Trash"));
    auto f = opened(QStringLiteral("EVIL.VQZ"));
    ASSERT_EQ(f->lstFiles[1]->listCount(), names.size());
    selectAll(*f);
    TestDriver::clearShown();
    TestDriver::setMessageBoxHandler([](const ShownBox&) { return vbOK; });
    f->CmdStartRestore->fireClick();
    TestDriver::setMessageBoxHandler({});
    ASSERT_EQ(TestDriver::shown().size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QString shown = names[i];
        for (QChar& c : shown)
            if (c.unicode() < 0x20) c = QLatin1Char('?');
        EXPECT_TRUE(TestDriver::shown()[i].prompt.contains(QLatin1Char('"') + shown + QLatin1Char('"')))
            << TestDriver::shown()[i].prompt.toStdString();
    }
    EXPECT_EQ(snapshot(top.path()), before);
    EXPECT_EQ(snapshot(QDir::homePath() + QStringLiteral("/.local/share/Trash")), home);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/x.MDB")));
}

TEST_F(RestoreWindowTest, AStoredRowWithoutBytesIsRefusedInTheInterfacesLanguage)
{
    // A damaged or hand-made container: the row names a data file but holds no bytes for it.
    struct Case
    {
        const char* container;
        const char* fData; // the SQL value stored
    };
    const QList<Case> cases = {{"NULL.VQZ", "NULL"}, {"NUMBER.VQZ", "7"}};
    for (const Case& c : cases) {
        const QString work = tmpDir() + QStringLiteral("/hand.db");
        newWorkingCopy(work);
        platform::Connection::open(work)->execute(
            QStringLiteral("INSERT INTO TB1 (IsArchive, fName, fData) VALUES (0, 'D.MDB', %1)")
                .arg(QLatin1String(c.fData)));
        tools::backup::ZlibTool z;
        z.InputFile = work;
        z.OutputFile = backupDir() + QString::fromLatin1(c.container);
        z.Compress();
        ASSERT_EQ(z.Status, tools::backup::StatusSuccess);
        QFile::remove(work);
    }
    const QByteArray older = makeDatabase(restoreDir() + QStringLiteral("D.MDB"), 12000, 3);
    const QString ar = QStringLiteral("الملف المحفوظ ليس ملف بيانات سليماً :");
    const QString en = QStringLiteral("The stored file is not a sound data file:");
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        useLanguage(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(lang.toStdString() + " " + c.container);
            TestDriver::clearShown();
            bool ok = false;
            auto f = opened(QString::fromLatin1(c.container), {}, &ok);
            ASSERT_TRUE(ok);
            selectAll(*f);
            TestDriver::queueAnswer(vbOK);
            f->CmdStartRestore->fireClick();
            EXPECT_FALSE(f->runActive());
            // No replace question: the refusal comes before it, and is the only box.
            ASSERT_EQ(TestDriver::shown().size(), 1);
            const QString shown = TestDriver::shown()[0].prompt;
            const QString ours = lang == QLatin1String("E") ? en : ar;
            EXPECT_EQ(shown, QStringLiteral("D.MDB\n") + ours + QStringLiteral(" D.MDB"))
                << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("null"), Qt::CaseInsensitive)) << shown.toStdString();
            EXPECT_EQ(readAll(restoreDir() + QStringLiteral("D.MDB")), older);
            EXPECT_EQ(restoredFiles(), QStringList{QStringLiteral("D.MDB")});
            EXPECT_FALSE(QFileInfo::exists(trashFiles()));
        }
    }
}

// A restore over a file that another program (the sqlite3 shell) is writing: refused in the
// interface's language, and the other program's commit lands in the file that stays.
TEST_F(RestoreWindowTest, AFileAnotherProgramWritesIsRefusedInTheInterfacesLanguage)
{
    const QByteArray stored = makeDatabase(tmpDir() + QStringLiteral("/c"), 20000, 1);
    QFile::remove(tmpDir() + QStringLiteral("/c"));
    makeContainer(backupDir() + QStringLiteral("X.VQZ"), {{false, QStringLiteral("COMPANY.MDB"), stored}});
    const QString t = restoreDir() + QStringLiteral("COMPANY.MDB");
    const QMap<QString, QString> refusal = {
        {QStringLiteral("A"), QStringLiteral("الملف مستخدم حالياً ولا يمكن استبداله : ")},
        {QStringLiteral("E"), QStringLiteral("The file is in use and cannot be replaced: ")}};
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        useLanguage(lang);
        makeDatabase(t, 12000, 9);
        testkit::SqliteShell other(t);
        EXPECT_EQ(other.beginWrite(QStringLiteral("CardAcc"), QStringLiteral("AccNo"), QStringLiteral("9")),
                  QString());
        auto f = opened(QStringLiteral("X.VQZ"));
        selectAll(*f);
        TestDriver::clearShown();
        TestDriver::queueAnswer(vbYes); // replace it
        TestDriver::queueAnswer(vbOK);
        f->CmdStartRestore->fireClick();
        EXPECT_FALSE(f->runActive());
        ASSERT_EQ(TestDriver::shown().size(), 2);
        EXPECT_EQ(TestDriver::shown()[1].prompt, t + u'\n' + refusal[lang] + t);
        EXPECT_EQ(other.run(QStringLiteral("COMMIT;")), QString());
        EXPECT_EQ(other.run(QStringLiteral("SELECT count(*) FROM CardAcc WHERE AccNo = '9';")),
                  QStringLiteral("1"));
        EXPECT_FALSE(samePages(readAll(t), stored));
    }
}

namespace {

// A password record as this system writes it, with the given number of rounds and a hash that no
// password matches (a record from outside: only its shape counts).
QString recordWithRounds(qint64 rounds)
{
    return QStringLiteral("PBKDF2-SHA256$%1$%2$%3")
        .arg(rounds)
        .arg(QString::fromLatin1(QByteArray(16, 's').toBase64()), QString::fromLatin1(QByteArray(32, 'h').toBase64()));
}

} // namespace

// Containers whose rows or password record no sound container holds: a row without a name, a record
// that asks for more rounds than the product would ever write, a record whose parts cannot be read.
// Each is refused with the damaged-container sentence in the interface's language, before any hash
// is derived (a record of ten million rounds would freeze the window for half a minute), and
// nothing is written.
TEST_F(RestoreWindowTest, DamagedRowsAndPasswordRecordsAreRefusedAsDamaged)
{
    const QByteArray db = makeDatabase(tmpDir() + QStringLiteral("/d"));
    QFile::remove(tmpDir() + QStringLiteral("/d"));
    struct Case
    {
        const char* container;
        QString fPW;
        bool nullName;
    };
    const QList<Case> cases = {
        {"ROUNDS.VQZ", recordWithRounds(10000000), false},
        {"CAP.VQZ", recordWithRounds(tools::backup::PasswordIterationsCap + 1), false},
        {"HUGE.VQZ", recordWithRounds(99999999999), false},
        {"ZERO.VQZ", recordWithRounds(0), false},
        {"PARTS.VQZ", QStringLiteral("PBKDF2-SHA256$100000$not base64!$x"), false},
        {"NONAME.VQZ", {}, true},
    };
    for (const Case& c : cases) {
        makeContainer(backupDir() + QString::fromLatin1(c.container), {{false, QStringLiteral("D.MDB"), db}}, c.fPW);
        if (!c.nullName) continue;
        // The row's name taken away by hand.
        const QString work = tmpDir() + QStringLiteral("/null.db");
        tools::backup::ZlibTool z;
        z.InputFile = backupDir() + QString::fromLatin1(c.container);
        z.OutputFile = work;
        z.Decompress();
        ASSERT_EQ(z.Status, tools::backup::StatusSuccess);
        platform::Connection::open(work)->execute(QStringLiteral("UPDATE TB1 SET fName = NULL"));
        z.InputFile = work;
        z.OutputFile = backupDir() + QString::fromLatin1(c.container);
        z.Compress();
        ASSERT_EQ(z.Status, tools::backup::StatusSuccess);
        QFile::remove(work);
    }
    int derived = 0;
    tools::backup::setCheckpointHook([&derived](const char* at) {
        if (QByteArray(at) != "password-derive") return;
        ++derived;
        // Never the half minute of a huge record: a refusal that comes after a derivation fails here.
        throw platform::Error(5, QStringLiteral("a hash was derived"));
    });
    struct Unhook
    {
        ~Unhook() { tools::backup::setCheckpointHook({}); }
    } unhook;
    const QString damaged = QStringLiteral("الملف تالف ولا يمكن قراءته :");
    const QString damagedE = QStringLiteral("The file is damaged and cannot be read:");
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        useLanguage(lang);
        const auto before = snapshot(top.path());
        const QString ours = lang == QLatin1String("E") ? damagedE : damaged;
        const QString other = lang == QLatin1String("E") ? damaged : damagedE;
        for (const Case& c : cases) {
            SCOPED_TRACE(lang.toStdString() + " " + c.container);
            const QString container = QString::fromLatin1(c.container);
            TestDriver::clearShown();
            TestDriver::setMessageBoxHandler(
                [](const ShownBox& b) { return (b.buttons & 0x7) == vbRetryCancel ? vbCancel : vbOK; });
            bool ok = true;
            auto f = opened(container, QStringLiteral("secret"), &ok);
            EXPECT_FALSE(ok);
            EXPECT_EQ(f->lstFiles[1]->listCount(), 0);
            ASSERT_EQ(TestDriver::shown().size(), 1);
            const QString shown = TestDriver::lastShown().prompt;
            EXPECT_EQ(shown, ours + u' ' + backupDir() + container) << shown.toStdString();
            EXPECT_FALSE(shown.contains(other) || shown.contains(QStringLiteral("Invalid use")) ||
                         shown.contains(QStringLiteral("حدث الخطأ التالي")))
                << shown.toStdString();
            // The run unpacks the container again and refuses it the same way, naming the file asked for.
            if (c.nullName) {
                TestDriver::clearShown();
                f->lstFiles[1]->addItem(QStringLiteral("D"));
                f->lstFileName[1]->addItem(QStringLiteral("D.MDB"));
                f->lstFiles[1]->setSelected(0, true);
                f->CmdStartRestore->fireClick();
                EXPECT_FALSE(f->runActive());
                ASSERT_FALSE(TestDriver::shown().isEmpty());
                EXPECT_EQ(TestDriver::lastShown().prompt,
                          QStringLiteral("D.MDB\n") + ours + u' ' + backupDir() + container)
                    << TestDriver::lastShown().prompt.toStdString();
            }
            TestDriver::setMessageBoxHandler({});
        }
        EXPECT_EQ(snapshot(top.path()), before);
    }
    EXPECT_EQ(derived, 0);
}
