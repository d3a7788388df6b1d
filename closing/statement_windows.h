// The windows of the two statements: RptTradeAcc (trading) and rptLostAndProfit (profit and loss).
// Each shows the rows of its model (statements.h); setting Cmd_View's Value to True, clicking it or
// pressing its key runs the model's build with what the controls hold.
#pragma once

#include "closing/statements.h"
#include "platform/ui/form.h"

#include <array>

namespace dates {
class txtDate;
}
namespace platform::ui {
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class Label;
class MSFlexGrid;
class OptionButton;
} // namespace platform::ui

namespace closing {

class StatementWindow : public platform::ui::Form
{
public:
    // The cards and journal connections every build reads (empty: CompanyConnection).
    std::shared_ptr<platform::Connection> cards;
    std::shared_ptr<platform::Connection> journal;

    // Cmd_View's Value: True runs the build and returns when the grid is complete.
    void setCmdViewValue(bool value);

    dates::txtDate* txtDate1;
    dates::txtDate* txtDate2;
    platform::ui::ComboBox* CboBranch;
    std::array<platform::ui::OptionButton*, 2> Option1;
    platform::ui::CheckBox* ChkStartBalance;
    platform::ui::CheckBox* Check1;
    platform::ui::CommandButton* Cmd_View;
    platform::ui::CommandButton* CmdExit;
    platform::ui::CommandButton* CmdPrint;
    platform::ui::CommandButton* Cmd_Chart;
    platform::ui::MSFlexGrid* Grid1;
    std::array<platform::ui::Label*, 3> Label1;
    platform::ui::Frame* Frame1;
    platform::ui::Frame* Frame2;

protected:
    StatementWindow(const QString& name, const QString& caption);
    void onLoad() override;
    void onKeyDown(int& keyCode, int shift) override;

    // The options the controls hold.
    StatementOptions options() const;
    // Shows a built grid: hidden while it fills, shown at the end, on every path.
    void show(const StatementGrid& grid);
    void setUpGrid();
    virtual void build() = 0;
    virtual int printKey() const = 0;
};

class RptTradeAcc final : public StatementWindow
{
public:
    RptTradeAcc();
    const TradeAccModel& model() const { return m_model; }

protected:
    void build() override;
    int printKey() const override;

private:
    TradeAccModel m_model;
};

class rptLostAndProfit final : public StatementWindow
{
public:
    rptLostAndProfit();
    const LostAndProfitModel& model() const { return m_model; }

protected:
    void build() override;
    void onKeyDown(int& keyCode, int shift) override;
    int printKey() const override;

private:
    LostAndProfitModel m_model;
};

} // namespace closing
