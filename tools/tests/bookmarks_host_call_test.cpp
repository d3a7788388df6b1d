// The host's command line calls BookMarks_Bill and CopyCatg on a copy of the demo company, its
// windows answered by a script, the way a scripting client drives the component.
#include "testkit/testkit.h"

#include "platform/data/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

class HostBookmarksCall : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString demo = testkit::productDir() + QStringLiteral("/Files/DEMO.MDB");
        if (!QFileInfo(demo).isFile()) FAIL() << "the demo company is not built";
        data = dir.file(QStringLiteral("DEMO.MDB"));
        ASSERT_TRUE(QFile::copy(demo, data));
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        // The windows learn the texts they show into the product folder's translation database:
        // a folder of the test's own.
        product = dir.file(QStringLiteral("product"));
        ASSERT_TRUE(QDir().mkpath(product));
        for (const QFileInfo& f : QDir(testkit::productDir()).entryInfoList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(f.filePath(), product + QLatin1Char('/') + f.fileName()));
            QFile::setPermissions(product + QLatin1Char('/') + f.fileName(),
                                  QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    struct Run
    {
        int exitCode = -1;
        QString out, err;
    };
    Run host(const QStringList& call, const QString& script = {})
    {
        QStringList all{QStringLiteral("--data"), data, QStringLiteral("--product"), product};
        if (!script.isEmpty()) {
            const QString file = dir.file(QStringLiteral("run%1.txt").arg(++scripts));
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(script.toUtf8());
            f.close();
            all << QStringLiteral("--script") << file;
        }
        all << QStringLiteral("--call") << call;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(testkit::outDir() + QStringLiteral("/TallexHost"), all);
        EXPECT_TRUE(p.waitForFinished(90000)) << "TallexHost did not finish";
        Run r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    testkit::TempDir dir;
    QString data, product;
    int scripts = 0;
};

} // namespace

TEST_F(HostBookmarksCall, MarkingThenChoosingPrintsTheDocumentsId)
{
    int64_t id = 0;
    {
        auto cnn = platform::Connection::open(data);
        cnn->execute(QStringLiteral("DELETE FROM BookMark"));
        cnn->execute(QStringLiteral("INSERT INTO SaleInvoice (InvoiceNo, fDate, CustomerName) "
                                    "VALUES (7, '2026/12/14', 'زبون')"));
        id = cnn->lastInsertId();
    }
    Run r = host(
        {QStringLiteral("BookMarks_Bill"), QStringLiteral("1"), QString::number(id), QStringLiteral("True")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("0"));
    {
        auto cnn = platform::Connection::open(data);
        EXPECT_EQ(
            cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM BookMark WHERE InvType = 1 AND InvID = ?"), {id})
                .toLong(),
            1);
    }
    r = host({QStringLiteral("BookMarks_Bill"), QStringLiteral("1"), QStringLiteral("0")},
             QStringLiteral("in FrmBookMark\nclick CmdView\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::number(id));
}

TEST_F(HostBookmarksCall, CopyCatgShowsTheWindowAndReturnsWhenClosed)
{
    const Run r = host({QStringLiteral("CopyCatg")},
                       QStringLiteral("in FrmCopyCatg\nexpect CmdStart إبدأ\nclick CmdExit\n"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}
