// The accounts importer's procedures: the old accounts, the account import and the journal import.
#include "import/accounts/acc_import.h"

#include "common/card_trees.h"
#include "common/checked_numbers.h"
#include "common/data_helpers.h"
#include "controls/dates/HijriCalendar.h"
#include "import/account_tree.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"

#include <QThread>

namespace import::accounts {

namespace ui = platform::ui;
using platform::Error;
using platform::Variant;

namespace {

// Names of the flags that ScopedTableLock takes: CardAccLock around each account unit in
// writeAccount and GaidLock around each entry unit in writeEntry.
const QString CardAccLock = QStringLiteral("CardAcc");
const QString GaidLock = QStringLiteral("Gaid");

// Message texts are written as UTF-8 literals and pass through GetLangMsg before they are shown or
// used as status text.
QString tr(const char* arabic)
{
    return GetLangMsg(QString::fromUtf8(arabic));
}

// Every company-side procedure starts here, giving requireConnection the import context and the
// caller's name, for example "ImportAccount" or "ImportGaid".
platform::Connection& companyCnn(const char* who)
{
    return common::requireConnection(context(), QString::fromLatin1(who));
}

// Turns a missing old file into an ObjectRequired error that names OldDb, so callers get a
// platform::Error rather than a null reference.
platform::Connection& oldCnn(const std::shared_ptr<platform::Connection>& db)
{
    if (!db)
        throw Error(platform::err::ObjectRequired, QStringLiteral("Object required"),
                    QStringLiteral("OldDb"));
    return *db;
}

// A value of an old column as the record view shows it: trimmed text, "" for Null.
QString shown(const Variant& v)
{
    // Null and empty both give ""; anything else becomes text with its surrounding blanks removed,
    // so " 101 " shows as "101".
    if (v.isNull() || v.isEmpty()) return {};
    return platform::CStr(v).trimmed();
}

int flag(const Variant& v)
{
    // Any non-zero value becomes 1, so the check boxes only ever get 0 or 1.
    return platform::nonZero(v) ? 1 : 0;
}

// Null or empty gives 0. A numeric value is taken as it is, and text goes through Val, so the text
// "12.5" gives 12.5.
double amount(const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return 0.0;
    return v.isNumeric() ? v.toDouble() : platform::Val(platform::CStr(v));
}

// Case-blind as the company file compares account numbers.
QString key(const QString& accNo)
{
    // Used only where two account numbers are compared: in the loop check of ImportAccount and the
    // parent-change check of writeAccount. With it, "a1" and "A1" count as the same account.
    return accNo.toCaseFolded();
}

// Another workstation that writes without pause can keep the file busy longer than one
// statement's wait: a unit that met a busy file was rolled back whole, so it is run again, after a
// growing pause, before the failure is reported.
bool isBusy(const Error& e)
{
    // Only DataEngine errors whose description holds one of the two lock messages count as busy.
    // Any other error ends withBusyRetry at once.
    return e.number() == platform::err::DataEngine &&
           (e.description().contains(QLatin1String("database is locked")) ||
            e.description().contains(QLatin1String("database table is locked")));
}

// Runs the unit, and after a busy error runs it again, up to eight attempts in all. The pauses
// between attempts are 25 ms times the attempt number, so 25, 50, … 175 ms, 700 ms in total before
// the eighth failure is rethrown. Each unit opens its own lock and transaction, so a retry starts
// over from nothing. The unit's return value is passed through.
template <class F> auto withBusyRetry(F&& unit)
{
    constexpr int Attempts = 8;
    for (int attempt = 1;; ++attempt) {
        try {
            return unit();
        } catch (const Error& e) {
            if (!isBusy(e) || attempt >= Attempts) throw;
            QThread::msleep(unsigned(25 * attempt));
        }
    }
}

// An old entry's date that the company's calendar cannot hold.
struct UnheldDate
{
    // Thrown by ImportGaid and caught by importAllGaid, which names the entry number and ends the
    // run. It is not a platform::Error, so the generic Error handlers do not catch it.
    int64_t gaidNo;
};

// The lock-side of the sub-card pass's progress: the journal run shows it in its status text.
class StatusProgress final : public common::CardProgress
{
public:
    // Keeps a reference to the importer's status function and sends each progress value as status
    // text: the sub-card status text, a space, then the value.
    explicit StatusProgress(const std::function<void(const QString&)>& status) : m_status(status) {}
    void setValue(int value) override
    {
        if (m_status) m_status(tr(texts::SubCardsStatus) + QLatin1Char(' ') + QString::number(value));
    }
    // Visibility is ignored because this progress appears only as status text.
    void setVisible(bool) override {}

private:
    const std::function<void(const QString&)>& m_status;
};

} // namespace

// Builds failure text as "Err:", the number, a line break, then the description. For example, 5
// and "x" give "Err:5\nx".
QString failureText(int number, const QString& description)
{
    return QStringLiteral("Err:") + QString::number(number) + QLatin1Char('\n') + description;
}

// The same Val reading feeds both the currency check in ImportAccount and the value written in
// writeAccount, so the checked number and the stored number are the same.
double leadingNumber(const QString& text)
{
    return platform::Val(text);
}

// Returns "" for a blank date and nullopt for a date that cannot be read or held. Otherwise it
// returns the date in the company calendar.
std::optional<QString> companyDateText(const QString& oldDate, int calendar)
{
    const QString t = oldDate.trimmed();
    if (t.isEmpty()) return QString();
    // Only the first ten characters are read, with dashes turned into slashes, so "2015-03-07
    // 10:00" is read as "2015/03/07".
    QString day = t.left(10);
    day.replace(QLatin1Char('-'), QLatin1Char('/'));
    const std::optional<int64_t> jdn = dates::readDate(day, dates::GregorianCode);
    // An unreadable date gives nullopt, which ImportGaid turns into UnheldDate.
    if (!jdn) return std::nullopt;
    // The date box takes a year up to 1900 for a Hijri one: such an old date cannot be held.
    const QString gregorian = dates::writeDate(*jdn, dates::DateForm::Full, dates::GregorianCode);
    // The year is taken from the first four characters of the full Gregorian text. A year of 1900
    // or earlier is refused.
    if (platform::Val(gregorian.left(4)) <= 1900) return std::nullopt;
    // Calendar 1 selects Hijri; any other value selects Gregorian.
    const int16_t target = calendar == 1 ? dates::HijriCode : dates::GregorianCode;
    const dates::CalendarSettingGuard keep;
    // The conversion runs while the CalendarSettingGuard is held. An empty result also counts as a
    // date that cannot be held.
    const QString converted = dates::ConvertDateString(target, gregorian);
    if (converted.isEmpty()) return std::nullopt;
    return converted;
}

AccountImporter::AccountImporter() = default;
AccountImporter::~AccountImporter() = default;

int AccountImporter::messageBox(const QString& text, int style)
{
    // Every message the importer shows carries the application title from the import context.
    return ui::msgBox(text, style, context().appTitle);
}

void AccountImporter::requestFocus(FocusField f)
{
    // The fields are disabled while every account is imported: they take no focus then.
    if (m_running) return;
    // Nothing happens when the window has not set a focus callback.
    if (focus) focus(f);
}

void AccountImporter::reportFailure(int number, const QString& description)
{
    // Failures are shown as critical messages with the right-to-left flags from msgRtlFlags.
    messageBox(failureText(number, description), ui::vbCritical + msgRtlFlags());
}

int AccountImporter::calendar()
{
    // The calendar type is read from SysInfo once and then cached. importAllGaid resets the cache,
    // so each journal run reads it again. Any value other than 1 is stored as 0.
    if (!m_calendar)
        m_calendar =
            platform::Val(GetFieldValue(QStringLiteral("SysInfo"), QStringLiteral("CalndrType"))) == 1 ? 1
                                                                                                       : 0;
    return *m_calendar;
}

// ---------------------------------------------------------------------------------------------
// The old accounts.

void AccountImporter::requeryOld()
{
    // The list is cleared before the old file is checked. If there is no old file, oldCnn throws
    // and the list stays empty.
    m_old.clear();
    platform::Connection& db = oldCnn(OldDb);
    // Reads only the cards of the chosen old branch (oldBranch is bound as the single parameter),
    // ordered by the parent column and then by rowid.
    platform::Statement st(
        db.shared_from_this(),
        QStringLiteral("SELECT rowid, \"رقم_الحساب\", \"اسم_الحساب\", \"ffather\", \"Haves\", "
                       "\"مدين\", \"دائن\", \"افتتاحي_مدين\", \"افتتاحي_دائن\", \"الحد_الاعلى\", "
                       "\"ftype\" FROM \"Card\" WHERE \"رقم_الفرع\" = ? "
                       "ORDER BY \"رقم_الفرع\", \"ffather\", rowid"));
    st.bind(1, oldBranch);
    while (st.step()) {
        OldCard c;
        c.rowId = st.column(0).toLong();
        // The stored number and name are kept untrimmed for the replace prompt, while the boxes
        // get the trimmed text from shown.
        c.storedNo = st.column(1).isNull() ? QString() : platform::CStr(st.column(1));
        c.storedName = st.column(2).isNull() ? QString() : platform::CStr(st.column(2));
        // A non-zero Haves marks the old card as a parent account.
        c.parent = amount(st.column(4)) != 0;
        AccountBoxes& b = c.boxes;
        b.txtAccNo = shown(st.column(1));
        b.txtAccNameA = shown(st.column(2));
        b.txtAccFather = shown(st.column(3));
        b.ChkDebit = flag(st.column(5));
        b.ChkCredit = flag(st.column(6));
        b.txtStartDebit = shown(st.column(7));
        b.txtStartCredit = shown(st.column(8));
        b.txtMaxDebit = shown(st.column(9));
        // Compared before it becomes an int: a number beyond the int range has no int value.
        const double kind = amount(st.column(10));
        // Kinds 0, 1 and 2 are kept, and a fraction is cut down, so 1.7 gives 1. Negative values,
        // 3 and above, and values beyond the int range all give 0.
        b.CboAccType = kind >= 0 && kind < 3 ? int(kind) : 0;
        m_old.append(c);
    }
}

QString AccountImporter::oldParentName(const QString& father) const
{
    // Returns "" when there is no old file, or when no card in the same old branch has that
    // number. Among duplicates, the lowest rowid wins.
    if (!OldDb) return {};
    platform::Statement st(OldDb,
                           QStringLiteral("SELECT \"اسم_الحساب\" FROM \"Card\" WHERE \"رقم_الحساب\" = ? "
                                          "AND \"رقم_الفرع\" = ? ORDER BY rowid"));
    st.bind(1, father.trimmed());
    st.bind(2, oldBranch);
    return st.step() ? shown(st.column(0)) : QString();
}

void AccountImporter::deleteOld(int64_t rowId)
{
    // Called only after an account was written or skipped, so the old list shrinks to the accounts
    // still waiting.
    oldCnn(OldDb).execute(QStringLiteral("DELETE FROM \"Card\" WHERE rowid = ?"), {Variant(qint64(rowId))});
}

// ---------------------------------------------------------------------------------------------
// The account import.

AccountOutcome AccountImporter::ImportAccount(const AccountBoxes& b, const OldCard& card)
{
    // The checks run in a fixed order: number, name, amounts, parent, loop, prompt. A refusal puts
    // focus on the box at fault and leaves the old card in the list.
    platform::Connection& cnn = companyCnn("ImportAccount");
    const int rtl = msgRtlFlags();
    const QString accNo = b.txtAccNo;
    const QString father = b.txtAccFather;
    const int64_t branch = targetBranch;

    // A number of blanks only counts as none.
    if (accNo.trimmed().isEmpty()) {
        messageBox(tr(texts::NeedAccNo), ui::vbInformation + rtl);
        requestFocus(FocusField::AccNo);
        return AccountOutcome::Refused;
    }
    // A name of blanks only would be written empty: it counts as none.
    if (b.txtAccNameA.trimmed().isEmpty() && b.txtAccNameE.trimmed().isEmpty()) {
        messageBox(tr(texts::NeedAccName), ui::vbInformation + rtl);
        requestFocus(FocusField::AccNameA);
        return AccountOutcome::Refused;
    }
    // The amounts go into currency columns: one they cannot hold is refused, naming its box, before
    // the lock is taken or anything is written.
    struct Amount
    {
        const QString& text;
        const char* box;
        FocusField field;
    };
    // The boxes are checked in this order, so when two of them overflow, the message and the focus
    // go to the first of MaxDebit, StartCredit and StartDebit.
    for (const Amount& a : {Amount{b.txtMaxDebit, "txtMaxDebit", FocusField::MaxDebit},
                            Amount{b.txtStartCredit, "txtStartCredit", FocusField::StartCredit},
                            Amount{b.txtStartDebit, "txtStartDebit", FocusField::StartDebit}}) {
        if (common::fitsCurrency(leadingNumber(a.text))) continue;
        messageBox(
            common::overflowText(context(), QString::fromLatin1(a.box), a.text, common::LearnRule::Always),
            ui::vbExclamation + rtl);
        requestFocus(a.field);
        return AccountOutcome::Refused;
    }

    int64_t parentId = 0;
    // An empty parent means a top-level account, and parentId stays 0.
    if (!father.isEmpty()) {
        parentId =
            cnn.scalar(QStringLiteral("SELECT ID FROM CardAcc WHERE BranchID = ? AND AccNo = ? ORDER BY ID"),
                       {Variant(qint64(branch)), father})
                .toLong();
        // The parent must already be in the target branch. Setting ImportAnswer to CancelImport
        // makes importAll stop after this account.
        if (parentId == 0) {
            messageBox(tr(texts::NoParent), ui::vbInformation + rtl);
            ImportAnswer = int(CancelImport);
            return AccountOutcome::Stopped;
        }
        // A parent that already has any journal line cannot take a sub-account; one GaidDetails
        // row is enough to refuse.
        const Variant posted =
            cnn.scalar(QStringLiteral("SELECT ID FROM GaidDetails WHERE AccNoID = ? LIMIT 1"),
                       {Variant(qint64(parentId))});
        if (!posted.isEmpty() && !posted.isNull()) {
            messageBox(tr(texts::AccNoLabel) + father + QLatin1Char('\n') + tr(texts::ParentHasLines),
                       ui::vbCritical);
            requestFocus(FocusField::AccFather);
            return AccountOutcome::Refused;
        }
    }

    // The account as the target chart holds it now (the lock is not held while the prompt waits).
    struct Existing
    {
        int64_t id = 0;
        QString accNo;
        QString name;
    };
    std::optional<Existing> existing;
    {
        platform::Statement st(
            cnn.shared_from_this(),
            QStringLiteral("SELECT ID, AccNo, AccNameA FROM CardAcc WHERE BranchID = ? AND AccNo = ? "
                           "ORDER BY ID"));
        st.bind(1, branch);
        st.bind(2, accNo);
        // The first match by ID is taken. vNewAcc records whether the account is new to the target
        // branch.
        if (st.step())
            existing = Existing{st.column(0).toLong(), platform::CStr(st.column(1)),
                                st.column(2).isNull() ? QString() : platform::CStr(st.column(2))};
    }
    vNewAcc = !existing;

    if (existing && !father.isEmpty()) {
        // Moving an account under itself or one of its own sub-accounts would close a loop in the tree.
        QStringList below =
            GetChildCards(int32_t(branch), accNo).split(QStringLiteral("','"), Qt::SkipEmptyParts);
        below.append(accNo);
        for (const QString& n : below) {
            if (key(n) == key(father)) {
                messageBox(tr(texts::AccNoLabel) + father + QLatin1Char('\n') +
                               tr(texts::ParentInsideAccount),
                           ui::vbCritical);
                requestFocus(FocusField::AccFather);
                return AccountOutcome::Refused;
            }
        }
    }

    // The prompt is shown only for an existing account while ImportAnswer is at or below Keep. Any
    // other answer is reused without asking.
    if (existing && ImportAnswer <= int(Keep)) {
        ReplacePrompt* p = prompt;
        // A prompt set by the caller is used first. Otherwise one window prompt is made on first
        // need and reused.
        if (!p) {
            if (!m_windowPrompt) m_windowPrompt = std::make_unique<WindowReplacePrompt>();
            p = m_windowPrompt.get();
        }
        const QString no = tr(texts::PromptNo), name = tr(texts::PromptName);
        const QString crlf = QStringLiteral("\r\n");
        // Shows the existing target account's number and name beside the old card's stored number
        // and name.
        ImportAnswer = p->ask(no + existing->accNo + crlf + name + existing->name,
                              no + card.storedNo + crlf + name + card.storedName);
    }

    if (ImportAnswer == int(CancelImport)) return AccountOutcome::Stopped;
    if (existing) {
        if (ImportAnswer == int(Keep) || ImportAnswer == int(KeepAll)) return AccountOutcome::Skipped;
        // Closed without an answer: nothing is decided for this account, it stays listed.
        if (ImportAnswer == int(NoAnswer)) return AccountOutcome::Refused;
    }
    // New accounts are written whatever the last answer was (no to all keeps existing ones only).

    try {
        // The write runs under busy retry, and it gets the unit count as it stood before the
        // write.
        return withBusyRetry([&] { return writeAccount(b, parentId, m_unitsWritten); });
    } catch (const Error& e) {
        reportFailure(e.number(), e.description());
        return AccountOutcome::Failed;
    }
}

AccountOutcome AccountImporter::writeAccount(const AccountBoxes& b, int64_t parentId, int unitsBefore)
{
    platform::Connection& cnn = companyCnn("ImportAccount");
    const int64_t branch = targetBranch;
    // An empty parent is stored as "_".
    const QString father = b.txtAccFather.isEmpty() ? QStringLiteral("_") : b.txtAccFather;

    // The flag is set and committed first; the guards undo in reverse order: the transaction
    // ends, then the flag is released, on every path.
    common::ScopedTableLock lock(context(), CardAccLock, lockServices);
    platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);

    // The order matches both the INSERT and the UPDATE column lists. For the UPDATE, the row ID is
    // appended as the last parameter.
    const platform::Params values{leadingNumber(b.txtMaxDebit),
                                  b.txtAccNo,
                                  b.txtAccNameA.trimmed(),
                                  b.txtAccNameE.trimmed(),
                                  father,
                                  leadingNumber(b.txtStartCredit),
                                  leadingNumber(b.txtStartDebit),
                                  qint64(branch),
                                  b.ChkCredit ? 1 : 0,
                                  b.ChkDebit ? 1 : 0,
                                  b.CboAccType};

    int64_t rowId = 0;
    QString oldFather;
    {
        // The row is looked up again inside the transaction, because the earlier lookup and the
        // prompt ran without the lock.
        platform::Statement st(
            cnn.shared_from_this(),
            QStringLiteral("SELECT ID, fFather FROM CardAcc WHERE BranchID = ? AND AccNo = ? ORDER BY ID"));
        st.bind(1, branch);
        st.bind(2, b.txtAccNo);
        if (st.step()) {
            rowId = st.column(0).toLong();
            oldFather = st.column(1).isNull() ? QString() : platform::CStr(st.column(1)).trimmed();
        }
    }
    // Haves counts an account's children, and a Null count is taken as 0.
    const auto addChild = [&](int64_t id) {
        cnn.execute(QStringLiteral("UPDATE CardAcc SET Haves = coalesce(Haves, 0) + 1 WHERE ID = ?"),
                    {Variant(qint64(id))});
    };

    // A new account starts with Haves 0 and adds one to its parent's count.
    if (rowId == 0) {
        cnn.execute(QStringLiteral(
                        "INSERT INTO CardAcc (MaxBalance, AccNo, AccNameA, AccNameE, fFather, StartCredit, "
                        "StartDebit, BranchID, Credit, Debit, fType, Haves) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                    values);
        if (parentId != 0) addChild(parentId);
    } else {
        platform::Params p = values;
        p << Variant(qint64(rowId));
        cnn.execute(
            QStringLiteral(
                "UPDATE CardAcc SET MaxBalance = ?, AccNo = ?, AccNameA = ?, AccNameE = ?, fFather = ?, "
                "StartCredit = ?, StartDebit = ?, BranchID = ?, Credit = ?, Debit = ?, fType = ? "
                "WHERE ID = ?"),
            p);
        // An account that moves to another parent leaves its old parent's count and joins the new one's.
        if (key(oldFather) != key(father)) {
            // The old parent is decremented only when it is a real number rather than "_", and
            // never below zero.
            if (!oldFather.isEmpty() && oldFather != QLatin1String("_"))
                cnn.execute(QStringLiteral("UPDATE CardAcc SET Haves = coalesce(Haves, 0) - 1 "
                                           "WHERE BranchID = ? AND AccNo = ? AND coalesce(Haves, 0) > 0"),
                            {Variant(qint64(branch)), oldFather});
            if (parentId != 0) addChild(parentId);
        }
    }
    // The insideUnit hook runs inside the open transaction, before the commit, and gets the count
    // of units written before this one.
    if (insideUnit) insideUnit(unitsBefore);
    tx.commit();
    // The flag is released only after the commit, so no other writer takes it while the unit is
    // still open.
    lock.release();
    // The count rises only after a commit, so a retried unit sees the same count it saw the first
    // time.
    ++m_unitsWritten;
    return AccountOutcome::Written;
}

AccountOutcome AccountImporter::importOne(const OldCard& card, const AccountBoxes& boxes)
{
    // ImportAnswer is reset before and after, so a single import always asks afresh and leaves no
    // answer behind.
    ImportAnswer = -1;
    const AccountOutcome outcome = ImportAccount(boxes, card);
    try {
        // Only Written and Skipped remove the old card; Refused, Stopped and Failed leave it
        // listed.
        if (outcome == AccountOutcome::Written || outcome == AccountOutcome::Skipped) deleteOld(card.rowId);
        // After each written account the sub-card lists are rebuilt. Failures here are reported,
        // but the outcome is returned unchanged.
        if (outcome == AccountOutcome::Written) rebuildSubCards();
    } catch (const Error& e) {
        reportFailure(e.number(), e.description());
    }
    ImportAnswer = -1;
    return outcome;
}

AccountImporter::RunResult
AccountImporter::importAll(const std::function<void(const OldCard&)>& showCard,
                           const std::function<AccountBoxes(const OldCard&)>& fieldsOf)
{
    RunResult r;
    // The Running guard clears m_running on every exit, exceptions included. While m_running is
    // set, requestFocus does nothing.
    m_running = true;
    struct Running
    {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_running};
    ImportAnswer = -1;
    // The list is read again so that the run starts from the old file's current cards.
    requeryOld();
    // A refused account stays listed: the run goes through the accounts as they were listed at
    // its start rather than taking the first row again.
    const QList<OldCard> list = m_old;
    const int n = int(list.size());
    for (int i = 0; i < n; ++i) {
        // ImportAnswer is checked after doEvents, so a CancelImport set in the meantime ends the
        // run before the next account.
        if (doEvents) doEvents();
        if (ImportAnswer == int(CancelImport)) {
            r.stopped = true;
            break;
        }
        const OldCard& card = list[i];
        if (showCard) showCard(card);
        if (progress) progress(i + 1, n);
        // fieldsOf lets the window supply the boxes as they are shown. Without it, the card's own
        // boxes are used.
        const AccountOutcome outcome = ImportAccount(fieldsOf ? fieldsOf(card) : card.boxes, card);
        if (outcome == AccountOutcome::Written || outcome == AccountOutcome::Skipped) {
            try {
                // A failed delete marks the run failed. The outcome is still counted, and the run
                // then ends.
                deleteOld(card.rowId);
            } catch (const Error& e) {
                reportFailure(e.number(), e.description());
                r.failed = true;
            }
        }
        switch (outcome) {
        case AccountOutcome::Written:
            ++r.written;
            break;
        case AccountOutcome::Skipped:
            ++r.skipped;
            break;
        case AccountOutcome::Refused:
            ++r.refused;
            break;
        case AccountOutcome::Stopped:
            r.stopped = true;
            break;
        case AccountOutcome::Failed:
            r.failed = true;
            break;
        }
        // Refused accounts let the run go on; a stop or a failure ends it.
        if (r.stopped || r.failed) break;
    }
    // progress(0, 0) marks the end of the run.
    if (progress) progress(0, 0);
    try {
        // The old list is read again so it shows only the accounts left. The sub-card lists are
        // rebuilt once, and only if something was written.
        requeryOld();
        if (r.written > 0) rebuildSubCards();
    } catch (const Error& e) {
        reportFailure(e.number(), e.description());
        r.failed = true;
    }
    ImportAnswer = -1;
    return r;
}

// ---------------------------------------------------------------------------------------------
// The journal import.

bool AccountImporter::ImportGaid(int64_t vGaidNo)
{
    // The call only checks that a company connection exists; its result is not used.
    companyCnn("ImportGaid"); // no company open fails before the old file is read

    QList<OldLine> lines;
    {
        // Reads the entry's lines in rowid order. Null text columns become "", and Null amounts
        // become 0.
        platform::Statement st(
            OldDb ? OldDb : throw Error(platform::err::ObjectRequired),
            QStringLiteral("SELECT \"التاريخ\", \"رقم_الحساب\", \"البيان\", \"مدين\", \"دائن\" "
                           "FROM \"Gaid\" WHERE \"رقم_القيد\" = ? ORDER BY rowid"));
        st.bind(1, vGaidNo);
        while (st.step()) {
            OldLine l;
            l.date = st.column(0).isNull() ? QString() : platform::CStr(st.column(0));
            l.accNo = st.column(1).isNull() ? QString() : platform::CStr(st.column(1));
            l.details = st.column(2).isNull() ? QString() : platform::CStr(st.column(2));
            l.debit = amount(st.column(3));
            l.credit = amount(st.column(4));
            lines.append(l);
        }
    }
    // A number with no lines returns false, and importAllGaid does not count it.
    if (lines.isEmpty()) return false;

    // The lines' amounts and the entry's totals go into currency columns: an old amount they cannot
    // hold ends the run before the entry is written, named by its old column.
    {
        const QString debitName = QStringLiteral("مدين"), creditName = QStringLiteral("دائن");
        // Each line is checked before the sums are. So two lines that each fit, but whose total
        // does not, still stop the entry before anything is written.
        const auto check = [&](double value, const QString& what) {
            if (!common::fitsCurrency(value))
                common::raiseOverflow(context(), what, QString::number(value, 'g', 15),
                                      common::LearnRule::Always);
        };
        double debit = 0, credit = 0;
        for (const OldLine& l : lines) {
            check(l.debit, debitName);
            check(l.credit, creditName);
            debit += l.debit;
            credit += l.credit;
        }
        check(debit, debitName);
        check(credit, creditName);
    }

    // The entry's date is its first line's (the first line that has one).
    QString oldDate;
    // Lines with a blank date are passed over. If all dates are blank, oldDate stays "" and
    // companyDateText gives "".
    for (const OldLine& l : lines)
        if (!l.date.trimmed().isEmpty()) {
            oldDate = l.date;
            break;
        }
    const std::optional<QString> fDate = companyDateText(oldDate, calendar());
    if (!fDate) throw UnheldDate{vGaidNo};

    // The new line IDs are gathered in m_runLines for linkRunLines. The unit count rises only
    // after the commit.
    const QList<int64_t> written = withBusyRetry([&] { return writeEntry(vGaidNo, *fDate, lines); });
    ++m_unitsWritten;
    m_runLines.append(written);
    return true;
}

QList<int64_t> AccountImporter::writeEntry(int64_t vGaidNo, const QString& fDate, const QList<OldLine>& lines)
{
    platform::Connection& cnn = companyCnn("ImportGaid");
    const int64_t branch = targetBranch;
    common::ScopedTableLock lock(context(), GaidLock, lockServices);
    platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);

    // The entry it replaces goes with its lines (the relation deletes them).
    cnn.execute(QStringLiteral("DELETE FROM Gaid WHERE GaidNo = ? AND BranchID = ?"),
                {Variant(qint64(vGaidNo)), Variant(qint64(branch))});
    // The header is inserted with zero totals and updated at the end, once the lines have been
    // summed.
    cnn.execute(
        QStringLiteral("INSERT INTO Gaid (UserID, BranchID, GaidNo, fDate, fTime, GaidType, Credit, Debit) "
                       "VALUES (-1, ?, ?, ?, '00:00', 3, 0, 0)"),
        {Variant(qint64(branch)), Variant(qint64(vGaidNo)), fDate});
    const int64_t gaidId = cnn.lastInsertId();
    // Clears any detail rows that already sit under the new header's ID.
    cnn.execute(QStringLiteral("DELETE FROM GaidDetails WHERE GaidID = ?"), {Variant(qint64(gaidId))});

    // Both statements are prepared once per entry and reused for each line.
    platform::Statement account(
        cnn.shared_from_this(),
        QStringLiteral("SELECT ID FROM CardAcc WHERE BranchID = ? AND AccNo = ? ORDER BY ID"));
    platform::Statement insert(
        cnn.shared_from_this(),
        QStringLiteral("INSERT INTO GaidDetails (GaidID, AccNoID, Details, BillDate, BillNo, "
                       "BillID, Debit, Credit, BillType) VALUES (?, ?, ?, '', ?, 0, ?, ?, 8)"));
    double debit = 0, credit = 0;
    QList<int64_t> written;
    for (const OldLine& l : lines) {
        // The lookup is reset before binding and again after stepping, so each line's lookup
        // starts fresh.
        account.reset();
        account.bind(1, branch);
        account.bind(2, l.accNo);
        const int64_t accId = account.step() ? account.column(0).toLong() : 0;
        account.reset();
        // A line whose account number is not in the target branch is not written, but its amounts
        // still go into the header totals.
        if (accId != 0) {
            insert.bind(1, gaidId);
            insert.bind(2, accId);
            insert.bind(3, l.details);
            // The old account number is kept in BillNo, which linkRunLines later matches against
            // the chart.
            insert.bind(4, l.accNo);
            insert.bind(5, l.debit);
            insert.bind(6, l.credit);
            insert.execute();
            written.append(cnn.lastInsertId());
        }
        // The header keeps the totals of all its old lines, written or not.
        credit += l.credit;
        debit += l.debit;
    }
    cnn.execute(QStringLiteral("UPDATE Gaid SET Debit = ?, Credit = ? WHERE ID = ?"),
                {debit, credit, Variant(qint64(gaidId))});
    // The insideUnit hook runs before the commit, with the count of units already written.
    if (insideUnit) insideUnit(m_unitsWritten);
    tx.commit();
    lock.release();
    return written;
}

void AccountImporter::linkRunLines()
{
    platform::Connection& cnn = companyCnn("ImportGaid");
    const int64_t branch = targetBranch;
    // For each written line, AccNoID is set to the first account in the branch whose number equals
    // the line's BillNo, and BillNo becomes '0'. The EXISTS test leaves a line untouched when no
    // account matches. ?1 binds the branch for both uses.
    platform::Statement link(
        cnn.shared_from_this(),
        QStringLiteral("UPDATE GaidDetails SET "
                       "AccNoID = (SELECT c.ID FROM CardAcc c WHERE c.BranchID = ?1 "
                       "AND c.AccNo = GaidDetails.BillNo ORDER BY c.ID LIMIT 1), BillNo = '0' "
                       "WHERE ID = ?2 AND EXISTS (SELECT 1 FROM CardAcc c WHERE c.BranchID = ?1 "
                       "AND c.AccNo = GaidDetails.BillNo)"));
    // Each line is linked on its own, so the work goes in short transactions that keep other
    // workstations' writes waiting only briefly.
    constexpr int Chunk = 2000;
    // The lines go in chunks of 2000, so 4500 lines take three transactions of 2000, 2000 and 500.
    // A busy chunk is retried as a whole.
    for (qsizetype from = 0; from < m_runLines.size(); from += Chunk) {
        withBusyRetry([&] {
            platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);
            for (qsizetype i = from; i < std::min(m_runLines.size(), from + Chunk); ++i) {
                link.bind(1, branch);
                link.bind(2, m_runLines[i]);
                link.execute();
            }
            tx.commit();
        });
    }
    // Cleared only after every chunk is done. If a chunk fails, the exception passes on and the
    // list is left as it is.
    m_runLines.clear();
}

void AccountImporter::rebuildSubCards()
{
    // The rebuild's progress appears in the status text, and the whole rebuild is retried when the
    // file is busy.
    StatusProgress shownProgress(status);
    withBusyRetry([&] {
        common::UpdateSubCardsID(context(), QString(), targetBranch, true, &shownProgress, true,
                                 lockServices);
    });
}

AccountImporter::GaidRunResult AccountImporter::importAllGaid()
{
    GaidRunResult r;
    m_running = true;
    struct Running
    {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_running};
    // The run's lines and the cached calendar are reset at the start of each run.
    m_runLines.clear();
    m_calendar.reset();
    ImportAnswer = -1;

    QList<int64_t> numbers;
    try {
        // Reads every distinct non-null entry number in ascending order. The calendar is read in
        // the same try block, so a failure there is reported before any entry is written.
        platform::Statement st(OldDb ? OldDb : throw Error(platform::err::ObjectRequired),
                               QStringLiteral("SELECT DISTINCT \"رقم_القيد\" FROM \"Gaid\" "
                                              "WHERE \"رقم_القيد\" IS NOT NULL ORDER BY 1"));
        while (st.step())
            numbers.append(st.column(0).toLong());
        (void)calendar();
    } catch (const Error& e) {
        reportFailure(e.number(), e.description());
        r.failed = true;
        ImportAnswer = -1;
        return r;
    }
    r.total = int(numbers.size());

    for (int i = 0; i < r.total; ++i) {
        const int64_t no = numbers[i];
        // The status shows the entry number and the total, as in "text 12 / 40".
        if (status)
            status(tr(texts::GaidStatus) + QLatin1Char(' ') + QString::number(no) + QStringLiteral(" / ") +
                   QString::number(r.total));
        if (progress) progress(i + 1, r.total);
        const qsizetype before = m_runLines.size();
        try {
            if (ImportGaid(no)) {
                ++r.entries;
                // An entry's written lines are counted from how much m_runLines grew; lines
                // skipped for an unknown account are not counted.
                r.lines += int(m_runLines.size() - before);
            }
        } catch (const UnheldDate& d) {
            messageBox(tr(texts::BadGaidDate) + QLatin1Char(' ') + QString::number(d.gaidNo),
                       ui::vbCritical + msgRtlFlags());
            r.failed = true;
            break;
        } catch (const Error& e) {
            reportFailure(e.number(), e.description());
            r.failed = true;
            break;
        }
        if (doEvents) doEvents();
        if (ImportAnswer == int(CancelImport)) {
            // A cancel counts as a stop only when entries remain after this one; a cancel on the
            // last entry leaves stopped false.
            r.stopped = i + 1 < r.total;
            break;
        }
    }

    // What was written is linked and the lists rebuilt, after a stop or a failure too.
    try {
        // Linking and the rebuild run after a stop or a failure too, so the lines already written
        // get their accounts.
        linkRunLines();
        if (progress) progress(0, 0);
        rebuildSubCards();
    } catch (const Error& e) {
        reportFailure(e.number(), e.description());
        r.failed = true;
    }
    ImportAnswer = -1;
    return r;
}

} // namespace import::accounts
