// FrmBrowseM: the generic lookup window over any table or join: a search by number or name over
// the fetched rows, one row chosen, or in multi-select a list of items with their units.
#pragma once

#include "common/context.h"
#include "common/form_setup.h"
#include "platform/data/data_types.h"
#include "platform/ui/ui.h"
#include "tools/lookups/browse_model.h"

#include <array>
#include <functional>
#include <memory>

namespace platform {
class Connection;
class Recordset;
} // namespace platform

namespace tools::lookups {

class RecordsetRows;

// The library state a lookup works on: the library's context (shared connection, settings name,
// language), its remembered table and condition, its double-click flag, and which copy of the
// dialog it is. The tools library's full dialog and the wizard library's shorter copy differ only
// by `shortCopy`.
struct LookupLibrary
{
    common::LibraryContext* ctx = nullptr;
    QString* browseWhere = nullptr;          // the last condition, upper case
    QString* browseTable = nullptr;          // the last table expression, upper case
    platform::Params* whereParams = nullptr; // values bound to "?" in the condition
    bool* gridDblClicked = nullptr;          // set by a single-choice double-click (full dialog only)
    bool shortCopy = false;
    common::KitVariant kit = common::ToolsKit;
};

class FrmBrowseM : public platform::ui::Form
{
public:
    explicit FrmBrowseM(const LookupLibrary& lib);
    ~FrmBrowseM() override;

    // --- input variables, set by the entry before the window loads ---
    std::shared_ptr<platform::Connection> BrowseCnn;
    QString IdField;
    QString NameField;
    QString NoField;
    QString NoColumn;
    QString NameColumn;
    QString NoOrder;
    QString NameOrder;
    QString ThirdField;
    QString ThirdTitle;
    bool MultiSelect = false;

    // Builds and runs the query and sets the grid up. Failures ask Retry or Cancel.
    void FillGrid();
    // Fills the unit pane with the units of an item.
    void ShowUnitData(int32_t& CategoryID);
    // The single-choice or multi-select layout.
    void ArrangeLayout();
    // Applies the search of the two boxes to the fetched rows. Failures ask Retry or Cancel.
    void applySearch();

    bool unitPaneShown() const { return m_unitPaneShown; }
    // The fetched rows, nullptr before the first filling.
    platform::Recordset* result() const { return m_rs.get(); }
    // The statement of the last filling.
    const QString& statement() const { return m_sql; }
    const LookupLibrary& library() const { return m_lib; }
    // While set, choosing a search field does not fill the grid (the entry fills once after it has
    // set every choice).
    void setHoldFilling(bool on) { m_holdFilling = on; }

    // --- controls, in the window's index order ---
    std::array<platform::ui::Label*, 4> Label1{};
    platform::ui::ComboBox* Combo2;
    platform::ui::ComboBox* Combo1;
    platform::ui::CommandButton* CmdFilter;
    platform::ui::TextBox* Text1;
    platform::ui::ComboBox* Combo3;
    platform::ui::TextBox* Text2;
    platform::ui::DataGrid* DataGrid1;
    platform::ui::MSFlexGrid* GrdUnit;
    platform::ui::Label* lblTotal;
    platform::ui::CommandButton* CmdInsert;
    platform::ui::CommandButton* CmdRemove;
    platform::ui::MSFlexGrid* Grid1;
    platform::ui::CommandButton* cmdOK;
    platform::ui::CommandButton* cmdCancel;

protected:
    void onLoad() override;
    void onActivate() override;
    void onUnload() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    QString msg(const QString& text) const;
    int rtlFlags() const;
    QString setting(const QString& key, const QString& defaultValue) const;
    void saveSetting(const QString& key, const QString& value);
    // Runs a step; a failure asks Retry (run it again) or Cancel (false: stop here).
    bool retryStep(const std::function<void()>& step);
    void showCount();
    void restoreWidths();
    void saveWidths();
    void setUpUnitPane();
    void setPriceColumnsWide(bool wide);
    // The current row changed, however it came about.
    void recordMoved();
    bool hasCurrentRow() const;
    QString currentValue(int field) const;
    QString currentBound(int gridCol) const;
    void moveUp();
    void moveDown();
    void textKeyDown(platform::ui::TextBox* box, int& keyCode, int shift);
    void textKeyUp(int keyCode);
    void mustChoose();
    void insertItem();
    void removeItem();
    int itemRows() const;
    void ok();
    void cancel();
    void gridDoubleClick();

    LookupLibrary m_lib;
    std::shared_ptr<platform::Connection> m_gridCnn; // the grid's own read-only connection
    std::unique_ptr<platform::Recordset> m_rs;
    std::unique_ptr<RecordsetRows> m_rows;
    QString m_sql;
    bool m_unitPaneShown = false;
    bool m_querySet = false;
    bool m_holdFilling = false;
    bool m_filling = false;
};

} // namespace tools::lookups
