// The frame shared by the hidden document entry forms through which the importer stores documents:
// the controls as value holders under their names, the grid of texts, the three buttons, and the
// operations Load, OpenMyRec, New, ClearForm, ResetGrid, SetFormState, Save, DetailRows and Exit.
// A form has no window: the importer fills its holders and presses its buttons.
#pragma once

#include "import/entry/entry_context.h"
#include "platform/core/currency.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <functional>

namespace import::entry {

// A text box or label: its text and its tag.
struct TextBox
{
    QString Text;
    QString Tag;
};

// A combo: its items and the chosen position (-1 for none).
struct ComboBox
{
    QStringList items;
    int ListIndex = -1;
    void Clear()
    {
        items.clear();
        ListIndex = -1;
    }
    void AddItem(const QString& item) { items.append(item); }
};

// The date box and the time box as the forms use them: what the importer writes (DateValue,
// TimeValue) and what is stored (Value), by the boxes' own setting rules. Like the boxes, the holders
// leave the program's calendar setting as Load put it.
struct DateBox
{
    QString DateValue;
    QString Value;
    int16_t CalendarType = 0;
    bool AutoChange = false;
    // Set CalendarType and AutoChange first: the rules use them.
    void setDateValue(const QString& text);
};
struct TimeBox
{
    QString TimeValue;
    QString Value;
    // A part beyond 16 bits raises the overflow error; the text stays stored and Value as it was.
    void setTimeValue(const QString& text);
};

// A grid of texts with one fixed header row.
class TextGrid
{
public:
    explicit TextGrid(int cols) : m_cols(cols) { setRows(2); }
    int Cols() const { return m_cols; }
    int Rows() const { return static_cast<int>(m_cells.size()); }
    void setRows(int rows); // keeps the cells of the rows that stay
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    void clearCells();
    int Row = 0;

private:
    void check(int row, int col) const;
    int m_cols;
    QVector<QStringList> m_cells;
};

// A button: enabled, visible, caption, and the handler that press() runs.
struct Button
{
    bool Enabled = true;
    bool Visible = true;
    QString Caption;
    std::function<void()> handler;
    // Runs the handler; a disabled button refuses the press with an EntryError.
    void press(const char* name);
};

// What tells the six forms apart (the frame's table of windows).
struct FormKind
{
    QString name;      // "FrmInvSales"
    QString caption;   // the window's caption
    QString header;    // header table
    QString lines;     // line table
    QString lockName;  // flag lock of LockTables
    int gridCols = 17; // 0 for the voucher forms
};

class EntryFrame
{
public:
    EntryFrame(EntryContext ctx, FormKind kind);
    virtual ~EntryFrame();
    EntryFrame(const EntryFrame&) = delete;
    EntryFrame& operator=(const EntryFrame&) = delete;

    const FormKind& kind() const { return m_kind; }
    const EntryContext& ctx() const { return m_ctx; }

    // Public values.
    int32_t vBrnID = 0;
    int32_t vCashierID = 0;
    int32_t vCustomerID = -1;

    // Controls every form has.
    TextBox txtfNo, txtNote;
    // The footer: gross total, discount box, net amount.
    TextBox lblTotal, txtDiscount2, lblAmount;
    DateBox txtDate1;
    TimeBox txtTime1;
    ComboBox CboPayment;
    TextGrid Grid1;
    Button Cmd_Add, Cmd_Save, Cmd_Exit;
    bool framesEnabled = true; // the input frames

    QString EditMode;
    QString Tag;
    bool Visible = false;

    // The company's calendar as Load read it.
    int16_t CalndrType = 0;
    bool CalndrAutoChange = false;

    // Runs once; later calls do nothing.
    void Load();
    bool isLoaded() const { return m_loaded; }
    void OpenMyRec();
    void New();
    virtual void ClearForm() = 0;
    void ResetGrid();
    void SetFormState(int state);
    int formState() const { return m_state; }

    // Save as pressing Cmd_Save does; answers the ID of the stored header.
    int64_t Save();
    // The same save with the document oldID of the form's header table replaced inside the
    // document's transaction. Forms that cannot be replaced refuse with an EntryError.
    int64_t SaveReplacing(int64_t oldID);
    // Save (oldID 0) or SaveReplacing, with the caller's own writes for the document run inside the
    // document's transaction, after the replacement and before the header, so that they commit
    // with the document or not at all (the payee's account an imported voucher needs).
    int64_t SaveWith(int64_t oldID, const std::function<void()>& callerWrites);
    // The ID of the header the last save stored (0 before any).
    int64_t savedId() const { return m_savedId; }
    // Puts the caller's stop points in place of the context's (a crash test of the caller that
    // drives the form); answers the ones it replaced, so that the caller can put them back.
    std::function<void(const char* point)> setProbe(std::function<void(const char* point)> probe)
    {
        std::swap(m_ctx.probe, probe);
        return probe;
    }

    virtual void DetailRows(int64_t id, const QString& action) = 0;
    virtual void Exit() = 0;
    virtual void txtDiscount2_KeyPress(int KeyAscii);
    virtual void Form_KeyDown(int KeyCode);

    // The box or label of this name, or nullptr (for the scripted fill).
    virtual TextBox* textBox(const QString& name);
    // A form's own public value, combo or date box of this name, or nullptr (for the scripted fill).
    virtual int32_t* publicValue(const QString& /*name*/) { return nullptr; }
    virtual ComboBox* comboBox(const QString& /*name*/) { return nullptr; }
    virtual DateBox* dateBox(const QString& /*name*/) { return nullptr; }

    // True once an Exit unloaded the form: the registry drops it.
    bool unloadRequested() const { return m_unloadRequested; }

    // The zero amount text: the amount format itself.
    QString zeroAmount() const { return m_ctx.AmountFormat; }
    QString amount(double value) const;

    // The frame's discount spread over the lines, net column N (8 or 17).
    void SpreadDiscount(double D, int N);
    // Number of passes the last spread made.
    int lastSpreadPasses() const { return m_lastPasses; }

    // The grid rows a save stores as lines, in order. The totals and the discount spread count
    // exactly these rows, so that a stored header is always the sum of its stored lines.
    QVector<int> storedLines() const;

protected:
    enum class Release { AfterHeader, AfterCommit };
    virtual Release releasePoint() const = 0;
    // Inserts the header row and answers its ID.
    virtual int64_t insertHeader() = 0;
    // Runs inside the transaction after the lines, before the commit (a balance change).
    virtual void afterLines(int64_t /*id*/) {}
    // Replaces the document oldID inside the transaction (before the new header is written).
    virtual void replaceDocument(int64_t oldID);
    // What a save leaves in the form after its commit.
    virtual void afterSave(int64_t id) = 0;
    // Where the caret would go after New: hidden forms ignore the focus.
    virtual void afterNew() {}
    // The form's own part of Load, after the frame's (its own combos and date boxes).
    virtual void afterLoad() {}
    // The form's checks before a save: they refuse with an EntryError before anything is locked.
    virtual void checkBeforeSave() {}
    // One discount spread: the percentage passes, at most 15 of them, then the completion that
    // takes what the passes left missing from the largest nets (or gives back what they took too
    // much), so that the line discounts add up to D exactly. A D above the lines' gross (the
    // document's net before the discount) is refused with an EntryError before any line changes. `write` turns a number into the
    // text of a cell (the amount format, or the plain text of the sales invoice); the completion
    // works in units of `decimals` places.
    void spread(double D, double T, int netCol, int decimals, const std::function<QString(double)>& write);
    // Whether a save stores grid row r (1 to Rows-1) as a line: here, a row whose item ID does not
    // read 0.
    virtual bool storesRow(int r) const;
    // The footer recomputed from the stored lines just before a save (the invoice forms' totals), so
    // that the header never keeps amounts the lines do not hold.
    virtual void settleTotals() {}

    // Cells and boxes read as they are stored; a value outside its column's range refuses the whole
    // document with error 6, naming the cell or box.
    double amountCell(int r, int c) const;
    double numberCell(int r, int c) const;
    int32_t longCell(int r, int c) const;
    double amountBox(const TextBox& box, const QString& name) const;
    int32_t longBox(const QString& text, const QString& name) const;
    // The sum of a column's amounts over the stored lines, and the sum of two amounts; a sum beyond
    // the currency range is refused as its footer box (`name`).
    platform::Currency columnSum(int c, const QString& name) const;
    platform::Currency addAmounts(platform::Currency a, platform::Currency b, const QString& name) const;
    // The footer as the last totals left it, exactly as the stored lines add up.
    platform::Currency m_linesTotal, m_linesDiscount, m_linesNet;

    platform::Connection& cnn() const { return m_ctx.cnn(); }
    void probe(const char* point) const
    {
        if (m_ctx.probe) m_ctx.probe(point);
    }
    void unload() { m_unloadRequested = true; }
    // Exit of the forms that ask before undoing: while a document is being entered, the undo question
    // (No keeps the entry, any other answer leaves it and the form stays); otherwise the form unloads.
    void undoOrUnload();
    // The keys of the forms that answer F2 and F5 as well as Esc: Esc presses Exit, F2 Add and F5 Save
    // while those buttons show and are enabled.
    void pressButtonKeys(int KeyCode);
    int m_lastPasses = 0;

private:
    int64_t runSave(int64_t oldID, const std::function<void()>& callerWrites = {});
    EntryContext m_ctx;
    FormKind m_kind;
    bool m_loaded = false;
    bool m_unloadRequested = false;
    int m_state = -1;
    int32_t m_openBranch = 0;
    bool m_opened = false;
    int64_t m_savedId = 0;
};

// The mid-text of an item cell that is stored as the description: what follows its first "#".
QString descriptionOf(const QString& itemText);

} // namespace import::entry
