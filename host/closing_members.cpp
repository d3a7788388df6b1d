// The host's TallexClose: GetLock created as "TallexClose.GetLock" with its StartLock, and the two
// statement windows and the net result, which the library itself never shows.
#include "closing/GetLock.h"
#include "closing/account_browser.h"
#include "closing/closing_context.h"
#include "closing/statement_windows.h"
#include "closing/statements.h"
#include "common/data_helpers.h"
#include "controls/dates/txtDate.h"
#include "host/host_app.h"
#include "host/member_registry.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/core/variant.h"
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"

#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

using host::optionalArg;
using host::requiredArg;

int32_t lng(const QString& text)
{
    return platform::CLng(platform::Variant(text));
}

// The closing's state for the statements, from what the host handed over: its data source, or its
// data file when it opened one by path.
bool openStatements(const host::HostContext& ctx)
{
    return closing::OpenClosingState(ctx.productPath, ctx.settingsName, ctx.dataSourceName,
                                     ctx.dataSourceName.isEmpty() ? ctx.dataFile : QString());
}

// Shows a statement window on the branch and period given (the closing's current branch and the
// fiscal year when left out), runs its build when asked, and answers the result row's amount.
template <class Window> QString showStatement(const host::HostContext& ctx, const QStringList& a)
{
    if (!openStatements(ctx)) return {};
    const QString branch = optionalArg(a, 0);
    if (!branch.isEmpty()) closing::ClosingBranchID() = lng(branch);
    Window w;
    w.load();
    if (!optionalArg(a, 1).isEmpty()) w.txtDate1->setDateValue(optionalArg(a, 1));
    if (!optionalArg(a, 2).isEmpty()) w.txtDate2->setDateValue(optionalArg(a, 2));
    if (!branch.isEmpty()) common::SetComboItem(w.CboBranch, lng(branch));
    if (host::boolArg(optionalArg(a, 3, QStringLiteral("True")))) w.setCmdViewValue(true);
    w.showModal();
    const auto& g = w.model().grid();
    if (g.rows() < 4) return {};
    const int row = g.rows() - 2;
    return g.text(row, closing::StatementGrid::ColDebit) + u'|' +
           g.text(row, closing::StatementGrid::ColCredit);
}

void warn(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("TallexHost: ") + text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// After a closing the data source names the new year's file: the host works on that file from now
// on, as the product's main program does. A data source that names a missing file or one that will
// not open leaves the host on the file it has, and says so; the host never points at nothing.
void followDataSource(host::HostContext& ctx)
{
    if (ctx.dataSourceName.isEmpty()) return;
    const QString target = platform::DataSources::dataFile(ctx.dataSourceName);
    if (target.isEmpty() || target == ctx.dataFile) return;
    if (!QFileInfo(target).isFile()) {
        warn(QStringLiteral("the data source %1 names %2, which does not exist; keeping %3")
                 .arg(ctx.dataSourceName, target, ctx.dataFile));
        return;
    }
    try {
        auto fresh = platform::Connection::open(target);
        ctx.connection = std::move(fresh);
        ctx.dataFile = target;
        host::ensureCurrentBranch(ctx);
    } catch (const platform::Error& e) {
        warn(QStringLiteral("cannot open %1 (%2); keeping %3").arg(target, e.description(), ctx.dataFile));
    }
}

const host::Registrar closingMembers([](host::MemberRegistry& r, host::HostContext& ctx) {
    host::HostContext* hostCtx = &ctx;
    // The host creates the class once and keeps it, as the product's main program does.
    auto lock = std::make_shared<closing::GetLock>();
    r.add(
        QStringLiteral("TallexClose.GetLock"), QStringLiteral("StartLock"), {},
        [lock, hostCtx](const QStringList&) {
            QString appPath = hostCtx->productPath;
            QString settingsName = hostCtx->settingsName;
            QString dataSource = hostCtx->dataSourceName;
            lock->StartLock(appPath, settingsName, dataSource);
            followDataSource(*hostCtx);
            return QString();
        },
        QStringLiteral("Closes the fiscal year (the closing window)"));
    r.add(
        QStringLiteral("TallexClose"), QStringLiteral("RptTradeAcc"),
        {QStringLiteral("BranchID"), QStringLiteral("Date1"), QStringLiteral("Date2"),
         QStringLiteral("View")},
        [hostCtx](const QStringList& a) { return showStatement<closing::RptTradeAcc>(*hostCtx, a); },
        QStringLiteral("The trading statement; answers its gross row's debit|credit"));
    r.add(
        QStringLiteral("TallexClose"), QStringLiteral("rptLostAndProfit"),
        {QStringLiteral("BranchID"), QStringLiteral("Date1"), QStringLiteral("Date2"),
         QStringLiteral("View")},
        [hostCtx](const QStringList& a) { return showStatement<closing::rptLostAndProfit>(*hostCtx, a); },
        QStringLiteral("The profit-and-loss statement; answers its net row's debit|credit"));
    r.add(
        QStringLiteral("TallexClose"), QStringLiteral("GetNetProfitLoss"),
        {QStringLiteral("BranchID"), QStringLiteral("Date1"), QStringLiteral("Date2")},
        [hostCtx](const QStringList& a) {
            if (!openStatements(*hostCtx)) return QString();
            return closing::GetNetProfitLoss(lng(requiredArg(a, 0)), requiredArg(a, 1), requiredArg(a, 2))
                .toString();
        },
        QStringLiteral("The net profit (or negative loss) of a branch for a period"));
});

} // namespace
