// FrmBrowseM: controls, filling, search, unit pane, selection list and choice of the lookup window.
#include "tools/lookups/FrmBrowseM.h"

#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/recordset.h"
#include "platform/store/settings_store.h"

namespace tools::lookups {

using namespace platform::ui;
using platform::Error;
using platform::Variant;

namespace {

const QString Section = QStringLiteral("Setting");
const QString MustChoose = QStringLiteral("يجب تحديد أي بند");
constexpr int32_t ListRowColor = 0xB4FAC8;
// Widths for the unit pane's columns; setUpUnitPane and setPriceColumnsWide switch the wholesale
// and minimum-price columns between PriceWidth and the near-collapsed HiddenPriceWidth.
constexpr double UnitWidth = 2000, PriceWidth = 1545, HiddenPriceWidth = 50; // a price column as wide as its English title

// Runs f and passes over its failure (focus moves that a window not yet shown refuses).
void ignoreFailure(const std::function<void()>& f)
{
    // Catches every exception type, not only platform::Error, so nothing raised by f leaves this
    // call.
    try {
        f();
    } catch (...) {
    }
}

QString cellText(const Variant& v)
{
    // A null or empty value shows as an empty cell instead of going through CStr.
    if (v.isNull() || v.isEmpty()) return {};
    return platform::CStr(v);
}

} // namespace

// The fetched rows as the grid reads them: no copy, the recordset's own position.
class RecordsetRows : public DataGridSource
{
public:
    explicit RecordsetRows(platform::Recordset& rs) : m_rs(rs) {}
    int rowCount() const override { return int(m_rs.recordCount()); }
    int fieldIndex(const QString& name) const override { return m_rs.fieldIndex(name); }
    // Grid rows count from 0 and recordset positions from 1, so grid row 0 reads position 1.
    QString text(int row, int field) const override { return cellText(m_rs.valueAt(row + 1, field)); }
    int currentRow() const override
    {
        // Position 3 maps to grid row 2; a position of 0 or less has no row, so the grid is given
        // -1.
        const int64_t p = m_rs.absolutePosition();
        return p > 0 ? int(p - 1) : -1;
    }
    void setCurrentRow(int row) override
    {
        // Rows outside 0..rowCount()-1 are ignored; row 2 sets position 3.
        if (row >= 0 && row < rowCount()) m_rs.setAbsolutePosition(row + 1);
    }

private:
    platform::Recordset& m_rs;
};

FrmBrowseM::FrmBrowseM(const LookupLibrary& lib) : Form(QStringLiteral("FrmBrowseM")), m_lib(lib)
{
    setBorderStyle(bsFixedDialog);
    setClientSize(8340, 6000);
    setCaption(QStringLiteral("استعراض"));
    setRightToLeft(true);
    setKeyPreview(true);

    Label1[0] = addItem<Label>(QStringLiteral("Label1"), 0);
    // The two labels at the right edge reach to it, so that their captions are not cut.
    Label1[0]->move(7080, 450, 1200, 210);
    Label1[0]->setCaption(QStringLiteral("بحث عن :"));
    Label1[1] = addItem<Label>(QStringLiteral("Label1"), 1);
    Label1[1]->move(7095, 120, 1185, 240);
    Label1[1]->setCaption(QStringLiteral("البحث بـ:"));
    Label1[2] = addItem<Label>(QStringLiteral("Label1"), 2);
    Label1[2]->move(4515, 120, 885, 195);
    Label1[2]->setCaption(QStringLiteral("مطابقة :"));
    Label1[3] = addItem<Label>(QStringLiteral("Label1"), 3);
    Label1[3]->move(5775, 5670, 2400, 210);
    Label1[3]->setCaption(QStringLiteral("البنود المحددة :"));
    Combo2 = add<ComboBox>(QStringLiteral("Combo2"));
    Combo2->move(5550, 75, 1500, 315);
    Combo1 = add<ComboBox>(QStringLiteral("Combo1"));
    Combo1->move(2145, 75, 2295, 315);
    CmdFilter = add<CommandButton>(QStringLiteral("CmdFilter"));
    CmdFilter->move(30, 30, 1845, 285);
    CmdFilter->setCaption(QStringLiteral("تصفية حسب التحديد"));
    CmdFilter->setToolTipText(QStringLiteral("تصفيه حسب التحديد"));
    Text1 = add<TextBox>(QStringLiteral("Text1"));
    Text1->move(4215, 435, 2850, 285);
    Combo3 = add<ComboBox>(QStringLiteral("Combo3"));
    Combo3->move(3450, 435, 750, 315);
    Text2 = add<TextBox>(QStringLiteral("Text2"));
    Text2->move(45, 420, 3360, 285);
    DataGrid1 = add<DataGrid>(QStringLiteral("DataGrid1"));
    DataGrid1->move(60, 750, 8190, 4755);
    DataGrid1->setColumns({QString(), QString()});
    GrdUnit = add<MSFlexGrid>(QStringLiteral("GrdUnit"));
    GrdUnit->move(60, 4500, 8190, 1005);
    GrdUnit->setCols(5);
    GrdUnit->setFixedCols(0);
    GrdUnit->setRows(1);
    GrdUnit->setSelectionMode(MSFlexGrid::flexSelectionByRow);
    GrdUnit->setVisible(false);
    lblTotal = add<Label>(QStringLiteral("lblTotal"));
    lblTotal->move(90, 5580, 1935, 210);
    CmdInsert = add<CommandButton>(QStringLiteral("CmdInsert"));
    CmdInsert->move(3105, 5535, 465, 390);
    CmdInsert->setCaption(QStringLiteral("▼"));
    CmdInsert->setToolTipText(QStringLiteral("إدراج"));
    CmdRemove = add<CommandButton>(QStringLiteral("CmdRemove"));
    CmdRemove->move(2625, 5535, 465, 390);
    CmdRemove->setCaption(QStringLiteral("▲"));
    CmdRemove->setToolTipText(QStringLiteral("إزالة"));
    Grid1 = add<MSFlexGrid>(QStringLiteral("Grid1"));
    Grid1->move(60, 5940, 8190, 1650);
    Grid1->setCols(5);
    Grid1->setFixedCols(1);
    Grid1->setRows(1);
    Grid1->setSelectionMode(MSFlexGrid::flexSelectionByRow);
    cmdOK = add<CommandButton>(QStringLiteral("cmdOK"));
    cmdOK->move(1350, 7650, 1215, 360);
    cmdOK->setCaption(QStringLiteral("موافق"));
    cmdCancel = add<CommandButton>(QStringLiteral("cmdCancel"));
    cmdCancel->move(90, 7650, 1215, 360);
    cmdCancel->setCaption(QStringLiteral("إلغاء الأمر"));
    cmdCancel->setCancel(true);

    // Only controls that support the property are switched to right-to-left.
    for (Control* c : controls())
        if (c->hasRightToLeft()) c->setRightToLeft(true);
    for (Label* l : Label1)
        l->setAlignment(1);
    // The two search boxes stand out on a light background.
    Text1->setBackColor(QColor(0xFF, 0xFF, 0xE1));
    Text2->setBackColor(QColor(0xFF, 0xFF, 0xE1));

    // The short copy hides the second search box, its join choice and the whole item list with its
    // buttons, then moves the OK and Cancel buttons up to the shorter window's bottom.
    if (m_lib.shortCopy) {
        // The shorter copy has one search value and no item list: its window is the single-choice
        // one as designed.
        for (Control* c : {static_cast<Control*>(Text2), static_cast<Control*>(Combo3),
                           static_cast<Control*>(Label1[3]), static_cast<Control*>(CmdInsert),
                           static_cast<Control*>(CmdRemove), static_cast<Control*>(Grid1)})
            c->setVisible(false);
        Text1->move(2145, 435, 4920, 285);
        setOuterHeight(6700);
        cmdOK->setTop(5840);
        cmdCancel->setTop(5840);
    }

    // --- events ---
    CmdFilter->onClick = [this] { applySearch(); };
    cmdOK->onClick = [this] { ok(); };
    cmdCancel->onClick = [this] { cancel(); };
    CmdInsert->onClick = [this] { insertItem(); };
    CmdRemove->onClick = [this] { removeItem(); };
    Combo2->onClick = [this] {
        // While the entry holds filling, a change of search field only moves the focus.
        if (!m_holdFilling) FillGrid();
        ignoreFailure([this] { Text1->setFocus(); });
    };
    Combo1->onClick = [this] {
        if (!m_lib.shortCopy) ignoreFailure([this] { Text1->setFocus(); });
    };
    Combo3->onClick = [this] {
        // The and/or choice re-runs the search only once a query has been run.
        if (m_querySet) applySearch();
    };
    Text1->onGotFocus = [this] { Text1->selectAll(); };
    for (TextBox* box : {Text1, Text2}) {
        box->onKeyDown = [this, box](int& keyCode, int shift) { textKeyDown(box, keyCode, shift); };
        box->onKeyPress = [this](int& keyAscii) {
            // In the full dialog the single-quote character (ASCII 39) is dropped from both search
            // boxes.
            if (!m_lib.shortCopy && keyAscii == 39) keyAscii = 0;
        };
        box->onKeyUp = [this](int& keyCode, int) { textKeyUp(keyCode); };
    }
    DataGrid1->onRowColChange = [this] { recordMoved(); };
    DataGrid1->onColResize = [this](int) {
        // Only the full dialog saves column widths, matching restoreWidths, which only it uses.
        if (!m_lib.shortCopy) saveWidths();
    };
    DataGrid1->onDblClick = [this] { gridDoubleClick(); };
    DataGrid1->onKeyDown = [this](int& keyCode, int) {
        if (keyCode == vbKeyInsert && MultiSelect && !m_lib.shortCopy) {
            keyCode = 0;
            insertItem();
        }
    };
    DataGrid1->onKeyPress = [this](int& keyAscii) {
        if (keyAscii == vbKeyReturn) {
            keyAscii = 0;
            ok();
        }
    };
    GrdUnit->onDblClick = [this] {
        // Row 0 is the pane's title row, so only a double-click on a unit row adds an item.
        if (GrdUnit->row() >= 1) insertItem();
    };
}

// The grid keeps a pointer to m_rows, which is destroyed after this body; it is detached first.
FrmBrowseM::~FrmBrowseM()
{
    // The grid reads the rows it shows until it is told otherwise.
    DataGrid1->setSource(nullptr);
}

QString FrmBrowseM::msg(const QString& text) const
{
    return common::GetLangMsg(*m_lib.ctx, text, m_lib.kit.learn);
}

int FrmBrowseM::rtlFlags() const
{
    return int(common::MsgRtlFlags(*m_lib.ctx));
}

QString FrmBrowseM::setting(const QString& key, const QString& defaultValue) const
{
    // Each read opens the settings file at iniPath, under the "Setting" section.
    return platform::SettingsStore(m_lib.ctx->iniPath).value(Section, key, defaultValue);
}

void FrmBrowseM::saveSetting(const QString& key, const QString& value)
{
    platform::SettingsStore(m_lib.ctx->iniPath).setValue(Section, key, value);
}

// Repeats the step until it succeeds or the user answers anything but Retry. Only platform::Error
// is caught; any other exception passes to the caller.
bool FrmBrowseM::retryStep(const std::function<void()>& step)
{
    for (;;) {
        try {
            step();
            return true;
        } catch (const Error& e) {
            if (msgBox(e.description(), vbRetryCancel + rtlFlags()) != vbRetry) return false;
        }
    }
}

void FrmBrowseM::onLoad()
{
    const bool english = common::GetLanguage(*m_lib.ctx) == QLatin1String("E");
    if (m_lib.shortCopy) {
        // The shorter copy mirrors itself in English but keeps its captions.
        common::CenterForm(this);
        common::SetFormFont(*m_lib.ctx, this);
        if (english) common::MakeLTR(this, m_lib.kit);
    } else {
        common::SetUpForm(*m_lib.ctx, this, m_lib.kit);
        // A stored value of 1 turns the two grids to left-to-right, while the rest of the window
        // stays as SetUpForm left it.
        if (common::ValNum(setting(QStringLiteral("LangArb Partial"), QStringLiteral("0"))) == 1) {
            DataGrid1->setRightToLeft(false);
            Grid1->setRightToLeft(false);
        }
    }
    if (english) {
        Text1->setAlignment(0);
        Text2->setAlignment(0);
    }

    Combo1->clear();
    // The order of these three entries gives the match index that applySearch passes on as
    // SearchInput::match.
    for (const char* mode : {"أي جزء من الحقل", "بداية الحقل", "الحقل بالكامل"})
        Combo1->addItem(msg(QString::fromUtf8(mode)));
    Combo2->clear();
    // Two entries with no text: index 0 searches the number column and index 1 the name column
    // (see applySearch and FillGrid).
    Combo2->addItem(QString());
    Combo2->addItem(QString());
    Combo3->clear();
    Combo3->addItem(msg(QStringLiteral("و")));
    Combo3->addItem(msg(QStringLiteral("أو")));
    // The join starts at its first entry.
    Combo3->setListIndex(0);

    // The short copy has no item list, so its headers and the multi-select layout are never set.
    if (m_lib.shortCopy) return;
    // The fifth column has width 0 and no title; insertItem keeps each item's key in it.
    const std::array<std::pair<const char*, int>, 5> list{
        {{"م", 400}, {"رقم الصنف", 1500}, {"اسم الصنف", 3800}, {"الوحده", 1500}, {"", 0}}};
    for (int c = 0; c < 5; ++c) {
        Grid1->setColWidth(c, list[size_t(c)].second);
        Grid1->setTextMatrix(0, c, msg(QString::fromUtf8(list[size_t(c)].first)));
        // Column 1 gets alignment 0 and the others 1; the hidden key column is left alone.
        if (c < 4) Grid1->setColAlignment(c, c == 1 ? 0 : 1);
    }
    Grid1->setRow(0);
    ArrangeLayout();
}

void FrmBrowseM::onActivate()
{
    // The user types the search at once.
    ignoreFailure([this] { Text1->setFocus(); });
}

void FrmBrowseM::onUnload()
{
    saveSetting(QStringLiteral("BrowseEM1"), QString::number(Combo1->listIndex()));
    saveSetting(QStringLiteral("BrowseEM2"), QString::number(Combo2->listIndex()));
}

void FrmBrowseM::ArrangeLayout()
{
    // Every change of layout empties the item list down to its title row.
    Grid1->setRows(1);
    const bool multi = MultiSelect;
    for (Control* c : {static_cast<Control*>(Grid1), static_cast<Control*>(CmdInsert),
                       static_cast<Control*>(CmdRemove), static_cast<Control*>(Label1[3])})
        c->setVisible(multi);
    double top;
    if (multi) {
        setOuterHeight(8500);
        GrdUnit->setVisible(true);
        // The unit pane takes the grid's lower part; the grid ends where it begins.
        DataGrid1->setHeight(qMin(DataGrid1->height(), GrdUnit->top() - DataGrid1->top()));
        // Multi-select puts the buttons 50 below the item list (5940 + 1650 + 50 = 7640); single
        // choice puts them below the count (5580 + 210 + 50 = 5840).
        top = Grid1->top() + Grid1->height() + 50;
    } else {
        setOuterHeight(6700);
        top = lblTotal->top() + lblTotal->height() + 50;
    }
    cmdOK->setTop(top);
    cmdCancel->setTop(top);
    common::CenterForm(this);
}

void FrmBrowseM::setUpUnitPane()
{
    // From here on recordMoved fills the unit pane on every change of row.
    m_unitPaneShown = true;
    DataGrid1->setHeight(qMin(DataGrid1->height(), GrdUnit->top() - DataGrid1->top()));
    GrdUnit->setVisible(true);
    GrdUnit->setRows(1);
    // Any non-empty value of this setting narrows the wholesale and minimum-price columns;
    // onKeyDown toggles it.
    const bool hidden = !setting(QStringLiteral("H-CostPriceCatg"), QString()).isEmpty();
    const std::array<std::pair<const char*, double>, 5> cols{
        {{"الوحدة", UnitWidth},
         {"سعر البيع", PriceWidth},
         {"سعر الجمله", hidden ? HiddenPriceWidth : PriceWidth},
         {"أدنى سعر بيع", hidden ? HiddenPriceWidth : PriceWidth},
         {"", 0}}};
    for (int c = 0; c < 5; ++c) {
        GrdUnit->setTextMatrix(0, c, msg(QString::fromUtf8(cols[size_t(c)].first)));
        GrdUnit->setColWidth(c, cols[size_t(c)].second);
        GrdUnit->setColAlignment(c, 1);
    }
}

void FrmBrowseM::FillGrid()
{
    const int field = Combo2->listIndex();
    // Choosing a "-" entry sends the choice to index 1 instead of filling for it.
    if (field >= 0 && Combo2->list(field) == QLatin1String("-")) {
        Combo2->setListIndex(1); // its click fills the grid again
        return;
    }
    // Done's destructor clears m_filling on every way out of this method, thrown exceptions
    // included.
    m_filling = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_filling};

    DataGrid1->setDataField(0, NoColumn);
    DataGrid1->setDataField(1, NameColumn);
    // The third column is inserted only while the grid has exactly two, so repeated fillings add
    // it once; its bound field is the column parsed out of ThirdField.
    if (!ThirdField.isEmpty() && DataGrid1->columnCount() == 2) {
        const BrowseFields third = parseBrowseFields(ThirdField, QString(), QString(), QString());
        DataGrid1->insertColumn(2, ThirdTitle, third.noColumn);
        DataGrid1->setColumnAlignment(2, 2);
        if (!m_lib.shortCopy) setUpUnitPane();
    }
    // Clearing ThirdField between fillings drops the third column again.
    if (DataGrid1->columnCount() >= 3 && ThirdField.isEmpty()) DataGrid1->removeColumn(2);

    BrowseFields f;
    f.idField = IdField;
    f.nameField = NameField;
    f.noField = NoField;
    f.thirdField = ThirdField;
    f.noOrder = NoOrder;
    f.nameOrder = NameOrder;
    const bool ran = retryStep([&] {
        // A missing connection raises error 91, which goes to the Retry/Cancel prompt like any
        // other failure.
        if (!BrowseCnn) throw Error(91);
        // The grid's rows come through a read-only connection of its own to the caller's data
        // file: data files carry no password, and the lookup writes nothing.
        if (!m_gridCnn || m_gridCnn->path() != BrowseCnn->path()) {
            platform::OpenOptions options;
            options.readOnly = true;
            m_gridCnn = platform::Connection::open(BrowseCnn->path(), options);
        }
        m_sql = browseStatement(f, *m_lib.browseTable, *m_lib.browseWhere, Combo2->listIndex() == 0);
        // The statement is checked against the grid's connection before any recordset is opened on
        // it.
        checkReadOnlyStatement(*m_gridCnn, m_sql);
        auto rs = std::make_unique<platform::Recordset>(
            m_gridCnn, m_sql, m_lib.whereParams ? *m_lib.whereParams : platform::Params{});
        // The new recordset is opened before anything is released, so a failed open leaves the old
        // rows in place. The grid is then detached and m_rows dropped before m_rs is replaced,
        // because RecordsetRows holds a reference to the old recordset.
        DataGrid1->setSource(nullptr);
        m_rows.reset();
        m_rs = std::move(rs);
        m_rows = std::make_unique<RecordsetRows>(*m_rs);
        m_querySet = true;
    });
    // On Cancel the grid, count and widths are left as they were.
    if (!ran) return;
    DataGrid1->setSource(m_rows.get());
    recordMoved();
    showCount();
    if (!m_lib.shortCopy) {
        restoreWidths();
    } else {
        // The shorter copy keeps no widths: its columns open at the designed ones.
        DataGrid1->setColumnWidth(0, 2000);
        DataGrid1->setColumnWidth(1, 5500);
    }
}

void FrmBrowseM::showCount()
{
    // Before the first filling the count reads 0.
    const int64_t n = m_rs ? m_rs->recordCount() : 0;
    if (m_lib.shortCopy)
        lblTotal->setCaption(QString::number(n));
    else
        lblTotal->setCaption(msg(QStringLiteral("نتائج البحث:")) + QStringLiteral("  ") + QString::number(n) +
                             QStringLiteral("  ") + msg(QStringLiteral("بند")));
}

void FrmBrowseM::restoreWidths()
{
    const auto width = [this](const char* key, const char* def) {
        return common::ValNum(setting(QString::fromLatin1(key), QString::fromLatin1(def)));
    };
    // Three-column and two-column grids keep separate widths: keys ending in _1 for the first, _2
    // for the second.
    if (!ThirdField.isEmpty() && DataGrid1->columnCount() >= 3) {
        DataGrid1->setColumnWidth(0, width("BrowseC1_1", "1800"));
        DataGrid1->setColumnWidth(1, width("BrowseC2_1", "5000"));
        DataGrid1->setColumnWidth(2, width("BrowseC3_1", "700"));
    } else {
        DataGrid1->setColumnWidth(0, width("BrowseC1_2", "2000"));
        DataGrid1->setColumnWidth(1, width("BrowseC2_2", "5500"));
    }
}

void FrmBrowseM::saveWidths()
{
    const auto save = [this](const char* key, int col) {
        // Widths are stored rounded to whole numbers.
        saveSetting(QString::fromLatin1(key), QString::number(qRound64(DataGrid1->columnWidth(col))));
    };
    if (!ThirdField.isEmpty() && DataGrid1->columnCount() >= 3) {
        save("BrowseC1_1", 0);
        save("BrowseC2_1", 1);
        save("BrowseC3_1", 2);
    } else {
        save("BrowseC1_2", 0);
        save("BrowseC2_2", 1);
    }
}

void FrmBrowseM::applySearch()
{
    if (!m_rs) {
        showCount();
        return;
    }
    SearchInput in;
    in.text1 = Text1->text();
    in.text2 = Text2->text();
    in.field = Combo2->listIndex();
    in.match = Combo1->listIndex();
    in.joinIndex = Combo3->listIndex();
    in.shortCopy = m_lib.shortCopy;
    retryStep([&] {
        int type = 0;
        QString column;
        // Only field choices 0 and 1 name a column; any other choice gives an empty column and
        // type 0 to planSearch.
        if (in.field == 0 || in.field == 1) {
            column = in.field == 0 ? NoColumn : NameColumn;
            type = m_rs->field(column).classicType();
        }
        tools::lookups::applySearch(*m_rs, planSearch(in, column, type));
    });
    // The search changes which rows the recordset shows, so the grid is redrawn and the count
    // shown again.
    DataGrid1->refresh();
    recordMoved();
    showCount();
}

bool FrmBrowseM::hasCurrentRow() const
{
    // A row is current only when rows exist and the cursor is on one of them, not before the first
    // or after the last.
    return m_rs && m_rs->recordCount() > 0 && !m_rs->bof() && !m_rs->eof();
}

QString FrmBrowseM::currentValue(int field) const
{
    // currentValue takes a field by its index in the recordset; currentBound below takes the field
    // bound to a grid column.
    return cellText(m_rs->field(field).value());
}

QString FrmBrowseM::currentBound(int gridCol) const
{
    return cellText(m_rs->field(DataGrid1->dataField(gridCol)).value());
}

void FrmBrowseM::recordMoved()
{
    DataGrid1->syncCurrentRow();
    if (!m_unitPaneShown) return;
    // Field 0 holds the item id; with no current row, 0 is looked up.
    int32_t id = hasCurrentRow() ? int32_t(platform::Val(m_rs->field(0).value())) : 0;
    ShowUnitData(id);
}

void FrmBrowseM::ShowUnitData(int32_t& CategoryID)
{
    GrdUnit->setRows(1);
    // The units come from the library's shared connection, not from the grid's read-only one.
    platform::Recordset rs(common::sharedConnection(*m_lib.ctx, QStringLiteral("FrmBrowseM")),
                           QStringLiteral("SELECT * FROM Category WHERE CategoryID=?"),
                           {Variant(int64_t(CategoryID))});
    // An unknown id leaves the pane with its title row only.
    if (rs.eof()) return;
    // The unit name column is the language code plus "Name", e.g. "E" gives "EName".
    const QString nameField = common::GetLanguage(*m_lib.ctx) + QStringLiteral("Name");
    // Each item has five unit slots, U1 to U5, whose prices sit in columns with the same number,
    // e.g. slot 2 reads SPriceU2. An empty or zero slot adds no row.
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i);
        const Variant unit = rs.field(QStringLiteral("U") + n).value();
        if (unit.isNull() || platform::Val(unit) == 0) continue;
        const auto price = [&](const char* column) {
            return platform::Format(rs.field(QString::fromLatin1(column) + n).value(),
                                    QStringLiteral("0.00"));
        };
        const int row = GrdUnit->rows();
        GrdUnit->setRows(row + 1);
        GrdUnit->setRow(row);
        GrdUnit->setTextMatrix(row, 0,
                               common::GetFieldValue(*m_lib.ctx, QStringLiteral("Unit"), nameField,
                                                     QStringLiteral("ID = ?"), {unit}));
        GrdUnit->setTextMatrix(row, 1, price("SPriceU"));
        GrdUnit->setTextMatrix(row, 2, price("WholeSalePriceU"));
        GrdUnit->setTextMatrix(row, 3, price("LSPriceU"));
        // The hidden fifth column keeps the unit id as a whole number, e.g. "3", which insertItem
        // reads back.
        GrdUnit->setTextMatrix(row, 4, QString::number(common::ValNum(cellText(unit)), 'f', 0));
    }
    // The first unit row is selected, so an insert without a click on the pane takes that unit.
    if (GrdUnit->rows() > 1) GrdUnit->setRow(1);
}

void FrmBrowseM::moveUp()
{
    // movePrevious may reach the position before the first row; hasCurrentRow is then false until
    // the user moves down again.
    if (m_rs && m_rs->recordCount() > 0 && !m_rs->bof()) {
        m_rs->movePrevious();
        recordMoved();
    }
}

void FrmBrowseM::moveDown()
{
    if (m_rs && m_rs->recordCount() > 0 && !m_rs->eof()) {
        m_rs->moveNext();
        recordMoved();
    }
}

void FrmBrowseM::textKeyDown(TextBox*, int& keyCode, int)
{
    switch (keyCode) {
    case vbKeyUp:
        // The arrow keys are zeroed here so the text box does not act on them itself.
        keyCode = 0;
        moveUp();
        break;
    case vbKeyDown:
        keyCode = 0;
        moveDown();
        break;
    case vbKeyInsert:
        if (MultiSelect && !m_lib.shortCopy) {
            keyCode = 0;
            insertItem();
        }
        break;
    case vbKeyReturn:
        keyCode = 0;
        ok();
        break;
    default:
        break;
    }
}

void FrmBrowseM::textKeyUp(int keyCode)
{
    // In the full dialog, releasing F11, the arrows or Insert does not run the search again.
    if (!m_lib.shortCopy &&
        (keyCode == vbKeyF11 || keyCode == vbKeyDown || keyCode == vbKeyUp || keyCode == vbKeyInsert))
        return;
    // A zeroed key or a hidden window runs no search.
    if (keyCode == 0 || !isVisible()) return;
    applySearch();
}

void FrmBrowseM::onKeyDown(int& keyCode, int shift)
{
    // Only Ctrl with the key code stored under PriceKey1 (default 48) acts, and only in the full
    // dialog.
    if (m_lib.shortCopy || shift != vbCtrlMask) return;
    if (keyCode != int(common::ValNum(setting(QStringLiteral("PriceKey1"), QStringLiteral("48"))))) return;
    // A toggle: a set flag widens the two price columns and clears the setting, an unset one
    // narrows them and stores "#".
    const bool hidden = !setting(QStringLiteral("H-CostPriceCatg"), QString()).isEmpty();
    setPriceColumnsWide(hidden);
    saveSetting(QStringLiteral("H-CostPriceCatg"), hidden ? QString() : QStringLiteral("#"));
}

void FrmBrowseM::setPriceColumnsWide(bool wide)
{
    GrdUnit->setColWidth(3, wide ? PriceWidth : HiddenPriceWidth);
    GrdUnit->setColWidth(2, wide ? PriceWidth : HiddenPriceWidth);
}

void FrmBrowseM::mustChoose()
{
    msgBox(MustChoose, vbExclamation + vbMsgBoxRight + vbMsgBoxRtlReading);
    if (m_lib.shortCopy)
        ignoreFailure([this] { DataGrid1->setFocus(); });
    else
        ignoreFailure([this] { Text1->setFocus(); });
}

int FrmBrowseM::itemRows() const
{
    return Grid1->rows() - 1;
}

void FrmBrowseM::insertItem()
{
    if (m_lib.shortCopy) return;
    if (!hasCurrentRow()) {
        mustChoose();
        return;
    }
    // A first item whose key reads as zero makes the list start afresh from the title row.
    if (itemRows() > 0 && common::ValNum(Grid1->textMatrix(1, 4)) == 0) Grid1->setRows(1);
    const bool unitRow = GrdUnit->row() >= 1 && GrdUnit->rows() > 1;
    // The unit id is read from the selected unit row's hidden column; without a unit row it is
    // "0".
    const QString unitId =
        unitRow ? QString::number(common::ValNum(GrdUnit->textMatrix(GrdUnit->row(), 4)), 'f', 0)
                : QStringLiteral("0");
    const int row = Grid1->rows();
    Grid1->setRows(row + 1);
    Grid1->setRow(row);
    Grid1->setTextMatrix(row, 0, QString::number(row));
    // The key is the item id and the unit id joined by a colon, e.g. "17:3", and ok collects these
    // keys.
    Grid1->setTextMatrix(row, 4, currentValue(0) + QLatin1Char(':') + unitId);
    Grid1->setTextMatrix(row, 1, currentBound(0));
    Grid1->setTextMatrix(row, 2, currentBound(1));
    // An item without a unit row has no unit name (the pane's title is not one).
    Grid1->setTextMatrix(row, 3, unitRow ? GrdUnit->textMatrix(GrdUnit->row(), 0) : QString());
    Grid1->setTopRow(row);
    // Renumbers the list and colours its rows.
    common::FillGridSN(Grid1, false, ListRowColor);
}

void FrmBrowseM::removeItem()
{
    if (itemRows() <= 0 || Grid1->row() < 1) return;
    // The last remaining item is removed by cutting the list back to its title row.
    if (itemRows() == 1)
        Grid1->setRows(1);
    else
        Grid1->removeItem(Grid1->row());
}

void FrmBrowseM::ok()
{
    if (MultiSelect && !m_lib.shortCopy) {
        // An empty list first takes the current row; if there is still nothing, the window stays
        // open.
        if (itemRows() == 0) insertItem();
        if (itemRows() == 0) return;
        QStringList keys;
        for (int r = 1; r < Grid1->rows(); ++r) {
            const QString key = Grid1->textMatrix(r, 4);
            // Keys that read as zero are skipped; the tag is the rest joined by commas, e.g.
            // "17:3,22:0".
            if (common::ValNum(key) != 0) keys << key;
        }
        setTag(keys.join(QLatin1Char(',')));
        hide();
        return;
    }
    if (!hasCurrentRow()) {
        mustChoose();
        return;
    }
    // Single choice returns field 0 of the current row, the id, as the tag.
    setTag(currentValue(0));
    hide();
}

void FrmBrowseM::cancel()
{
    // An empty tag tells the caller that nothing was chosen.
    setTag(QString());
    hide();
}

void FrmBrowseM::gridDoubleClick()
{
    if (MultiSelect && !m_lib.shortCopy) {
        insertItem();
        return;
    }
    // The flag is set before ok runs, even if ok then finds no row and keeps the window open.
    if (!m_lib.shortCopy && m_lib.gridDblClicked) *m_lib.gridDblClicked = true;
    ok();
}

} // namespace tools::lookups
