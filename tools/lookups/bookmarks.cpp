// Pending documents: marks, listing statements and the listing call.
#include "tools/lookups/bookmarks.h"

#include "common/data_helpers.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "tools/lookups/FrmBookMark.h"

#include <cmath>

namespace tools::lookups {

namespace {

// The parenthesised joins of the original statements run unchanged on SQLite; only the type code
// is bound instead of being appended as text. The returns' keys are named outright: the engine would
// otherwise name them apart from the key of the document they are joined to ("ID:1").
struct KindText
{
    const char* numberColumn;
    const char* numberTitle;
    const char* partyTitle;
    const char* typeName;
    // bookmarkKind joins select, from and where in that order with nothing between them, so the
    // select and from parts each end in a space; the where part holds the one "?" that receives
    // the type code.
    const char* select;
    const char* from;
    const char* where;
};

// Indexed by type code minus one: code 1 reads Kinds[0] and code 10 reads Kinds[9], so the array's
// size and bookmarkKind's range check must change together.
const KindText Kinds[10] = {
    {"InvoiceNo", "رقم الفاتورة", "العميل", "مبيعات",
     "SELECT Customer.AName, Customer.EName, SaleInvoice.CustomerName, SaleInvoice.ID,SaleInvoice.InvoiceNo, "
     "SaleInvoice.fDate ",
     "FROM (BookMark INNER JOIN SaleInvoice ON BookMark.InvID = SaleInvoice.ID) LEFT JOIN Customer ON "
     "SaleInvoice.CustomerID = Customer.ID ",
     "WHERE BookMark.InvType = ?"},
    {"InvoiceNo", "رقم الارتجاع", "العميل", "ارتجاع مبيعات",
     "SELECT Customer.AName, Customer.EName, RSaleInvoice.fDate, "
     "SaleInvoice.CustomerName,RSaleInvoice.InvoiceNo,RSaleInvoice.ID AS ID ",
     "FROM SaleInvoice INNER JOIN ((Customer INNER JOIN RSaleInvoice ON Customer.ID = "
     "RSaleInvoice.CustomerID) "
     "INNER JOIN BookMark ON RSaleInvoice.ID = BookMark.InvID) ON SaleInvoice.ID = RSaleInvoice.InvSaleID ",
     "WHERE (BookMark.InvType)= ?"},
    {"InvoiceNo", "رقم الفاتورة", "المورد", "مشتريات",
     "SELECT Provider.AName, Provider.EName, BuyInvoice.ProviderName, BuyInvoice.ID,BuyInvoice.InvoiceNo, "
     "BuyInvoice.fDate ",
     "FROM (BookMark INNER JOIN BuyInvoice ON BookMark.InvID = BuyInvoice.ID) LEFT JOIN Provider ON "
     "BuyInvoice.ProviderID = Provider.ID ",
     "WHERE BookMark.InvType = ?"},
    {"InvoiceNo", "رقم الارتجاع", "المورد", "ارتجاع مشتريات",
     "SELECT Provider.AName, Provider.EName, RBuyInvoice.fDate, "
     "BuyInvoice.ProviderName,RBuyInvoice.InvoiceNo,RBuyInvoice.ID AS ID ",
     "FROM BuyInvoice INNER JOIN ((Provider INNER JOIN RBuyInvoice ON Provider.ID = RBuyInvoice.ProviderID) "
     "INNER JOIN BookMark ON RBuyInvoice.ID = BookMark.InvID) ON BuyInvoice.ID = RBuyInvoice.InvBuyID ",
     "WHERE (BookMark.InvType)= ?"},
    {"QuotationNo", "رقم العرض", "العميل", "عرض أسعار",
     "SELECT Customer.AName, Customer.EName, Quotation.CustomerName, Quotation.ID,Quotation.QuotationNo, "
     "Quotation.fDate ",
     "FROM (BookMark INNER JOIN Quotation ON BookMark.InvID = Quotation.ID) LEFT JOIN Customer ON "
     "Quotation.CustomerID = Customer.ID ",
     "WHERE BookMark.InvType = ?"},
    {"TransNo", "رقم التحويل", "الفرع المحول إليه", "تحويل",
     "SELECT Transfer.ID,Transfer.TransNo, Transfer.fDate, Branch.AName, Branch.EName ",
     "FROM (Branch INNER JOIN Transfer ON Branch.ID = Transfer.ToBranchID) INNER JOIN BookMark ON "
     "Transfer.ID = "
     "BookMark.InvID ",
     "WHERE BookMark.InvType = ?"},
    {"OrderNo", "رقم الأمر", "اسم المورد", "طلب شراء",
     "SELECT BuyOrder.OrderNo, BuyOrder.ID,BuyOrder.fDate, Provider.AName, Provider.EName, "
     "BuyOrder.ProviderName ",
     "FROM Provider INNER JOIN (BuyOrder INNER JOIN BookMark ON BuyOrder.ID = BookMark.InvID) ON Provider.ID "
     "= "
     "BuyOrder.ProviderID ",
     "WHERE BookMark.InvType = ?"},
    {"ToBillNo", "رقم السند", "العميل", "فواتير تحت التصريف",
     "SELECT Customer.AName, Customer.EName, ToBill.ID,ToBill.ToBillNo, ToBill.fDate ",
     "FROM (BookMark INNER JOIN ToBill ON BookMark.InvID = ToBill.ID) LEFT JOIN Customer ON "
     "ToBill.CustomerID = "
     "Customer.ID ",
     "WHERE BookMark.InvType = ?"},
    {"RToBillNo", "رقم السند", "العميل", "ارتجاع فواتير تحت التصريف",
     "SELECT Customer.AName, Customer.EName, RToBill.fDate, RToBill.RToBillNo,RToBill.ID AS ID ",
     "FROM ToBill INNER JOIN ((Customer INNER JOIN RToBill ON Customer.ID = RToBill.CustomerID) INNER JOIN "
     "BookMark ON RToBill.ID = BookMark.InvID) ON ToBill.ID = RToBill.ToBillID ",
     "WHERE (BookMark.InvType)= ?"},
    {"OrderNo", "رقم الامر", "العميل", "أمر عمل",
     "SELECT Customer.AName, Customer.EName, JobOrder.CustomerName, JobOrder.ID,JobOrder.OrderNo, "
     "JobOrder.fDate ",
     "FROM (BookMark INNER JOIN JobOrder ON BookMark.InvID = JobOrder.ID) LEFT JOIN Customer ON "
     "JobOrder.CustomerID = Customer.ID ",
     "WHERE BookMark.InvType = ?"},
};

} // namespace

std::optional<BookmarkKind> bookmarkKind(int billType)
{
    // The range check comes before the index: code 0 would read Kinds[-1] and code 11 would read
    // past Kinds[9].
    if (billType < 1 || billType > 10) return std::nullopt;
    const KindText& k = Kinds[billType - 1];
    BookmarkKind kind;
    kind.code = billType;
    kind.numberColumn = QString::fromUtf8(k.numberColumn);
    kind.numberTitle = QString::fromUtf8(k.numberTitle);
    kind.partyTitle = QString::fromUtf8(k.partyTitle);
    kind.typeName = QString::fromUtf8(k.typeName);
    // For code 6 the statement reads "SELECT Transfer.ID,... FROM (Branch INNER JOIN Transfer ...)
    // INNER JOIN BookMark ON Transfer.ID = BookMark.InvID WHERE BookMark.InvType = ?".
    kind.statement = QString::fromUtf8(k.select) + QString::fromUtf8(k.from) + QString::fromUtf8(k.where);
    return kind;
}

void markBill(platform::Connection& cnn, int billType, int32_t billId, bool saveBill, bool delBill)
{
    if (saveBill) {
        // The write transaction is opened before the check, so the existence test and the insert
        // form one step and no other writer can slip in between them.
        platform::TransactionGuard t(cnn, platform::TransactionGuard::Mode::Immediate);
        // The pair is bound twice, once for the inserted values and once for the NOT EXISTS test,
        // so marking a pair that is already marked inserts nothing.
        cnn.execute(QStringLiteral("INSERT INTO BookMark (InvType, InvID) SELECT ?, ? WHERE NOT EXISTS "
                                   "(SELECT 1 FROM BookMark WHERE InvType = ? AND InvID = ?)"),
                    {billType, billId, billType, billId});
        t.commit();
    } else if (delBill) {
        // The first match only: a pair that was marked twice before keeps its other row.
        cnn.execute(QStringLiteral("DELETE FROM BookMark WHERE rowid = (SELECT rowid FROM BookMark "
                                   "WHERE InvType = ? AND InvID = ? ORDER BY rowid LIMIT 1)"),
                    {billType, billId});
    }
}

QList<BookmarkRow> listBookmarks(const std::shared_ptr<platform::Connection>& cnn, const BookmarkKind& kind,
                                 bool english)
{
    // The type code is the only bound value; it fills the where part's single "?".
    platform::Recordset rs(cnn, kind.statement, {kind.code});
    // Sales-side kinds select CustomerName and purchase-side kinds select ProviderName; the
    // transfer, ToBill and RToBill kinds select neither, so `typed` stays empty and the party name
    // comes from the joined record.
    const QString typed = rs.hasField(QStringLiteral("CustomerName"))   ? QStringLiteral("CustomerName")
                          : rs.hasField(QStringLiteral("ProviderName")) ? QStringLiteral("ProviderName")
                                                                        : QString();
    const QString nameColumn = english ? QStringLiteral("EName") : QStringLiteral("AName");
    QList<BookmarkRow> rows;
    while (!rs.eof()) {
        BookmarkRow r;
        // Every kind's select yields a column named ID: the returns rename their own key with "AS
        // ID".
        r.id = rs[QStringLiteral("ID")].text();
        r.number = rs[kind.numberColumn].text();
        r.date = rs[QStringLiteral("fDate")].text();
        // A name typed on the document wins when it is not empty; otherwise the joined record's
        // name is used, and a null there (for example a LEFT JOIN with no customer) leaves `party`
        // empty.
        if (!typed.isEmpty() && !rs[typed].text().isEmpty())
            r.party = rs[typed].text();
        else if (!rs[nameColumn].isNull())
            r.party = rs[nameColumn].text();
        rows << r;
        rs.moveNext();
    }
    return rows;
}

void deleteBookmark(platform::Connection& cnn, int billType, int32_t billId)
{
    // Unlike markBill's delete, this removes every row of the pair, duplicates included.
    cnn.execute(QStringLiteral("DELETE FROM BookMark WHERE InvID = ? AND InvType = ?"), {billId, billType});
}

int32_t BookMarks_Bill(common::LibraryContext& ctx, int16_t BillType, int32_t Bill_ID, bool SaveBill,
                       bool DelBill)
{
    // A non-zero ID never opens a window: it marks or unmarks and answers 0, whatever the flags
    // are.
    if (Bill_ID != 0) {
        markBill(common::requireConnection(ctx, QStringLiteral("BookMarks_Bill")), BillType, Bill_ID,
                 SaveBill, DelBill);
        return 0;
    }
    const std::optional<BookmarkKind> kind = bookmarkKind(BillType);
    // An unknown type answers 0 before any connection is required.
    if (!kind) return 0;
    // Called only to require the shared connection before the window opens; its result is not used
    // here.
    common::requireConnection(ctx, QStringLiteral("BookMarks_Bill"));

    // A fresh window for every listing; its Tag carries the choice back.
    FrmBookMark w(ctx, *kind);
    w.load();
    w.fill();
    // The tag is cleared before the window is shown, so closing it without a choice leaves the tag
    // empty, and the call then answers 0.
    w.setTag(QString());
    w.showModal();
    const QString tag = w.tag();
    w.unload();
    if (tag.isEmpty()) return 0;
    // The tag is read as a number and rounded to the nearest whole number, so a tag of "17" gives
    // 17.
    return int32_t(std::llround(common::ValNum(tag)));
}

} // namespace tools::lookups
