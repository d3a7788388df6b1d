// TallexMend's runs over data files.
#include "mend/mend_runs.h"

#include "mend/column_helpers.h"
#include "mend/frm_replace_file.h"
#include "mend/mend_program.h"
#include "mend/upgrade_steps.h"
#include "platform/data/catalog.h"
#include "platform/data/compaction.h"
#include "platform/data/connection.h"
#include "platform/data/file_hold.h"
#include "platform/data/file_lock.h"
#include "platform/data/foreign_file.h"
#include "platform/data/kill_hook.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif
#include <cstdio>
#include <sys/syscall.h>

namespace mend {

using platform::Connection;
using platform::Error;
using platform::FileInUseLock;
using platform::OpenOptions;
namespace ui = platform::ui;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCannotRead = QStringLiteral("تعذرت قراءة الملف :");
const QString kCannotWrite = QStringLiteral("تعذرت الكتابة في الملف :");

// The file's user version while a full run is under way ("MEND").
constexpr int kFullRunMark = 0x4D454E44;

QString inUseText()
{
    return QString::fromUtf8(kInUseText);
}

QString errorText(const QString& path, const Error& e)
{
    return path + kCrLf + QStringLiteral("Err:") + QString::number(e.number()) + kCrLf + e.description();
}

bool isInUseError(const Error& e)
{
    return e.number() == platform::err::PermissionDenied || e.number() == platform::err::FileAlreadyOpen;
}

// True when another connection, of any program, keeps the engine's exclusive hold from us within
// the usual wait. A file that is no database is not held: the opening after says what it is.
bool anotherProgramHolds(const QString& path)
{
    try {
        return platform::ExclusiveFileHold::tryTake(path) == nullptr;
    } catch (const Error&) {
        return false;
    }
}

// Default fills: each raises to the box (Retry, Cancel).
QStringList defaultFills()
{
    QStringList s = {
        "UPDATE SaleMen Set ComsionFunds = 0 WHERE (ComsionFunds Is NULL)",
        "UPDATE SaleMen Set ComsionSales = 0 WHERE (ComsionSales Is NULL)",
        "UPDATE Transfer Set GaidMode = 0 WHERE (GaidMode Is NULL)",
        "UPDATE Transfer Set UpdatePrice = 0 WHERE (UpdatePrice Is NULL)",
        "UPDATE Transfer Set fCommision = 0 WHERE (fCommision Is NULL)",
        "UPDATE TransferData Set CategoryID2 = 0 WHERE (CategoryID2 Is NULL)",
        "UPDATE CardAcc Set fDecrease = 0 WHERE (fDecrease Is NULL)",
        "UPDATE Quotation Set CustomerID = 0 WHERE CustomerID = -1",
        "UPDATE SaleInvoice Set CustomerID = 0 WHERE CustomerID = -1",
        "UPDATE ToBill Set CustomerID = 0 WHERE CustomerID = -1",
        "UPDATE BInvData Set BonusOffer = 0 WHERE (BonusOffer Is NULL)",
        "UPDATE SMBill Set Amount = 0 WHERE (Amount Is NULL)",
        "UPDATE SMBillData Set Price = 0 WHERE (Price Is NULL)",
        "UPDATE SMBillData Set Total = 0 WHERE (Total Is NULL)",
        "UPDATE SMBillData Set ActualPrice = 0 WHERE (ActualPrice Is NULL)",
        "UPDATE RSMBill Set Amount = 0 WHERE (Amount Is NULL)",
        "UPDATE RSMBillData Set Price = 0 WHERE (Price Is NULL)",
        "UPDATE RSMBillData Set Total = 0 WHERE (Total Is NULL)",
        "UPDATE RSMBillData Set ActualPrice = 0 WHERE (ActualPrice Is NULL)",
        "UPDATE Inventory Set fTime = '00:00' WHERE (fTime Is NULL) or (fTime ='')",
        "UPDATE DamagedCategory Set fTime = '00:00' WHERE (fTime Is NULL) or (fTime ='')",
        "UPDATE SaleInvoice Set GaidDetails = '' WHERE (GaidDetails Is NULL)",
        "UPDATE RSaleInvoice Set GaidDetails = '' WHERE (GaidDetails Is NULL)",
        "UPDATE SaleInvoice Set PayType = 0  WHERE (PayType Is NULL)",
        "UPDATE SaleInvoice Set OrderNo = ''  WHERE (OrderNo Is NULL)",
        "UPDATE SaleInvoice Set OrderDate = ''  WHERE (OrderDate Is NULL)",
        "UPDATE BuyInvoice Set GaidDetails = '' WHERE (GaidDetails Is NULL)",
        "UPDATE BuyInvoice Set fSpecial = 0 WHERE (fSpecial Is NULL)",
    };
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i);
        s << QStringLiteral("UPDATE Category Set WholeSaleQtyU%1 = 0 WHERE (WholeSaleQtyU%1 Is NULL)").arg(n)
          << QStringLiteral("UPDATE Category Set LeastSaleQtyU%1 = 0 WHERE (LeastSaleQtyU%1 Is NULL)").arg(n);
    }
    return s;
}

// Repairs after the fills: a failing one is passed over. The cost repair resets a sales line's
// cost price that is more than five thirds of its item's current one (divided in real numbers:
// whole-number division would repair lines it must not), once per line, for quantities of 2 and
// more; a line whose item is gone stays as it is.
QStringList silentRepairs()
{
    return {
        "UPDATE Logo Set ID = -2147483648  WHERE ID <> -2147483648",
        "UPDATE SInvSData SET CostPrice = Category.CostPrice, fCostOK = 1 FROM Category "
        "WHERE Category.CategoryID = SInvSData.CategoryID "
        "AND SInvSData.CostPrice > (Category.CostPrice + ((CAST(Category.CostPrice AS REAL) / 3) * 2)) "
        "AND (SInvSData.fCostOK <> 1 OR SInvSData.fCostOK IS NULL) AND SInvSData.ActualQty >= 2",
        "UPDATE UserAndRight Set NoActive = 0 WHERE (NoActive Is NULL)",
        "UPDATE Class Set AccID_TransFrom = 0 WHERE (AccID_TransFrom Is NULL)",
        "UPDATE Class Set AccID_TransTo = 0 WHERE (AccID_TransTo Is NULL)",
        "UPDATE LockTables Set vUsers = '' WHERE (vUsers Is NULL)",
        "UPDATE Category Set ExtraData = '' WHERE (ExtraData Is NULL)",
        "UPDATE Category Set FactoryNo = '' WHERE (FactoryNo Is NULL)",
        "UPDATE SInvSData Set ExtraValue = 0 WHERE (ExtraValue Is NULL)",
        "UPDATE SysInfo Set NoSaleIfZero = 0 WHERE (NoSaleIfZero Is NULL)",
        "UPDATE SysInfo Set FixPrices = 0 WHERE (FixPrices Is NULL)",
        "UPDATE SysInfo Set FixInvSale = 0 WHERE (FixInvSale Is NULL)",
        "UPDATE SysInfo Set Stmnt30_60_90 = 0 WHERE (Stmnt30_60_90 Is NULL)",
        "UPDATE SysInfo Set StmntWhile = 0 WHERE (StmntWhile Is NULL)",
        "UPDATE SysInfo Set StmntShowUnPost = 0 WHERE (StmntShowUnPost Is NULL)",
        "UPDATE SysInfo Set CustmrMobile = 0 WHERE (CustmrMobile Is NULL)",
        "UPDATE SysInfo Set CashrShowDscnt = 0 WHERE (CashrShowDscnt Is NULL)",
        "UPDATE SysInfo Set CashrShowAsPrcnt = 0 WHERE (CashrShowAsPrcnt Is NULL)",
        "UPDATE Category Set WholeSalePriceU1 = 0 WHERE (WholeSalePriceU1 Is NULL)",
        "UPDATE Category Set WholeSalePriceU2 = 0 WHERE (WholeSalePriceU2 Is NULL)",
        "UPDATE Category Set WholeSalePriceU3 = 0 WHERE (WholeSalePriceU3 Is NULL)",
        "UPDATE Category Set InOrder = 0 WHERE (InOrder Is NULL)",
        "UPDATE RSInvSData Set DiscntPercnt = 0 WHERE (DiscntPercnt Is NULL)",
        "UPDATE RSInvSData Set Discount = 0 WHERE (Discount Is NULL)",
        "UPDATE RBInvData Set DiscntPercnt = 0 WHERE (DiscntPercnt Is NULL)",
        "UPDATE RBInvData Set Discount = 0 WHERE (Discount Is NULL)",
        "UPDATE BInvData Set Description = '' WHERE (Description Is NULL)",
        "UPDATE SInvSData Set Description = '' WHERE (Description Is NULL)",
        "UPDATE LockTables Set vUsers = ''",
    };
}

// The bar follows the steps of the one file in the single-file modes.
class StepBar final : public UpgradeProgress
{
public:
    explicit StepBar(MendWindow& w) : m_window(w) {}
    void stepStarted(int index, int count, const QString&) override
    {
        m_window.setProgress(progressTwips(index, count));
        m_window.processEvents();
    }

private:
    MendWindow& m_window;
};

// The conversion's columns move the bar in the "/CONVERTQTY:" mode.
class ColumnBar final : public ConversionProgress
{
public:
    explicit ColumnBar(MendWindow& w) : m_window(w) {}
    void column(int index, int count, const QuantityColumn&) override
    {
        m_window.setProgress(progressTwips(index + 1, count));
        m_window.processEvents();
    }

private:
    MendWindow& m_window;
};

bool hasAnyFile(const QString& folder)
{
    if (folder.isEmpty()) return false;
    return !QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty();
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void raiseIo(const QString& what, const QString& path, int error)
{
    const int number = (error == ENOSPC) ? 61 /* disk full */ : platform::err::PermissionDenied;
    // Our sentence and the path, then the system's own reason ("No space left on device").
    throw Error(number, what + u' ' + path + kCrLf + QString::fromLocal8Bit(strerror(error)));
}

// Copies `source` into a new temporary file beside `target` (created exclusively, never listed as
// a data file), with the source's permissions (made writable) and group, synced and checked.
// Answers its path.
QString copyBeside(const QString& source, const QString& target)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(source).constData(), &st) != 0) raiseIo(kCannotRead, source, errno);
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) raiseIo(kCannotRead, source, errno);
    QString tmp;
    int out = -1;
    for (;;) {
        tmp = platform::temporarySibling(target);
        out = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out >= 0 || errno != EEXIST) break;
    }
    if (out < 0) {
        const int e = errno;
        ::close(in);
        raiseIo(QStringLiteral("تعذر إنشاء ملف بجانب الملف :"), target, e);
    }
    auto fail = [&](const QString& what, const QString& path, int e) {
        ::close(in);
        ::close(out);
        QFile::remove(tmp);
        raiseIo(what, path, e);
    };
    static char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(kCannotRead, source, errno);
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                fail(kCannotWrite, target, errno);
            }
            done += w;
        }
    }
    if (::fchown(out, uid_t(-1), st.st_gid) != 0) {
        // Not a member of the group: the copy keeps ours.
    }
    // The archive file's permissions, less its read-only mark: the data folder's files are worked on.
    ::fchmod(out, (st.st_mode & 07777) | S_IWUSR);
    if (::fsync(out) != 0) fail(kCannotWrite, target, errno);
    ::close(in);
    ::close(out);
    if (!platform::checkDatabase(tmp, false)) {
        QFile::remove(tmp);
        throw Error(platform::err::DataEngine, QStringLiteral("الملف تالف ولا يمكن قراءته :") + u' ' + source,
                    QStringLiteral("SQLite"));
    }
    return tmp;
}

// Renames `from` to `to` without replacing an existing file (error 58 when one exists).
void renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
#if defined(SYS_renameat2) && defined(RENAME_NOREPLACE)
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS) {
        if (errno == EEXIST)
            throw Error(platform::err::FileExists, QStringLiteral("الملف موجود مسبقاً :") + u' ' + to);
        raiseIo(QStringLiteral("تعذرت إعادة تسمية الملف :"), from, errno);
    }
#endif
    // A file system without the no-replace rename: a hard link fails on an existing name.
    if (::link(f.constData(), t.constData()) != 0) {
        if (errno == EEXIST)
            throw Error(platform::err::FileExists, QStringLiteral("الملف موجود مسبقاً :") + u' ' + to);
        raiseIo(QStringLiteral("تعذرت إعادة تسمية الملف :"), from, errno);
    }
    ::unlink(f.constData());
}

// Deletes the archive file once its copy is in place; a read-only one too.
void removeArchiveFile(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        raiseIo(QStringLiteral("تعذر حذف الملف :"), path, errno);
    syncFolder(QFileInfo(path).absolutePath());
}

} // namespace

int progressTwips(int i, int n)
{
    if (n <= 0) return 0;
    return int(double(i) / double(n) * 6000.0); // Fix: the fraction cut off
}

int MendRuns::box(const QString& text, int buttons, int unattendedAnswer, bool skips)
{
    if (!m_unattended) return ui::msgBox(text, buttons, QString());
    QString line = text;
    line.replace(kCrLf, QStringLiteral("\n"));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    if (skips) ++m_skipped;
    return unattendedAnswer;
}

bool MendRuns::retry(const QString& path, const Error& error)
{
    if (platform::isDamageError(error)) {
        reportDamaged(path);
        return false;
    }
    // Trying again cannot make a file of someone else's one of ours.
    if (const auto* foreign = dynamic_cast<const platform::ForeignFileError*>(&error)) {
        box(platform::foreignFileSentence() + u' ' + foreign->path(), ui::vbOKOnly | ui::vbCritical, ui::vbOK,
            true);
        return false;
    }
    return box(errorText(path, error), ui::vbRetryCancel | ui::vbQuestion, ui::vbCancel, true) == ui::vbRetry;
}

void MendRuns::reportDamaged(const QString& path)
{
    if (m_damaged.contains(path)) return;
    m_damaged.insert(path);
    box(path + kCrLf + QString::fromUtf8(kDamagedText), ui::vbOKOnly | ui::vbCritical, ui::vbOK, true);
}

QString MendRuns::repeatedNumbersReportPath(const QString& dataFile)
{
    return dataFile + QStringLiteral(".repeated-invoices.txt");
}

void MendRuns::reportRepeatedNumbers(const QString& path, const QStringList& numbers)
{
    const QString text = path + kCrLf + QStringLiteral("أرقام فواتير مكررة:") + kCrLf +
                         numbers.join(QStringLiteral(", "));
    if (!m_unattended) {
        ui::msgBox(text, ui::vbOKOnly | ui::vbExclamation, QString());
        return;
    }
    box(text, ui::vbOKOnly | ui::vbExclamation, ui::vbOK, false);
    // Nobody read the box: the numbers wait beside the file for the user to put right.
    QSaveFile report(repeatedNumbersReportPath(path));
    errno = 0;
    if (report.open(QIODevice::WriteOnly)) {
        report.write((text + kCrLf).toUtf8());
        if (report.commit()) return;
    }
    // The system's reason as the failing call left it (a full disk), Qt's words only without one.
    const int e = errno;
    box(path + kCrLf + kCannotWrite + u' ' + report.fileName() + kCrLf +
            (e ? QString::fromLocal8Bit(strerror(e)) : report.errorString()),
        ui::vbOKOnly | ui::vbExclamation, ui::vbOK, true);
}

MendRuns::MendRuns(MendWindow& window, QString commandLine)
    : m_window(window), m_commandLine(std::move(commandLine))
{
}

MendRuns::~MendRuns() = default;

int MendRuns::start(const StartPlan& plan)
{
    if (plan.mode == StartPlan::Mode::Nothing) return 0;
    if (!plan.hidden && !m_unattended) m_window.showWindow();
    int code = 0;
    try {
        switch (plan.mode) {
        case StartPlan::Mode::Scan:
            ScanFiles();
            Copy_Files_From_Archive();
            break;
        case StartPlan::Mode::ConvertQty:
            m_window.setCaption(plan.path);
            code = ConvertQuantities(plan.path);
            break;
        case StartPlan::Mode::File:
            m_window.setCaption(plan.path);
            m_stepProgress = true;
            if (!refusedAsNoCompanyFile(plan.path)) {
                CompactFile(plan.path);
                m_window.processEvents();
                UpgradeFile(plan.path);
            }
            releaseHold();
            m_stepProgress = false;
            Copy_Files_From_Archive();
            break;
        case StartPlan::Mode::Folder:
            runFolder(plan.path, plan.compact);
            break;
        case StartPlan::Mode::Nothing:
            break;
        }
    } catch (const EndProgram&) {
    }
    releaseHold();
    if (code == 0 && m_skipped > 0) code = 1;
    return code;
}

void MendRuns::runFolder(const QString& folder, bool compact)
{
    if (!hasAnyFile(folder)) return;
    const QStringList files = listDataFiles(folder);
    m_window.listFiles(files);
    const int n = int(files.size());
    for (int i = 0; i < n; ++i) {
        m_window.setProgress(progressTwips(i, n));
        m_window.processEvents();
        const QString path = joinPath(folder, files[i]);
        m_window.setCaption(path);
        if (!refusedAsNoCompanyFile(path)) {
            if (compact) CompactFile(path);
            m_window.processEvents();
            UpgradeFile(path);
        }
        releaseHold();
        if (m_window.stopRequested()) throw EndProgram{};
    }
}

void MendRuns::scanFolder(const QString& folder)
{
    const QStringList files = listDataFiles(folder);
    m_window.listFiles(files);
    const int n = int(files.size());
    for (int i = 0; i < n; ++i) {
        m_window.setProgress(progressTwips(i, n));
        m_window.processEvents();
        const QString path = joinPath(folder, files[i]);
        m_window.setCaption(path);
        if (!refusedAsNoCompanyFile(path)) {
            CompactFile(path);
            m_window.processEvents();
            UpgradeFile(path);
        }
        releaseHold();
        if (m_window.stopRequested()) throw EndProgram{};
    }
}

void MendRuns::ScanFiles()
{
    const platform::SettingsStore settings(settingsApp);
    QStringList taken; // canonical folders, so two names of one directory count once
    auto take = [&](const QString& folder) {
        if (folder.isEmpty()) return;
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        const QString key = canonical.isEmpty() ? folder : canonical;
        if (taken.contains(key)) return;
        taken << key;
        if (hasAnyFile(folder)) scanFolder(folder);
    };
    take(settings.value(QStringLiteral("Setting"), QStringLiteral("Path_Files")));
    take(settings.value(QStringLiteral("Setting"), QStringLiteral("Path_Archive")));
    QStringList recentFolders;
    for (int i = 1; i <= 4; ++i) {
        const QString recent = settings.value(QStringLiteral("Recent"), QString::number(i));
        if (recent.isEmpty()) continue;
        const int slash = int(recent.lastIndexOf(u'/'));
        const QString folder = slash < 0 ? recent : recent.left(slash + 1);
        if (recentFolders.contains(folder)) continue;
        recentFolders << folder;
        take(folder);
    }
}

bool MendRuns::holds(const QString& path) const
{
    return m_hold && m_holdPath == path;
}

void MendRuns::releaseHold()
{
    m_hold.reset();
    m_holdPath.clear();
}

bool MendRuns::refusedAsNoCompanyFile(const QString& path)
{
    if (!QFileInfo(path).isFile()) return false;
    try {
        if (platform::hasCompanyFileShape(path)) return false;
    } catch (const platform::ForeignFileError&) {
        // Made by something else (a view, a trigger, write-ahead logging): nothing here touches it.
        box(platform::foreignFileSentence() + u' ' + path, ui::vbOKOnly | ui::vbCritical, ui::vbOK, true);
        return true;
    } catch (const Error&) {
        return false;
    }
    box(path + kCrLf + QStringLiteral("الملف ليس ملف بيانات شركة."), ui::vbOKOnly | ui::vbCritical, ui::vbOK, true);
    return true;
}

bool MendRuns::ensureHold(const QString& path)
{
    if (damaged(path)) return false;
    if (holds(path)) return true; // taken by the compaction, which checked the file under it
    releaseHold();
    for (;;) {
        try {
            auto lock = FileInUseLock::tryExclusive(path);
            if (!lock) throw Error(platform::err::PermissionDenied, inUseText());
            // Another program that reads or writes the file (SQLite's own locks, which know
            // nothing of ours) would stop the steps half way with "database is locked": such a
            // file is in use as well. Taking the engine's hold for a moment also rolls back what a
            // killed writer left unfinished.
            if (anotherProgramHolds(path)) throw Error(platform::err::PermissionDenied, inUseText());
            // Nothing is written into a damaged file: the steps would carry on from what the
            // damage left (or stop half way with the engine's "malformed"), and every write
            // makes what is still there harder to save.
            platform::requireIntactFile(path);
            lock->shareWithOwnConnections(true);
            m_hold = std::move(lock);
            m_holdPath = path;
            return true;
        } catch (const Error& e) {
            if (!retry(path, e)) return false;
        }
    }
}

void MendRuns::CompactFile(const QString& path)
{
    releaseHold(); // the compaction takes the file itself
    if (damaged(path)) return;
    for (;;) {
        try {
            std::unique_ptr<FileInUseLock> held;
            {
                ui::MousePointerGuard hourglass;
                held = platform::compactInPlaceHeld(path);
            }
            held->shareWithOwnConnections(true);
            m_hold = std::move(held);
            m_holdPath = path;
            return;
        } catch (const Error& e) {
            // A damaged file was checked and left as it is: nothing to retry.
            if (platform::isDamageError(e)) {
                reportDamaged(path);
                return;
            }
            QString text;
            if (isInUseError(e))
                text = path + kCrLf + inUseText(); // the engine's English adds nothing to it
            else
                text = path + kCrLf + QStringLiteral("خطأ رقم:") + QString::number(e.number()) +
                       QStringLiteral("\n") + e.description();
            if (box(text, ui::vbRetryCancel | ui::vbQuestion, ui::vbCancel, true) != ui::vbRetry) return;
        }
    }
}

void MendRuns::UpgradeFile(const QString& path)
{
    if (damaged(path) || !ensureHold(path)) return;
    const bool release = !m_keepHold;
    std::shared_ptr<Connection> cnn;
    std::unique_ptr<platform::Catalog> catalog;
    auto finish = [&] {
        catalog.reset();
        cnn.reset();
        if (release) releaseHold();
    };
    // Opening: a file that is not a database is refused here, before any change.
    for (;;) {
        try {
            OpenOptions o;
            o.lock = OpenOptions::Lock::None; // held above
            cnn = Connection::open(path, o);
            cnn->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            catalog = std::make_unique<platform::Catalog>(cnn);
            break;
        } catch (const Error& e) {
            cnn.reset();
            if (!retry(path, e)) {
                finish();
                return;
            }
        }
    }
    // Another program's database is no company file: the steps would fail on tables it never had
    // (the engine's "no such table"), or add ours to it.
    if (!catalog->hasTable(QStringLiteral("SysInfo")) || !catalog->hasTable(QStringLiteral("CardAcc"))) {
        box(path + kCrLf + QStringLiteral("الملف ليس ملف بيانات شركة."),
            ui::vbOKOnly | ui::vbCritical, ui::vbOK, true);
        finish();
        return;
    }
    auto run = [&](const std::function<void()>& op) {
        for (;;) {
            try {
                op();
                return true;
            } catch (const Error& e) {
                if (!retry(path, e)) return false;
            }
        }
    };
    auto exec = [&](const QString& sql, const platform::Params& params = {}) {
        return run([&] { cnn->execute(sql, params); });
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
    const QString stamp = QStringLiteral("UPDATE SysInfo Set LastCompact = ?");

    if (!run([&] { UpgradeSysInfo(*catalog); }) || !exec(QStringLiteral("DELETE FROM Report_D")) ||
        !exec(QStringLiteral("DELETE FROM Report_H"))) {
        finish();
        return;
    }
    // A file that a full run already brought up to date gets only the date when a command line
    // names it (the scan of every folder always runs the whole list).
    // A full run that was cut short (killed, or cancelled) left its mark: the next run completes
    // it whatever the command line, as the added column alone would not tell.
    int previousVersion = 0;
    try {
        previousVersion = int(cnn->scalar(QStringLiteral("PRAGMA user_version")).toString().toLongLong());
    } catch (const Error&) {
    }
    const bool unfinished = previousVersion == kFullRunMark;
    if (!m_commandLine.isEmpty() && !unfinished &&
        FieldExists(*catalog, QStringLiteral("BuyInvoice"), QStringLiteral("fSpecial"))) {
        exec(stamp, {today});
        finish();
        return;
    }
    if (!exec(stamp, {today})) {
        finish();
        return;
    }
    if (!exec(QStringLiteral("PRAGMA user_version = %1").arg(kFullRunMark))) {
        finish();
        return;
    }
    StepBar bar(m_window);
    UpgradeContext context;
    context.path = path;
    context.catalog = catalog.get();
    context.progress = m_stepProgress ? &bar : nullptr;
    const bool done = RunUpgradeSteps(context, [&](const QString&, const Error& e) {
        return retry(path, e) ? FailureAnswer::Retry : FailureAnswer::Cancel;
    });
    if (!done) {
        finish();
        return;
    }
    for (const QString& sql : defaultFills()) {
        if (!exec(sql)) {
            finish();
            return;
        }
    }
    for (const QString& sql : silentRepairs()) {
        try {
            cnn->execute(sql);
        } catch (const Error& e) {
            // Passed over: the next repair runs. Not on a damaged file, which gets no more writes.
            if (platform::isDamageError(e)) {
                finish();
                reportDamaged(path);
                return;
            }
        }
    }
    try {
        cnn->execute(QStringLiteral("PRAGMA user_version = %1").arg(unfinished ? 0 : previousVersion));
    } catch (const Error&) {
        // The mark stays: the next run is a full one.
    }
    finish();
    if (!context.notes.repeatedInvoiceNumbers.isEmpty())
        reportRepeatedNumbers(path, context.notes.repeatedInvoiceNumbers);
}

bool MendRuns::Add_ArchiveMode_To_File(const QString& path)
{
    if (damaged(path) || !ensureHold(path)) return false;
    for (;;) {
        try {
            OpenOptions o;
            o.lock = OpenOptions::Lock::None; // held above
            auto cnn = Connection::open(path, o);
            cnn->execute(QStringLiteral("UPDATE SysInfo Set IsArchive = -1"));
            return true;
        } catch (const Error& e) {
            if (!retry(path, e)) return false;
        }
    }
}

int MendRuns::ConvertQuantities(const QString& path)
{
    ColumnBar bar(m_window);
    ConversionOptions options = conversion;
    if (!options.progress) options.progress = &bar;
    return runCommandLine(QString::fromLatin1(kConvertQtyPrefix) + path, options);
}

void MendRuns::Copy_Files_From_Archive()
{
    const platform::SettingsStore settings(settingsApp);
    const QString data = settings.value(QStringLiteral("Setting"), QStringLiteral("Path_Files"));
    const QString archive = settings.value(QStringLiteral("Setting"), QStringLiteral("Path_Archive"));
    if (archive.isEmpty() || !hasAnyFile(archive)) return;
    // Nowhere to move to: an empty data folder value would put the files into the working
    // folder, and the archive folder itself as data folder would lose the only copy on Replace.
    if (data.isEmpty()) return;
    const QString dataCanonical = QFileInfo(data).canonicalFilePath();
    if (!dataCanonical.isEmpty() && dataCanonical == QFileInfo(archive).canonicalFilePath()) return;
    const QStringList files = listDataFiles(archive);
    if (!files.isEmpty()) {
        const QString question = QStringLiteral("نقل ملفات الأرشيف من المجلد:") + kCrLf + archive + kCrLf +
                                 kCrLf + QStringLiteral("إلى المجلد :") + kCrLf + data + kCrLf + kCrLf +
                                 QStringLiteral("هل نريد الإستمرار ؟") + kCrLf;
        // Unattended, the archive stays where it is: moving files in wants the user's yes.
        if (box(question, ui::vbYesNo | ui::vbQuestion, ui::vbNo, true) != ui::vbYes) return;
    }
    if (!m_unattended) m_window.showWindow();
    m_window.listFiles(files);
    const int n = int(files.size());
    for (int i = 0; i < n; ++i) {
        m_window.setProgress(progressTwips(i, n));
        m_window.processEvents();
        m_window.setProgress(progressTwips(i, n));
        const QString path = joinPath(archive, files[i]);
        m_window.setCaption(path);
        m_keepHold = true;
        if (!refusedAsNoCompanyFile(path)) {
            CompactFile(path);
            m_window.processEvents();
            UpgradeFile(path);
            if (Add_ArchiveMode_To_File(path)) moveIntoDataFolder(path, data, files[i]);
        }
        m_keepHold = false;
        releaseHold();
        if (m_window.stopRequested()) throw EndProgram{};
    }
}

void MendRuns::moveIntoDataFolder(const QString& source, const QString& dataFolder, const QString& name)
{
    for (;;) {
        // The box names the file the failure is about: the data folder's file when that one is
        // in use, else the archive file.
        QString about = source;
        try {
            moveOnce(source, dataFolder, name, about);
            return;
        } catch (const Error& e) {
            if (!retry(about, e)) return; // both files stay where they are
        }
    }
}

bool MendRuns::moveOnce(const QString& source, const QString& dataFolder, const QString& name, QString& about)
{
    // No program reads or writes the archive file from its copy to its removal (SQLite's own
    // hold, which also rolls back a write a killed process left, so the copy opens as committed).
    const auto sourceHold = platform::ExclusiveFileHold::take(source);
    const QString clash = findNoCase(dataFolder, name);
    if (clash.isEmpty()) {
        const QString target = joinPath(dataFolder, name);
        const QString tmp = copyBeside(source, target);
        platform::testhooks::killPoint("move-copied");
        try {
            renameNoReplace(tmp, target);
        } catch (...) {
            QFile::remove(tmp);
            throw;
        }
        syncFolder(QFileInfo(target).absolutePath());
        platform::testhooks::killPoint("move-renamed");
        removeArchiveFile(source);
        return true;
    }
    QString typed = proposeArchiveName(dataFolder, name);
    for (;;) {
        QString answer;
        if (m_unattended) {
            box(source + kCrLf + QStringLiteral("الملف موجود مسبقا .") + kCrLf + joinPath(dataFolder, clash),
                ui::vbOKOnly | ui::vbExclamation, ui::vbOK, true);
            return false;
        }
        if (askReplace) {
            answer = askReplace(clash, typed);
        } else {
            frmReplaceFile dialog;
            dialog.load();
            dialog.Label2->setCaption(clash);
            dialog.Label2->setToolTipText(clash);
            dialog.Text1->setText(typed);
            dialog.showModal();
            answer = dialog.tag();
            typed = dialog.Text1->text();
            dialog.unload();
        }
        if (answer == QLatin1String("1")) {
            const QString target = joinPath(dataFolder, clash);
            // The data folder's file may be the host's current one: it is taken the same way.
            about = target;
            const auto lock = FileInUseLock::tryExclusive(target);
            if (!lock) throw Error(platform::err::PermissionDenied, inUseText());
            about = source;
            const QString tmp = copyBeside(source, target);
            platform::testhooks::killPoint("move-copied");
            try {
                platform::replaceFileChecked(tmp, target);
            } catch (...) {
                QFile::remove(tmp);
                throw;
            }
            platform::testhooks::killPoint("move-renamed");
            removeArchiveFile(source);
            return true;
        }
        if (answer == QLatin1String("2")) {
            if (!isPlainFileName(typed) || !findNoCase(dataFolder, typed).isEmpty()) {
                ui::msgBox(QStringLiteral("اسم الملف غير مقبول أو أن الملف موجود مسبقا :") + kCrLf + typed,
                           ui::vbOKOnly | ui::vbExclamation, QString());
                continue; // the dialog again
            }
            const QString target = joinPath(dataFolder, typed);
            const QString tmp = copyBeside(source, target);
            platform::testhooks::killPoint("move-copied");
            try {
                renameNoReplace(tmp, target);
            } catch (...) {
                QFile::remove(tmp);
                throw;
            }
            syncFolder(QFileInfo(target).absolutePath());
            platform::testhooks::killPoint("move-renamed");
            removeArchiveFile(source);
            return true;
        }
        return false; // ignore, or closed without an answer
    }
}

QStringList MendRuns::listDataFiles(const QString& folder)
{
    if (folder.isEmpty()) return {};
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) out << name;
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString MendRuns::joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(u'/')) return folder + name;
    return folder + u'/' + name;
}

QString MendRuns::findNoCase(const QString& folder, const QString& name)
{
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return {};
}

QString MendRuns::proposeArchiveName(const QString& folder, const QString& name)
{
    for (int k = 1;; ++k) {
        const QString candidate = QStringLiteral("Archive_%1_%2").arg(k).arg(name);
        if (findNoCase(folder, candidate).isEmpty()) return candidate;
    }
}

bool MendRuns::isPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

} // namespace mend
