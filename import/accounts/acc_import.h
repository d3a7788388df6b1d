// The accounts importer without its window: the old accounts of one old branch read from the work
// copy of a year file, the account import (one, all, stop) and the journal-entry import into one
// branch of the company data file, with the sub-card pass that ends them.
//
// Every account and every entry is one unit: it is written in one transaction under its flag lock
// ("CardAcc" for accounts, "Gaid" for entries), so a unit is either wholly in the company file or
// wholly absent, whatever stops the process. The window (FrmAcc_Restore) puts the shown account
// into AccountBoxes and calls these procedures; tests call them directly.
#pragma once

#include "common/table_locks.h"
#include "import/replace_prompt.h"
#include "platform/data/connection.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace import::accounts {

// What the record fields of the window hold: the old account as shown, with the user's corrections.
struct AccountBoxes
{
    QString txtAccNo;
    QString txtAccNameA;
    QString txtAccNameE;
    QString txtAccFather;
    QString txtStartCredit;
    QString txtStartDebit;
    QString txtMaxDebit;
    int ChkCredit = 0;
    int ChkDebit = 0;
    int CboAccType = 0; // the account kind: 0 balance sheet, 1 profit and loss, 2 trading
};

// One old `Card` row of the chosen old branch.
struct OldCard
{
    int64_t rowId = 0;   // its row in the work copy (what an import deletes)
    QString storedNo;    // `رقم_الحساب` as stored
    QString storedName;  // `اسم_الحساب` as stored
    bool parent = false; // the old `Haves` is not 0
    AccountBoxes boxes;  // what the record view puts into the fields
};

// One line of an old journal entry.
struct OldLine
{
    QString date;
    QString accNo;
    QString details;
    double debit = 0;
    double credit = 0;
};

// Where ImportAccount puts the focus after a check's message.
enum class FocusField { None, AccNo, AccNameA, AccFather, StartCredit, StartDebit, MaxDebit };

// How ImportAccount ended for the account in hand.
enum class AccountOutcome {
    Written, // added or overwritten: leaves the list
    Skipped, // kept by the answer no (2) or no to all (4): leaves the list unwritten
    Refused, // a check refused it, or the prompt was closed without an answer: stays listed
    Stopped, // missing parent, cancel (5) or a stop: stays listed, a run of all accounts ends
    Failed,  // a statement failed: rolled back, reported, stays listed, the run ends
};

// The texts of the importer's messages, in Arabic (shown through GetLangMsg).
namespace texts {
inline const char* const NeedAccNo = "يجب ادخال رقم حساب";
inline const char* const NeedAccName = "يجب إدخال اسم حساب";
inline const char* const NoParent = "الحساب الرئيسي غير موجود";
inline const char* const AccNoLabel = "رقم الحساب ";
inline const char* const ParentHasLines = "لايمكن استخدامه كحساب رئيسي بسبب وجود بعض القيود عليه";
inline const char* const ParentInsideAccount = "لايمكن نقل الحساب تحت نفسه أو تحت أحد فروعه";
inline const char* const PromptNo = "رقم الحساب :";
inline const char* const PromptName = "اسم الحساب :";
inline const char* const GaidStatus = "جاري استيراد القيد رقم:";
inline const char* const SubCardsStatus = "يتم الآن ربط أرقام الحسابات الفرعيه:";
inline const char* const BadGaidDate = "تاريخ القيد لا يمكن حفظه بتقويم الشركة، القيد رقم:";
} // namespace texts

// The text of a failing statement's box: "Err:", the number, a line feed and the description.
QString failureText(int number, const QString& description);

// The leading number of a text ("." decimal point), 0 when it begins with none.
double leadingNumber(const QString& text);

// An old journal date ("yyyy-mm-dd HH:MM:SS" or "yyyy/mm/dd") as the company keeps dates:
// "yyyy/mm/dd" in the company's calendar (0 Gregorian, 1 Hijri). Empty text for an empty date;
// nothing when the day cannot be held in that calendar.
std::optional<QString> companyDateText(const QString& oldDate, int calendar);

class AccountImporter
{
public:
    AccountImporter();
    ~AccountImporter();
    AccountImporter(const AccountImporter&) = delete;
    AccountImporter& operator=(const AccountImporter&) = delete;

    // --- the window's values ---
    std::shared_ptr<platform::Connection> OldDb; // the work copy of the year file
    int32_t targetBranch = -1;                   // CboBranch's choice (Branch.ID)
    platform::Variant oldBranch;                 // CboOldBranch's choice (old branch number)
    int ImportAnswer = -1;
    bool vNewAcc = false;

    // --- what the procedures talk to ---
    ReplacePrompt* prompt = nullptr; // the replace prompt; WindowReplacePrompt when unset
    // Pending window messages are processed (the stop buttons are pressed here).
    std::function<void()> doEvents;
    // A check's message wants the focus in a field (only while the fields can take it).
    std::function<void(FocusField)> focus;
    // The bar under the progress text: position i of n (0 of 0 hides it).
    std::function<void(int i, int n)> progress;
    // The journal run's progress text (lblGaidStatus).
    std::function<void(const QString&)> status;
    // Tests only: called inside a unit's transaction, after its rows are written and before the
    // commit, with the number of units this run has written before it.
    std::function<void(int unitsBefore)> insideUnit;
    // The flag locks' waits (the product's defaults when unset).
    common::LockServices lockServices;

    // --- the old accounts (OldRs) ---
    // Reads the old branch's accounts again, ordered by old branch number and parent number.
    void requeryOld();
    const QList<OldCard>& oldCards() const { return m_old; }
    // The old parent's name: the card of the same old branch whose number is the trimmed parent
    // number; "" when there is none.
    QString oldParentName(const QString& father) const;
    // Deletes an old row from the work copy.
    void deleteOld(int64_t rowId);

    // --- the account import ---
    // Writes the account the boxes hold (ImportAccount). The old card gives the prompt's stored
    // number and name.
    AccountOutcome ImportAccount(const AccountBoxes& boxes, const OldCard& card);
    // CmdImport: the shown account; it leaves the list when written or skipped. Then the
    // branch's sub-card lists are rebuilt.
    AccountOutcome importOne(const OldCard& card, const AccountBoxes& boxes);
    // CmdImportAll: every listed account, each shown first (showCard, may be empty) and imported
    // from what the fields then hold (the card's own boxes when fieldsOf is empty). Answers the
    // number of accounts written.
    struct RunResult
    {
        int written = 0;
        int skipped = 0;
        int refused = 0;
        bool stopped = false;
        bool failed = false;
    };
    RunResult importAll(const std::function<void(const OldCard&)>& showCard = {},
                        const std::function<AccountBoxes(const OldCard&)>& fieldsOf = {});
    // CmdStop, and the journal button's stop: the unit in hand is finished whole, none starts after.
    void stop() { ImportAnswer = int(CancelImport); }
    bool running() const { return m_running; }

    // --- the journal import ---
    // Runs the import of every entry of the year file, then links the run's lines and rebuilds the
    // lists. Answers the number of entries written.
    struct GaidRunResult
    {
        int entries = 0; // entries written
        int total = 0;   // entry numbers in the year file
        int lines = 0;   // lines written
        bool stopped = false;
        bool failed = false;
    };
    GaidRunResult importAllGaid();
    // Writes one old entry (ImportGaid); false when it has no lines. Raises on failure (the unit is
    // rolled back and its lock released first).
    bool ImportGaid(int64_t vGaidNo);

    // The sub-card pass: every parent of the target branch, one rebuild under "CardAcc" in one
    // transaction.
    void rebuildSubCards();

private:
    int messageBox(const QString& text, int style);
    void requestFocus(FocusField f);
    void reportFailure(int number, const QString& description);
    AccountOutcome writeAccount(const AccountBoxes& boxes, int64_t parentId, int unitsBefore);
    // One entry's unit: the entry it replaces goes, the header and its lines come; answers the
    // IDs of the lines written.
    QList<int64_t> writeEntry(int64_t vGaidNo, const QString& fDate, const QList<OldLine>& lines);
    void linkRunLines();
    int calendar();

    QList<OldCard> m_old;
    bool m_running = false;
    int m_unitsWritten = 0;
    QList<int64_t> m_runLines;
    std::optional<int> m_calendar;
    std::unique_ptr<ReplacePrompt> m_windowPrompt;
};

} // namespace import::accounts
