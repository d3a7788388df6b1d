// The item-class page of the wizard and its Save.
#include "setup/wizard/FrmWizClass.h"

#include "common/checked_numbers.h"
#include "common/data_helpers.h"
#include "common/language.h"
#include "common/table_locks.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"
#include "platform/ui/twips.h"
#include "setup/account_browser.h"
#include "setup/setup_context.h"
#include "setup/wizard/wizard_state.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

namespace setup {

using namespace platform::ui;

namespace {

bool english()
{
    // True when the language code is "E"; the grid's button placement and the name columns follow
    // it.
    return common::GetLanguage(context()) == QLatin1String("E");
}

QString nameColumn()
{
    return english() ? QStringLiteral("AccNameE") : QStringLiteral("AccNameA");
}

QString cardValue(const QString& field, const QString& condition, const platform::Variant& key)
{
    // Same lookup as on the cash-box page: the key fills the first placeholder and the wizard
    // branch the second.
    return common::GetFieldValue(context(), QStringLiteral("CardAcc"), field,
                                 condition + QStringLiteral(" AND BranchID = ?"),
                                 {key, int64_t(GetWizardBranchID())});
}

QString branchCondition()
{
    // The branch ID is written into the text, for example "BranchID = 3", because GetMaxNo takes
    // its condition as a string with no bound values.
    return QStringLiteral("BranchID = %1").arg(GetWizardBranchID());
}

const QStringList& captions()
{
    // Ten row captions for grid rows 1 to 10, in the same order as linkColumns and
    // defaultAccounts.
    static const QStringList c{
        QStringLiteral("المبيعات النقدية"),    QStringLiteral("المبيعات الأجله"),
        QStringLiteral("بضاعة تحت التصريف"),   QStringLiteral("المشتريات النقدية"),
        QStringLiteral("المشتريات الآجله"),    QStringLiteral("مرتجع مبيعات نقدية"),
        QStringLiteral("مرتجع مبيعات آجله"),   QStringLiteral("مرتجع بضاعة تحت التصريف"),
        QStringLiteral("مرتجع مشتريات نقدية"), QStringLiteral("مرتجع مشتريات آجله")};
    return c;
}

// The focus goes only to a box on screen (a page still loading has none to give).
void focus(Control* c)
{
    // Both the widget and its visibility are checked, so a call during pageLoad does nothing.
    if (c->widget() && c->widget()->isVisible()) c->setFocus();
}

int64_t scalarCount(const QString& sql, const platform::Params& values)
{
    // The first value of the query read as an integer; used here for Count(*) results.
    return WizardConnection()->scalar(sql, values).toLong();
}

} // namespace

const QStringList& FrmWizClass::linkColumns()
{
    // Class columns holding the ten account links: grid row r stores its card ID in
    // linkColumns()[r-1], both when read in ViewRec and when written in saveClick.
    static const QStringList c{QStringLiteral("AccID_Cash_S"),    QStringLiteral("AccID_Credit_S"),
                               QStringLiteral("AccID_ToBill_S"),  QStringLiteral("AccID_Cash_B"),
                               QStringLiteral("AccID_Credit_B"),  QStringLiteral("AccID_Cash_SR"),
                               QStringLiteral("AccID_Credit_SR"), QStringLiteral("AccID_ToBill_SR"),
                               QStringLiteral("AccID_Cash_BR"),   QStringLiteral("AccID_Credit_BR")};
    return c;
}

const QStringList& FrmWizClass::defaultAccounts()
{
    // Account numbers that addClick looks up in the branch's chart for rows 1 to 10; 1282, 311 and
    // 321 each serve two rows.
    static const QStringList d{QStringLiteral("411"), QStringLiteral("421"),  QStringLiteral("1282"),
                               QStringLiteral("311"), QStringLiteral("321"),  QStringLiteral("511"),
                               QStringLiteral("521"), QStringLiteral("1282"), QStringLiteral("311"),
                               QStringLiteral("321")};
    return d;
}

// Builds the three labelled boxes inside Frame1, the account grid, the hidden "..." button that
// floats over the grid, its popup menu and the Add, Edit and Save buttons.
FrmWizClass::FrmWizClass(QWidget* parent)
    : WizardPage(QStringLiteral("FrmWizClass"), Buttons{true, true, false, false}, parent)
{
    Frame1 = add<Frame>(QStringLiteral("Frame1"));
    Frame1->move(120, BodyTop, PageWidth - 240, 1160);
    const QStringList labels{QStringLiteral("الرقم :"), QStringLiteral("اسم الفئة (عربي) :"),
                             QStringLiteral("اسم الفئة (انجليزي) :")};
    // Pointers to the member pointers, so the loop below fills txtfNo, txtAName and txtEName in
    // turn.
    TextBox** boxes[3] = {&txtfNo, &txtAName, &txtEName};
    const char* names[3] = {"txtfNo", "txtAName", "txtEName"};
    for (int i = 0; i < 3; ++i) {
        auto* l = add<Label>(QStringLiteral("Label%1").arg(10 + i), Frame1);
        l->move(PageWidth - 240 - 1980, 150 + i * 330, 1860, 285);
        l->setCaption(labels[i]);
        l->setRightToLeft(true);
        l->setAlignment(1);
        m_labels << l;
        *boxes[i] = add<TextBox>(QString::fromLatin1(names[i]), Frame1);
        (*boxes[i])->move(i == 0 ? PageWidth - 240 - 3300 : 240, 120 + i * 330,
                          i == 0 ? 1260 : PageWidth - 240 - 2340, 300);
        (*boxes[i])->setRightToLeft(true);
    }
    txtfNo->setMaxLength(10);
    txtAName->setMaxLength(50);
    txtEName->setMaxLength(50);

    Grid1 = add<MSFlexGrid>(QStringLiteral("Grid1"));
    Grid1->move(120, BodyTop + 1200, PageWidth - 1560, 1700);
    Grid1->setRightToLeft(true);
    // Every move in the grid (row or column change, entering a cell, a click) puts the "..."
    // button back on the current row's number cell; scrolling moves it but hides it.
    Grid1->onRowColChange = [this] { placeBrowse(true); };
    Grid1->onEnterCell = [this] { placeBrowse(true); };
    QObject::connect(Grid1->table()->verticalScrollBar(), &QScrollBar::valueChanged, this,
                     [this] { placeBrowse(false); });
    QObject::connect(Grid1->table(), &QTableWidget::cellClicked, this, [this] { placeBrowse(true); });

    CmdBrowse = add<CommandButton>(QStringLiteral("CmdBrowse"));
    CmdBrowse->move(0, 0, 300, 255);
    CmdBrowse->setCaption(QStringLiteral("..."));
    CmdBrowse->setVisible(false);
    CmdBrowse->onClick = [this] { browseClick(); };

    Mnu1 = add<Menu>(QStringLiteral("Mnu1"));
    Mnu1->setCaption(QStringLiteral("Mnu1"));
    Mnu1->setVisible(false);
    for (int i = 0; i < 3; ++i) {
        // Each item only records its index; browseClick reads m_menuChoice after popupMenu
        // returns, so it relies on the click running before then.
        Menu1[i] = addItem<Menu>(QStringLiteral("Menu1"), i, Mnu1);
        Menu1[i]->setCaption(i == 2 ? QStringLiteral("-") : QStringLiteral("Menu1"));
        Menu1[i]->onClick = [this, i] { m_menuChoice = i; };
    }

    const double bx = PageWidth - 1320;
    Cmd_Add = add<CommandButton>(QStringLiteral("Cmd_Add"));
    Cmd_Add->move(bx, BodyTop + 1200, 1200, 375);
    Cmd_Add->setCaption(QStringLiteral("جديد"));
    Cmd_Add->onClick = [this] { addClick(); };
    Cmd_Edit = add<CommandButton>(QStringLiteral("Cmd_Edit"));
    Cmd_Edit->move(bx, BodyTop + 1650, 1200, 375);
    Cmd_Edit->setCaption(QStringLiteral("تعديل"));
    Cmd_Edit->onClick = [this] { editClick(); };
    Cmd_Save = add<CommandButton>(QStringLiteral("Cmd_Save"));
    Cmd_Save->move(bx, BodyTop + 2100, 1200, 375);
    Cmd_Save->setCaption(QStringLiteral("حفظ"));
    Cmd_Save->onClick = [this] { saveClick(); };
}

FrmWizClass::~FrmWizClass() = default;

QString FrmWizClass::sortColumn() const
{
    // The language code joined to "Name": "E" gives "EName". The Class rows are sorted by it and
    // ties broken by ID.
    return common::GetLanguage(context()) + QStringLiteral("Name");
}

// Max of the field plus one, or 1 when Max finds no rows and gives null. With fNo values 1, 2 and
// 7 in the branch the answer is 8. The table, field and condition are pasted into the SQL text.
int64_t FrmWizClass::GetMaxNo(const QString& Table, const QString& Field, const QString& Condition)
{
    QString sql = QStringLiteral("SELECT Max(%1) FROM %2").arg(Field, Table);
    if (!Condition.isEmpty()) sql += QStringLiteral(" WHERE ") + Condition;
    const platform::Variant v = WizardConnection()->scalar(sql, {});
    return v.isNull() || v.isEmpty() ? 1 : int64_t(v.toDouble()) + 1;
}

// State 0 (nothing stored) enables only Add. State 1 (editing) enables only Save and opens the
// frame. State 2 (viewing) enables Add and Edit and locks the frame. State 0 leaves the frame as
// it was.
void FrmWizClass::buttonState(int state)
{
    Cmd_Add->setEnabled(state != 1);
    Cmd_Edit->setEnabled(state == 2);
    Cmd_Save->setEnabled(state == 1);
    if (state == 1) Frame1->setEnabled(true);
    if (state == 2) Frame1->setEnabled(false);
}

void FrmWizClass::clearRow(int row)
{
    // Column 2 is the account number, column 3 the card ID ("0" when there is none), column 4 the
    // account name.
    Grid1->setTextMatrix(row, 2, QString());
    Grid1->setTextMatrix(row, 3, QStringLiteral("0"));
    Grid1->setTextMatrix(row, 4, QString());
}

void FrmWizClass::setRowAccount(int row, int64_t id)
{
    // Fills all three cells of a row from one card ID, reading the number and name from the wizard
    // branch's cards.
    Grid1->setTextMatrix(row, 2, cardValue(QStringLiteral("AccNo"), QStringLiteral("ID = ?"), id));
    Grid1->setTextMatrix(row, 3, QString::number(id));
    Grid1->setTextMatrix(row, 4, cardValue(nameColumn(), QStringLiteral("ID = ?"), id));
}

void FrmWizClass::pageLoad()
{
    // Resets the edit mode and menu choice, rebuilds the 11-row by 5-column grid, shows the first
    // class of the branch, and starts a new class when the branch has none.
    m_editMode.clear();
    m_menuChoice = -1;
    Grid1->clear();
    Grid1->setCols(5);
    Grid1->setRows(11);
    Grid1->setFixedRows(1);
    Grid1->setFixedCols(1);
    // The columns fill the grid beside its vertical scroll bar: no horizontal scroll bar takes a row
    // and none of the columns is cut at the grid's edge.
    const double widths[5] = {360, 2100, 1400, 0, 1520};
    for (int c = 0; c < 5; ++c)
        Grid1->setColWidth(c, widths[c]);
    // The captions centred in their rows as the account numbers and names beside them: at the
    // top of the taller rows they would stand above their neighbours' line.
    // The row captions stand at the side the page reads from: right in Arabic, left in English.
    Grid1->setColAlignment(1, common::GetLanguage(context()) == QLatin1String("E")
                                  ? MSFlexGrid::flexAlignLeftCenter
                                  : MSFlexGrid::flexAlignRightCenter);
    Grid1->setColAlignment(2, MSFlexGrid::flexAlignLeftCenter);
    Grid1->setColAlignment(4, MSFlexGrid::flexAlignLeftCenter);
    Grid1->setTextMatrix(0, 2, lang(QStringLiteral("رقم حساب الفئة")));
    Grid1->setTextMatrix(0, 4, lang(QStringLiteral("اسم الحساب")));
    for (int r = 1; r <= 10; ++r) {
        Grid1->setTextMatrix(r, 1, lang(captions()[r - 1]));
        // Rows 1 to 6 take the height of the text boxes; rows 7 to 10 keep the grid's default
        // height.
        if (r <= 6) Grid1->setRowHeight(r, txtfNo->height());
    }
    common::FillGridSN(Grid1, false, 0xB4FAC8);

    positionOnFirst();
    buttonState(2);
    ViewRec();
    // A branch with no classes goes straight into Add mode, with number 1 and default names
    // written over what addClick filled in.
    if (scalarCount(QStringLiteral("SELECT Count(*) FROM Class WHERE BranchID = ?"),
                    {int64_t(GetWizardBranchID())}) == 0) {
        addClick();
        txtfNo->setText(QStringLiteral("1"));
        txtAName->setText(QStringLiteral("فئه1"));
        txtEName->setText(QStringLiteral("Group1"));
    }
}

void FrmWizClass::positionOnFirst()
{
    // The first class of the branch by name, or 0 when there is none; ViewRec treats 0 as "nothing
    // to show".
    m_currentId =
        WizardConnection()
            ->scalar(QStringLiteral("SELECT ID FROM Class WHERE BranchID = ? ORDER BY %1, ID LIMIT 1")
                         .arg(sortColumn()),
                     {int64_t(GetWizardBranchID())})
            .toLong();
}

// Empties the grid rows and boxes and hides the "..." button, then loads m_currentId. A missing ID
// or row sets button state 0.
void FrmWizClass::ViewRec()
{
    for (int r = 1; r <= 10; ++r)
        clearRow(r);
    placeBrowse(false);
    txtfNo->setText(QString());
    txtAName->setText(QString());
    txtEName->setText(QString());
    if (m_currentId == 0) {
        buttonState(0);
        return;
    }
    platform::Statement st(WizardConnection(),
                           QStringLiteral("SELECT fNo, AName, EName, %1 FROM Class WHERE ID = ?")
                               .arg(linkColumns().join(QStringLiteral(", "))));
    st.bind(1, m_currentId);
    if (!st.step()) {
        buttonState(0);
        return;
    }
    auto text = [&](int c) {
        const platform::Variant v = st.column(c);
        return v.isNull() || v.isEmpty() ? QString() : v.toString();
    };
    if (!text(0).isEmpty())
        txtfNo->setText(QStringLiteral("%1").arg(qint64(st.column(0).toDouble()), 4, 10, QLatin1Char('0')));
    txtAName->setText(text(1));
    txtEName->setText(text(2));
    for (int r = 1; r <= 10; ++r) {
        // Result column 2+r holds row r's link, because the SELECT lists fNo, AName and EName
        // before the ten link columns.
        const int64_t link = text(2 + r).isEmpty() ? 0 : st.column(2 + r).toLong();
        if (link == 0) continue;
        // Only a card of this branch is shown; a link elsewhere leaves its row empty.
        if (cardValue(QStringLiteral("ID"), QStringLiteral("ID = ?"), link).isEmpty()) continue;
        setRowAccount(r, link);
    }
}

void FrmWizClass::addClick()
{
    // Clears the ten rows but not txtfNo, which is replaced below by the branch's next free
    // number.
    for (int r = 1; r <= 10; ++r)
        clearRow(r);
    txtAName->setText(QString());
    txtEName->setText(QString());
    buttonState(1);
    m_editMode = QStringLiteral("Add");
    focus(txtAName);
    txtfNo->setText(
        QString::number(GetMaxNo(QStringLiteral("Class"), QStringLiteral("fNo"), branchCondition())));
    // A default account missing from the branch's chart leaves column 3 empty rather than "0".
    for (int r = 1; r <= 10 && r < Grid1->rows(); ++r) {
        const QString id =
            cardValue(QStringLiteral("ID"), QStringLiteral("AccNo = ?"), defaultAccounts()[r - 1]);
        if (id.isEmpty()) {
            Grid1->setTextMatrix(r, 3, QString());
            continue;
        }
        setRowAccount(r, int64_t(common::ValNum(id)));
    }
    Grid1->setRow(1);
}

void FrmWizClass::editClick()
{
    // Keeps the current account rows and only opens the fields; the "..." button appears on row 1.
    m_editMode = QStringLiteral("Edit");
    buttonState(1);
    focus(txtAName);
    Grid1->setRow(1);
    placeBrowse(true);
}

void FrmWizClass::placeBrowse(bool show)
{
    // The button is shown only while Save is enabled and visible, that is while a class is being
    // added or edited.
    if (!Cmd_Save->enabled() || !Cmd_Save->visible()) {
        CmdBrowse->setVisible(false);
        return;
    }
    if (!Grid1->visible()) return;
    CmdBrowse->setVisible(false);
    // The button always belongs to column 2, so the current column is moved there first.
    if (Grid1->col() != 2) Grid1->setCol(2);
    QTableWidget* t = Grid1->table();
    const QRect cell = t->visualRect(t->model()->index(Grid1->row(), 2));
    const QPoint at = t->viewport()->mapTo(t, cell.topLeft());
    // The cell's place is converted from pixels to twips, the units the controls are positioned
    // in, and then offset by the grid's own position.
    const double cellLeft = pixelsToTwips(at.x());
    const double cellTop = pixelsToTwips(at.y());
    const double cellWidth = pixelsToTwips(cell.width());
    double left = Grid1->left() + cellLeft;
    // In English the button sits at the cell's right end, otherwise at its left.
    if (english()) left += cellWidth - CmdBrowse->width();
    CmdBrowse->move(left, Grid1->top() + cellTop, CmdBrowse->width(), CmdBrowse->height());
    CmdBrowse->setVisible(show);
    if (show) CmdBrowse->widget()->raise();
}

void FrmWizClass::browseClick()
{
    m_menuChoice = -1;
    Menu1[0]->setCaption(lang(QStringLiteral("إدراج رقم حساب")));
    Menu1[1]->setCaption(lang(QStringLiteral("إزالة رقم الحساب")));
    Menu1[2]->setCaption(QStringLiteral("-"));
    // The menu opens at the "..." button; its captions are set again each time, so they follow the
    // current language.
    popupMenu(Mnu1, CmdBrowse->left(), CmdBrowse->top());
    const int row = Grid1->row();
    if (m_menuChoice == 0) {
        const QString accNo = GetAccNoFromTree(true, true, true);
        if (accNo.isEmpty()) return;
        // An account with a Haves value above 0 is refused with a message, leaving the row
        // unchanged.
        if (common::ValNum(cardValue(QStringLiteral("Haves"), QStringLiteral("AccNo = ?"), accNo)) > 0) {
            box(lang(QStringLiteral("رقم الحساب :")) + accNo + QLatin1Char('\n') +
                    lang(QStringLiteral("غير قابل للحركة")),
                vbCritical + rtlFlags());
            return;
        }
        const QString id = cardValue(QStringLiteral("ID"), QStringLiteral("AccNo = ?"), accNo);
        if (id.isEmpty()) return;
        setRowAccount(row, int64_t(common::ValNum(id)));
    } else if (m_menuChoice == 1) {
        clearRow(row);
    }
}

// Checks the number and the names, takes a lock on Class, rejects a name or number already used in
// the branch, writes the row inside a transaction, then finds the saved class again and shows it.
void FrmWizClass::saveClick()
{
    const int64_t branch = GetWizardBranchID();
    if (common::ValNum(txtfNo->text()) == 0) {
        box(lang(QStringLiteral("ادخل  الرقم")), vbInformation + rtlFlags());
        focus(txtfNo);
        return;
    }
    if (txtAName->text().isEmpty() && txtEName->text().isEmpty()) {
        box(lang(QStringLiteral("ادخل  اسم الفئة")), vbInformation + rtlFlags());
        focus(txtAName);
        return;
    }
    const bool adding = m_editMode == QLatin1String("Add");
    platform::Connection& cnn = *WizardConnection();
    const QString aName = txtAName->text(), eName = txtEName->text();
    bool inTransaction = false;
    try {
        common::ScopedTableLock lock(context(), QStringLiteral("Class"));
        // The stored values of the class being edited: keeping them is no clash.
        platform::Variant storedName, storedNo;
        // When editing, the stored name and number are read so the checks below do not count the
        // class's own values as clashes.
        if (!adding && m_currentId != 0) {
            storedName = cnn.scalar(QStringLiteral("SELECT AName FROM Class WHERE ID = ?"), {m_currentId});
            storedNo = cnn.scalar(QStringLiteral("SELECT fNo FROM Class WHERE ID = ?"), {m_currentId});
        }
        QString sql = QStringLiteral("SELECT Count(*) FROM Class WHERE BranchID = ? AND AName = ?");
        platform::Params values{branch, aName};
        if (!adding && !storedName.isNull()) {
            sql += QStringLiteral(" AND AName <> ?");
            values << storedName;
        }
        // Every early exit releases the lock before showing its message, so the lock is not held
        // while the box waits for the user.
        if (scalarCount(sql, values) > 0) {
            lock.release();
            box(lang(QStringLiteral("اسم الفئة موجود مسبقاً")), vbCritical + rtlFlags());
            focus(txtAName);
            return;
        }
        // A new class's number is taken here, under the lock, whatever was typed.
        if (adding)
            txtfNo->setText(
                QString::number(GetMaxNo(QStringLiteral("Class"), QStringLiteral("fNo"), branchCondition())));
        // The number goes into a Long column: one it cannot hold is refused before anything is
        // written, and the duplicate check compares the number as it will be stored.
        const double typed = common::ValNum(txtfNo->text());
        // A number too large for a Long column is refused before anything is written.
        if (!common::fitsLong(typed)) {
            lock.release();
            box(common::overflowText(context(), txtfNo->name(), txtfNo->text(), common::LearnRule::Always),
                vbExclamation + rtlFlags());
            focus(txtfNo);
            return;
        }
        const int64_t no = common::checkedLong(context(), typed, txtfNo->name(), txtfNo->text());
        sql = QStringLiteral("SELECT Count(*) FROM Class WHERE BranchID = ? AND fNo = ?");
        values = {branch, no};
        if (!adding && !storedNo.isNull()) {
            sql += QStringLiteral(" AND fNo <> ?");
            values << storedNo;
        }
        if (scalarCount(sql, values) > 0) {
            lock.release();
            box(lang(QStringLiteral("رقم الفئة موجود مسبقاً")), vbCritical + rtlFlags());
            focus(txtfNo);
            return;
        }
        // Fourteen values: fNo, BranchID, AName, EName, then the ID in column 3 of rows 1 to 10 in
        // linkColumns order, matching the INSERT's fourteen placeholders.
        platform::Params row{no, branch, aName, eName};
        for (int r = 1; r <= 10; ++r)
            row << int64_t(common::ValNum(Grid1->textMatrix(r, 3)));
        cnn.begin();
        inTransaction = true;
        if (adding) {
            cnn.execute(QStringLiteral("INSERT INTO Class (fNo, BranchID, AName, EName, %1) VALUES "
                                       "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                            .arg(linkColumns().join(QStringLiteral(", "))),
                        row);
        } else {
            // The join gives "AccID_Cash_S = ?, …, AccID_Credit_BR = ?", and the ID added here
            // fills the WHERE clause.
            row << m_currentId;
            cnn.execute(QStringLiteral("UPDATE Class SET fNo = ?, BranchID = ?, AName = ?, EName = ?, %1 "
                                       "WHERE ID = ?")
                            .arg(linkColumns().join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?")),
                        row);
        }
        cnn.commit();
        inTransaction = false;
        lock.release();
    } catch (const platform::Error& e) {
        // Rolls back only a transaction that has begun; errors before begin have nothing to undo.
        if (inTransaction) cnn.rollback();
        box(QString::number(e.number()) + QLatin1Char('\n') + e.description(), vbCritical + rtlFlags());
        return;
    }
    // The saved class is found again by its names, compared as values.
    m_currentId = cnn.scalar(QStringLiteral("SELECT ID FROM Class WHERE BranchID = ? AND AName = ? AND "
                                            "EName = ? ORDER BY %1, ID LIMIT 1")
                                 .arg(sortColumn()),
                             {branch, aName, eName})
                      .toLong();
    // If the row can't be found again by its names, the view falls back to the branch's first
    // class.
    if (m_currentId == 0) positionOnFirst();
    buttonState(2);
    m_editMode.clear();
    ViewRec();
}

void FrmWizClass::nextStep()
{
    // Saves first when a class is being entered; a save that fails its checks leaves Save enabled,
    // and the page stays open.
    if (Cmd_Save->enabled()) saveClick();
    if (Cmd_Save->enabled()) return;
    if (WizardPage* next = pageAfter(Form::name())) showFollowing(*next);
}

void FrmWizClass::cancelCleanUp()
{
    // Cancelling the wizard from this page closes the wizard's shared connection.
    closeWizardConnection();
}

FrmWizClass& wizClassPage()
{
    static QPointer<FrmWizClass> page;
    return keptPage(page);
}

} // namespace setup
