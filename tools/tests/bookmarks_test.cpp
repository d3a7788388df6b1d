// Pending documents: marking and unmarking, the listing of each document type with its party texts
// in Arabic and English, choosing, removing marks in the list, and the host's member.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/core/error.h"
#include "platform/store/settings_store.h"
#include "platform/ui/colors.h"
#include "platform/ui/message_box.h"
#include "tools/lookups/FrmBookMark.h"
#include "tools/lookups/bookmarks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolstest;
using tools::lookups::FrmBookMark;
namespace ui = platform::ui;

namespace {

// Fixture for pending documents. It holds a TallexTools, handed over after the base SetUp has
// opened the company, with an application title set, and a temporary directory for the language
// file. The helpers count marks, build one marked document of each type, and list a type with a
// handler that reads and closes its window.
class Bookmarks : public ToolsTest
{
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        // The deletion test expects this title on the confirmation box.
        tools.SetAppTitle(QStringLiteral("تالكس"));
    }
    void setting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    // lastInsertId is read on the same connection right after the statement, so the returned id is
    // the new row's.
    int64_t insert(const QString& sql, const platform::Params& params = {})
    {
        cnn->execute(sql, params);
        return cnn->lastInsertId();
    }
    // Counts rows for one (type, id) pair. The count can exceed 1 when tests insert rows directly.
    int64_t marks(int type, int64_t id)
    {
        return cnn
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM BookMark WHERE InvType = ? AND InvID = ?"),
                     {type, id})
            .toLong();
    }
    int64_t allMarks() { return cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM BookMark")).toLong(); }
    // Marks through the host's member with the save flag, and expects the answer 0.
    void mark(int type, int64_t id) { EXPECT_EQ(tools.BookMarks_Bill(int16_t(type), int32_t(id), true), 0); }
    // ASSERT_TRUE in this void helper returns only from the helper, so the calling test still
    // runs. The language is loaded into the shared context, so only windows created afterwards are
    // in English.
    void useEnglish()
    {
        QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"),
                    lang.file(QStringLiteral("ZELQUA.DRV")));
        QFile::setPermissions(lang.file(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
        setting(QStringLiteral("Language"), QStringLiteral("E"));
        ASSERT_TRUE(common::InitialLang(tools::context(), lang.file(QStringLiteral("ZELQUA.DRV"))));
    }
    QString picturePath(const QString& name)
    {
        const QString out = testkit::outDir() + QStringLiteral("/../lookups-pictures");
        QDir().mkpath(out);
        return out + QLatin1Char('/') + name;
    }
    // The grid's rows under the titles, columns 0 to 5 joined by "|".
    static QStringList gridRows(FrmBookMark& w)
    {
        QStringList rows;
        for (int r = 1; r < w.GrdBookmark->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < 6; ++c)
                cells << w.GrdBookmark->textMatrix(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // One document of each type, each marked, with the cases of the party texts.
    struct Docs
    {
        int64_t saleTyped, saleRecord, saleGone, rsale, rsaleWalkIn, rsaleNoInvoice, buy, rbuy, quote,
            transfer, order, tobill, rtobill, job;
    };
    // Builds one customer, one supplier and a second branch, then documents whose party text is
    // worked out in different ways. All of them are marked, plus one id with no document behind
    // it.
    Docs documents()
    {
        Docs d{};
        const int64_t c = insert(
            QStringLiteral("INSERT INTO Customer (AName, EName) VALUES ('عميل أول', 'First customer')"));
        const int64_t p = insert(
            QStringLiteral("INSERT INTO Provider (AName, EName) VALUES ('مورد أول', 'First supplier')"));
        const int64_t b2 =
            insert(QStringLiteral("INSERT INTO Branch (AName, EName) VALUES ('فرع جدة', 'Jeddah branch')"));
        // The day in the date is the number minus 100, zero-padded to two digits. For example, 101
        // gives "2026/01/01" and 103 gives "2026/01/03".
        auto sale = [&](int no, const platform::Variant& customer, const platform::Variant& typed) {
            return insert(
                QStringLiteral("INSERT INTO SaleInvoice (InvoiceNo, fDate, CustomerID, CustomerName) "
                               "VALUES (?, ?, ?, ?)"),
                {no, QStringLiteral("2026/01/%1").arg(no - 100, 2, 10, QLatin1Char('0')), customer, typed});
        };
        // saleTyped carries a typed name, saleRecord an empty one so the customer record's name is
        // listed, and saleGone a customer id with no record and a null name, listed with an empty
        // party.
        d.saleTyped = sale(101, c, QStringLiteral("زبون نقدي"));
        d.saleRecord = sale(102, c, QString());
        d.saleGone = sale(103, 999, platform::Variant());
        auto rsale = [&](int no, int64_t customer, int64_t invoice) {
            return insert(QStringLiteral("INSERT INTO RSaleInvoice (InvoiceNo, fDate, CustomerID, InvSaleID) "
                                         "VALUES (?, '2026/02/01', ?, ?)"),
                          {no, customer, invoice});
        };
        // Only rsale appears in the type 2 listing, with the typed name of the sale it returns.
        // rsaleWalkIn, with customer -1, and rsaleNoInvoice, with invoice 0, are marked but not
        // listed.
        d.rsale = rsale(201, c, d.saleTyped);
        d.rsaleWalkIn = rsale(202, -1, d.saleRecord);
        d.rsaleNoInvoice = rsale(203, c, 0);
        d.buy = insert(QStringLiteral("INSERT INTO BuyInvoice (InvoiceNo, fDate, ProviderID, ProviderName) "
                                      "VALUES (301, '2026/03/01', ?, '')"),
                       {p});
        // buyTyped is never marked. rbuy returns it, and the return is listed with buyTyped's
        // typed supplier name.
        const int64_t buyTyped =
            insert(QStringLiteral("INSERT INTO BuyInvoice (InvoiceNo, fDate, ProviderID, ProviderName) "
                                  "VALUES (302, '2026/03/02', ?, 'مورد مكتوب')"),
                   {p});
        d.rbuy = insert(QStringLiteral("INSERT INTO RBuyInvoice (InvoiceNo, fDate, ProviderID, InvBuyID) "
                                       "VALUES (401, '2026/04/01', ?, ?)"),
                        {p, buyTyped});
        d.quote =
            insert(QStringLiteral("INSERT INTO Quotation (QuotationNo, fDate, CustomerID, CustomerName) "
                                  "VALUES (501, '2026/05/01', ?, 'عرض لزبون')"),
                   {c});
        // The transfer goes from branch 1 to the new branch, whose name is the listed party.
        d.transfer = insert(QStringLiteral("INSERT INTO Transfer (TransNo, fDate, FromBranchID, ToBranchID) "
                                           "VALUES (601, '2026/06/01', 1, ?)"),
                            {b2});
        d.order = insert(
            QStringLiteral("INSERT INTO BuyOrder (OrderNo, fDate, ProviderID) VALUES (701, '2026/07/01', ?)"),
            {p});
        d.tobill = insert(
            QStringLiteral("INSERT INTO ToBill (ToBillNo, fDate, CustomerID) VALUES (801, '2026/08/01', ?)"),
            {c});
        d.rtobill = insert(QStringLiteral("INSERT INTO RToBill (RToBillNo, fDate, CustomerID, ToBillID) "
                                          "VALUES (901, '2026/09/01', ?, ?)"),
                           {c, d.tobill});
        d.job = insert(QStringLiteral("INSERT INTO JobOrder (OrderNo, fDate, CustomerID, CustomerName) "
                                      "VALUES (1001, '2026/10/01', ?, '')"),
                       {c});
        // Marks made here: three sales, one missing id, three returns and one each of types 3 to
        // 10. That is 15 rows, the total checked after the Arabic listing.
        for (int64_t id : {d.saleTyped, d.saleRecord, d.saleGone})
            mark(1, id);
        mark(1, 99999); // a document that was deleted
        for (int64_t id : {d.rsale, d.rsaleWalkIn, d.rsaleNoInvoice})
            mark(2, id);
        mark(3, d.buy);
        mark(4, d.rbuy);
        mark(5, d.quote);
        mark(6, d.transfer);
        mark(7, d.order);
        mark(8, d.tobill);
        mark(9, d.rtobill);
        mark(10, d.job);
        return d;
    }

    // Lists a type through the member; `act` reads the window and ends it.
    int32_t list(int type, const std::function<void(FrmBookMark&)>& act)
    {
        ui::TestDriver::onModal(QStringLiteral("FrmBookMark"),
                                [&](ui::Form& f) { act(static_cast<FrmBookMark&>(f)); });
        return tools.BookMarks_Bill(int16_t(type));
    }

    tools::TallexTools tools;
    testkit::TempDir lang;
};

// The cases share rows and run in order, so each "before" is the "after" left by an earlier case.
// Id 7 goes 0 to 1, stays 1 on a second mark and on no flag, then falls to 0.
TEST_F(Bookmarks, MarkingAndUnmarking)
{
    struct Case
    {
        const char* what;
        int32_t id;
        bool save, del;
        int64_t before, after;
    };
    const Case cases[] = {
        {"marking adds the pair", 7, true, false, 0, 1},
        {"marking twice leaves one row", 7, true, false, 1, 1},
        {"both flags mark", 8, true, true, 0, 1},
        {"both flags on a marked document leave one row", 8, true, true, 1, 1},
        {"no flag changes nothing", 9, false, false, 0, 0},
        {"no flag leaves a mark", 7, false, false, 1, 1},
        {"unmarking an unmarked document changes nothing", 9, false, true, 0, 0},
        {"unmarking removes the mark", 7, false, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(marks(3, c.id), c.before);
        EXPECT_EQ(tools.BookMarks_Bill(3, c.id, c.save, c.del), 0);
        EXPECT_EQ(marks(3, c.id), c.after);
    }
    // Unmarking takes the first of two rows of one pair only; the type code is stored unchecked.
    cnn->execute(QStringLiteral("INSERT INTO BookMark (InvType, InvID) VALUES (4, 5), (4, 5)"));
    EXPECT_EQ(tools.BookMarks_Bill(4, 5, false, true), 0);
    EXPECT_EQ(marks(4, 5), 1);
    // Type 42 lies outside the listed types 1 to 10 but is still stored.
    EXPECT_EQ(tools.BookMarks_Bill(42, 5, true), 0);
    EXPECT_EQ(marks(42, 5), 1);
    // Listing unknown types answers 0 without a window (an unanswered window would fail the test).
    EXPECT_EQ(tools.BookMarks_Bill(0), 0);
    EXPECT_EQ(tools.BookMarks_Bill(11), 0);
    // No window was left waiting for an answer, so neither call opened one.
    EXPECT_EQ(ui::TestDriver::pendingModals(), 0);
}

// Two forked children block on a pipe until the parent writes two bytes, one for each, so they
// start marking together. Each marks type 1 ids 500 to 519. Twenty rows with twenty distinct ids
// means no pair was stored twice.
TEST_F(Bookmarks, TwoProcessesMarkingTheSameDocumentLeaveOneRow)
{
    const QString path = company->path();
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    for (pid_t& kid : kids) {
        kid = fork();
        if (kid == 0) {
            close(go[1]);
            char c;
            const bool started = read(go[0], &c, 1) == 1;
            // Exit code 2 tells the start byte never arrived, 1 that marking threw, and 0 success.
            // _exit leaves the child without running the test process's exit handlers.
            int rc = started ? 0 : 2;
            try {
                auto own = platform::Connection::open(path);
                for (int i = 0; i < 20; ++i)
                    tools::lookups::markBill(*own, 1, 500 + i, true, false);
            } catch (...) {
                rc = 1;
            }
            _exit(rc);
        }
    }
    // The parent closes its read end before writing, then closes the write end so no child waits
    // forever.
    close(go[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);
    close(go[1]);
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(allMarks(), 20);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT COUNT(DISTINCT InvID) FROM BookMark")).toLong(), 20);
}

TEST_F(Bookmarks, ListingEveryTypeInArabic)
{
    const Docs d = documents();
    struct Case
    {
        int type;
        QString caption, numberTitle, partyTitle;
        QStringList rows;
    };
    // Builds the expected text of a grid row: row number, document id, document number, date,
    // party and type.
    auto row = [](int n, int64_t id, const char* no, const char* date, const QString& party, int type) {
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(n)
            .arg(id)
            .arg(QString::fromLatin1(no), QString::fromLatin1(date), party)
            .arg(type);
    };
    const QString customer = QStringLiteral("عميل أول"), supplier = QStringLiteral("مورد أول");
    const Case cases[] = {
        {1,
         QStringLiteral("مبيعات"),
         QStringLiteral("رقم الفاتورة"),
         QStringLiteral("العميل"),
         {row(1, d.saleTyped, "101", "2026/01/01", QStringLiteral("زبون نقدي"), 1),
          row(2, d.saleRecord, "102", "2026/01/02", customer, 1),
          row(3, d.saleGone, "103", "2026/01/03", {}, 1)}},
        {2,
         QStringLiteral("ارتجاع مبيعات"),
         QStringLiteral("رقم الارتجاع"),
         QStringLiteral("العميل"),
         {row(1, d.rsale, "201", "2026/02/01", QStringLiteral("زبون نقدي"), 2)}},
        {3,
         QStringLiteral("مشتريات"),
         QStringLiteral("رقم الفاتورة"),
         QStringLiteral("المورد"),
         {row(1, d.buy, "301", "2026/03/01", supplier, 3)}},
        {4,
         QStringLiteral("ارتجاع مشتريات"),
         QStringLiteral("رقم الارتجاع"),
         QStringLiteral("المورد"),
         {row(1, d.rbuy, "401", "2026/04/01", QStringLiteral("مورد مكتوب"), 4)}},
        {5,
         QStringLiteral("عرض أسعار"),
         QStringLiteral("رقم العرض"),
         QStringLiteral("العميل"),
         {row(1, d.quote, "501", "2026/05/01", QStringLiteral("عرض لزبون"), 5)}},
        {6,
         QStringLiteral("تحويل"),
         QStringLiteral("رقم التحويل"),
         QStringLiteral("الفرع المحول إليه"),
         {row(1, d.transfer, "601", "2026/06/01", QStringLiteral("فرع جدة"), 6)}},
        {7,
         QStringLiteral("طلب شراء"),
         QStringLiteral("رقم الأمر"),
         QStringLiteral("اسم المورد"),
         {row(1, d.order, "701", "2026/07/01", supplier, 7)}},
        {8,
         QStringLiteral("فواتير تحت التصريف"),
         QStringLiteral("رقم السند"),
         QStringLiteral("العميل"),
         {row(1, d.tobill, "801", "2026/08/01", customer, 8)}},
        {9,
         QStringLiteral("ارتجاع فواتير تحت التصريف"),
         QStringLiteral("رقم السند"),
         QStringLiteral("العميل"),
         {row(1, d.rtobill, "901", "2026/09/01", customer, 9)}},
        {10,
         QStringLiteral("أمر عمل"),
         QStringLiteral("رقم الامر"),
         QStringLiteral("العميل"),
         {row(1, d.job, "1001", "2026/10/01", customer, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int32_t result = list(c.type, [&](FrmBookMark& w) {
            EXPECT_EQ(w.caption(), QStringLiteral("فواتير معلقة - ") + c.caption);
            EXPECT_EQ(w.GrdBookmark->textMatrix(0, 0), QStringLiteral("م"));
            EXPECT_EQ(w.GrdBookmark->textMatrix(0, 2), c.numberTitle);
            EXPECT_EQ(w.GrdBookmark->textMatrix(0, 3), QStringLiteral("التاريخ"));
            EXPECT_EQ(w.GrdBookmark->textMatrix(0, 4), c.partyTitle);
            EXPECT_EQ(gridRows(w), c.rows);
            // The id column (1) and the type column (5) have width 0, so they are hidden while
            // still carrying the values View and Delete use.
            const double widths[6] = {400, 0, 1000, 1000, 3000, 0};
            for (int col = 0; col < 6; ++col)
                EXPECT_EQ(w.GrdBookmark->colWidth(col), widths[col]) << col;
            EXPECT_EQ(w.GrdBookmark->colAlignment(1), 1);
            EXPECT_EQ(w.GrdBookmark->colAlignment(2), 2);
            EXPECT_EQ(w.GrdBookmark->colAlignment(4), 1);
            EXPECT_TRUE(w.CmdView->enabled());
            // Only the sales listing checks cell colours and layout. The number cell of row 2 has
            // a different back colour from that of row 1, then the window is pictured.
            if (c.type == 1) {
                w.GrdBookmark->setCol(2);
                w.GrdBookmark->setRow(2);
                EXPECT_EQ(ui::colorToLong(w.GrdBookmark->cellBackColor()), 0xB4FAC8);
                w.GrdBookmark->setRow(1);
                EXPECT_EQ(ui::colorToLong(w.GrdBookmark->cellBackColor()), 0xFFFFFF);
                expectNoOverlaps(w);
                EXPECT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmBookMark_A_sales.png"))));
            }
            w.CmdClose->fireClick();
        });
        EXPECT_EQ(result, 0);
    }
    // The deleted document's mark stays, the others too.
    EXPECT_EQ(marks(1, 99999), 1);
    EXPECT_EQ(allMarks(), 15);
}

// The English listing shows saleRecord with the customer's English name, while saleTyped keeps its
// typed Arabic name.
TEST_F(Bookmarks, ListingInEnglish)
{
    const Docs d = documents();
    useEnglish();
    const int32_t result = list(1, [&](FrmBookMark& w) {
        EXPECT_EQ(w.caption(), QStringLiteral("Pending invoices - Sales"));
        EXPECT_EQ(w.GrdBookmark->textMatrix(0, 2), QStringLiteral("Invoice number"));
        EXPECT_EQ(w.GrdBookmark->textMatrix(0, 4), QStringLiteral("Customer"));
        EXPECT_EQ(w.CmdView->caption(), QStringLiteral("View"));
        EXPECT_EQ(w.CmdClose->caption(), QStringLiteral("Close"));
        EXPECT_FALSE(w.GrdBookmark->rightToLeft());
        EXPECT_LT(w.CmdView->left(), w.CmdClose->left()) << "mirrored: View stands on the left";
        EXPECT_EQ(gridRows(w),
                  (QStringList{QStringLiteral("1|%1|101|2026/01/01|زبون نقدي|1").arg(d.saleTyped),
                               QStringLiteral("2|%1|102|2026/01/02|First customer|1").arg(d.saleRecord),
                               QStringLiteral("3|%1|103|2026/01/03||1").arg(d.saleGone)}));
        expectNoOverlaps(w);
        EXPECT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmBookMark_E_sales.png"))));
        w.CmdClose->fireClick();
    });
    EXPECT_EQ(result, 0);
    struct Case
    {
        int type;
        QString caption, party;
    };
    const Case cases[] = {
        {6, QStringLiteral("Pending invoices - Transfer"), QStringLiteral("Jeddah branch")},
        {7, QStringLiteral("Pending invoices - Purchase order"), QStringLiteral("First supplier")},
        {9, QStringLiteral("Pending invoices - Consignment bill returns"), QStringLiteral("First customer")},
        {10, QStringLiteral("Pending invoices - Job order"), QStringLiteral("First customer")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        list(c.type, [&](FrmBookMark& w) {
            EXPECT_EQ(w.caption(), c.caption);
            EXPECT_EQ(w.GrdBookmark->textMatrix(1, 4), c.party);
            w.CmdClose->fireClick();
        });
    }
}

TEST_F(Bookmarks, ChoosingAnswersTheDocumentsIdNotItsNumber)
{
    const Docs d = documents();
    // The id must differ from the invoice number 102, or the test could not tell which one comes
    // back.
    ASSERT_NE(d.saleRecord, 102);
    // View with the second row current.
    EXPECT_EQ(list(1,
                   [](FrmBookMark& w) {
                       // Grid row 2 is the second listed document, saleRecord.
                       w.GrdBookmark->setRow(2);
                       w.CmdView->fireClick();
                   }),
              d.saleRecord);
    // A double-click does the same.
    EXPECT_EQ(list(1,
                   [](FrmBookMark& w) {
                       // A double-click on grid row 3, the third listed document, answers
                       // saleGone's id.
                       w.GrdBookmark->setRow(3);
                       w.GrdBookmark->onDblClick();
                   }),
              d.saleGone);
    // On the title row neither does anything; Close then answers 0.
    EXPECT_EQ(list(1,
                   [](FrmBookMark& w) {
                       // Row 0 is the title row, so View and double-click both do nothing and the
                       // window stays open.
                       w.GrdBookmark->setRow(0);
                       w.CmdView->fireClick();
                       w.GrdBookmark->onDblClick();
                       EXPECT_TRUE(w.isVisible());
                       w.CmdClose->fireClick();
                   }),
              0);
}

TEST_F(Bookmarks, TheListOpensOnItsCurrentRowAndEscCloses)
{
    const Docs d = documents();
    // More rows than the grid shows at once: the last one listed is current.
    for (int i = 0; i < 30; ++i)
        cnn->execute(QStringLiteral("INSERT INTO BookMark (InvType, InvID) VALUES (1, ?)"), {d.saleRecord});
    int64_t lastId = -1;
    const int32_t chosen = list(1, [&](FrmBookMark& w) {
                       const int last = w.GrdBookmark->rows() - 1;
                       lastId = w.GrdBookmark->textMatrix(last, 1).toLongLong();
                       ASSERT_GT(last, 30);
                       EXPECT_EQ(w.GrdBookmark->row(), last);
                       EXPECT_TRUE(w.GrdBookmark->rowIsVisible(last));
                       EXPECT_FALSE(w.GrdBookmark->rowIsVisible(1));
                       // The heading row stays in sight above it: the grid's top looks as it does
                       // scrolled to the first row.
                       QTableWidget* t = w.GrdBookmark->table();
                       // The heading strip is the top of the viewport, one row high. It must look
                       // the same scrolled to the last row as to the first.
                       const QRect heading(t->viewport()->geometry().topLeft(),
                                           QSize(t->viewport()->width(), t->rowHeight(0)));
                       const QImage scrolled = ui::grabWidget(t).copy(heading);
                       w.GrdBookmark->setTopRow(1);
                       EXPECT_FALSE(w.GrdBookmark->rowIsVisible(last));
                       EXPECT_EQ(scrolled, ui::grabWidget(t).copy(heading));
                       w.GrdBookmark->setTopRow(last);
                       EXPECT_TRUE(w.GrdBookmark->rowIsVisible(last));
                       // The row shown selected is the one View acts on.
                       const auto ranges = w.GrdBookmark->table()->selectedRanges();
                       ASSERT_EQ(ranges.size(), 1);
                       EXPECT_EQ(ranges.first().topRow(), last);
                       EXPECT_EQ(ranges.first().bottomRow(), last);
                       EXPECT_EQ(ranges.first().rightColumn(), 5);
                       w.CmdView->fireClick();
                   });
    // View answers the id held in column 1 of the last row.
    EXPECT_EQ(chosen, lastId);
    EXPECT_GT(lastId, 0);
    // Esc closes the window without a choice, wherever the focus is.
    EXPECT_EQ(list(1,
                   [](FrmBookMark& w) {
                       // Esc is sent to the grid widget, not to the form.
                       QTest::keyClick(w.GrdBookmark->widget(), Qt::Key_Escape);
                       EXPECT_FALSE(w.isVisible());
                   }),
              0);
}

TEST_F(Bookmarks, DeletingInTheList)
{
    const Docs d = documents();
    // A second mark for saleRecord, so this pair has two rows and four documents are listed.
    cnn->execute(QStringLiteral("INSERT INTO BookMark (InvType, InvID) VALUES (1, ?)"), {d.saleRecord});
    list(1, [&](FrmBookMark& w) {
        w.GrdBookmark->setRow(2);
        // Answering No removes nothing, as the count of 2 below shows.
        ui::TestDriver::queueAnswer(ui::vbNo);
        w.CmdDel->fireClick();
        const ui::ShownBox box = ui::TestDriver::lastShown();
        EXPECT_EQ(box.prompt,
                  QStringLiteral("إزالة الفاتورة رقم : 102 من قائمة الفواتير المعلقة\nهل أنت متأكد ؟"));
        EXPECT_EQ(box.title, QStringLiteral("تالكس"));
        // The flags are Yes/No with the second button as default, a question icon, and the
        // right-to-left message box flags.
        EXPECT_EQ(box.buttons, ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion + common::RtlMsgBoxFlags);
        EXPECT_EQ(marks(1, d.saleRecord), 2);
        EXPECT_EQ(w.GrdBookmark->rows(), 5) << "a document marked twice is listed twice";
        ui::TestDriver::queueAnswer(ui::vbYes);
        w.CmdDel->fireClick();
        // Yes removes every row of the pair from the table, but only the current grid row leaves
        // the grid. Three rows remain, numbered 1 to 3, and saleRecord is still listed once.
        EXPECT_EQ(marks(1, d.saleRecord), 0) << "every row of the pair goes";
        // Only the current grid row goes; the rows are numbered again.
        EXPECT_EQ(gridRows(w),
                  (QStringList{QStringLiteral("1|%1|101|2026/01/01|زبون نقدي|1").arg(d.saleTyped),
                               QStringLiteral("2|%1|102|2026/01/02|عميل أول|1").arg(d.saleRecord),
                               QStringLiteral("3|%1|103|2026/01/03||1").arg(d.saleGone)}));
        w.CmdClose->fireClick();
    });
    // Marks of other documents are untouched.
    EXPECT_EQ(marks(1, d.saleTyped), 1);

    // Deleting the only row leaves the titles, disables View and Delete, and keeps the window open.
    list(3, [&](FrmBookMark& w) {
        w.GrdBookmark->setRow(1);
        ui::TestDriver::queueAnswer(ui::vbYes);
        w.CmdDel->fireClick();
        EXPECT_EQ(w.GrdBookmark->rows(), 1);
        EXPECT_EQ(w.GrdBookmark->textMatrix(0, 2), QStringLiteral("رقم الفاتورة"));
        EXPECT_FALSE(w.CmdView->enabled());
        EXPECT_FALSE(w.CmdDel->enabled());
        EXPECT_TRUE(w.isVisible());
        w.CmdClose->fireClick();
    });
    EXPECT_EQ(marks(3, d.buy), 0);

    // A type without marks shows the titles alone with View and Delete disabled.
    cnn->execute(QStringLiteral("DELETE FROM BookMark WHERE InvType = 8"));
    EXPECT_EQ(list(8,
                   [](FrmBookMark& w) {
                       EXPECT_EQ(w.GrdBookmark->rows(), 1);
                       EXPECT_FALSE(w.CmdView->enabled());
                       EXPECT_FALSE(w.CmdDel->enabled());
                       w.CmdClose->fireClick();
                   }),
              0);
}

TEST_F(Bookmarks, AFailingDeleteKeepsTheRowAndTheWindow)
{
    const Docs d = documents();
    // The trigger aborts every delete on BookMark. Two answers are queued, Yes for the
    // confirmation and OK for the error report that follows.
    cnn->execute(QStringLiteral("CREATE TRIGGER no_unmark BEFORE DELETE ON BookMark BEGIN "
                                "SELECT RAISE(ABORT, 'marks are kept'); END"));
    list(5, [&](FrmBookMark& w) {
        w.GrdBookmark->setRow(1);
        ui::TestDriver::queueAnswer(ui::vbYes);
        ui::TestDriver::queueAnswer(ui::vbOK); // the event guard's report
        w.CmdDel->fireClick();
        EXPECT_TRUE(ui::TestDriver::lastShown().prompt.contains(QStringLiteral("marks are kept")));
        // The grid keeps the title row and the quotation row.
        EXPECT_EQ(w.GrdBookmark->rows(), 2);
        EXPECT_TRUE(w.isVisible());
        w.CmdClose->fireClick();
    });
    EXPECT_EQ(marks(5, d.quote), 1);
}

} // namespace
