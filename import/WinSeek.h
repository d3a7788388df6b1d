// WinSeek: the file search dialog. It lists every folder of the computer's real file systems that
// holds a file matching its pattern, and hands back the folder the user chooses in its Tag ("" when
// the user left without a choice). It is kept loaded and hidden between uses, so a second showing
// with the same pattern still lists what the first search found.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QStringList>

namespace import {

class WinSeek : public platform::ui::Form
{
    Q_OBJECT
public:
    WinSeek();

    // The file name looked for ("Oxvant.mdb" until a caller sets another); a different pattern
    // empties the found list.
    const QString& pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);

    // Where a search starts: searchRoots() unless set (tests walk a folder of their own).
    void setSearchRoots(const QStringList& roots) { m_roots = roots; }
    QStringList roots() const;

    bool searchRunning() const { return m_running; }
    bool searching() const { return m_searching; }
    // Folders the last search could not read.
    int unreadableFolders() const { return m_unreadable; }

    platform::ui::Frame* Frame1;
    platform::ui::Label* lblfound;
    platform::ui::ListBox* lstFoundFiles;
    platform::ui::CommandButton* cmdSearch;
    platform::ui::CommandButton* CmdOK;
    platform::ui::CommandButton* cmdExit;
    platform::ui::Label* lblPath;
    platform::ui::PictureBox* Picture1;

protected:
    void onLoad() override;
    void onUnload() override;

private:
    void cmdSearch_Click();
    void CmdOK_Click();
    void cmdExit_Click();
    void startSearch();
    void stopSearch();
    void setIdleControls(bool idle);

    QString m_pattern = QStringLiteral("Oxvant.mdb");
    QStringList m_roots;
    bool m_running = false;   // SearchRunning: a search may go on
    bool m_searching = false; // a walk is under way (the button reads "stop")
    int m_unreadable = 0;
};

// The dialog the importers keep between searches, made on first use.
WinSeek& winSeek();
WinSeek* keptWinSeek();
// Unloads the kept dialog (its found list goes with it).
void unloadWinSeek();

} // namespace import
