// The statement windows: their controls, loading steps, keys and the grid they show.
#include "closing/statement_windows.h"

#include "closing/account_browser.h"
#include "closing/closing_context.h"
#include "closing/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/data_helpers.h"
#include "controls/dates/txtDate.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/twips.h"

#include <QFontMetrics>
#include <algorithm>

namespace closing {

namespace ui = platform::ui;

namespace {
// Key codes that the onKeyDown handlers compare against; each statement's print key comes from
// printKey(), and F6 is only handled by the profit-and-loss window.
constexpr int KeyEscape = 27, KeyF6 = 117, KeyF10 = 121, KeyF11 = 122;
} // namespace

// Builds every control in code, with positions and sizes in twips. Key preview lets onKeyDown see
// keys before the focused control does.
StatementWindow::StatementWindow(const QString& name, const QString& caption) : ui::Form(name)
{
    setClientSize(9600, 7200);
    setCaption(caption);
    setRightToLeft(true);
    setKeyPreview(true);

    Frame1 = add<ui::Frame>(QStringLiteral("Frame1"));
    Frame1->move(3960, 60, 5520, 1455);
    Frame1->setRightToLeft(true);
    const ui::Container f1(Frame1);
    const QString labels[] = {QStringLiteral("من تاريخ :"), QStringLiteral("إلى تاريخ :"),
                              QStringLiteral("الفرع :")};
    // The labels are stacked 390 apart, with tops at 240, 630 and 1020. The two date boxes (210,
    // 600) and the branch combo (990) each sit 30 above the label they belong to.
    for (int i = 0; i < 3; ++i) {
        Label1[size_t(i)] = addItem<ui::Label>(QStringLiteral("Label1"), i, f1);
        Label1[size_t(i)]->move(4140, 240 + i * 390, 1245, 285);
        Label1[size_t(i)]->setCaption(labels[i]);
        Label1[size_t(i)]->setRightToLeft(true);
        Label1[size_t(i)]->setAlignment(1);
    }
    txtDate1 = dates::placeDateBox(*this, QStringLiteral("txtDate1"), 1500, 210, f1);
    txtDate2 = dates::placeDateBox(*this, QStringLiteral("txtDate2"), 1500, 600, f1);
    CboBranch = add<ui::ComboBox>(QStringLiteral("CboBranch"), f1);
    CboBranch->move(1500, 990, 2580, 315);
    CboBranch->setRightToLeft(true);

    Frame2 = add<ui::Frame>(QStringLiteral("Frame2"));
    Frame2->move(120, 60, 3720, 1455);
    Frame2->setRightToLeft(true);
    const ui::Container f2(Frame2);
    Option1[0] = addItem<ui::OptionButton>(QStringLiteral("Option1"), 0, f2);
    Option1[0]->move(1980, 240, 1560, 285);
    Option1[0]->setCaption(QStringLiteral("تفصيلي"));
    Option1[1] = addItem<ui::OptionButton>(QStringLiteral("Option1"), 1, f2);
    Option1[1]->move(240, 240, 1560, 285);
    Option1[1]->setCaption(QStringLiteral("إجمالي"));
    ChkStartBalance = add<ui::CheckBox>(QStringLiteral("ChkStartBalance"), f2);
    ChkStartBalance->move(240, 630, 3300, 285);
    ChkStartBalance->setCaption(QStringLiteral("تضمين الأرصده الإفتتاحيه ."));
    Check1 = add<ui::CheckBox>(QStringLiteral("Check1"), f2);
    Check1->move(240, 1020, 3300, 285);
    Check1->setCaption(QStringLiteral("إظهار الأرصده فقط ."));
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{Option1[0], Option1[1], ChkStartBalance, Check1}) {
        c->setRightToLeft(true);
        c->setAlignment(1);
    }
    // Defaults read back by options(): the total option is chosen, and both boxes are checked.
    // options() treats a check box value of 1 as checked.
    Option1[1]->setValue(true);
    ChkStartBalance->setValue(1);
    Check1->setValue(1);

    Grid1 = add<ui::MSFlexGrid>(QStringLiteral("Grid1"));
    Grid1->move(120, 1620, 9360, 4860);
    Grid1->setRightToLeft(true);

    const struct
    {
        ui::CommandButton** button;
        const char* name;
        QString caption;
    } buttons[] = {
        {&Cmd_View, "Cmd_View", QStringLiteral("عرض F6")},
        {&CmdPrint, "CmdPrint", QStringLiteral("طباعة F10")},
        {&Cmd_Chart, "Cmd_Chart", QStringLiteral("رسم بياني")},
        {&CmdExit, "CmdExit", QStringLiteral("خروج Esc")},
    };
    // Buttons are laid out from the right by steps of 1560: 8040, 6480, 4920 and 3360. At 1440
    // wide, this leaves a 120 gap between them.
    double left = 8040;
    for (const auto& b : buttons) {
        *b.button = add<ui::CommandButton>(QString::fromLatin1(b.name));
        (*b.button)->move(left, 6600, 1440, 435);
        (*b.button)->setCaption(b.caption);
        (*b.button)->setRightToLeft(true);
        left -= 1560;
    }
    // View calls the subclass's build(). Exit is also reached through Escape in onKeyDown.
    Cmd_View->onClick = [this] { build(); };
    CmdExit->onClick = [this] { unload(); };
    // Printing and charting have no action of their own.
    CmdPrint->onClick = [] {};
    Cmd_Chart->onClick = [] {};
    // Sets the grid up here so the window shows its titles before onLoad. onLoad and show() set it
    // up again.
    setUpGrid();
}

void StatementWindow::setUpGrid()
{
    // Resets to one title row and one empty row. The widths table has seven entries, so
    // StatementGrid::Cols must not exceed seven.
    Grid1->clear();
    Grid1->setRows(2);
    Grid1->setCols(StatementGrid::Cols);
    const double widths[] = {400, 1300, 3300, 0, 1500, 1500, 0};
    // Every shown column centred in its row, numbers as names: a top-aligned number stands apart
    // from the name beside it, whose script may come in a font of other height.
    for (int c = 0; c < StatementGrid::Cols; ++c) {
        Grid1->setColWidth(c, widths[c]);
        // Columns of width 0 (3 and 6) stay hidden and keep their default alignment.
        if (widths[c] > 0) Grid1->setColAlignment(c, ui::MSFlexGrid::flexAlignLeftCenter);
    }
    Grid1->setRow(0);
    const QStringList headers = statementHeaders();
    // Only the five shown columns get titles, so statementHeaders() must return at least five
    // entries, in this column order.
    const int cols[] = {0, 1, 2, 4, 5};
    // A column at least as wide as its title in the window's language and, past the first, as the
    // separator run it shows under the accounts, with the cell's margins.
    const QFontMetrics metrics(Grid1->widget()->font());
    const int separator = metrics.horizontalAdvance(statementSeparator());
    for (int k = 0; k < 5; ++k) {
        Grid1->setTextMatrix(0, cols[k], headers[k]);
        // For example, a 70 px title and a 100 px separator give 100 + 12 = 112 px for k > 0,
        // converted to twips. The column only ever grows, so the table width stays as a minimum.
        const int text = std::max(metrics.horizontalAdvance(headers[k]), k > 0 ? separator : 0);
        const double room = ui::pixelsToTwips(text + 12);
        if (room > Grid1->colWidth(cols[k])) Grid1->setColWidth(cols[k], room);
    }
}

void StatementWindow::onLoad()
{
    // In English the window reads left to right and speaks English, as every other window does;
    // it keeps its place and font, which are the same in both languages.
    if (common::GetLanguage(context()) == QLatin1String("E")) {
        common::MakeLTR(this, common::ClosingKit);
        common::SetFormLang(context(), this, common::ClosingKit);
    }
    // The calendar settings are applied before the dates are set at the end of onLoad.
    for (dates::txtDate* box : {txtDate1, txtDate2}) {
        box->setCalendarType(state().CompanyCalendarType);
        box->setAutoChange(state().CompanyCalendarAutoChange);
    }
    setUpGrid();
    // Branches are read from the work copy when one is open, otherwise from cards, otherwise from
    // the company connection.
    FillListFromTable(CboBranch, QStringLiteral("Branch"),
                      state().WorkConnection ? state().WorkConnection
                      : cards                ? cards
                                             : state().CompanyConnection);
    common::SetComboItem(CboBranch, ClosingBranchID());
    txtDate1->setDateValue(state().FiscalYearStart);
    txtDate2->setDateValue(state().FiscalYearEnd);
}

// Escape always exits. The subclass's print key prints only while Print is enabled. Shift is
// ignored here.
void StatementWindow::onKeyDown(int& keyCode, int)
{
    if (keyCode == KeyEscape) {
        CmdExit->onClick();
    } else if (keyCode == printKey() && CmdPrint->enabled()) {
        CmdPrint->onClick();
    }
}

// Only true runs a view; false does nothing.
void StatementWindow::setCmdViewValue(bool value)
{
    if (value) Cmd_View->onClick();
}

// Takes a snapshot of the controls for the model. The date range, branch and flags are read each
// time View is pressed.
StatementOptions StatementWindow::options() const
{
    StatementOptions o;
    o.branchId = GetComboID(CboBranch);
    o.date1 = txtDate1->Value();
    o.date2 = txtDate2->Value();
    o.detailed = Option1[0]->value();
    o.startBalance = ChkStartBalance->value() == 1;
    o.balancesOnly = Check1->value() == 1;
    o.cards = cards;
    o.journal = journal;
    return o;
}

void StatementWindow::show(const StatementGrid& grid)
{
    // Hides the grid while it is refilled. Shown's destructor makes it visible again on every
    // exit, including an exception thrown partway through.
    Grid1->setVisible(false);
    struct Shown
    {
        ui::MSFlexGrid* g;
        ~Shown() { g->setVisible(true); }
    } shown{Grid1};
    setUpGrid();
    // Row 0 of grid is the title row. It gets its text but no colour.
    Grid1->setRows(grid.rows());
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < StatementGrid::Cols; ++c)
            Grid1->setTextMatrix(r, c, grid.text(r, c));
        if (r == 0) continue;
        // Selects columns 1 to Cols-1 of row r. Repeat fill makes the colour cover the whole
        // selection. Switching back to single fill keeps later cell settings to one cell.
        Grid1->setRow(r);
        Grid1->setCol(1);
        Grid1->setColSel(StatementGrid::Cols - 1);
        Grid1->setFillStyle(ui::MSFlexGrid::flexFillRepeat);
        Grid1->setCellForeColor(grid.color(r));
        Grid1->setFillStyle(ui::MSFlexGrid::flexFillSingle);
    }
    // Leaves the cursor on the last row, column 1.
    Grid1->setRow(grid.rows() - 1);
    Grid1->setCol(1);
}

// --- the trading statement ---

RptTradeAcc::RptTradeAcc()
    : StatementWindow(QStringLiteral("RptTradeAcc"), QStringLiteral("حســاب المتـاجــرة"))
{
    // Choosing a branch, by the user or the program, makes it the closing's current branch.
    CboBranch->onClick = [this] { ClosingBranchID() = GetComboID(CboBranch); };
}

// On failure, the rows built so far are still shown before the error propagates. On success, the
// full grid is shown.
void RptTradeAcc::build()
{
    m_model.options = options();
    try {
        m_model.build();
    } catch (...) {
        show(m_model.grid());
        throw;
    }
    show(m_model.grid());
}

// F11 prints the trading statement. Its F10 falls through the base handler unused.
int RptTradeAcc::printKey() const
{
    return KeyF11;
}

// --- the profit-and-loss statement ---

rptLostAndProfit::rptLostAndProfit()
    : StatementWindow(QStringLiteral("rptLostAndProfit"), QStringLiteral("حســاب الارباح والخسائر"))
{
    // Switching between detailed and total disables Print. This also stops the base onKeyDown from
    // printing on F10.
    for (ui::OptionButton* o : Option1)
        o->onClick = [this] { CmdPrint->setEnabled(false); };
}

void rptLostAndProfit::build()
{
    m_model.options = options();
    try {
        m_model.build();
    } catch (...) {
        show(m_model.grid());
        throw;
    }
    show(m_model.grid());
}

void rptLostAndProfit::onKeyDown(int& keyCode, int shift)
{
    // F6 views only while View is enabled. It returns so the base handler never sees the key.
    if (keyCode == KeyF6 && Cmd_View->enabled()) {
        Cmd_View->onClick();
        return;
    }
    // With Print hidden, F10 is dropped here. Every other key, including Escape and F10 with Print
    // visible, goes to the base handler.
    if (keyCode == KeyF10 && !CmdPrint->visible()) return;
    StatementWindow::onKeyDown(keyCode, shift);
}

// F10 is this window's print key, checked against CmdPrint's enabled state in the base handler.
int rptLostAndProfit::printKey() const
{
    return KeyF10;
}

} // namespace closing
