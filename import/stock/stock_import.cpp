// The stock importer's engine: find-or-create of parties, items and accounts, the master-data
// imports and the runs over the old records.
#include "import/stock/stock_import.h"

#include "common/card_trees.h"
#include "import/entry/entry_numbers.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"

#include <QCoreApplication>
#include <QLocale>
#include <optional>
#include <vector>

namespace import::stock {

using platform::Error;
using platform::Params;
using platform::Recordset;
using platform::Variant;
namespace ui = platform::ui;

namespace {

// Column and table names are kept as UTF-8 literals; this turns them into QString for the
// recordsets and the SQL text.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Wraps a name in double quotes so that the old file's table and column names, which are not plain
// identifiers, can stand in the SQL text.
QString q(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// An old text column: Null and a missing value give the empty text.
QString oldText(Recordset& rs, const QString& column)
{
    const Variant v = rs[column].value();
    return v.isNull() || v.isEmpty() ? QString() : platform::CStr(v);
}

// An old numeric column: Null, empty and text that is no number give 0.
double oldNumber(Recordset& rs, const QString& column)
{
    const Variant v = rs[column].value();
    if (v.isNull() || v.isEmpty()) return 0;
    // A numeric value is taken as it is; only a text value goes through Val, which reads its
    // leading number, so "12abc" gives 12 and "abc" gives 0.
    if (v.isNumeric()) return v.toDouble();
    return platform::Val(platform::CStr(v));
}

// The leading number of a value; Null gives 0.
double valOf(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? 0 : platform::Val(platform::CStr(v));
}

// A box's number as the database layer takes it: blanks around it allowed, an empty box is 0;
// anything else that is no number raises 13, as the write would.
double boxNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    // The C locale keeps the decimal separator a point whatever the user's locale: " 3.5 " gives
    // 3.5, while "3,5" raises 13.
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok) throw Error(13, QStringLiteral("Type mismatch"));
    return d;
}

// The ten account columns of a Class row, in the order ensureByName binds them; a class made there
// copies these accounts from an existing class of the branch.
const QString kClassAccounts[10] = {QStringLiteral("AccID_Cash_S"),    QStringLiteral("AccID_Credit_S"),
                                    QStringLiteral("AccID_ToBill_S"),  QStringLiteral("AccID_Cash_B"),
                                    QStringLiteral("AccID_Credit_B"),  QStringLiteral("AccID_Cash_SR"),
                                    QStringLiteral("AccID_Credit_SR"), QStringLiteral("AccID_ToBill_SR"),
                                    QStringLiteral("AccID_Cash_BR"),   QStringLiteral("AccID_Credit_BR")};

// Ends AddCategory where its failure box was answered Abort.
struct AbortItem
{
};

// Holds a flag lock only while a flag is wanted; released on every path.
class OptionalLock
{
public:
    // Takes the lock only once. A second take while it is held does nothing, so a step that is
    // retried after an error does not stack locks.
    void take(const QString& name, const common::LockServices& services)
    {
        if (!m_lock) m_lock.emplace(import::context(), name, services);
    }
    void release()
    {
        if (!m_lock) return;
        // The lock leaves the optional even when its release throws, so neither a later release
        // nor the destructor tries it a second time; the error still goes on to the caller.
        try {
            m_lock->release();
        } catch (...) {
            m_lock.reset();
            throw;
        }
        m_lock.reset();
    }
    bool held() const { return m_lock.has_value(); }

private:
    std::optional<common::ScopedTableLock> m_lock;
};

} // namespace

// Chooses the first entry that carries this id, or none (-1) when no entry has it.
void ComboList::chooseId(int32_t id)
{
    chosen = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].id == id) {
            chosen = i;
            return;
        }
    }
}

// Example: error 13 with "Type mismatch" gives "Err:13" with the description on the next line.
QString failureText(int number, const QString& description)
{
    return QStringLiteral("Err:") + QString::number(number) + QLatin1Char('\n') + description;
}

StockImporter::StockImporter() = default;
StockImporter::~StockImporter() = default;

platform::Connection& StockImporter::cnn()
{
    // Error 91 is raised when the import context has no connection, so no caller is handed a null
    // reference.
    if (!import::context().cnn)
        throw Error(91, QStringLiteral("Object variable or With block variable not set"));
    return *import::context().cnn;
}

std::shared_ptr<platform::Connection> StockImporter::sharedCnn()
{
    // Called only for its check: it throws 91 before a null shared pointer is returned.
    cnn();
    return import::context().cnn;
}

int StockImporter::msg(const QString& prompt, int style)
{
    // A test hook gets the style with the right-to-left flags added; without a hook, importMsgBox
    // gets the plain style.
    if (hooks.msgBox) return hooks.msgBox(prompt, style + msgRtlFlags());
    return importMsgBox(prompt, style);
}

void StockImporter::focus(const QString& control)
{
    if (hooks.focus) hooks.focus(control);
}

void StockImporter::pump()
{
    // Without a hook, pending Qt events are processed so the window keeps answering during a run;
    // several callers check ImportAnswer right after this.
    if (hooks.processEvents)
        hooks.processEvents();
    else
        QCoreApplication::processEvents();
}

void StockImporter::probe(const char* point)
{
    if (hooks.probe) hooks.probe(point);
}

void StockImporter::showFailure(int number, const QString& description)
{
    msg(failureText(number, description), ui::vbOKOnly + ui::vbCritical);
}

int StockImporter::ask(const QString& oldText, const QString& newText)
{
    // The product prompt is built on every call but is used only when the hooks carry no prompt of
    // their own.
    WindowReplacePrompt product;
    ReplacePrompt* prompt = hooks.prompt ? hooks.prompt : &product;
    // A prompt closed through the title bar gave no answer: it is asked again.
    for (;;) {
        const int a = prompt->ask(oldText, newText);
        // Answers 1 and 3 replace, 2 and 4 keep, and 5 stops. Callers ask only while ImportAnswer
        // is below 3 (invoices: 2 or below), so 3 and 4 hold for the rest of the run.
        if (a >= 1 && a <= 5) return a;
    }
}

// --- Party accounts ---

int32_t StockImporter::EnsurePartyAccount(const QString& parentNo, const QString& name)
{
    // Finds the account card named name under parentNo in the target branch, or makes one. The
    // first look-up runs without a lock or transaction, so an existing card costs one query.
    platform::Connection& c = cnn();
    const Params where{name, parentNo, int(targetBranch)};
    const QString findSql = QStringLiteral("AccNameA = ? AND fFather = ? AND BranchID = ?");
    int32_t found = platform::CLng(Variant(platform::Val(GetFieldValue("CardAcc", "ID", findSql, where))));
    if (found != 0) return found;

    // The card, its parent's count and the ancestors' lists go in together under the flag, so a
    // crash leaves either all of them or none.
    OptionalLock lock;
    // When addParty already holds the card lock (m_cardLockHeld), no second lock is taken; the
    // OptionalLock stays empty and its release does nothing.
    if (!m_cardLockHeld) lock.take(QStringLiteral("CardAcc"), hooks.lockServices);
    platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
    // Looked up again inside the immediate transaction, because another workstation may have made
    // the card between the first look-up and the lock.
    found = platform::CLng(Variant(platform::Val(GetFieldValue("CardAcc", "ID", findSql, where))));
    if (found != 0) {
        tx.commit();
        lock.release();
        return found;
    }

    // A parent number with no card leaves parentId 0 and the type and balances 0; the card is then
    // made without raising Haves or updating the ancestors.
    int64_t parentId = 0;
    Variant fType(0), credit(0), debit(0);
    {
        platform::Statement st(c.shared_from_this(),
                               QStringLiteral("SELECT ID, fType, Credit, Debit FROM CardAcc WHERE AccNo = ? "
                                              "AND BranchID = ?"));
        st.bindAll({parentNo, int(targetBranch)});
        if (st.step()) {
            parentId = st.column(0).toLong();
            // Null parent columns become 0, so the INSERT copies no Null into the new card.
            fType = st.column(1).isNull() ? Variant(0) : st.column(1);
            credit = st.column(2).isNull() ? Variant(0) : st.column(2);
            debit = st.column(3).isNull() ? Variant(0) : st.column(3);
        }
    }

    // The children's numbers: the next is the text maximum plus one while that still begins with
    // the parent's number and is free; otherwise the parent's number followed by the next free
    // counter (P1000 after P999).
    QStringList children;
    {
        platform::Statement st(
            c.shared_from_this(),
            QStringLiteral("SELECT AccNo FROM CardAcc WHERE BranchID = ? AND fFather = ?"));
        st.bindAll({int(targetBranch), parentNo});
        while (st.step())
            children << st.column(0).text();
    }
    auto isFree = [&](const QString& no) {
        return platform::Val(GetFieldValue("CardAcc", "ID", QStringLiteral("AccNo = ? AND BranchID = ?"),
                                           {no, int(targetBranch)})) == 0;
    };
    QString newNo;
    // The first child of parent "12" is "12001".
    if (children.isEmpty()) {
        newNo = parentNo + QStringLiteral("001");
    } else {
        QString top;
        // The top child is chosen by case-insensitive text order, not by value.
        for (const QString& ch : children)
            if (top.isEmpty() || QString::compare(ch, top, Qt::CaseInsensitive) > 0) top = ch;
        const double next = platform::Val(top) + 1;
        const QString byMax = QString::number(qint64(next));
        // Example: with parent "12" and children "12999" and "121000", the text maximum is
        // "12999"; 13000 does not begin with "12", so the counter path below is taken.
        if (byMax.startsWith(parentNo) && byMax.size() > parentNo.size() && isFree(byMax)) newNo = byMax;
    }
    // The counter is the largest all-ASCII-digit suffix after the parent's number. In that example
    // "999" and "1000" give 1000, so the new number is "121001". A width of 3 pads only small
    // counters: counter 5 gives "12005".
    if (newNo.isEmpty() || !isFree(newNo)) {
        qint64 counter = 0;
        int width = 3;
        for (const QString& ch : children) {
            if (!ch.startsWith(parentNo, Qt::CaseInsensitive)) continue;
            const QString rest = ch.mid(parentNo.size());
            bool digits = !rest.isEmpty();
            for (QChar d : rest)
                digits = digits && d.isDigit() && d.unicode() < 128;
            if (digits) counter = std::max(counter, rest.toLongLong());
        }
        // Steps past taken numbers one at a time, with one query per check.
        do {
            ++counter;
            newNo = parentNo + QStringLiteral("%1").arg(counter, width, 10, QLatin1Char('0'));
        } while (!isFree(newNo));
    }

    // AccNameE gets a single blank and the start and limit amounts get 0; the type, credit and
    // debit are copied from the parent.
    c.execute(QStringLiteral("INSERT INTO CardAcc (AccNo, fFather, AccNameA, AccNameE, fType, Credit, Debit, "
                             "Haves, StartCredit, StartDebit, MaxBalance, BranchID) "
                             "VALUES (?, ?, ?, ' ', ?, ?, ?, 0, 0, 0, 0, ?)"),
              {newNo, parentNo, name, fType, credit, debit, int(targetBranch)});
    // The card's own id is known only after the insert, so SubCardsID is written by a second
    // statement.
    const int64_t id = c.lastInsertId();
    probe("card");
    c.execute(QStringLiteral("UPDATE CardAcc SET SubCardsID = ? WHERE ID = ?"), {QString::number(id), id});
    if (parentId != 0) {
        c.execute(QStringLiteral("UPDATE CardAcc SET Haves = Haves + 1 WHERE ID = ?"), {parentId});
        probe("haves");
        // The card flag is already held, by this call or by addParty, so UpdateSubCardsID is told
        // not to take it again.
        common::LockServices noFlag = hooks.lockServices;
        noFlag.takeFlagLock = false;
        common::UpdateSubCardsID(import::context(), newNo, targetBranch, false, nullptr, true, noFlag);
    }
    // The commit comes before the release, so the flag is not free while the card is still
    // uncommitted.
    tx.commit();
    lock.release();
    return int32_t(id);
}

// --- Placeholder and old-file records ---

int32_t StockImporter::ensureParty(PartyKind kind, int32_t oldNo)
{
    // Finds the customer or supplier with old number oldNo in the target branch, or makes one for
    // a document that names it.
    const bool isCustomer = kind == PartyKind::Customer;
    const QString table = isCustomer ? QStringLiteral("Customer") : QStringLiteral("Provider");
    const QString cond = QStringLiteral("fNo = ? AND BranchID = ?");
    const Params where{oldNo, int(targetBranch)};
    int32_t id = platform::CLng(Variant(platform::Val(GetFieldValue(table, "ID", cond, where))));
    if (id != 0) return id;

    platform::Connection& c = cnn();
    // Looked up again and written in one exclusive transaction: two workstations never make the
    // same placeholder twice.
    platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
    id = platform::CLng(Variant(platform::Val(GetFieldValue(table, "ID", cond, where))));
    if (id != 0) {
        tx.commit();
        return id;
    }
    QString name = QStringLiteral("??"), person = QStringLiteral(" "), phone = QStringLiteral(" "),
            fax = QStringLiteral(" "), address;
    // The old file is read only when it is open and an old branch is chosen.
    if (OldDb && !oldBranch.isNull()) {
        Recordset old(OldDb,
                      QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?")
                          .arg(q(isCustomer ? s("العملاء") : s("الموردين")), q(s("رقم_الفرع")),
                               q(isCustomer ? s("رقم_العميل") : s("رقم_المورد"))),
                      {oldBranch, oldNo});
        if (!old.eof()) {
            name = oldText(old, s("الاسم"));
            person = oldText(old, s("الشخص_المسئول"));
            phone = oldText(old, s("هاتف"));
            fax = oldText(old, s("فاكس"));
            address = oldText(old, s("العنوان"));
        }
    }
    // Only customers have the ToBillDis column. The %1 in each list adds the column and its 0
    // together, so the columns and the values stay paired.
    const QString cols =
        QStringLiteral("BranchID,AccNoID,fNo,AName,EName,APerson,EPerson,Phone,Fax,Mobile,AAddress,EAddress,"
                       "CountryID,CityID,PBox,Zip,EMail,URL,CreditDis,CashDis,%1StartDebit,StartCredit,Debit,"
                       "Credit,Balance")
            .arg(isCustomer ? QStringLiteral("ToBillDis,") : QString());
    const QString values =
        QStringLiteral("?,0,?,?,' ',?,' ',?,?,' ',?,' ',-1,-1,' ',' ',' ',' ',0,0,%1 0,0,0,0,0")
            .arg(isCustomer ? QStringLiteral("0,") : QString());
    // The seven bound values fill the placeholders in order: branch, fNo, AName, APerson, Phone,
    // Fax, AAddress.
    c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, values),
              {int(targetBranch), oldNo, name, person, phone, fax, address});
    id = int32_t(c.lastInsertId());
    tx.commit();
    return id;
}

int32_t StockImporter::EnsureProvider(int32_t oldNo)
{
    return ensureParty(PartyKind::Provider, oldNo);
}

int32_t StockImporter::EnsureCustomer(int32_t oldNo)
{
    return ensureParty(PartyKind::Customer, oldNo);
}

int32_t StockImporter::EnsureCategory(const QString& oldNo)
{
    // No number, no item: an item with an empty number would be made and found by every such line.
    if (oldNo.trimmed().isEmpty()) return 0;
    // The item of the target branch: another branch's item of the same number is not ours.
    const QString cond = QStringLiteral("CategoryNo = ? AND BranchID = ?");
    const Params where{oldNo, int(targetBranch)};
    // The first look-up runs outside any transaction, so an item that already exists costs one
    // query.
    int32_t id = platform::CLng(Variant(platform::Val(GetFieldValue("Category", "CategoryID", cond, where))));
    if (id != 0) return id;

    platform::Connection& c = cnn();
    platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
    id = platform::CLng(Variant(platform::Val(GetFieldValue("Category", "CategoryID", cond, where))));
    if (id != 0) {
        tx.commit();
        return id;
    }
    // Without an old record, the name is the number followed by a fixed marker text, and every
    // quantity and price stays 0.
    QString name = oldNo + s(" صنف محذوف");
    double a = 0, r = 0, i = 0, rp = 0, cost = 0, p1 = 0, p2 = 0, sp = 0, lsp = 0, wsp = 0;
    if (OldDb && !oldBranch.isNull()) {
        Recordset old(OldDb,
                      QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?")
                          .arg(q(s("الاصناف")), q(s("رقم_الفرع")), q(s("رقم_الصنف"))),
                      {oldBranch, oldNo});
        if (!old.eof()) {
            name = oldText(old, s("الوصف"));
            a = oldNumber(old, s("كميه_متوفره"));
            r = oldNumber(old, s("كميه_مطلوبه"));
            i = oldNumber(old, s("كميه_الجرد"));
            rp = oldNumber(old, s("نقطه_الطلب"));
            cost = oldNumber(old, s("سعر_التكلفه"));
            p1 = oldNumber(old, s("نسبه_بيع_قطاعي"));
            p2 = oldNumber(old, s("نسبه_بيع_جمله"));
            sp = oldNumber(old, s("سعر_بيع_قطاعي"));
            lsp = oldNumber(old, s("ادنى_سعر_بيع"));
            wsp = oldNumber(old, s("سعر_بيع_جمله"));
        }
    }
    // The class and unit are those chosen in CboClass and CboUnit when the line is read; the
    // prices go into the first unit's columns at rate 1.
    c.execute(
        QStringLiteral("INSERT INTO Category (CategoryNo,BranchID,AName,EName,ClassID,ProviderID,fType,"
                       "AQuantity,RQuantity,IQuantity,RPoint,CostPrice,Location,JoinUnit,ShowJoinPrice,U1,"
                       "RateU1,P1RateU1,P2RateU1,SPriceU1,LSPriceU1,WholeSalePriceU1,MPriceU1,ExtraData) "
                       "VALUES (?,?,?,' ',?,-1,0,?,?,?,?,?,' ',-1,0,?,1,?,?,?,?,?,0,'')"),
        {oldNo, int(targetBranch), name, int(CboClass.chosenId()), a, r, i, rp, cost, int(CboUnit.chosenId()),
         p1, p2, sp, lsp, wsp});
    id = int32_t(c.lastInsertId());
    tx.commit();
    // Pending window messages are processed here, as the pause that once followed the insert did.
    pump();
    return id;
}

void StockImporter::FillCashierCombo(ComboList& combo, int32_t branch)
{
    // The choice is kept by the account, never by its position: a refill for another branch must
    // not leave another cash account chosen without notice.
    const int32_t keptId = combo.chosenId();
    const bool hadChoice = combo.chosen >= 0;
    combo.clear();
    // Names are read in the user's language: "E" selects AccNameE, and anything else selects
    // AccNameA.
    const QString lang = GetLanguage() == QLatin1String("E") ? QStringLiteral("E") : QStringLiteral("A");
    platform::Statement st(
        sharedCnn(), QStringLiteral("SELECT CardAcc.ID, CardAcc.AccName%1 FROM CardAcc INNER JOIN Cashier "
                                    "ON CardAcc.ID = Cashier.AccID WHERE Cashier.BranchID = ? "
                                    "ORDER BY CardAcc.AccName%1")
                         .arg(lang));
    st.bind(1, int64_t(branch));
    while (st.step())
        combo.entries.append(
            {st.column(1).isNull() ? QString() : st.column(1).text(), int32_t(st.column(0).toLong())});
    // A previous choice whose account is missing from the new branch's list leaves none chosen
    // (chooseId gives -1); a combo that had no choice gets its first entry.
    if (hadChoice)
        combo.chooseId(keptId);
    else if (!combo.entries.isEmpty())
        combo.chosen = 0;
}

// --- Classes and suppliers by name ---

void StockImporter::ensureByName(const QString& table, const QString& name)
{
    // Classes and suppliers share CboClass, and AddCategory reads its chosen id as the item's
    // ClassID or ProviderID.
    CboClass.chosen = -1;
    // An empty classification names no class or supplier: none is chosen and none is made.
    if (name.isEmpty()) return;
    // The list is searched first by exact text, so a name that is already listed costs no query.
    for (int i = 0; i < CboClass.entries.size(); ++i) {
        if (CboClass.entries[i].text == name) {
            CboClass.chosen = i;
            return;
        }
    }
    platform::Connection& c = cnn();
    const QString findSql =
        QStringLiteral("SELECT ID, AName FROM %1 WHERE BranchID = ? AND AName = ?").arg(table);
    // The name is kept as the database returns it, so the entry appended below matches it by text.
    auto lookUp = [&](QString& stored) -> int32_t {
        platform::Statement st(c.shared_from_this(), findSql);
        st.bindAll({int(targetBranch), name});
        if (!st.step()) return 0;
        stored = st.column(1).text();
        return int32_t(st.column(0).toLong());
    };
    QString stored;
    int32_t id = lookUp(stored);
    if (id == 0) {
        platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
        id = lookUp(stored);
        if (id == 0) {
            // fNo is a Long column: a next number beyond it is refused in the user's language.
            const double nextRead =
                valOf(c.scalar(QStringLiteral("SELECT Max(fNo) FROM %1 WHERE BranchID = ?").arg(table),
                               {int(targetBranch)})) +
                1;
            // A Max(fNo) of 41 gives 42; a branch with no rows gives Null, which reads as 0, so
            // its first number is 1.
            const int32_t next =
                entry::checkedLong(nextRead, QStringLiteral("fNo"), QString::number(nextRead, 'g', 15));
            if (table == QLatin1String("Class")) {
                QList<Variant> accounts;
                {
                    QStringList cols;
                    for (const QString& a : kClassAccounts)
                        cols << a;
                    platform::Statement st(c.shared_from_this(),
                                           QStringLiteral("SELECT %1 FROM Class WHERE BranchID = ? LIMIT 1")
                                               .arg(cols.join(QLatin1Char(','))));
                    st.bind(1, int64_t(targetBranch));
                    const bool has = st.step();
                    // With no class in the branch, all ten accounts are 0; otherwise the first row
                    // the query returns lends its accounts.
                    for (int i = 0; i < 10; ++i)
                        accounts << Variant(int32_t(has ? valOf(st.column(i)) : 0));
                }
                QStringList cols;
                for (const QString& a : kClassAccounts)
                    cols << a;
                Params p{next, int(targetBranch), name};
                for (const Variant& v : accounts)
                    p.append(v);
                c.execute(QStringLiteral("INSERT INTO Class (fNo, BranchID, AName, EName, %1) VALUES "
                                         "(?, ?, ?, ' ', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(cols.join(QLatin1Char(','))),
                          p);
            } else {
                // A supplier made from a name gets only its number and name; its text columns are
                // blanked and its country and city are set to -1.
                c.execute(QStringLiteral(
                              "INSERT INTO Provider (fNo,BranchID,AccNoID,AName,APerson,Phone,Fax,AAddress,"
                              "EName,EPerson,Mobile,EAddress,PBox,Zip,EMail,URL,CountryID,CityID,"
                              "CreditDis,CashDis,StartDebit,StartCredit,Debit,Credit,Balance) VALUES "
                              "(?,?,0,?,'','','','',' ',' ',' ',' ',' ',' ',' ',' ',-1,-1,0,0,0,0,0,0,0)"),
                          {next, int(targetBranch), name});
            }
            // Read back rather than taken from lastInsertId, so that the stored name is filled as
            // well.
            id = lookUp(stored);
        }
        tx.commit();
    }
    // Both paths append the entry, including one found in the database but not in the list, then
    // choose the first entry with that text.
    CboClass.entries.append({stored, id});
    for (int i = 0; i < CboClass.entries.size(); ++i) {
        if (CboClass.entries[i].text == stored) {
            CboClass.chosen = i;
            break;
        }
    }
}

void StockImporter::EnsureClassByName(const QString& name)
{
    ensureByName(QStringLiteral("Class"), name);
}

void StockImporter::EnsureProviderByName(const QString& name)
{
    ensureByName(QStringLiteral("Provider"), name);
}

// --- The item import ---

RecordOutcome StockImporter::AddCategory()
{
    // The checks run in order: number, name, then the typed numbers. Each refusal focuses its box
    // and leaves the old record listed.
    if (item.CategoryNo.isEmpty()) {
        msg(GetLangMsg(s("إدخل رقم الصنف")), ui::vbInformation);
        focus(QStringLiteral("TxtCategoryNo"));
        return RecordOutcome::Refused;
    }
    if (item.AName.isEmpty() && item.EName.isEmpty()) {
        msg(GetLangMsg(s("إدخل اسم الصنف")), ui::vbInformation);
        focus(QStringLiteral("TxtAName"));
        return RecordOutcome::Refused;
    }

    // The typed numbers against their columns, before anything is written: a value beyond its
    // column's range refuses the item (error 6) and leaves the record listed.
    double quantities[4] = {};
    double cost = 0;
    {
        // Each value is paired with its control name, so a failure can name and focus its box.
        const std::pair<const QString*, const char*> counts[4] = {{&item.AQuantity, "TxtAQuantity"},
                                                                  {&item.RQuantity, "TxtRQuantity"},
                                                                  {&item.IQuantity, "TxtIQuantity"},
                                                                  {&item.RPoint, "TxtRPoint"}};
        // box holds the name of the box being checked when an error is thrown.
        QString box;
        try {
            for (int i = 0; i < 4; ++i) {
                box = QLatin1String(counts[i].second);
                quantities[i] = entry::checkedNumber(*counts[i].first, box);
            }
            box = QStringLiteral("TxtCostPrice");
            cost = entry::checkedAmount(item.CostPrice, box);
            // Prices 1 and 2 are Double columns, the others currency.
            for (int i = 0; i < 5; ++i) {
                box = QStringLiteral("txtPrice(%1)").arg(i);
                const QString& t = item.price[size_t(i)];
                if (i < 2)
                    entry::checkedNumber(t, box);
                else
                    entry::checkedAmount(t, box);
            }
        } catch (const Error& e) {
            showFailure(e.number(), e.description());
            focus(box);
            return RecordOutcome::Refused;
        }
    }

    OptionalLock lock;
    // Each step under the item's own box: Retry runs it again, Ignore goes on, Abort rolls the
    // item back, releases its lock and ends the run with the record listed.
    auto step = [&](const std::function<void()>& body) -> bool {
        for (;;) {
            try {
                body();
                return true;
            } catch (const Error& e) {
                // A test hook can stand in for the Abort/Retry/Ignore box.
                const int a = hooks.plainBox ? hooks.plainBox(failureText(e.number(), e.description()),
                                                              ui::vbAbortRetryIgnore + ui::vbInformation)
                                             : ui::msgBox(failureText(e.number(), e.description()),
                                                          ui::vbAbortRetryIgnore + ui::vbInformation,
                                                          QStringLiteral(" "));
                if (a == ui::vbRetry) continue;
                if (a == ui::vbIgnore) return false;
                // Any answer other than Retry or Ignore is taken as Abort.
                throw AbortItem{};
            }
        }
    };

    try {
        const QString tasneef = item.Tasneef.trimmed();
        step([&] {
            // With both boxes ticked, the classification is ensured first as a class and then as a
            // supplier, so CboClass ends on the supplier.
            if (item.chkClass) EnsureClassByName(tasneef);
            if (item.chkProvider) EnsureProviderByName(tasneef);
        });
        pump();
        // A stop set during the pump ends the item before any write.
        if (ImportAnswer == 5) return RecordOutcome::Stopped;

        QString foundNo, foundName;
        // m_newRec stays true when the look-up step was ignored, so the item is then written as
        // new without a prompt.
        m_newRec = true;
        step([&] {
            // The Category lock is held during the look-up; for an existing item it is released
            // while the user answers and taken again before the write.
            lock.take(QStringLiteral("Category"), hooks.lockServices);
            platform::Statement st(sharedCnn(), QStringLiteral("SELECT CategoryNo, AName FROM Category WHERE "
                                                               "BranchID = ? AND CategoryNo = ?"));
            st.bindAll({int(targetBranch), item.CategoryNo});
            if (st.step()) {
                m_newRec = false;
                foundNo = st.column(0).text();
                foundName = st.column(1).text();
            }
        });
        if (!m_newRec) {
            lock.release();
            if (ImportAnswer < 3) {
                // The prompt sets the stored item's number and name against those of the old
                // record.
                const QString n = GetLangMsg(s("رقم الصنف :")), d = GetLangMsg(s("الوصف :"));
                const QString oldDesc = n + foundNo + QStringLiteral("\r\n") + d + foundName;
                const QString newDesc = n + oldText(OldRs, s("رقم_الصنف")) + QStringLiteral("\r\n") + d +
                                        oldText(OldRs, s("الوصف"));
                ImportAnswer = int16_t(ask(oldDesc, newDesc));
            }
            if (ImportAnswer == 5) return RecordOutcome::Stopped;
            // Only 1 and 3 go on to the write; 2 and 4 keep the stored item, and the old record
            // then leaves the list as Kept.
            if (ImportAnswer != 1 && ImportAnswer != 3) return RecordOutcome::Kept;
        }

        bool written = false;
        step([&] {
            // The price boxes are checked before anything is written.
            double prices[5];
            // A price that is not a number raises 13 inside the step, before any row is touched,
            // so the user may retry, ignore or abort.
            for (int i = 0; i < 5; ++i)
                prices[i] = boxNumber(item.price[size_t(i)]);
            lock.take(QStringLiteral("Category"), hooks.lockServices);
            platform::Connection& c = cnn();
            platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
            Recordset rs(c.shared_from_this(),
                         QStringLiteral("SELECT * FROM Category WHERE BranchID = ? AND CategoryNo = ?"),
                         {int(targetBranch), item.CategoryNo});
            if (rs.eof()) rs.addNew(); // a new item, or one deleted since the prompt
            rs["CategoryNo"] = item.CategoryNo;
            rs["BranchID"] = int(targetBranch);
            rs["AName"] = item.AName;
            rs["EName"] = item.EName;
            // With the supplier box ticked, the class is the one importCurrent made from a fixed
            // name (ItemClassID), and CboClass holds the supplier. Otherwise CboClass holds the
            // class and ProviderID is not set.
            if (item.chkProvider) {
                rs["ClassID"] = int(ItemClassID);
                rs["ProviderID"] = int(CboClass.chosenId());
            } else {
                rs["ClassID"] = int(CboClass.chosenId());
            }
            // Old items are always written as goods (0), because viewItem clears the service flag.
            rs["fType"] = item.service ? 1 : 0;
            rs["AQuantity"] = quantities[0];
            rs["RQuantity"] = quantities[1];
            rs["IQuantity"] = quantities[2];
            rs["RPoint"] = quantities[3];
            rs["CostPrice"] = cost;
            rs["Location"] = item.Location;
            rs["JoinUnit"] = -1;
            rs["ShowJoinPrice"] = 0;
            rs["ExtraData"] = QStringLiteral(" ");
            rs["U1"] = int(CboUnit.chosenId());
            rs["RateU1"] = 1;
            rs["P1RateU1"] = prices[0];
            rs["P2RateU1"] = prices[1];
            rs["SPriceU1"] = prices[2];
            rs["LSPriceU1"] = prices[3];
            rs["WholeSalePriceU1"] = prices[4];
            rs["MPriceU1"] = 0;
            rs.update();
            probe("category");
            tx.commit();
            written = true;
        });
        // Released after the step, whether it wrote or was ignored.
        lock.release();
        // A write the user chose to pass over leaves the record listed.
        return written ? RecordOutcome::Written : RecordOutcome::Refused;
    } catch (const AbortItem&) {
        // Abort: the item has nothing committed, and the run ends with the record listed.
        return RecordOutcome::Failed;
    }
}

// --- Customers and suppliers ---

RecordOutcome StockImporter::AddCustomer()
{
    return addParty(PartyKind::Customer);
}

RecordOutcome StockImporter::AddProvider()
{
    return addParty(PartyKind::Provider);
}

RecordOutcome StockImporter::addParty(PartyKind kind)
{
    const bool isCustomer = kind == PartyKind::Customer;
    PartyBoxes& b = isCustomer ? customer : provider;
    const QString table = isCustomer ? QStringLiteral("Customer") : QStringLiteral("Provider");
    const QString noBox = isCustomer ? QStringLiteral("txtCustomerNo") : QStringLiteral("txtProvNo");
    const QString nameBox = isCustomer ? QStringLiteral("txtCustomerName") : QStringLiteral("TxtProvName");

    // FirstVoucher is set at the start of importOne and importAll and cleared below, so the parent
    // account is checked once per run. A parent number with no account stops the run.
    if (FirstVoucher) {
        const QString id = GetFieldValue("CardAcc", "ID", QStringLiteral("AccNo = ? AND BranchID = ?"),
                                         {b.parentAcc, int(targetBranch)});
        if (platform::Val(id) == 0) {
            msg(GetLangMsg(isCustomer ? s("يجب تحديد رقم حساب العملاء") : s("يجب تحديد رقم حساب الموردين")),
                ui::vbInformation);
            ImportAnswer = 5;
            return RecordOutcome::Stopped;
        }
    }
    FirstVoucher = false;
    const double numberRead = platform::Val(b.No);
    // Val reads the leading number, so "12a" gives 12 and "abc" gives 0, which is refused.
    if (numberRead == 0) {
        msg(GetLangMsg(isCustomer ? s("أدخل رقم العميل") : s("أدخل رقم المورد")), ui::vbInformation);
        focus(noBox);
        return RecordOutcome::Refused;
    }
    int32_t number = 0;
    try {
        // A number outside the Long range is refused with the box's name and text in the error.
        number = entry::checkedLong(numberRead, noBox, b.No);
    } catch (const Error& e) {
        showFailure(e.number(), e.description());
        focus(noBox);
        return RecordOutcome::Refused;
    }
    // The box is rewritten with at least four digits, so 7 becomes "0007".
    b.No = platform::Format(Variant(number), QStringLiteral("0000"));
    if (b.Name.isEmpty()) {
        msg(GetLangMsg(isCustomer ? s("أدخل اسم العميل") : s("أدخل اسم المورد")), ui::vbInformation);
        focus(nameBox);
        return RecordOutcome::Refused;
    }
    pump();
    if (ImportAnswer == 5) return RecordOutcome::Stopped;

    // One lock for the party table and, when an account is wanted, one for the account cards; the
    // catch below releases both on failure.
    OptionalLock lock, cardLock;
    try {
        lock.take(table, hooks.lockServices);
        m_newRec = true;
        QString foundNo, foundName;
        {
            // Suppliers are compared by EName when the language is English; customers are always
            // compared by AName.
            const QString nameCol = !isCustomer && GetLanguage() == QLatin1String("E")
                                        ? QStringLiteral("EName")
                                        : QStringLiteral("AName");
            platform::Statement st(
                sharedCnn(),
                QStringLiteral("SELECT fNo, %1 FROM %2 WHERE BranchID = ? AND fNo = ?").arg(nameCol, table));
            st.bindAll({int(targetBranch), number});
            if (st.step()) {
                m_newRec = false;
                foundNo = st.column(0).text();
                foundName = st.column(1).text();
            }
        }
        if (!m_newRec) {
            // Released while the user answers, then taken again before the write.
            lock.release();
            if (ImportAnswer < 3) {
                const QString n = GetLangMsg(isCustomer ? s("رقم العميل :") : s("رقم المورد :"));
                const QString d = GetLangMsg(s("الاسم :"));
                const QString oldNoCol = isCustomer ? s("رقم_العميل") : s("رقم_المورد");
                ImportAnswer = int16_t(ask(n + foundNo + QStringLiteral("\r\n") + d + foundName,
                                           n + oldText(OldRs, oldNoCol) + QStringLiteral("\r\n") + d +
                                               oldText(OldRs, s("الاسم"))));
            }
            if (ImportAnswer == 5) return RecordOutcome::Stopped;
            if (ImportAnswer != 1 && ImportAnswer != 3) return RecordOutcome::Kept;
            lock.take(table, hooks.lockServices);
        }
        // The card lock is taken before the transaction begins, as EnsurePartyAccount does with
        // its own lock.
        if (b.addAccount) cardLock.take(QStringLiteral("CardAcc"), hooks.lockServices);

        platform::Connection& c = cnn();
        platform::TransactionGuard tx(c, platform::TransactionGuard::Mode::Immediate);
        Recordset rs(c.shared_from_this(),
                     QStringLiteral("SELECT * FROM %1 WHERE BranchID = ? AND fNo = ?").arg(table),
                     {int(targetBranch), number});
        // adding is false for a number that was found, including one the user chose to replace; a
        // row deleted since the prompt is made again with its defaults.
        const bool adding = rs.eof();
        if (adding) {
            rs.addNew();
            rs["BranchID"] = int(targetBranch);
            rs["AccNoID"] = 0;
            for (const char* blank :
                 {"EName", "EPerson", "Mobile", "EAddress", "PBox", "Zip", "EMail", "URL"})
                rs[QString::fromLatin1(blank)] = QStringLiteral(" ");
            rs["CountryID"] = -1;
            rs["CityID"] = -1;
            for (const char* zero :
                 {"CreditDis", "CashDis", "StartDebit", "StartCredit", "Debit", "Credit", "Balance"})
                rs[QString::fromLatin1(zero)] = 0;
            if (isCustomer) rs["ToBillDis"] = 0;
        }
        // A replacement takes only what the old file gives: balances, discounts and links stay.
        rs["fNo"] = number;
        rs["AName"] = b.Name;
        rs["APerson"] = b.Person;
        rs["AAddress"] = b.Address;
        rs["Phone"] = b.Phone;
        rs["Fax"] = b.Fax;
        rs.update();
        probe(isCustomer ? "customer" : "provider");
        if (b.addAccount) {
            // m_cardLockHeld tells EnsurePartyAccount that the card lock is already held; the
            // Reset guard clears the flag on every exit, an exception included.
            m_cardLockHeld = true;
            struct Reset
            {
                bool& flag;
                ~Reset() { flag = false; }
            } reset{m_cardLockHeld};
            // The account is found or made under the chosen parent account by the party's name,
            // and its id is then linked into the row.
            const int32_t acc = EnsurePartyAccount(b.parentAcc, b.Name);
            rs["AccNoID"] = int(acc);
            rs.update();
            probe("link");
        }
        // The commit comes before both releases, so no lock is free while the row is uncommitted.
        tx.commit();
        cardLock.release();
        lock.release();
        return RecordOutcome::Written;
    } catch (const Error& e) {
        // The record's transaction is rolled back and its locks released before the box shows.
        try {
            // Errors from the releases are swallowed, so the box shows the first error.
            cardLock.release();
            lock.release();
        } catch (const Error&) {
        }
        showFailure(e.number(), e.description());
        // Any failure here stops the run.
        ImportAnswer = 5;
        return RecordOutcome::Failed;
    }
}

// --- Old records and views ---

QString StockImporter::oldStatement(int tab)
{
    // Tabs 0 to 5 match the item, customer, supplier, sales, purchase and voucher imports in
    // importCurrent; every list is filtered by the old branch.
    static const char* const tables[6] = {"الاصناف",  "العملاء",   "الموردين",
                                          "ف_مبيعات", "ف_مشتروات", "السندات"};
    if (tab < 0 || tab > 5) return {};
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(q(s(tables[tab])), q(s("رقم_الفرع")));
    // The invoice tabs are ordered by a date column; the other tabs have no ORDER BY.
    if (tab == 3 || tab == 4) sql += QStringLiteral(" ORDER BY ") + q(s("تاريخ_الفاتورة"));
    return sql;
}

void StockImporter::openOldRs()
{
    // Closed first, so a missing file or branch leaves no old list behind.
    OldRs.close();
    if (!OldDb || oldBranch.isNull()) return;
    // The document tabs look up lines and returns by branch and number, so their indexes are made
    // before the list opens.
    if (tab >= 3) indexDocumentTables();
    OldRs.open(OldDb, oldStatement(tab), {oldBranch});
    // Only a non-empty list is moved, and it ends on its first record.
    if (OldRs.recordCount() > 0) {
        OldRs.moveLast();
        OldRs.moveFirst();
    }
}

void StockImporter::indexDocumentTables()
{
    // m_indexedDb is a weak pointer: it marks the file already indexed without keeping it open,
    // and a different file compares unequal and is indexed.
    if (!OldDb || m_indexedDb.lock() == OldDb) return;
    struct Index
    {
        const char* name;
        const char* table;
        std::vector<const char*> columns;
    };
    const std::vector<Index> indexes{
        {"ix_sale_lines", "ف1_مبيعات", {"رقم_الفرع", "رقم_الفاتورة"}},
        {"ix_sale_returns", "ف_ارتجاع_مبيعات", {"رقم_الفرع", "رقم_الفاتورة"}},
        {"ix_sale_return_lines", "ف1_ارتجاع_مبيعات", {"رقم_الفرع", "رقم_الارتجاع"}},
        {"ix_buy_lines", "ف1_مشتروات", {"رقم_الفرع", "رقم_الفاتورة"}},
        {"ix_buy_returns", "ف_ارتجاع_مشتروات", {"رقم_الفرع", "رقم_الفاتورة"}},
        {"ix_buy_return_lines", "ف1_ارتجاع_مشتروات", {"رقم_الفرع", "رقم_الارتجاع"}},
        {"ix_sale_costs", "المبيعات", {"رقم_الفرع", "رقم_الصنف", "رقم_الفاتورة"}},
    };
    auto quoted = [](const char* name) {
        // Any double quote inside a name is doubled, so the name stays a single quoted identifier.
        return QLatin1Char('"') + QString::fromUtf8(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    };
    for (const Index& ix : indexes) {
        QStringList columns;
        for (const char* c : ix.columns)
            columns << quoted(c);
        try {
            // IF NOT EXISTS leaves an index made earlier in place without an error.
            OldDb->execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                               .arg(quoted(ix.name), quoted(ix.table), columns.join(QStringLiteral(", "))));
        } catch (const Error&) {
            // A copy without this table or column: its look-ups only read more.
        }
    }
    // Set even when some indexes failed, so a copy without a table is not tried again.
    m_indexedDb = OldDb;
}

namespace {
bool hasCurrent(const Recordset& rs)
{
    // True only on a real record: the list is open and non-empty, and the position is neither
    // before the first record nor after the last.
    return rs.isOpen() && rs.recordCount() > 0 && !rs.bof() && !rs.eof();
}
} // namespace

bool StockImporter::viewItem()
{
    // The two ticks are the user's choice, not the record's, so they survive the reset of the
    // boxes.
    const bool chkClass = item.chkClass, chkProvider = item.chkProvider;
    item = ItemBoxes{};
    item.chkClass = chkClass;
    item.chkProvider = chkProvider;
    if (!hasCurrent(OldRs)) return false;
    item.CategoryNo = oldText(OldRs, s("رقم_الصنف"));
    const Variant name = OldRs[s("الوصف")].value();
    // Any '*' in the old name is shown as 'x'.
    if (!name.isNull()) item.AName = platform::CStr(name).replace(QLatin1Char('*'), QLatin1Char('x'));
    item.AQuantity = oldText(OldRs, s("كميه_متوفره"));
    item.RQuantity = oldText(OldRs, s("كميه_مطلوبه"));
    if (!OldRs[s("كميه_الجرد")].isNull()) item.IQuantity = oldText(OldRs, s("كميه_الجرد"));
    item.RPoint = oldText(OldRs, s("نقطه_الطلب"));
    auto fmt = [&](const char* col, const QString& pattern) {
        const Variant v = OldRs[s(col)].value();
        return v.isNull() ? QString() : platform::Format(v, pattern);
    };
    item.CostPrice = fmt("سعر_التكلفه", AmountFormat);
    const char* const prices[5] = {"نسبه_بيع_قطاعي", "نسبه_بيع_جمله", "سعر_بيع_قطاعي", "ادنى_سعر_بيع",
                                   "سعر_بيع_جمله"};
    // The five old price columns fill txtPrice(0) to (4) with two decimals; the sixth box has no
    // old column and shows 0.00.
    for (int i = 0; i < 5; ++i)
        item.price[size_t(i)] = fmt(prices[i], QStringLiteral("0.00"));
    item.price[5] = QStringLiteral("0.00");
    item.Tasneef = oldText(OldRs, s("التصنيف"));
    item.service = false;
    return true;
}

bool StockImporter::viewParty(PartyKind kind)
{
    PartyBoxes& b = kind == PartyKind::Customer ? customer : provider;
    b.No.clear();
    b.Name.clear();
    b.Person.clear();
    b.Address.clear();
    b.Phone.clear();
    b.Fax.clear();
    if (!hasCurrent(OldRs)) return false;
    b.No = oldText(OldRs, kind == PartyKind::Customer ? s("رقم_العميل") : s("رقم_المورد"));
    b.Name = oldText(OldRs, s("الاسم"));
    b.Person = oldText(OldRs, s("الشخص_المسئول"));
    b.Address = oldText(OldRs, s("العنوان"));
    b.Phone = oldText(OldRs, s("هاتف"));
    b.Fax = oldText(OldRs, s("فاكس"));
    return true;
}

QString StockImporter::positionCaption() const
{
    // Example: the third of 40 records gives "3", the GetLangMsg text, then "40".
    if (!hasCurrent(OldRs)) return {};
    return QString::number(OldRs.absolutePosition()) + QLatin1Char(' ') + GetLangMsg(s("من")) +
           QLatin1Char(' ') + QString::number(OldRs.recordCount());
}

// --- Runs ---

RecordOutcome StockImporter::importCurrent()
{
    switch (tab) {
    case 0:
        // With the supplier box ticked, a fixed class is ensured first and its id kept in
        // ItemClassID for AddCategory. CboClass is then emptied, so the supplier search starts
        // from the database.
        if (item.chkProvider) {
            try {
                EnsureClassByName(s("فئه1"));
                ItemClassID = CboClass.chosenId();
                CboClass.clear();
            } catch (const Error& e) {
                // An error while the fixed class is ensured stops the run before the item is
                // tried.
                showFailure(e.number(), e.description());
                ImportAnswer = 5;
                return RecordOutcome::Failed;
            }
        }
        return AddCategory();
    case 1:
        return AddCustomer();
    case 2:
        return AddProvider();
    case 3:
    case 4:
        return importInvoice(tab == 3);
    case 5:
        return importVoucher();
    default:
        return RecordOutcome::Refused;
    }
}

void StockImporter::removeCurrent(bool reload)
{
    // The record is deleted from the old work copy, so a taken record is not offered again;
    // importAll skips the requery and reads the list once at its end.
    OldRs.deleteRecord();
    if (reload) OldRs.requery();
}

RecordOutcome StockImporter::importOne()
{
    m_running = true;
    // The End guard resets the answer, the bars and the running flag on every exit, an exception
    // included.
    struct End
    {
        StockImporter& s;
        ~End()
        {
            s.ImportAnswer = -1;
            s.barWidth = 15;
            s.bar0Width = 15;
            s.m_running = false;
        }
    } end{*this};
    barWidth = bar0Width = 15;
    ImportAnswer = -1;
    // Set so that addParty checks the parent account for this record.
    FirstVoucher = true;
    if (!hasCurrent(OldRs)) return RecordOutcome::Refused;
    const RecordOutcome outcome = importCurrent();
    // Only written and kept records leave the old list; refused, stopped and failed ones stay for
    // another try.
    if (outcome == RecordOutcome::Written || outcome == RecordOutcome::Kept) {
        removeCurrent();
        if (OldRs.recordCount() > 0) {
            OldRs.moveLast();
            OldRs.moveFirst();
        }
    }
    return outcome;
}

void StockImporter::importAll()
{
    m_running = true;
    ImportAnswer = -1;
    FirstVoucher = true;
    bar0Width = 15;
    struct End
    {
        StockImporter& s;
        ~End()
        {
            s.FirstVoucher = true;
            s.ImportAnswer = -1;
            s.barWidth = 15;
            s.bar0Width = 15;
            if (s.hooks.progress) s.hooks.progress(15);
            s.m_running = false;
        }
    } end{*this};
    if (!OldRs.isOpen()) return;
    if (OldRs.recordCount() > 0) {
        OldRs.moveLast();
        OldRs.moveFirst();
    }
    const int64_t total = OldRs.recordCount();
    int64_t i = 0;
    // Records that stay listed (refused by a check) are stepped over; taken ones leave the list.
    int64_t position = 1;
    // The count shrinks as taken records are deleted, and position moves on only past refused
    // ones. With three records where the first is refused, the positions go 1, 2, 2, and the loop
    // ends when 2 exceeds the remaining count of 1.
    while (position <= OldRs.recordCount()) {
        ++i;
        // total is the count at the start, and the bar runs from 0 to 6000 over it: the 10th of 40
        // records gives 1500.
        barWidth = total > 0 ? int(i * 6000 / total) : 15;
        if (hooks.progress) hooks.progress(barWidth);
        pump();
        // Seeking by position each time lets a deletion bring the next record into the deleted
        // one's place.
        OldRs.setAbsolutePosition(position);
        if (hooks.view) hooks.view();
        const RecordOutcome outcome = importCurrent();
        // A record that was written or kept before a stop answer still leaves the list before the
        // run ends.
        if (outcome == RecordOutcome::Stopped || outcome == RecordOutcome::Failed || ImportAnswer == 5) {
            if (outcome == RecordOutcome::Written || outcome == RecordOutcome::Kept) removeCurrent(false);
            break;
        }
        if (outcome == RecordOutcome::Refused)
            ++position;
        else
            removeCurrent(false);
    }
    // Deleting a record already takes it out of the list, so the list is read again once, here:
    // reading it again after every record would make a run of n records cost n * n.
    OldRs.requery();
    if (OldRs.recordCount() > 0) {
        OldRs.moveLast();
        OldRs.moveFirst();
    }
}

} // namespace import::stock
