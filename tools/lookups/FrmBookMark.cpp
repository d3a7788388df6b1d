// FrmBookMark: listing, viewing and removing pending documents.
#include "tools/lookups/FrmBookMark.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "platform/ui/message_box.h"
#include "platform/ui/twips.h"

#include <cmath>

namespace tools::lookups {

namespace ui = platform::ui;

FrmBookMark::FrmBookMark(common::LibraryContext& ctx, const BookmarkKind& kind)
    : ui::Form(QStringLiteral("FrmBookMark")), m_ctx(ctx), m_kind(kind)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(5940, 4080);
    setCaption(QStringLiteral("فواتير معلقة"));
    setRightToLeft(true);

    GrdBookmark = add<ui::MSFlexGrid>(QStringLiteral("GrdBookmark"));
    GrdBookmark->setRightToLeft(true);
    GrdBookmark->setCols(6);
    GrdBookmark->setRows(1);
    GrdBookmark->setFixedRows(1);
    GrdBookmark->setFixedCols(1);
    GrdBookmark->move(60, 60, 5820, 3360);
    // The current row is the one View and Delete act on: show all of it, not its hidden ID cell.
    GrdBookmark->setSelectionMode(ui::MSFlexGrid::flexSelectionByRow);
    // The narrow number and date columns hold "2026/01/01" in the grid's smaller type.
    QFont small = GrdBookmark->font();
    small.setPointSizeF(7.5);
    GrdBookmark->setFont(small);

    auto button = [&](const QString& name, const QString& caption, double left) {
        auto* b = add<ui::CommandButton>(name);
        b->setCaption(caption);
        b->move(left, 3540, 1200, 420);
        return b;
    };
    // From right to left: view, delete, close.
    CmdView = button(QStringLiteral("CmdView"), QStringLiteral("عرض"), 4680);
    CmdDel = button(QStringLiteral("CmdDel"), QStringLiteral("حذف"), 3420);
    CmdClose = button(QStringLiteral("CmdClose"), QStringLiteral("اغلاق"), 2160);
    CmdClose->setCancel(true);

    CmdView->onClick = [this] { view(); };
    GrdBookmark->onDblClick = [this] { view(); };
    CmdClose->onClick = [this] {
        setTag(QString());
        hide();
    };
    CmdDel->onClick = [this] { remove(); };
}

QString FrmBookMark::msg(const QString& text) const
{
    return common::GetLangMsg(m_ctx, text);
}

void FrmBookMark::onLoad()
{
    // In English the window is mirrored and translated before the type name joins the caption.
    common::SetUpForm(m_ctx, this);
}

void FrmBookMark::onActivate()
{
    // The list is filled before the window shows; the grid can only scroll once it has its size.
    const int row = GrdBookmark->row();
    if (row >= 1 && !GrdBookmark->rowIsVisible(row)) GrdBookmark->setTopRow(row);
}

void FrmBookMark::fill()
{
    ui::MSFlexGrid* g = GrdBookmark;
    g->setRows(1);
    g->setRow(0);
    const double widths[6] = {400, 0, 1000, 1000, 3000, 0};
    for (int c = 0; c < 6; ++c)
        g->setColWidth(c, widths[c]);
    g->setColAlignment(1, 1);
    g->setColAlignment(2, 2);
    g->setColAlignment(4, 1);
    g->setTextMatrix(0, 0, msg(QStringLiteral("م")));
    g->setTextMatrix(0, 2, msg(m_kind.numberTitle));
    // The number column is as wide as its title (the English one is longer), taken from the
    // party's column so that the columns still fill the same width.
    const double titleWidth =
        ui::pixelsToTwips(g->widget()->fontMetrics().horizontalAdvance(g->textMatrix(0, 2)));
    if (titleWidth + ui::pixelsToTwips(4) > widths[2]) {
        // The cell's margins and a little room, so that the title is not shortened with "...".
        const double extra = std::ceil(titleWidth + ui::pixelsToTwips(12) - widths[2]);
        g->setColWidth(2, widths[2] + extra);
        g->setColWidth(4, widths[4] - extra);
    }
    g->setTextMatrix(0, 3, msg(QStringLiteral("التاريخ")));
    g->setTextMatrix(0, 4, msg(m_kind.partyTitle));

    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    const QList<BookmarkRow> rows =
        listBookmarks(common::sharedConnection(m_ctx, QStringLiteral("BookMarks_Bill")), m_kind, english);
    for (const BookmarkRow& r : rows) {
        g->setRows(g->rows() + 1);
        const int at = g->rows() - 1;
        g->setRow(at);
        g->setTextMatrix(at, 1, r.id);
        g->setTextMatrix(at, 2, r.number);
        g->setTextMatrix(at, 3, r.date);
        g->setTextMatrix(at, 4, r.party);
        g->setTextMatrix(at, 5, QString::number(m_kind.code));
    }
    common::FillGridSN(g, false, RowColor);
    showRowsState();
    setCaption(caption() + QStringLiteral(" - ") + msg(m_kind.typeName));
}

void FrmBookMark::showRowsState()
{
    const bool any = GrdBookmark->rows() > 1;
    CmdView->setEnabled(any);
    CmdDel->setEnabled(any);
}

void FrmBookMark::view()
{
    const int row = GrdBookmark->row();
    if (row < 1) return;
    const double id = common::ValNum(GrdBookmark->textMatrix(row, 1));
    if (id == 0) return;
    setTag(QString::number(qint64(id)));
    hide();
}

void FrmBookMark::remove()
{
    ui::MSFlexGrid* g = GrdBookmark;
    const int row = g->row();
    if (row < 1) return;
    const auto id = int32_t(common::ValNum(g->textMatrix(row, 1)));
    if (id == 0) return;
    const QString question = msg(QStringLiteral("إزالة الفاتورة رقم :")) + QLatin1Char(' ') +
                             g->textMatrix(row, 2) + QLatin1Char(' ') +
                             msg(QStringLiteral("من قائمة الفواتير المعلقة")) + QLatin1Char('\n') +
                             msg(QStringLiteral("هل أنت متأكد ؟"));
    if (ui::msgBox(question, ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion + common::MsgRtlFlags(m_ctx),
                   m_ctx.appTitle) != ui::vbYes)
        return;
    // A failure here reaches the window's event guard: the row stays and the window stays open.
    deleteBookmark(common::requireConnection(m_ctx, QStringLiteral("BookMarks_Bill")),
                   int(common::ValNum(g->textMatrix(row, 5))), id);
    if (g->rows() == 2)
        g->setRows(1);
    else
        g->removeItem(row);
    common::FillGridSN(g, false, RowColor);
    showRowsState();
}

} // namespace tools::lookups
