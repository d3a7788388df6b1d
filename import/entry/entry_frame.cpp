#include "import/entry/entry_frame.h"

#include "controls/dates/HijriCalendar.h"
#include "controls/dates/box_rules.h"
#include "import/entry/entry_numbers.h"
#include "import/import_module.h"
#include "platform/core/conversions.h"
#include "platform/data/connection.h"
#include "platform/ui/message_box.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace import::entry {

namespace ui = platform::ui;

namespace {

// A sized text column refuses a longer text with the engine's words about its CHECK constraint
// ("CHECK constraint failed: length("note") <= 255"); the user gets our sentence in the
// interface's language instead, with the field and the most characters it takes.
std::optional<platform::Error> textTooLong(const platform::Error& e)
{
    static const QRegularExpression check(
        QStringLiteral("CHECK constraint failed: length\\(\"?([^\")]+)\"?\\) <= (\\d+)"));
    const QRegularExpressionMatch m = check.match(e.description());
    if (!m.hasMatch()) return std::nullopt;
    const QString sentence = QStringLiteral("النص أطول من عدد الأحرف المسموح به في الحقل، وأقصى عدد :");
    return platform::Error(platform::err::Overflow, import::GetLangMsg(sentence) + QLatin1Char(' ') +
                                                        m.captured(2) + QLatin1Char('\n') + m.captured(1));
}

} // namespace

// ---- holders

void DateBox::setDateValue(const QString& text)
{
    const dates::SettledDate settled = dates::settleDate(text, CalendarType, AutoChange);
    DateValue = settled.dateValue;
    Value = settled.value;
}

void TimeBox::setTimeValue(const QString& text)
{
    TimeValue = text;
    Value = dates::settleTime(text).value();
}

void TextGrid::setRows(int rows)
{
    if (rows < 0) throw EntryError(QStringLiteral("Invalid row count %1").arg(rows));
    const int old = Rows();
    m_cells.resize(rows);
    for (int r = old; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < m_cols; ++c)
            row.append(QString());
        m_cells[r] = row;
    }
    if (Row >= rows) Row = rows > 0 ? rows - 1 : 0;
}

void TextGrid::check(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= m_cols)
        throw platform::Error(381, QStringLiteral("Subscript out of range"));
}

QString TextGrid::TextMatrix(int row, int col) const
{
    check(row, col);
    return m_cells[row][col];
}

void TextGrid::setTextMatrix(int row, int col, const QString& text)
{
    check(row, col);
    m_cells[row][col] = text;
}

void TextGrid::clearCells()
{
    for (QStringList& row : m_cells)
        for (QString& cell : row)
            cell.clear();
}

void Button::press(const char* name)
{
    if (!Enabled) throw EntryError(QStringLiteral("%1 is not enabled").arg(QLatin1String(name)));
    if (handler) handler();
}

QString descriptionOf(const QString& itemText)
{
    const qsizetype hash = itemText.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : itemText.mid(hash + 1);
}

// ---- the frame

EntryFrame::EntryFrame(EntryContext ctx, FormKind kind)
    : Grid1(kind.gridCols > 0 ? kind.gridCols : 1), m_ctx(std::move(ctx)), m_kind(std::move(kind))
{
    Cmd_Add.Caption = QStringLiteral("جديد  F2");
    Cmd_Save.Caption = QStringLiteral("حفظ  F5");
    Cmd_Exit.Caption = QStringLiteral("خروج  Esc");
    Cmd_Add.handler = [this] { New(); };
    Cmd_Save.handler = [this] { Save(); };
    Cmd_Exit.handler = [this] { Exit(); };
}

EntryFrame::~EntryFrame() = default;

QString EntryFrame::amount(double value) const
{
    return amountText(value, m_ctx.AmountFormat);
}

void EntryFrame::Load()
{
    if (m_loaded) return;
    // A company row without these values counts as the Gregorian calendar without auto change.
    // A Yes/No column reads back as "True" or "False".
    const QString autoChange =
        import::GetFieldValue(QStringLiteral("SysInfo"), QStringLiteral("CalndrAutoChange"));
    CalndrAutoChange = platform::nonZero(platform::Variant(autoChange));
    const QString type = import::GetFieldValue(QStringLiteral("SysInfo"), QStringLiteral("CalndrType"));
    CalndrType = wholeNumber(type) == 1 ? 1 : 0;
    dates::setCalendarSetting(CalndrType == 1 ? dates::HijriCode : dates::GregorianCode);
    txtDate1.CalendarType = CalndrType;
    txtDate1.AutoChange = CalndrAutoChange;
    CboPayment.Clear();
    CboPayment.AddItem(import::GetLangMsg(QStringLiteral("نقدي")));
    CboPayment.AddItem(import::GetLangMsg(QStringLiteral("آجل")));
    CboPayment.ListIndex = 0;
    afterLoad();
    SetFormState(0);
    m_loaded = true;
}

void EntryFrame::OpenMyRec()
{
    // The header rows of the branch are never read: Save inserts one row and takes its ID from the
    // connection, so an import of n documents does not read n headers n times.
    m_openBranch = vBrnID;
    m_opened = true;
    EditMode.clear();
    SetFormState(2);
}

void EntryFrame::New()
{
    ClearForm();
    const QDateTime now = m_ctx.currentTime();
    const int16_t calendar = CalndrType == 1 ? dates::HijriCode : dates::GregorianCode;
    const int64_t jdn = dates::gregorianToJdn(now.date().year(), now.date().month(), now.date().day());
    txtDate1.setDateValue(dates::writeDate(jdn, dates::DateForm::Full, calendar));
    txtTime1.setTimeValue(now.time().toString(QStringLiteral("HH:mm")));
    SetFormState(1);
    EditMode = QStringLiteral("Add");
    txtfNo.Text.clear();
    afterNew();
}

void EntryFrame::ResetGrid()
{
    Grid1.clearCells();
    Grid1.setRows(2);
    Grid1.Row = 0;
}

void EntryFrame::SetFormState(int state)
{
    switch (state) {
    case 0:
    case 2:
        Cmd_Add.Enabled = true;
        Cmd_Save.Enabled = false;
        Cmd_Exit.Caption = import::GetLangMsg(QStringLiteral("خروج  Esc"));
        if (state == 2) framesEnabled = false;
        break;
    case 1:
        Cmd_Add.Enabled = false;
        Cmd_Save.Enabled = true;
        Cmd_Exit.Caption = import::GetLangMsg(QStringLiteral("تراجع Esc"));
        framesEnabled = true;
        break;
    default:
        return;
    }
    m_state = state;
}

void EntryFrame::undoOrUnload()
{
    if (Cmd_Exit.Caption != import::GetLangMsg(QStringLiteral("خروج  Esc"))) {
        namespace ui = platform::ui;
        const int answer = m_ctx.ask(import::GetLangMsg(QStringLiteral("هل تريد التراجع حقاً ؟")),
                                     ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion + m_ctx.MsgRtlFlags);
        if (answer != ui::vbNo) {
            SetFormState(2);
            EditMode.clear();
        }
        return;
    }
    unload();
}

void EntryFrame::pressButtonKeys(int KeyCode)
{
    switch (KeyCode) {
    case 27:
        Cmd_Exit.press("Cmd_Exit");
        break;
    case 113:
        if (Cmd_Add.Visible && Cmd_Add.Enabled) Cmd_Add.press("Cmd_Add");
        break;
    case 116:
        if (Cmd_Save.Visible && Cmd_Save.Enabled) Cmd_Save.press("Cmd_Save");
        break;
    default:
        break;
    }
}

TextBox* EntryFrame::textBox(const QString& name)
{
    const std::pair<const char*, TextBox*> boxes[] = {{"txtfNo", &txtfNo},
                                                      {"txtNote", &txtNote},
                                                      {"lblTotal", &lblTotal},
                                                      {"txtDiscount2", &txtDiscount2},
                                                      {"lblAmount", &lblAmount}};
    for (const auto& [n, box] : boxes)
        if (name == QLatin1String(n)) return box;
    return nullptr;
}

void EntryFrame::txtDiscount2_KeyPress(int) {}

void EntryFrame::Form_KeyDown(int) {}

void EntryFrame::replaceDocument(int64_t)
{
    throw EntryError(QStringLiteral("%1 documents are not replaced on their own").arg(m_kind.name));
}

int64_t EntryFrame::Save()
{
    return runSave(0);
}

int64_t EntryFrame::SaveReplacing(int64_t oldID)
{
    if (oldID <= 0) throw EntryError(QStringLiteral("No document %1 to replace").arg(oldID));
    return runSave(oldID);
}

int64_t EntryFrame::SaveWith(int64_t oldID, const std::function<void()>& callerWrites)
{
    if (oldID < 0) throw EntryError(QStringLiteral("No document %1 to replace").arg(oldID));
    return runSave(oldID, callerWrites);
}

int64_t EntryFrame::runSave(int64_t oldID, const std::function<void()>& callerWrites)
{
    if (!m_opened) throw EntryError(QStringLiteral("%1: OpenMyRec was not called").arg(m_kind.name));
    if (EditMode != QLatin1String("Add"))
        throw EntryError(QStringLiteral("%1: no new document to save").arg(m_kind.name));
    platform::Connection& c = cnn();
    // The form's commit must mean the document is stored: no caller's transaction around it.
    if (c.inTransaction())
        throw EntryError(QStringLiteral("%1: a transaction is already open on the importer's connection")
                             .arg(m_kind.name));

    checkBeforeSave();
    settleTotals();
    const common::LibraryContext& lib = m_ctx.library();
    common::LockTable(lib, QStringLiteral("Lock"), m_kind.lockName, m_ctx.lockServices);
    int64_t id = 0;
    try {
        c.beginImmediate();
        if (oldID != 0) {
            replaceDocument(oldID);
            probe("replaced");
        }
        if (callerWrites) callerWrites();
        id = insertHeader();
        probe("header");
        if (releasePoint() == Release::AfterHeader)
            common::LockTable(lib, QStringLiteral("UnLock"), m_kind.lockName, m_ctx.lockServices);
        DetailRows(id, QStringLiteral("SAVE"));
        afterLines(id);
        probe("balance");
        probe("commit");
        c.commit();
        probe("committed");
    } catch (...) {
        // Roll back first: a release made inside the transaction is rolled back with it.
        try {
            while (c.inTransaction())
                c.rollback();
        } catch (...) {
        }
        try {
            common::LockTable(lib, QStringLiteral("UnLock"), m_kind.lockName, m_ctx.lockServices);
        } catch (...) {
        }
        try {
            throw;
        } catch (const platform::Error& e) {
            if (const auto refusal = textTooLong(e)) throw *refusal;
            throw;
        }
    }
    if (releasePoint() == Release::AfterCommit)
        common::LockTable(lib, QStringLiteral("UnLock"), m_kind.lockName, m_ctx.lockServices);
    m_savedId = id;
    SetFormState(2);
    afterSave(id);
    return id;
}

bool EntryFrame::storesRow(int r) const
{
    // Read as the save reads it, rounded to a whole number: "0.4" is no item.
    return platform::roundHalfEven(readNumber(Grid1.TextMatrix(r, 11))) != 0;
}

QVector<int> EntryFrame::storedLines() const
{
    QVector<int> rows;
    for (int r = 1; r < Grid1.Rows(); ++r)
        if (storesRow(r)) rows.append(r);
    return rows;
}

namespace {
QString cellName(int r, int c)
{
    return QStringLiteral("Grid1(%1,%2)").arg(r).arg(c);
}
} // namespace

double EntryFrame::amountCell(int r, int c) const
{
    return checkedAmount(Grid1.TextMatrix(r, c), cellName(r, c));
}

double EntryFrame::numberCell(int r, int c) const
{
    return checkedNumber(Grid1.TextMatrix(r, c), cellName(r, c));
}

int32_t EntryFrame::longCell(int r, int c) const
{
    return checkedLong(Grid1.TextMatrix(r, c), cellName(r, c));
}

double EntryFrame::amountBox(const TextBox& box, const QString& name) const
{
    return checkedAmount(box.Text, name);
}

int32_t EntryFrame::longBox(const QString& text, const QString& name) const
{
    return checkedLong(text, name);
}

platform::Currency EntryFrame::addAmounts(platform::Currency a, platform::Currency b, const QString& name) const
{
    try {
        return a + b;
    } catch (const platform::Error&) {
        raiseOverflow(name, QStringLiteral("%1 + %2").arg(a.toString(), b.toString()));
    }
}

platform::Currency EntryFrame::columnSum(int c, const QString& name) const
{
    platform::Currency sum;
    for (int r : storedLines())
        sum = addAmounts(sum, platform::Currency::fromDouble(amountCell(r, c)), name);
    return sum;
}

void EntryFrame::spread(double D, double T, int N, int decimals, const std::function<QString(double)>& write)
{
    auto cell = [this](int r, int c) { return readNumber(Grid1.TextMatrix(r, c)); };
    auto marked = [this](int r) { return Grid1.TextMatrix(r, 0).contains(QLatin1Char('*')); };
    const QVector<int> lines = storedLines();
    // Amounts beyond the currency range are refused before the passes compute with them.
    checkedAmount(D, QStringLiteral("txtDiscount2"), plainText(D));
    checkedAmount(T, QStringLiteral("lblTotal"), plainText(T));
    for (int r : lines) {
        numberCell(r, 4);
        amountCell(r, 6);
        amountCell(r, N);
    }
    const double unit = std::pow(10.0, decimals);
    // Rounded as the cells are stored (currency amounts, a half to the even neighbour), so that
    // what the completion counts is what the save writes.
    auto units = [&](double v) { return static_cast<int64_t>(std::llround(currency(v) * unit)); };
    // What the document can carry is its net before the discount: the gross of its lines, negative
    // lines (goods taken back, credits) counted against the others. A larger discount would take
    // more than some line holds, so the document is refused before any line is changed.
    int64_t grossUnits = 0;
    for (int r : lines)
        grossUnits += units(cell(r, 6));
    if (D > 0 && units(D) > grossUnits)
        throw EntryError(import::GetLangMsg(QStringLiteral("الحسم أكبر من صافي الفاتورة")));
    // A document given without its total takes its percentages of the lines' own gross.
    if (D > 0 && !(T > 0)) T = static_cast<double>(grossUnits) / unit;

    // Each line is stored rounded to the completion's places: the discounts as they will add up.
    auto roundedSum = [&] {
        int64_t sum = 0;
        for (int r : lines)
            sum += units(cell(r, 7));
        return sum;
    };
    auto sumDiscount = [&] {
        double S = 0;
        for (int r : lines)
            S += cell(r, 7);
        return S;
    };
    auto fillActualPrices = [&] {
        for (int r : lines)
            if (cell(r, 4) > 0) Grid1.setTextMatrix(r, 13, amount(cell(r, N) / cell(r, 4)));
    };

    double p = (D != 0 && T > 0) ? D / T * 100.0 : 0.0;
    double L = 0;
    int k = 0;
    m_lastPasses = 0;
    for (;;) {
        ++m_lastPasses;
        for (int r : lines) {
            if (p == 0) {
                Grid1.setTextMatrix(r, 7, zeroAmount());
                Grid1.setTextMatrix(r, N, Grid1.TextMatrix(r, 6));
                Grid1.setTextMatrix(r, 0, QString::number(r));
            } else if (!marked(r)) {
                const double net = cell(r, N);
                const double s = readNumber(plainText(net / 100.0));
                const double n = net - readNumber(write(s * p));
                // A line's net goes from its gross towards 0 and never past it, on either side: a
                // negative line's net rises towards 0 as a positive line's falls.
                if ((net >= 0 && n < 0) || (net < 0 && n > 0)) {
                    Grid1.setTextMatrix(r, N, write(0));
                    Grid1.setTextMatrix(r, 7, write(cell(r, 6) - cell(r, N)));
                } else {
                    Grid1.setTextMatrix(r, N, write(n));
                    // The discount is taken from the gross the line shows, so that discount and net
                    // always add up to it (quantity times an unrounded price may differ from it).
                    Grid1.setTextMatrix(r, 7, write(cell(r, 6) - n));
                }
            }
            if (!marked(r) && cell(r, N) == 0)
                Grid1.setTextMatrix(r, 0, Grid1.TextMatrix(r, 0) + QLatin1Char('*'));
        }
        const double S = sumDiscount();
        if (S == 0 || !(T > S)) break;
        if (S == D) {
            // Exact as the cells read; the lines are stored at the completion's precision, where
            // their rounded discounts may still miss by a unit or two.
            if (roundedSum() != units(D)) break;
            fillActualPrices();
            return;
        }
        p = readNumber(write((D - S) / T * 100.0));
        if (!(p > 0)) break;
        if (p != L)
            L = p;
        else
            ++k;
        // The missing percentage may alternate between two values and never repeat: stop after
        // 15 passes in all.
        if (k >= 15 || m_lastPasses >= 15) break;
    }
    // However the passes ended (short of the discount, past it, or with every line at 0), the
    // lines are brought to exactly the asked discount.
    if (!(D > 0)) return;

    // Take what the passes left missing from the largest nets, or give back what they took too
    // much from the largest discounts, in units of the cells' precision, so that the line discounts
    // add up to the asked amount while every line's gross stays and no net passes 0. Lines of a
    // negative gross are left as the passes put them: the positive lines can always carry the rest,
    // since the asked discount is not above the document's net.
    int64_t missing = units(D) - roundedSum();
    if (missing == 0) return;
    QVector<int> order = lines;
    if (missing > 0) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a, N) > cell(b, N); });
        for (int r : order) {
            if (missing <= 0) break;
            const int64_t net = units(cell(r, N));
            const int64_t take = std::min(net, missing);
            if (take <= 0) continue;
            Grid1.setTextMatrix(r, N, write(static_cast<double>(net - take) / unit));
            Grid1.setTextMatrix(r, 7, write(static_cast<double>(units(cell(r, 7)) + take) / unit));
            missing -= take;
            if (!marked(r) && cell(r, N) == 0)
                Grid1.setTextMatrix(r, 0, Grid1.TextMatrix(r, 0) + QLatin1Char('*'));
        }
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a, 7) > cell(b, 7); });
        for (int r : order) {
            if (missing >= 0) break;
            if (!(cell(r, 6) > 0)) continue;
            const int64_t disc = units(cell(r, 7));
            const int64_t back = std::min(disc, -missing);
            if (back <= 0) continue;
            Grid1.setTextMatrix(r, 7, write(static_cast<double>(disc - back) / unit));
            Grid1.setTextMatrix(r, N, write(static_cast<double>(units(cell(r, N)) + back) / unit));
            missing += back;
            // A line given back some of its discount takes part in later passes again.
            if (marked(r) && cell(r, N) != 0) Grid1.setTextMatrix(r, 0, QString::number(r));
        }
    }
    if (roundedSum() == units(D)) fillActualPrices();
}

void EntryFrame::SpreadDiscount(double D, int N)
{
    const double T = readNumber(lblTotal.Text);
    // Without a total a reset leaves the lines as the caller wrote them; a discount is still spread,
    // over the lines' own gross.
    if (T == 0 && D == 0) return;
    spread(D, T, N, formatDecimals(m_ctx.AmountFormat), [this](double v) { return amount(v); });
}

} // namespace import::entry
