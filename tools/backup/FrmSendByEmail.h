// FrmSendByEmail: packs one data file into a container without a password, named after the file,
// in a folder the user chooses, for sending by mail.
#pragma once

#include "common/context.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "tools/backup/vqz_container.h"

#include <memory>

namespace platform {
class Connection;
}

namespace tools {

class FrmSendByEmail : public platform::ui::Form
{
    Q_OBJECT
public:
    explicit FrmSendByEmail(common::LibraryContext& ctx, QWidget* parent = nullptr);
    ~FrmSendByEmail() override;

    // Set by the caller before the window is shown.
    QString vFile;     // the data file's name with its extension
    QString vFilePath; // its folder
    bool vIsFileArchive = false;

    // "data2004.mdb" -> "DATA2004.VQZ", "DATA.OLD" -> "DATA.OLD.VQZ".
    static QString packageName(const QString& file);
    QString vPackageName;

    // Stores the data file into the working copy W: true = stored.
    bool StorePackageFile(const QString& W, const QString& vFolder, const QString& vFileName,
                          bool vIsArchive);

    platform::ui::Frame* Frame2; // the run's progress
    platform::ui::ProgressBar* ProgressBar2;
    platform::ui::Label* lblZIP; // shown while the package is compressed
    backup::ZlibTool ZlibTool1;
    platform::ui::CommandButton* CmdExit;
    platform::ui::Frame* Frame1; // the result boxes
    platform::ui::Label* Label1[3];
    platform::ui::TextBox* Text1[3];
    platform::ui::TextBox* txtBackupTo;          // not shown: the target folder
    platform::ui::CommandButton* CmdStartBackup; // not shown: its click is the run
    platform::ui::Label* lblFile;                // not shown: vFile

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void run();
    QString msg(const QString& text) const;
    int rtl() const;

    common::LibraryContext& m_ctx;
    std::shared_ptr<platform::Connection> vPackageCnn;
    bool m_ran = false;
};

// Sets the window's variables and shows it modally.
void ShowSendFileByEmail(common::LibraryContext& ctx, const QString& vFile, const QString& vFilePath,
                         bool vIsFileArchive);

} // namespace tools
