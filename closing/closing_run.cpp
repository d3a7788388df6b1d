// The year-end closing run without its window.
#include "closing/closing_run.h"

#include "closing/account_helpers.h"
#include "closing/closing_context.h"
#include "closing/data_helpers.h"
#include "closing/statements.h"
#include "common/language.h"
#include "platform/core/error.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "platform/data/file_lock.h"
#include "platform/data/statement.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <fcntl.h>
#include <unistd.h>

namespace closing {

using platform::Currency;
using platform::Variant;

namespace {

// The document tables closed by branch, each with its line table and the lines' key to it (empty
// when the document has no lines).
struct DocTable
{
    const char* header;
    const char* lines;
    const char* key;
};
constexpr DocTable kBranchDocs[] = {
    {"SaleInvoice", "SInvSData", "InvoiceID"},
    {"BuyInvoice", "BInvData", "InvoiceID"},
    {"BuyOrder", "BuyOrderData", "BuyOrderID"},
    {"DamagedCategory", "DamagedData", "DamagedID"},
    {"Gaid", "GaidDetails", "GaidID"},
    {"Inventory", "InventoryData", "InventoryID"},
    {"JobOrder", "JobOrderData", "JobOrderID"},
    {"Offer", "OfferData", "OfferID"},
    {"Payment", "PaymentDetails", "PaymentID"},
    {"Quotation", "QuotationData", "QuotationID"},
    {"RBuyInvoice", "RBInvData", "InvoiceID"},
    {"Receipt", "ReceiptDetails", "ReceiptID"},
    {"ReceiptBill", "", ""},
    {"RRBill", "", ""},
    {"RSaleInvoice", "RSInvSData", "InvoiceID"},
    {"RSMBill", "RSMBillData", "RSMBillID"},
    {"RTOBill", "RToBillData", "RToBillID"},
    {"SMBill", "SMBillData", "SMBillID"},
    {"StatmentNo", "", ""},
    {"TOBill", "ToBillData", "ToBillID"},
};
constexpr const char* kWorkTables[] = {"BookMark", "CurrentUsers", "DetailsRep", "Report_D", "Report_H"};

bool hasTable(platform::Connection& cnn, const QString& name)
{
    return cnn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                     "name = ? COLLATE NOCASE"),
                      {Variant(name)})
               .asLong() > 0;
}

bool hasColumn(platform::Connection& cnn, const QString& table, const QString& column)
{
    // The table name is one of this file's own, never a user's.
    return cnn.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = ? "
                                     "COLLATE NOCASE")
                          .arg(table),
                      {Variant(column)})
               .asLong() > 0;
}

// Deletes the documents `where` selects (by `column` = id) with their lines.
void deleteDocuments(platform::Connection& cnn, const QString& header, const QString& lines,
                     const QString& key, const QString& column, int32_t id)
{
    if (!hasTable(cnn, header)) return;
    const Variant v{int64_t(id)};
    if (!lines.isEmpty() && hasTable(cnn, lines) && hasColumn(cnn, lines, key))
        cnn.execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] IN (SELECT ID FROM [%3] WHERE [%4] = ?)")
                        .arg(lines, key, header, column),
                    {v});
    cnn.execute(QStringLiteral("DELETE FROM [%1] WHERE [%2] = ?").arg(header, column), {v});
}

QString tr(const QString& text)
{
    try {
        if (context().langCnn) return common::GetLangMsg(context(), text, common::LearnRule::Always);
    } catch (const platform::Error&) {
    }
    return text;
}

// The current file held by another program, as the user reads it.
QString heldByAnother(const QString& path)
{
    return tr(QStringLiteral("الملف الحالي مستخدم من برنامج آخر :")) + u' ' + path;
}

QString describe(const platform::Error& e)
{
    return QString::number(e.number()) + u' ' + e.description();
}

} // namespace

CardAmounts carryForwardCard(const CardAmounts& card, bool keepTradingBalances)
{
    CardAmounts r = card;
    const Currency c = card.StartCredit + card.BalanceCredit;
    const Currency d = card.StartDebit + card.BalanceDebit;
    if (d > c) {
        r.StartDebit = d - c;
        r.StartCredit = Currency();
    } else if (d < c) {
        r.StartDebit = Currency();
        r.StartCredit = c - d;
    } else {
        r.StartDebit = r.StartCredit = Currency();
    }
    if (card.fType > 0 && !keepTradingBalances) r.StartDebit = r.StartCredit = Currency();
    r.BalanceCredit = r.BalanceDebit = Currency();
    return r;
}

void DeleteBranchDocuments(int32_t branchId, const std::shared_ptr<platform::Connection>& cnn,
                           const ProgressFn& progress)
{
    const int steps = int(std::size(kBranchDocs)) + 2;
    int done = 0;
    for (const DocTable& t : kBranchDocs) {
        deleteDocuments(*cnn, QString::fromLatin1(t.header), QString::fromLatin1(t.lines),
                        QString::fromLatin1(t.key), QStringLiteral("BranchID"), branchId);
        if (progress) progress(++done * 100 / steps);
    }
    // Only the transfers the branch sent; those it received stay with the receiving branch.
    deleteDocuments(*cnn, QStringLiteral("Transfer"), QStringLiteral("TransferData"),
                    QStringLiteral("TransferID"), QStringLiteral("FromBranchID"), branchId);
    if (progress) progress(++done * 100 / steps);
    for (const char* t : kWorkTables)
        if (hasTable(*cnn, QString::fromLatin1(t)))
            cnn->execute(QStringLiteral("DELETE FROM [%1]").arg(QString::fromLatin1(t)));
    if (progress) progress(100);
}

void CarryForwardBranch(int32_t branchId, bool keepTradingBalances,
                        const std::shared_ptr<platform::Connection>& cnn, const ProgressFn& progress,
                        const std::function<void(const QString&)>& status)
{
    const Variant b{int64_t(branchId)};
    const int64_t total =
        cnn->scalar(QStringLiteral("SELECT count(*) FROM CardAcc WHERE BranchID = ?"), {b}).asLong();
    platform::Statement read(cnn,
                             QStringLiteral("SELECT ID, AccNo, fType, StartDebit, StartCredit, "
                                            "BalanceDebit, BalanceCredit FROM CardAcc WHERE BranchID = ?"));
    read.bind(1, b);
    struct Row
    {
        int64_t id;
        CardAmounts a;
    };
    QList<Row> rows;
    auto money = [](const Variant& v) { return v.isNull() ? Currency() : Currency::fromVariant(v); };
    while (read.step()) {
        Row r;
        r.id = read.column(0).asLong();
        if (status) status(read.column(1).toString());
        r.a.fType = read.column(2).isNull() ? 0 : int(read.column(2).asLong());
        r.a.StartDebit = money(read.column(3));
        r.a.StartCredit = money(read.column(4));
        r.a.BalanceDebit = money(read.column(5));
        r.a.BalanceCredit = money(read.column(6));
        rows.append(r);
    }
    read.reset();
    platform::Statement write(cnn, QStringLiteral("UPDATE CardAcc SET StartDebit = ?, StartCredit = ?, "
                                                  "BalanceDebit = ?, BalanceCredit = ? WHERE ID = ?"));
    int64_t done = 0;
    int shown = -1;
    for (const Row& r : rows) {
        const CardAmounts n = carryForwardCard(r.a, keepTradingBalances);
        write.execute({n.StartDebit.toVariant(), n.StartCredit.toVariant(), n.BalanceDebit.toVariant(),
                       n.BalanceCredit.toVariant(), Variant(r.id)});
        ++done;
        const int pct = total > 0 ? int(done * 100 / total) : 100;
        if (progress && pct != shown) progress(shown = pct);
    }
}

void WriteFiscalYear(const std::shared_ptr<platform::Connection>& cnn, const QString& start,
                     const QString& end)
{
    if (cnn->scalar(QStringLiteral("SELECT count(*) FROM SysInfo")).asLong() == 0)
        cnn->execute(QStringLiteral("INSERT INTO SysInfo (StartYear, EndYear) VALUES (?, ?)"),
                     {Variant(start), Variant(end)});
    else
        cnn->execute(QStringLiteral("UPDATE SysInfo SET StartYear = ?, EndYear = ?"),
                     {Variant(start), Variant(end)});
}

ClosingRun::ClosingRun(std::shared_ptr<platform::Connection> company, QString dataFolder,
                       ClosingQuestions& questions)
    : m_company(std::move(company)), m_dataFolder(std::move(dataFolder)), m_questions(questions)
{
    if (!m_dataFolder.isEmpty() && !m_dataFolder.endsWith(u'/')) m_dataFolder += u'/';
}

ClosingRun::~ClosingRun()
{
    // A window shut without Exit takes its work copy along, as Exit would.
    try {
        discardWorkCopy();
    } catch (...) {
    }
}

void ClosingRun::addLog(const QString& text)
{
    m_log.append(text);
    if (onLog) onLog(text);
}

void ClosingRun::reach(const char* point)
{
    if (checkpoint) checkpoint(point);
}

int ClosingRun::removeStaleWorkCopies(const QString& dataFolder)
{
    int removed = 0;
    const QDir dir(dataFolder);
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("QV~*")}, QDir::Files)) {
        if (platform::FileInUseLock::isInUse(fi.absoluteFilePath())) continue;
        QFile::remove(fi.absoluteFilePath() + QStringLiteral("-journal"));
        if (QFile::remove(fi.absoluteFilePath())) ++removed;
    }
    return removed;
}

bool ClosingRun::PrepareWorkCopy(const QString& start, const QString& end)
{
    m_error.clear();
    discardWorkCopy();
    removeStaleWorkCopies(m_dataFolder);
    // Entries made elsewhere after the copy would land in the file that becomes the archive.
    try {
        m_hold = platform::FileInUseLock::tryHoldAgainstOtherProcesses(m_company->path());
    } catch (const platform::Error& e) {
        m_error = describe(e);
        return false;
    }
    if (!m_hold) {
        m_error = QString::number(platform::err::FileAlreadyOpen) + u' ' +
                  tr(QStringLiteral("الملف قيد الإستخدام من قبل مستخدم آخر")) + u' ' + m_company->path();
        return false;
    }
    // The archive mark at the end needs the file to itself: a program that reads or writes it now
    // (an open transaction of any program) keeps the closing from starting, rather than letting it
    // make a whole new year only to find the old file still held. A moment's exclusive hold tells.
    const QString inUse =
        QString::number(platform::err::FileAlreadyOpen) + u' ' + heldByAnother(m_company->path());
    try {
        if (!platform::ExclusiveFileHold::tryTake(m_company->path(), m_company->busyTimeout())) {
            m_hold.reset();
            m_error = inUse;
            return false;
        }
    } catch (const platform::Error& e) {
        m_hold.reset();
        m_error = describe(e);
        return false;
    }
    // Other programs (not only ours) are kept from writing the current file until its archive
    // mark: an entry committed after the snapshot would be in the archive only.
    try {
        platform::OpenOptions o;
        o.lock = platform::OpenOptions::Lock::None; // held above
        m_guard = platform::Connection::open(m_company->path(), o);
        m_guard->beginImmediate();
    } catch (const platform::Error&) {
        m_guard.reset();
        m_hold.reset();
        m_error = QString::number(platform::err::FileAlreadyOpen) + u' ' +
                  tr(QStringLiteral("برنامج آخر يكتب في الملف الحالي، لا يمكن بدء الإقفال :")) + u' ' +
                  m_company->path();
        return false;
    }
    // A new name of our own, reserved by creating the file (owner only) before the copy fills it.
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        const QString name =
            QStringLiteral("QV~%1.TMP")
                .arg(QString::number(QRandomGenerator::global()->bounded(0x7fffffff), 36).toUpper());
        m_workPath = m_dataFolder + name;
        fd = ::open(QFile::encodeName(m_workPath).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    }
    if (fd < 0) {
        m_error = tr(QStringLiteral("تعذر إنشاء نسخة العمل في مجلد البيانات")) + u' ' + m_dataFolder;
        m_workPath.clear();
        return false;
    }
    ::close(fd);
    // Each step says what failed; the current file has only been read so far.
    QString step = tr(QStringLiteral("تعذر عمل نسخة العمل:"));
    try {
        reach("copy");
        platform::backupInto(*m_company, m_workPath);
        if (!platform::checkDatabase(m_workPath))
            throw platform::Error(platform::err::DataEngine, tr(QStringLiteral("نسخة العمل غير سليمة.")));
        step = tr(QStringLiteral("تعذر فتح نسخة العمل:"));
        reach("open");
        m_work = platform::Connection::open(m_workPath);
        m_work->scalar(QStringLiteral("SELECT count(*) FROM SysInfo"));
        // The closing's own data source must lead to the work copy, never to the current file.
        step = tr(QStringLiteral("تعذر تسجيل نسخة العمل:"));
        if (!RegisterAccessDsn(WorkDataSource, m_workPath))
            throw platform::Error(platform::err::DataEngine, WorkDataSource);
    } catch (const platform::Error& e) {
        m_error = QString::number(e.number()) + u' ' + step + u' ' + e.description() + u'\n' + m_workPath + u'\n' +
                  tr(QStringLiteral("الملف الحالي لم يتغير وما زال الملف الحالي."));
        discardWorkCopy();
        return false;
    }
    for (;;) {
        try {
            WriteFiscalYear(m_work, start, end);
            break;
        } catch (const platform::Error& e) {
            if (!m_questions.retryFiscalYear(describe(e) + u'\n' + m_workPath)) {
                m_error = describe(e);
                discardWorkCopy();
                return false;
            }
        }
    }
    state().WorkConnection = m_work;
    return true;
}

void ClosingRun::discardWorkCopy()
{
    m_guard.reset();
    m_hold.reset();
    if (state().WorkConnection == m_work) state().WorkConnection.reset();
    m_work.reset();
    if (!m_workPath.isEmpty()) {
        // The closing's own data source goes with the copy it leads to, so that nothing opens a
        // name that is gone (or a later file of the same name).
        if (QFileInfo(platform::DataSources::dataFile(WorkDataSource)) == QFileInfo(m_workPath))
            platform::DataSources::remove(WorkDataSource);
        QFile::remove(m_workPath + QStringLiteral("-journal"));
        QFile::remove(m_workPath);
        m_workPath.clear();
    }
}

void ClosingRun::closeBranch(const ClosingBranch& b, bool keepTrading, bool& cancelled)
{
    addLog(tr(QStringLiteral("جاري إقفال حسابات فرع :")) + b.name);
    DeleteBranchDocuments(b.id, m_work, progress);
    addLog(tr(QStringLiteral("تم إقفال جميع المستندات...")));
    reach("deleted");
    UpdateSubCardsID(QString(), b.id, true, true, m_work);
    addLog(tr(QStringLiteral("تم صيانة دليل الحسابات...")));

    // Every posted entry of the closed file counts, whatever its date.
    for (;;) {
        bool keep = keepTrading;
        Currency result;
        if (!keep) {
            result = GetNetProfitLoss(b.id, QStringLiteral(""), QString(QChar(0xFFFF)), m_work, m_company);
            if (!result.isZero() && !m_questions.carryResult(b.name, result)) {
                result = Currency();
                if (m_questions.keepTradingBalances(b.name)) keep = true;
            }
        }
        if (!result.isZero()) {
            const std::optional<QString> acc = m_questions.placeResult(b.id, result);
            if (acc) {
                AddOpeningBalance(b.id, *acc, 0, result.toDouble(), 0, 0, true, m_work);
                // Each part is translated without the blanks around it (a wording never starts
                // or ends with one), the blanks set between the parts.
                addLog(tr(QStringLiteral("تم إضافة المبلغ(")) + u' ' + result.toString() + u' ' +
                       tr(QStringLiteral(") الى رقم الحساب (")) + u' ' + *acc + u' ' +
                       tr(QStringLiteral(") كرصيد إفتتاحي")));
            } else {
                const int answer = m_questions.confirmDropped();
                if (answer == 7) continue;
                if (answer != 6) {
                    cancelled = true;
                    return;
                }
            }
        }
        reach("carry");
        CarryForwardBranch(b.id, keep, m_work, progress, ShowStatus);
        addLog(tr(QStringLiteral("تم نقل دليل الحسابات مع الأرصدة الإفتتاحية...")));
        break;
    }
    m_work->execute(QStringLiteral("UPDATE Category SET IQuantity = AQuantity WHERE BranchID = ?"),
                    {Variant(int64_t(b.id))});
    addLog(tr(QStringLiteral("تم نقل الأصناف مع كمية أول المدة")));
    ShowStatus(QString());
    addLog(QString(42, u'='));
    addLog(QString());
}

bool ClosingRun::undoAfterFailedMark(const QString& newFilePath, const QString& movedFrom)
{
    bool unmarked = false;
    try {
        // The mark's transaction still holds the file: undone, it leaves the file as it was.
        if (m_guard) {
            if (m_guard->inTransaction()) m_guard->rollback();
            const Variant mark = m_guard->scalar(QStringLiteral("SELECT IsArchive FROM SysInfo"));
            unmarked = mark.isNull() || mark.asLong() == 0;
        }
    } catch (const platform::Error&) {
        // Whether the mark holds cannot be told: the new file stays, as the report says.
    }
    m_guard.reset();
    m_hold.reset();
    if (!unmarked) return false;
    const QString work = platform::DataSources::dataFile(WorkDataSource);
    if (!work.isEmpty() && QFileInfo(work).absoluteFilePath() == QFileInfo(movedFrom).absoluteFilePath())
        platform::DataSources::remove(WorkDataSource);
    QFile::remove(newFilePath + QStringLiteral("-journal"));
    return QFile::remove(newFilePath) || !QFileInfo::exists(newFilePath);
}

ClosingOutcome ClosingRun::run(const QList<ClosingBranch>& branches, bool keepTradingBalances,
                               const QString& newFilePath, const QString& dataSource, const QString& iniPath)
{
    m_log.clear();
    m_error.clear();
    if (!m_work || branches.isEmpty() || !m_questions.confirmStart()) return ClosingOutcome::NotStarted;

    // Every write of the branches in one transaction: a Cancel or a failure leaves the work copy
    // as prepared, and a second start cannot count a result twice.
    try {
        platform::TransactionGuard tx(m_work, platform::TransactionGuard::Mode::Immediate);
        for (const ClosingBranch& b : branches) {
            bool cancelled = false;
            closeBranch(b, keepTradingBalances, cancelled);
            if (cancelled) {
                tx.rollback();
                ShowStatus(QString());
                return ClosingOutcome::Cancelled;
            }
        }
        tx.commit();
    } catch (const platform::Error& e) {
        m_error = describe(e);
        ShowStatus(QString());
        addLog(m_error);
        return ClosingOutcome::RunFailed;
    }
    reach("commit");

    // The new file into place, without replacing anything, before the old one is touched.
    if (state().WorkConnection == m_work) state().WorkConnection.reset();
    m_work.reset();
    addLog(tr(QStringLiteral("جاري تسجيل قاعدة البيانات الجديدة...")));
    addLog(QFileInfo(newFilePath).fileName());
    if (QFileInfo::exists(newFilePath) || MoveFileTo(m_workPath, newFilePath) != 1 ||
        !QFileInfo::exists(newFilePath) || !platform::checkDatabase(newFilePath)) {
        m_error = tr(QStringLiteral("تعذر نقل الملف الجديد إلى")) + u' ' + newFilePath + u'\n' +
                  tr(QStringLiteral("الملف الحالي لم يتغير وما زال الملف الحالي.")) + u'\n' +
                  tr(QStringLiteral("نسخة العمل:")) + u' ' + m_workPath;
        addLog(m_error);
        m_work = platform::Connection::open(m_workPath);
        return ClosingOutcome::MoveFailed;
    }
    const QString movedFrom = m_workPath;
    m_workPath.clear();
    reach("move");

    // Only now the old file becomes the archive.
    addLog(tr(QStringLiteral("جاري نسخ الملف الى الإرشيف...")));
    addLog(QFileInfo(m_company->path()).fileName());
    try {
        // Inside the write hold taken before the snapshot: the file is as it was copied.
        if (!m_guard) throw platform::Error(platform::err::FileAlreadyOpen, heldByAnother(m_company->path()));
        m_guard->execute(QStringLiteral("UPDATE SysInfo SET IsArchive = -1"));
        m_guard->commit();
        m_guard.reset();
    } catch (const platform::Error& e) {
        // Mostly a program that began reading the file during the run and still reads it. The
        // old file then stays current, so the new one goes: left in place it would be a second
        // "new year" beside a current file that may still change, and would block the next try.
        if (undoAfterFailedMark(newFilePath, movedFrom)) {
            m_error = heldByAnother(m_company->path()) + u'\n' +
                      tr(QStringLiteral("تم التراجع عن الإقفال وحذف الملف الجديد:")) + u' ' + newFilePath +
                      u'\n' + tr(QStringLiteral("الملف الحالي لم يتغير وما زال الملف الحالي.")) + u'\n' +
                      tr(QStringLiteral("أغلق البرنامج الآخر ثم أعد الإقفال."));
            addLog(m_error);
            return ClosingOutcome::Undone;
        }
        m_error = describe(e) + u'\n' + tr(QStringLiteral("الملف الجديد:")) + u' ' + newFilePath + u'\n' +
                  tr(QStringLiteral("الملف الحالي لم يعلم كأرشيف وما زال الملف الحالي.")) + u' ' +
                  m_company->path();
        addLog(m_error);
        m_hold.reset();
        return ClosingOutcome::MarkFailed;
    }
    addLog(QString());
    addLog(tr(QStringLiteral("تم نسخ الملف إلى الارشيف.")));
    addLog(QString());
    reach("mark");
    m_hold.reset();

    bool pointed = RegisterAccessDsn(dataSource, newFilePath);
    if (pointed) {
        try {
            platform::SettingsStore(iniPath).setValue(QStringLiteral("Setting"),
                                                      QStringLiteral("DataBaseFile"), newFilePath);
        } catch (const platform::Error& e) {
            m_error = describe(e);
            pointed = false;
        }
    }
    if (!pointed) {
        m_error +=
            u'\n' + tr(QStringLiteral("الملف الجديد:")) + u' ' + newFilePath + u'\n' +
            tr(QStringLiteral("مصدر البيانات ما زال يشير إلى:")) + u' ' +
            platform::SettingsStore(iniPath).value(QStringLiteral("Setting"), QStringLiteral("DataBaseFile"));
        addLog(m_error);
        return ClosingOutcome::RepointFailed;
    }
    reach("repoint");
    addLog(tr(QStringLiteral("تم تسجيل قاعدة البيانات الجديدة.")));
    addLog(tr(QStringLiteral("اكتمل")));
    return ClosingOutcome::Done;
}

} // namespace closing
