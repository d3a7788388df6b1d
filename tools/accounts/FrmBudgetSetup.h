// FrmBudgetSetup: the choice of the account cards that a branch's balance sheet shows on its credit
// and debit sides, one page per side with the side's chart and its chosen cards.
#pragma once

#include "common/context.h"
#include "platform/data/data_types.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/tree_view.h"
#include "tools/accounts/budget_setup_model.h"

#include <array>
#include <memory>

namespace tools::accounts {

class FrmBudgetSetup : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmBudgetSetup(common::LibraryContext& ctx);
    ~FrmBudgetSetup() override;

    // The branch whose cards are set up; set before the window is shown.
    int32_t vBranchID = 0;

    // Fills a tree from the rows of a statement (AccNo, AccNameA, AccNameE, fFather, Haves) under a
    // root node with the title. Every row finds its parent whatever order the rows come in; a row
    // that cannot be placed asks whether to go on.
    void FillTree(const QString& sql, const platform::Params& params, platform::ui::TreeView* tree,
                  const QString& title);

    BudgetSetupModel* model() const { return m_model.get(); }

    // --- controls, in the window's index order ---
    platform::ui::ImageList* ImageList1;
    platform::ui::TabStrip* TabStrip1;
    std::array<platform::ui::Frame*, 2> Frame1{};
    // Member 0 the side's chart, member 1 its chosen cards; TreeView2 the credit side.
    std::array<platform::ui::TreeView*, 2> TreeView2{};
    std::array<platform::ui::TreeView*, 2> TreeView1{};
    std::array<platform::ui::Label*, 5> Label1{};
    platform::ui::CommandButton *CmdCreditAdd, *CmdCreditRemove, *CmdDebitAdd, *CmdDebitRemove;
    platform::ui::CommandButton *Cmd_Save, *CmdExit;
    platform::ui::PictureBox* Picture1;
    platform::ui::ProgressBar* ProgressBar1;

protected:
    void onLoad() override;
    void onActivate() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    struct Side
    {
        bool credit;
        std::array<platform::ui::TreeView*, 2> trees;
        QString title;
    };
    Side side(bool credit) const;
    void showPage(int tab);
    void fillSide(bool credit);
    void addCard(bool credit);
    void removeCard(bool credit);
    void save();
    // The card of the selected node of a tree; empty (after telling the user) for the root.
    QString chosenCard(platform::ui::TreeView* tree);
    bool askToGoOn(const QString& accNo, int number, const QString& description);
    // Runs a command of the user's; a failure is shown in a message box.
    void runCommand(const std::function<void()>& command);
    QString langMsg(const QString& text) const;
    int ask(const QString& text);
    bool english() const;

    common::LibraryContext& m_ctx;
    std::unique_ptr<BudgetSetupModel> m_model;
};

} // namespace tools::accounts
