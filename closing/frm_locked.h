// The closing window: the new file and its dates, the branches to close, the account that takes a
// branch's result, and the closing log, four pages on top of each other. The work behind its buttons
// is the closing run (closing_run.h); the window asks its questions and shows its progress.
#pragma once

#include "closing/closing_run.h"
#include "platform/ui/form.h"

#include <QString>
#include <memory>

namespace dates {
class txtDate;
}
namespace platform::ui {
class CheckBox;
class CommandButton;
class Frame;
class Image;
class ImageList;
class Label;
class ListBox;
class PictureBox;
class ProgressBar;
class TextBox;
class TreeView;
} // namespace platform::ui

namespace closing {

class Frm_Locked : public platform::ui::Form, private ClosingQuestions
{
public:
    Frm_Locked();
    ~Frm_Locked() override;

    platform::ui::Frame* FrameWizard[4];
    platform::ui::TextBox* txtNewFile;
    dates::txtDate* txtDate1;
    dates::txtDate* txtDate2;
    platform::ui::CommandButton* CmdOk_NewFile;
    platform::ui::ListBox* lstBranch;
    platform::ui::CheckBox* chkMoveTrdeAcc;
    platform::ui::CommandButton* CmdBrnchOK;
    platform::ui::TreeView* TV_AccTradAndProft;
    platform::ui::ImageList* ImageList1;
    platform::ui::Label* Label5;
    platform::ui::Label* lblProfitTrad;
    platform::ui::CommandButton* Cmd_Card;
    platform::ui::CommandButton* OK_Balance;
    platform::ui::CommandButton* Cancel_Balance;
    platform::ui::TextBox* txtReport;
    platform::ui::CommandButton* CmdCancel;
    platform::ui::Label* lblStatus;
    platform::ui::ProgressBar* prgRun;

    // The page shown (0 to 3).
    int page() const;
    void AddToRptText(const QString& text);
    void FillTree_Credit(int32_t branchId);
    // Reads the current year into the two boxes.
    void ReadFiscalYear(const QString& filePath, dates::txtDate* start, dates::txtDate* end);

    const QString& newFilePath() const { return m_newFilePath; }
    ClosingRun* run() const { return m_run.get(); }
    // The outcome of the last run started from the branch page.
    ClosingOutcome lastOutcome() const { return m_outcome; }
    bool waiting() const { return m_waiting; }

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, bool closing) override;
    void onUnload() override;

private:
    void showPage(int p);
    bool PrepareWorkCopy();
    void CmdBrnchOK_Click();
    void OK_Balance_Click();
    void chkMoveTrdeAcc_Click();
    // Exit's steps; false when the user stays.
    bool exitSteps();

    bool confirmStart() override;
    bool carryResult(const QString& branch, platform::Currency result) override;
    bool keepTradingBalances(const QString& branch) override;
    std::optional<QString> placeResult(int32_t branchId, platform::Currency result) override;
    int confirmDropped() override;
    bool retryFiscalYear(const QString& error) override;

    std::unique_ptr<ClosingRun> m_run;
    QString m_newFilePath;
    int32_t m_currentBranchID = 0;
    platform::Currency m_netResult;
    std::optional<QString> m_placed;
    bool m_waiting = false;
    bool m_exiting = false;
    ClosingOutcome m_outcome = ClosingOutcome::NotStarted;
};

// The header picture and the tree's two images, drawn for this window.
QPixmap closingHeaderPicture();
QPixmap closingTreeImage(bool withChildren);

} // namespace closing
