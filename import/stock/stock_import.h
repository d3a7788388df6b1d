// The engine of the stock importer window: its shared values, the boxes of the master-data tabs as
// plain texts, the find-or-create procedures that later document imports use, the master-data
// import procedures and the import run over the old records. Everything here runs without a
// window on the import library's context; FrmCat_Restore copies its controls in and out.
#pragma once

#include "common/table_locks.h"
#include "import/replace_prompt.h"
#include "platform/data/recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Connection;
}

namespace import::stock {

// A list of the window (CboClass, CboUnit, CboCashier): entries with their attached numbers.
struct ComboList
{
    struct Entry
    {
        QString text;
        int32_t id = 0;
    };
    QList<Entry> entries;
    int chosen = -1;

    int32_t chosenId() const { return chosen < 0 || chosen >= entries.size() ? -1 : entries[chosen].id; }
    void chooseId(int32_t id); // the first entry with that number, none when absent
    void clear()
    {
        entries.clear();
        chosen = -1;
    }
};

// The boxes of the items tab.
struct ItemBoxes
{
    QString CategoryNo, AName, EName, AQuantity = QStringLiteral("0"), IQuantity = QStringLiteral("0"),
                                      RQuantity = QStringLiteral("0"), RPoint = QStringLiteral("0"),
                                      CostPrice = QStringLiteral("0"), Location, Tasneef;
    std::array<QString, 6> price{QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                                 QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")};
    bool service = false;     // OptType(1)
    bool chkClass = true;     // ChkClass: the classification taken as classes
    bool chkProvider = false; // ChkProvider: the classification taken as the supplier
};

// The boxes of the customers tab or the suppliers tab.
struct PartyBoxes
{
    QString No, Name, Person, Address, Phone, Fax;
    bool addAccount = false; // ChkAddCustmAcc / ChkAddProvAcc
    QString parentAcc;       // txtAccCustomer(1) / txtAccProvider(1)
};

enum class PartyKind { Customer, Provider };

// How one import procedure ended for the record shown; the run decides from it whether the record
// leaves the work copy.
enum class RecordOutcome {
    Written, // added or replaced
    Kept,    // an existing record left as it is (answers 2 and 4)
    Refused, // a box failed its check: nothing written, the record stays listed, the run goes on
    Stopped, // answer 5 (cancel, stop, missing parent account): the record stays, the run ends
    Failed,  // a write failed: rolled back and shown, the record stays, the run ends
};

// What the engine asks of its window.
struct StockHooks
{
    // A message box of the library (MsgRtlFlags added by the caller); empty: import::importMsgBox.
    std::function<int(const QString& prompt, int style)> msgBox;
    // A box shown exactly as given (AddCategory's Abort/Retry/Ignore box has no reading flags and
    // no title); empty: the platform's box with an empty title.
    std::function<int(const QString& prompt, int style)> plainBox;
    // Puts the focus on a box of the window by its name.
    std::function<void(const QString& control)> focus;
    // Processes the pending window messages once.
    std::function<void()> processEvents;
    // The replace prompt; nullptr: the product's FrmOverWrite.
    ReplacePrompt* prompt = nullptr;
    // The flag lock's clock and notice.
    common::LockServices lockServices;
    // Called at points inside a record's write ("category", "customer", "card", "haves", ...), so
    // that a crash test can end the process there; empty in the product.
    std::function<void(const char* point)> probe;
    // The run's bar: width of inner bar 1 in twips (15 empty, 6000 full).
    std::function<void(int width)> progress;
    // Shows the current old record (ViewRec) during a run.
    std::function<void()> view;
    // The document bar: width of inner bar 0 in twips (15 empty, 6000 full).
    std::function<void(int width)> docProgress;
};

// The boxes of the sales tab or the purchases tab: the invoice shown and its returns.
struct InvoiceBoxes
{
    QString No, Date, Name, Amount;
    QStringList returns; // CboRSalesNo / CboRBuyNo
    int chosenReturn = -1;
    QString RDate, RName, RAmount;
};

class StockImporter
{
public:
    StockImporter();
    ~StockImporter();

    StockHooks hooks;

    // --- the window's shared values ---
    std::shared_ptr<platform::Connection> OldDb;     // the work copy
    std::weak_ptr<platform::Connection> m_indexedDb; // the work copy whose document tables are indexed
    platform::Recordset OldRs;
    int16_t ImportAnswer = -1;
    int32_t ItemClassID = 0;
    bool FirstVoucher = true;
    int tab = 0;                 // SSTab1's tab
    int32_t targetBranch = -1;   // CboBranch's chosen ID
    platform::Variant oldBranch; // CboOldBranch's item data; Null when none is chosen
    QString AmountFormat = QStringLiteral("0.00");

    // --- the boxes and lists the procedures read ---
    ItemBoxes item;
    PartyBoxes customer, provider;
    ComboList CboClass, CboUnit;
    std::array<ComboList, 3> CboCashier;
    // The width of inner bar 1 (run) and 0 (documents), in twips.
    int barWidth = 15;
    int bar0Width = 15;

    // --- Party accounts and placeholder records ---
    int32_t EnsurePartyAccount(const QString& parentNo, const QString& name);
    int32_t EnsureProvider(int32_t oldNo);
    int32_t EnsureCustomer(int32_t oldNo);
    int32_t EnsureCategory(const QString& oldNo);
    void FillCashierCombo(ComboList& combo, int32_t branch);

    // --- master data ---
    RecordOutcome AddCategory();
    RecordOutcome AddCustomer();
    RecordOutcome AddProvider();
    void EnsureClassByName(const QString& name);
    void EnsureProviderByName(const QString& name);

    // --- documents ---
    InvoiceBoxes sales, purchases;
    // ViewSaleInvoice / ViewBuyInvoice with FillSaleReturns / FillBuyReturns; false when there is
    // no current old invoice.
    bool viewInvoice(bool salesTab);
    // The returns list's click: shows return `index` of the invoice shown.
    void showReturn(bool salesTab, int index);
    // ImportSaleInvoice / ImportBuyInvoice for the invoice shown.
    RecordOutcome importInvoice(bool salesTab);
    // AddSaleInvoice / AddBuyInvoice: the current old invoice through its entry form; replaces the
    // document replaceId of the target branch in the same save when it is not 0. Answers the new ID.
    int64_t addInvoice(bool salesTab, int64_t replaceId);
    // Tells the user that a document's lines without an item number were left out.
    void tellLineWithoutItemNo();
    // AddRSaleInvoice / AddRBuyInvoice: every old return of the invoice shown, linked to invoiceId.
    void addReturns(bool salesTab, int64_t invoiceId);

    // --- vouchers ---
    struct VoucherBoxes
    {
        QString No, Date, Type, TypeTag = QStringLiteral("0"), Name, Money = QStringLiteral("0.00"), Detail,
                                Caption; // lblSndType
    } voucher;
    bool autoVoucherNo = false; // ChkAutoSND
    // txtAccCustomer(0) / txtAccProvider(0): the parents of the payees' accounts.
    QString voucherCustomerParent, voucherProviderParent;
    // ViewVoucher; false when there is no current old voucher.
    bool viewVoucher();
    // ImportVoucher for the voucher shown.
    RecordOutcome importVoucher();
    // AddReceipt / AddPayment: the current old voucher through its form, replacing replaceId
    // (0: none) in the same save. Answers the new ID.
    int64_t addVoucher(bool receipt, int64_t replaceId);

    // --- the old records ---
    // The statement of a tab's old records (the old branch bound).
    static QString oldStatement(int tab);
    // Opens OldRs for the current tab and old branch (nothing when no old branch is chosen), moved to
    // its first record.
    void openOldRs();
    // Indexes on the work copy's document tables by branch and number, so that an invoice's lines,
    // returns and costs are found without reading whole tables (the copy is the importer's own).
    void indexDocumentTables();
    // Fills the tab's boxes from the current old record (empties them first); false when there is none.
    bool viewItem();
    bool viewParty(PartyKind kind);
    // "3 من 10"; empty when there is no current record.
    QString positionCaption() const;

    // --- the runs ---
    // The import procedure of the current tab for the record shown; the window's import one
    // deletes the record afterwards unless it stays listed.
    RecordOutcome importCurrent();
    // Import one: the record shown, then removed from the work copy unless it stays listed.
    RecordOutcome importOne();
    // Import all: every listed record in turn until the end, an answer 5 or a failure.
    void importAll();
    bool running() const { return m_running; }
    // The stop button.
    void stop() { ImportAnswer = 5; }

    // A record's write failed: the failure box ("Err:", the number, a line feed, the description).
    void showFailure(int number, const QString& description);

private:
    RecordOutcome addParty(PartyKind kind);
    void ensureByName(const QString& table, const QString& name);
    int32_t ensureParty(PartyKind kind, int32_t oldNo);
    int ask(const QString& oldText, const QString& newText);
    int msg(const QString& prompt, int style);
    void focus(const QString& control);
    void pump();
    void probe(const char* point);
    void removeCurrent(bool reload = true);
    platform::Connection& cnn();
    std::shared_ptr<platform::Connection> sharedCnn();

    bool m_running = false;
    bool m_newRec = false;       // vNewRec
    bool m_cardLockHeld = false; // a customer or supplier write holds "CardAcc" already
};

// "Err:", the number, a line feed and the description.
QString failureText(int number, const QString& description);

} // namespace import::stock
