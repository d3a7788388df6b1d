// The renumbering of the target branch's invoices and returns.
#include "import/documents/renumbering.h"

#include "common/checked_numbers.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/catalog.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace import::documents {

RenumberTables renumberTables(RenumberKind kind)
{
    if (kind == RenumberKind::Sales)
        return {QStringLiteral("SaleInvoice"), QStringLiteral("RSaleInvoice"), QStringLiteral("Sales"),
                QStringLiteral("RSales")};
    return {QStringLiteral("BuyInvoice"), QStringLiteral("RBuyInvoice"), QStringLiteral("BuyInvoice"),
            QStringLiteral("RBuyInvoice")};
}

int32_t startNumberOf(const QString& text)
{
    const double value = platform::Val(text);
    const int32_t n = platform::CLng(platform::Variant(value));
    // Invoice numbers are counted from 1: a number below it is no start, as a text is none.
    return n < 1 ? 1 : n;
}

namespace {

// The IDs of the branch's rows of a table in the order they take their numbers.
QList<int64_t> idsInOrder(platform::Connection& cnn, const QString& table, int32_t branchId)
{
    QList<int64_t> ids;
    platform::Statement st(cnn.shared_from_this(),
                           QStringLiteral("SELECT ID FROM %1 WHERE BranchID = ? ORDER BY fDate, ID")
                               .arg(platform::Catalog::quoteIdentifier(table)));
    st.bind(1, int64_t(branchId));
    while (st.step())
        ids << st.column(0).toLong();
    return ids;
}

// The lowest number of the branch's rows in a table (0 when there is none below it).
int64_t lowestNumber(platform::Connection& cnn, const QString& table, int32_t branchId)
{
    const platform::Variant v = cnn.scalar(QStringLiteral("SELECT MIN(InvoiceNo) FROM %1 WHERE BranchID = ?")
                                               .arg(platform::Catalog::quoteIdentifier(table)),
                                           {platform::Variant(int64_t(branchId))});
    return v.isNull() || v.isEmpty() ? 0 : std::min<int64_t>(0, v.toLong());
}

// The flag locks of both tables, taken in a fixed order and freed in the reverse one.
class DocumentLocks
{
public:
    DocumentLocks(const RenumberTables& t, const common::LockServices& services) : m_services(services)
    {
        for (const QString& name : {t.invoiceLock, t.returnLock}) {
            import::LockTable(QStringLiteral("Lock"), name, m_services);
            m_held << name;
        }
    }
    ~DocumentLocks()
    {
        while (!m_held.isEmpty()) {
            try {
                import::LockTable(QStringLiteral("UnLock"), m_held.takeLast(), m_services);
            } catch (...) {
            }
        }
    }
    DocumentLocks(const DocumentLocks&) = delete;
    DocumentLocks& operator=(const DocumentLocks&) = delete;

private:
    common::LockServices m_services;
    QStringList m_held;
};

} // namespace

RenumberResult renumberDocuments(RenumberKind kind, int32_t branchId, int32_t start,
                                 const RenumberHooks& hooks)
{
    const RenumberTables t = renumberTables(kind);
    const std::shared_ptr<platform::Connection> cnn = import::context().cnn;
    if (!cnn) throw platform::Error(91, QStringLiteral("Object variable or With block variable not set"));

    // The locks are rows of the same file: taken and freed outside the transaction, so another
    // workstation sees them while the work runs.
    DocumentLocks locks(t, hooks.lockServices);
    platform::TransactionGuard tx(*cnn, platform::TransactionGuard::Mode::Immediate);

    struct Pass
    {
        QString table;
        QList<int64_t> ids;
    };
    const QList<Pass> tables = {{t.invoiceTable, idsInOrder(*cnn, t.invoiceTable, branchId)},
                                {t.returnTable, idsInOrder(*cnn, t.returnTable, branchId)}};
    const int64_t rows = tables[0].ids.size() + tables[1].ids.size();
    if (int64_t(start) + rows - 1 > std::numeric_limits<int32_t>::max())
        throw platform::Error(platform::err::Overflow, QStringLiteral("Overflow"));

    // Below every number the branch holds now and below the start: the first pass's numbers
    // cannot meet a number still in place nor one the second pass gives.
    const int64_t floor = std::min({lowestNumber(*cnn, t.invoiceTable, branchId),
                                    lowestNumber(*cnn, t.returnTable, branchId), int64_t(start), int64_t(0)});
    if (floor - rows < std::numeric_limits<int32_t>::min())
        throw platform::Error(platform::err::Overflow, QStringLiteral("Overflow"));

    auto update = [&](const QString& table) {
        return platform::Statement(cnn, QStringLiteral("UPDATE %1 SET InvoiceNo = ? WHERE ID = ?")
                                            .arg(platform::Catalog::quoteIdentifier(table)));
    };

    int64_t position = 0;
    for (const Pass& p : tables) {
        platform::Statement st = update(p.table);
        for (const int64_t id : p.ids) {
            ++position;
            st.bind(1, floor - position);
            st.bind(2, id);
            st.execute();
            if (hooks.probe) hooks.probe("temporary", int(position));
        }
    }

    int64_t counter = start;
    int finalPosition = 0;
    for (const Pass& p : tables) {
        platform::Statement st = update(p.table);
        const int count = int(p.ids.size());
        for (int i = 0; i < count; ++i) {
            st.bind(1, counter);
            st.bind(2, p.ids[i]);
            st.execute();
            ++counter;
            if (hooks.bar) hooks.bar(int(double(i + 1) / count * 6000));
            if (hooks.probe) hooks.probe("final", ++finalPosition);
        }
        if (hooks.bar) hooks.bar(15);
    }
    tx.commit();
    if (hooks.probe) hooks.probe("committed", finalPosition);

    RenumberResult r;
    r.invoices = int(tables[0].ids.size());
    r.returns = int(tables[1].ids.size());
    r.next = int32_t(counter);
    return r;
}

bool startInvNoClick(int index, const QString& startText, int32_t branchId, const RenumberHooks& hooks)
{
    namespace ui = platform::ui;
    const int pointer = ui::screenMousePointer();
    try {
        const int32_t start = startNumberOf(startText);
        ui::setScreenMousePointer(ui::vbHourglass);
        renumberDocuments(index == 0 ? RenumberKind::Sales : RenumberKind::Purchases, branchId, start, hooks);
        ui::setScreenMousePointer(pointer);
        return true;
    } catch (const platform::Error& e) {
        ui::setScreenMousePointer(pointer);
        if (hooks.bar) hooks.bar(15);
        // Only the typed start, or the numbers counted on from it, can go beyond the Long column:
        // the refusal names the box and its text in the user's language.
        if (e.number() == platform::err::Overflow) {
            importMsgBox(common::overflowText(context(), QStringLiteral("txtStartInvNo(%1)").arg(index),
                                              startText, common::LearnRule::Always),
                         ui::vbExclamation);
            return false;
        }
        importMsgBox(QStringLiteral("Err:") + QString::number(e.number()) + QLatin1Char('\n') +
                         e.description(),
                     ui::vbCritical);
        return false;
    }
}

} // namespace import::documents
