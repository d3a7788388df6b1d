// FrmBrowseAcc: the account tree browser, the chart of accounts of the current branch as a tree
// with a search box, through which the user chooses an account.
#pragma once

#include "common/card_browse_rules.h"
#include "common/card_editor.h"
#include "common/context.h"
#include "platform/core/error.h"
#include "platform/ui/ui.h"

#include <QPointer>
#include <array>
#include <functional>

namespace common {

// The window stays loaded and hidden between choices, keeping its tree, selection, search settings
// and search flags; FillTree builds the tree again only when "ReLoadAccTree" asks for it (or when
// this window has never loaded it). The card menu's New, Edit and Delete items open the card
// editor panel (FrameAdd) or delete the selected card; the caller decides which of them are shown.
// With the cost-centre profile the same window is FrmBrowseCost: a fresh window for every call,
// its tree loaded on every activation.
class FrmBrowseAcc : public platform::ui::Form
{
public:
    explicit FrmBrowseAcc(common::LibraryContext& ctx, const CardTreeKind& kind = CardTreeKind::accounts(),
                          const QString& formName = QStringLiteral("FrmBrowseAcc"));
    ~FrmBrowseAcc() override;

    const common::LibraryContext& libraryContext() const { return m_ctx; }
    const CardTreeKind& kind() const { return m_kind; }

    // Builds the tree when "ReLoadAccTree" reads 1, or when this window has not loaded it yet.
    void FillTree();
    // Empties the tree.
    void ClearTree();
    // Selects the next node that matches the search box (the ".." button and Enter).
    void FindText();

    // The chooser's steps before showing: the card menu's items, and the initial search of the
    // text in a mode (0 none, 1 by number, 2 by name, other values the window's own mode).
    void setCardMenuVisible(bool addNew, bool edit, bool del);
    void initialSearch(int vDefault, const QString& vString);

    // The import build's branch, set by the caller before the window is shown.
    int32_t vBrnchID = 0;
    // The branch whose chart the window shows (and in which new cards go).
    int32_t branch() const;
    // The closing build: the branch the tree was last loaded for (kept equal to ClosingBranchID).
    int32_t ownBranch() const { return m_ownBranch; }
    // The stop request that Cmd_Cancel raises in the libraries' builds.
    bool stopRequested() const { return m_stopRequest; }

    // The setup build: loads the children of a node not loaded yet (a click on it), and the reload
    // that selects the stored node key again.
    void loadChildren(platform::ui::Node* node);
    void ReloadAndSelect();
    const QString& storedNodeKey() const { return m_storedKey; }

    // The closing build: the reload after a save or a deletion that selects the card in the search
    // box, loading from the data file the part of the tree that leads to it.
    void GotoAccount();

    // Whether a complete load has filled the tree in this window's life.
    bool treeLoaded() const { return m_treeLoaded; }
    // How many complete loads have filled the tree in this window's life.
    int loadCount() const { return m_loads; }
    bool searchByName() const { return Option1[0]->value(); }
    // The search flags of FindText (a restarted search, a Yes to searching without text).
    bool restartFlag() const { return m_restart; }
    bool blankSearchFlag() const { return m_blankSearch; }

    // The card editor's state: the mode ("Add", "Edit" or ""), and the card on which the last
    // add, edit or delete command was given.
    const QString& editMode() const { return m_mode; }
    int64_t keptCardId() const { return m_cardId; }
    const QString& keptCardNo() const { return m_cardNo; }
    bool editorOpen() const { return FrameAdd->visible(); }

    // --- controls, in the window's index order ---
    platform::ui::ImageList* ImageList1;
    std::array<platform::ui::Label*, 2> Label1{};
    platform::ui::TextBox* Text1;
    platform::ui::ComboBox* Combo1;
    platform::ui::Frame* Frame1;
    std::array<platform::ui::OptionButton*, 2> Option1{};
    platform::ui::CommandButton* Command4;
    platform::ui::TreeView* TreeView1;
    platform::ui::Frame* FrameAdd; // the card editor's panel
    std::array<platform::ui::Label*, 4> Label4{};
    platform::ui::TextBox* txtAccNo;
    platform::ui::TextBox* txtAccNameA;
    platform::ui::TextBox* txtAccNameE;
    platform::ui::Label* lblAccFatherNo;
    platform::ui::Label* lblAccFatherName;
    platform::ui::CommandButton* CmdSave;
    platform::ui::CommandButton* cmdCancel;
    platform::ui::PictureBox* Picture1;
    platform::ui::ProgressBar* ProgressBar1;
    platform::ui::CommandButton* Cmd_Cancel;
    platform::ui::CommandButton* Command2;
    platform::ui::CommandButton* Command1;
    platform::ui::CommandButton* CmdOptions;
    platform::ui::CommandButton* Command3;
    platform::ui::Menu* MnuAcc;
    std::array<platform::ui::Menu*, 5> MenuAcc{};

protected:
    void onLoad() override;
    void onActivate() override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    QString msg(const QString& text) const;
    int rtlFlags() const;
    QString readSetting(const QString& key, const QString& defaultValue) const;
    void writeSetting(const QString& key, const QString& value);
    void setSearchControlsEnabled(bool on);
    // Runs one step of a load. A failure passes over (error 5 before any card), or asks whether to
    // go on: true to go on, false when the user stops the load.
    template <class Step> bool loadStep(Step&& step, const QString& currentNo);
    bool askToGoOn(const platform::Error& e, const QString& currentNo);
    void loadCards(int32_t branch, const QString& language, QString& currentNo, bool& stopped);
    void selectNode(platform::ui::Node* node);
    void choose();
    void cancel();
    void reload();
    void sendKeyToTree(int keyCode);
    // Runs a command of the user's; a failure is shown in a message box.
    void runCommand(const std::function<void()>& command);

    // The card editor.
    void buildEditor();
    CardEditorModel editorModel() const;
    double number(const QString& text) const;
    void rebuildLists(const QString& accNo);
    // The closing build's loads from the data file: the distinct (fFather, AccNo) pairs of the
    // matches, then their ancestors' children added where missing. Answers whether any pair was found.
    bool loadMissingCards(const QString& condition, const platform::Variant& pattern);
    void addMissingCard(const QString& accNo, const QString& father, const QString& name,
                        const platform::Variant& haves, const platform::Variant& fType);
    // The first steps of the card menu's commands: false on the root; else keeps the card.
    bool takeSelectedCard();
    void addCard();
    void editCard();
    void deleteCard();
    void saveCard();
    void openEditor();
    void closeEditor();
    void setEditorLocks(bool open);
    void costCentreStep(int64_t parentId, int64_t newId);
    QString nameColumn() const;

    common::LibraryContext& m_ctx;
    CardTreeKind m_kind;
    bool m_treeLoaded = false;
    bool m_restart = false;
    bool m_blankSearch = false;
    bool m_stopRequest = false;
    int32_t m_ownBranch = 0;
    int m_loads = 0;
    QString m_storedKey;
    QString m_mode;
    int64_t m_cardId = 0;
    QString m_cardNo;
};

// The window a library keeps between its calls, built with the library's profile on first use and
// deleted with the application object. Each library carries its own (the common kit is linked
// into every library), so no library sees another's window.
class KeptBrowseAcc
{
public:
    explicit KeptBrowseAcc(std::function<CardTreeKind()> profile) : m_profile(std::move(profile)) {}
    ~KeptBrowseAcc();
    FrmBrowseAcc& get(LibraryContext& ctx);
    FrmBrowseAcc* window() const { return m_window.data(); }
    void unload();

private:
    std::function<CardTreeKind()> m_profile;
    QPointer<FrmBrowseAcc> m_window;
};

} // namespace common
