// FrmExport: writes one branch's, or every branch's, data from the company file into six XML files
// ("A00001.EXP" to "A00006.EXP") in an export folder, for another installation to take in.
#pragma once

#include "common/context.h"
#include "platform/data/data_types.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace dates {
class txtDate;
}

namespace tools {

class FrmExport : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmExport(common::LibraryContext& ctx, QWidget* parent = nullptr);
    ~FrmExport() override;

    // The condition on the branch and the period, with "?" for the values in ExportParams. Its
    // terms name BranchID and fDate unqualified; the sales-invoice lines' query qualifies them.
    QString ExportFilter;
    platform::Params ExportParams;

    // Builds ExportFilter and ExportParams from the branch list and the two date boxes.
    void buildExportFilter();
    // Answers whether the export may go on: the folder exists (created after a Yes when missing).
    bool PrepareExportFolder();
    // Writes the file of one kind (0 to 5) to `target`; raises platform::Error on failure.
    void ExportTable(int kind, const QString& target);
    // Raises the failure to write `path`: our sentence, the path, the system's reason.
    [[noreturn]] void cannotWrite(int number, const QString& path, int error, const QString& qtWords) const;
    // The file name of a kind without its extension: 0 "A00001", 3 "A00002", ... 2 "A00006".
    static QString fileOfKind(int kind);

    platform::ui::Frame* Frame2;
    platform::ui::Label* Label2;
    platform::ui::TextBox* txtExportPath;
    platform::ui::CommandButton* CmdSaveWave;
    platform::ui::Frame* Frame1;
    dates::txtDate* txtDate1;
    dates::txtDate* txtDate2;
    platform::ui::Label* Label1[9] = {};
    platform::ui::ComboBox* CboBranch;
    platform::ui::CommandButton* cmdOK;
    platform::ui::CommandButton* cmdCancel;

protected:
    void onLoad() override;

private:
    void saveWaveClick();
    void okClick();
    QString msg(const QString& text) const;
    int rtl() const;

    common::LibraryContext& m_ctx;
};

// Shows the export window modally.
void ExportData(common::LibraryContext& ctx);

} // namespace tools
