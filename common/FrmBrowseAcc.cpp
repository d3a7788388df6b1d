// FrmBrowseAcc: controls, loading of the tree, search and choice of the account tree browser.
#include "common/FrmBrowseAcc.h"

#include "common/card_editor.h"
#include "common/card_images.h"
#include "common/card_trees.h"
#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/store/settings_store.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <deque>

namespace common {

using namespace platform::ui;
using platform::Error;
using platform::Variant;
namespace bs = browse_settings;
using Build = CardTreeKind::Build;

namespace {

// Error numbers this file compares against or raises: askToGoOn passes over the first during a
// load, and editCard, deleteCard and deleteCard's refusal handler raise the second when the card
// is gone.
constexpr int ErrInvalidProcedureCall = 5;
constexpr int ErrNoCurrentRecord = 3021;
// The tree's height beside the closed editor and below the open one.
constexpr double TreeHeight = 5555;
// Worked through: the editor panel spans 1260 to 1260 + 1805 = 3065, so the editing tree runs from
// 3065 to 3065 + 3750 = 6815, the same bottom as the closed layout's 1260 + 5555, just above the
// buttons at 6960.
constexpr double TreeHeightEditing = 3750;

// A search text as a LIKE pattern's literal part (with ESCAPE '\\').
QString likeLiteral(const QString& text)
{
    // Each backslash, percent sign and underscore gets a backslash before it, so the text matches
    // only itself; for example 10_% becomes 10\_\%. The callers add the % wildcards around the
    // result themselves.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// Focusing a control of a window that is not on screen fails; the command goes on without it.
void focusIfShown(Control* c)
{
    try {
        c->setFocus();
    } catch (const Error&) {
    }
}

} // namespace

// Builds every control in code, then wires the events. The kind supplies the captions and images,
// decides which build's behaviour applies, and gives the hooks that replace the library defaults.
FrmBrowseAcc::FrmBrowseAcc(common::LibraryContext& ctx, const CardTreeKind& kind, const QString& formName)
    : Form(formName), m_ctx(ctx), m_kind(kind)
{
    // The window as designed, in Arabic and right to left; loading mirrors and translates it for
    // English.
    setBorderStyle(bsFixedDialog);
    setClientSize(6480, 7515);
    setCaption(QStringLiteral("استعراض"));
    setRightToLeft(true);
    setWindowIcon(QIcon(browseIcon()));
    setKeyPreview(true);

    // The image list must exist before the tree is given it below; plainImages picks the image set
    // and, further down, which expand and collapse handlers are installed.
    ImageList1 = add<ImageList>(QStringLiteral("ImageList1"));
    fillCardImages(ImageList1, m_kind.plainImages);

    // Label1, Option1, Label4 and MenuAcc are control arrays: each element is added under the
    // shared name with its own index.
    Label1[0] = addItem<Label>(QStringLiteral("Label1"), 0);
    Label1[0]->move(5160, 165, 1200, 285);
    Label1[0]->setCaption(QStringLiteral("البحث عن:"));
    Text1 = add<TextBox>(QStringLiteral("Text1"));
    Text1->move(1980, 120, 3120, 315);
    Text1->setToolTipText(QStringLiteral("Enter أدخل النص ثم اصغط"));
    // Its two entries are added in onLoad; FindText treats index 0 as a starts-with search and any
    // other index as a contains search.
    Combo1 = add<ComboBox>(QStringLiteral("Combo1"), Container{}, ComboBox::DropDownList);
    Combo1->move(120, 120, 1800, 315);

    Frame1 = add<Frame>(QStringLiteral("Frame1"));
    Frame1->move(1020, 525, 5340, 615);
    Frame1->setCaption(QStringLiteral("طريقة البحث:"));
    // Option1[0] carries the by-name caption and Option1[1] the by-number one; onLoad checks one
    // of them from the saved BrowseByName setting.
    Option1[0] = addItem<OptionButton>(QStringLiteral("Option1"), 0, Frame1);
    Option1[0]->move(2760, 240, 2460, 285);
    Option1[0]->setCaption(m_kind.byNameCaption);
    Option1[1] = addItem<OptionButton>(QStringLiteral("Option1"), 1, Frame1);
    Option1[1]->move(180, 240, 2460, 285);
    Option1[1]->setCaption(m_kind.byNumberCaption);
    // Command4 is the find button; Enter in Text1 runs the same FindText.
    Command4 = add<CommandButton>(QStringLiteral("Command4"));
    Command4->move(120, 645, 780, 390);
    Command4->setCaption(QStringLiteral(".."));

    TreeView1 = add<TreeView>(QStringLiteral("TreeView1"));
    // Its height of 5555 equals TreeHeight, the height closeEditor restores.
    TreeView1->move(120, 1260, 6240, 5555);
    TreeView1->setImageList(ImageList1);
    TreeView1->setHideSelection(false);

    // The card editor's panel takes the top of the tree's place while a card is edited.
    FrameAdd = add<Frame>(QStringLiteral("FrameAdd"));
    FrameAdd->move(120, 1260, 6240, 1805);
    FrameAdd->setVisible(false);
    // buildEditor must run here, before the alignment loop that reaches Label4 and the parent
    // labels, and before the event wiring that assigns CmdSave and cmdCancel handlers.
    buildEditor();

    // The loading panel lies over the middle of the tree and is shown only while loading.
    Picture1 = add<PictureBox>(QStringLiteral("Picture1"));
    // Picture1 holds ProgressBar1, Label1[1] and Cmd_Cancel; FillTree and loadMissingCards show it
    // while they run and hide it when they finish.
    Picture1->move(840, 3120, 4800, 1500);
    Picture1->setBorderStyle(1);
    Picture1->setVisible(false);
    ProgressBar1 = add<ProgressBar>(QStringLiteral("ProgressBar1"), Picture1);
    ProgressBar1->move(120, 540, 4500, 300);
    // The loaders write whole percentages, so the bar's range is 0 to 100.
    ProgressBar1->setMin(0);
    ProgressBar1->setMax(100);
    Label1[1] = addItem<Label>(QStringLiteral("Label1"), 1, Picture1);
    Label1[1]->move(120, 150, 4500, 285);
    Label1[1]->setAlignment(2);
    Cmd_Cancel = add<CommandButton>(QStringLiteral("Cmd_Cancel"), Picture1);
    Cmd_Cancel->move(1650, 960, 1440, 405);
    Cmd_Cancel->setCaption(QStringLiteral("إلغاء الأمر"));

    // Command2 is OK (choose), Command1 cancels, CmdOptions pops up the card menu and Command3
    // reloads the tree; onKeyDown maps F5 to Command2 and Esc to Command1.
    Command2 = add<CommandButton>(QStringLiteral("Command2"));
    Command2->move(4920, 6960, 1440, 435);
    Command2->setCaption(QStringLiteral("&موافق  F5"));
    Command1 = add<CommandButton>(QStringLiteral("Command1"));
    Command1->move(3360, 6960, 1440, 435);
    Command1->setCaption(QStringLiteral("إلغاء الأمر  Esc"));
    CmdOptions = add<CommandButton>(QStringLiteral("CmdOptions"));
    CmdOptions->move(1800, 6960, 1440, 435);
    CmdOptions->setCaption(QStringLiteral("إختيارات"));
    Command3 = add<CommandButton>(QStringLiteral("Command3"));
    Command3->move(120, 6960, 600, 435);
    Command3->setPicture(reloadPicture());
    Command3->setToolTipText(QStringLiteral("إعادة تحميل الدليل الحسابات"));

    // The card menu pops up over the tree; its New, Edit and Delete commands belong to the editor.
    MnuAcc = add<Menu>(QStringLiteral("MnuAcc"));
    MnuAcc->setCaption(QStringLiteral("MnuAcc"));
    MnuAcc->setVisible(false);
    const QStringList items{QStringLiteral("جديد"), QStringLiteral("تعديل"), QStringLiteral("حذف"),
                            QStringLiteral("-"), QStringLiteral("إلغاء الأمر")};
    // Five entries: New, Edit and Delete at indices 0 to 2, which setEditorLocks and
    // setCardMenuVisible address by index, then a separator and Cancel.
    for (int i = 0; i < int(items.size()); ++i) {
        MenuAcc[size_t(i)] = addItem<Menu>(QStringLiteral("MenuAcc"), i, MnuAcc);
        MenuAcc[size_t(i)]->setCaption(items[i]);
    }

    // Every control that supports right to left is switched to it; the calls that follow then give
    // alignment 1 to the captions and boxes that need it.
    for (Control* c : controls())
        if (c->hasRightToLeft()) c->setRightToLeft(true);
    Label1[0]->setAlignment(1);
    Option1[0]->setAlignment(1);
    Option1[1]->setAlignment(1);
    Text1->setAlignment(1);
    // The editor's captions and the parent's number and name read from the right.
    for (Label* l : {Label4[0], Label4[1], Label4[2], Label4[3], lblAccFatherNo, lblAccFatherName})
        l->setAlignment(1);

    // --- events ---
    // A command that fails shows its error here, so that nothing escapes into the event loop.
    const auto guarded = [this](std::function<void()> f) {
        // Each handler is moved into a lambda that calls runCommand, so a platform::Error from the
        // handler becomes a message box instead of leaving the handler.
        return [this, f = std::move(f)] { runCommand(f); };
    };
    Command4->onClick = guarded([this] { FindText(); });
    Command2->onClick = guarded([this] { choose(); });
    Command1->onClick = guarded([this] { cancel(); });
    Command3->onClick = guarded([this] { reload(); });
    Cmd_Cancel->onClick = guarded([this] {
        // The button is disabled at once, so a second press does nothing until a load enables it
        // again.
        Cmd_Cancel->setEnabled(false);
        // The libraries' builds only raise the stop request; a load hides the panel.
        if (m_kind.cancelSetsStopRequest)
            m_stopRequest = true;
        else
            Picture1->setVisible(false);
    });
    CmdOptions->onClick =
        guarded([this] { popupMenu(MnuAcc, CmdOptions->left(), CmdOptions->top() + CmdOptions->height()); });
    // Selecting all on focus lets a newly typed search text replace the old one.
    Text1->onGotFocus = [this] { Text1->selectAll(); };
    Text1->onKeyDown = [this](int& keyCode, int) {
        switch (keyCode) {
        case vbKeyReturn:
            // Setting keyCode to 0 consumes the key, so Enter runs the search and never reaches
            // the box itself.
            keyCode = 0;
            runCommand([this] { FindText(); });
            break;
        case vbKeyUp:
        case vbKeyDown:
        case vbKeyLeft:
        case vbKeyRight: {
            // The closing build leaves arrow keys to the search box; the other builds move the
            // tree's selection while the caret stays in Text1.
            if (m_kind.build == Build::Closing) break;
            const int code = keyCode;
            keyCode = 0;
            runCommand([this, code] { sendKeyToTree(code); });
            break;
        }
        default:
            break;
        }
    };
    TreeView1->onMouseDown = [this](int button, int, double, double) {
        // Only the right button opens the menu, and only in kinds with rightClickMenu; this popup
        // gets no position, whereas CmdOptions passes the button's bottom-left corner.
        if (button == vbRightButton && m_kind.rightClickMenu) runCommand([this] { popupMenu(MnuAcc); });
    };
    // A double click chooses the node just as OK does, except in the closing build.
    TreeView1->onDblClick = guarded([this] {
        if (m_kind.build != Build::Closing) choose();
    });
    if (m_kind.plainImages) {
        // A folder shows "Open" while expanded and "Close" while collapsed, whatever it showed.
        TreeView1->onExpand = [](Node* n) {
            // Only nodes with children change image; a leaf keeps its own.
            if (n->children() > 0) n->setImage(QStringLiteral("Open"));
        };
        TreeView1->onCollapse = [](Node* n) {
            if (n->children() > 0) n->setImage(QStringLiteral("Close"));
        };
    } else {
        // The coloured images come in expanded and collapsed variants; the key helpers map the
        // node's current key to its counterpart.
        TreeView1->onExpand = [](Node* n) { n->setImage(expandedImageKey(n->image())); };
        TreeView1->onCollapse = [](Node* n) { n->setImage(collapsedImageKey(n->image())); };
    }
    // Only the setup build loads children on click; loadChildren returns at once for nodes that
    // already have children or do not show Close.
    if (m_kind.build == Build::Setup) TreeView1->onNodeClick = [this](Node* n) { loadChildren(n); };

    // New, Edit and Delete from the card menu, and the editor's two buttons, all run through
    // runCommand.
    MenuAcc[0]->onClick = guarded([this] { addCard(); });
    MenuAcc[1]->onClick = guarded([this] { editCard(); });
    MenuAcc[2]->onClick = guarded([this] { deleteCard(); });
    CmdSave->onClick = guarded([this] { saveCard(); });
    cmdCancel->onClick = guarded([this] { closeEditor(); });
}

// Lays out the card editor inside FrameAdd in four rows at 240, 660, 1050 and 1440; the captions
// sit 30 below their row's top, level with the 315-high boxes beside them.
void FrmBrowseAcc::buildEditor()
{
    // The panel's controls, laid out right to left as the window is: captions on the right, the
    // boxes to their left, the two buttons beside the number.
    const QList<double> rows{240, 660, 1050, 1440};
    for (int i = 0; i < 4; ++i) {
        Label4[size_t(i)] = addItem<Label>(QStringLiteral("Label4"), i, FrameAdd);
        Label4[size_t(i)]->move(4200, rows[i] + 30, 1920, 285);
        // QList::value gives an empty caption when the kind supplies fewer than four labels.
        Label4[size_t(i)]->setCaption(m_kind.editorLabels.value(i));
    }
    txtAccNo = add<TextBox>(QStringLiteral("txtAccNo"), FrameAdd);
    txtAccNo->move(2640, rows[0], 1500, 315);
    // The length limits cap what can be typed into the number and the two names.
    txtAccNo->setMaxLength(12);
    txtAccNameA = add<TextBox>(QStringLiteral("txtAccNameA"), FrameAdd);
    txtAccNameA->move(120, rows[1], 4020, 315);
    txtAccNameA->setMaxLength(60);
    txtAccNameE = add<TextBox>(QStringLiteral("txtAccNameE"), FrameAdd);
    txtAccNameE->move(120, rows[2], 4020, 315);
    txtAccNameE->setMaxLength(60);
    lblAccFatherNo = add<Label>(QStringLiteral("lblAccFatherNo"), FrameAdd);
    lblAccFatherNo->move(3120, rows[3] + 30, 1020, 285);
    lblAccFatherName = add<Label>(QStringLiteral("lblAccFatherName"), FrameAdd);
    lblAccFatherName->move(120, rows[3] + 30, 2940, 285);
    CmdSave = add<CommandButton>(QStringLiteral("CmdSave"), FrameAdd);
    // Both buttons start 30 above the number row, so their 375 height spans the box's 315 plus 30
    // on either side.
    CmdSave->move(1320, rows[0] - 30, 1200, 375);
    CmdSave->setCaption(QStringLiteral("حفظ"));
    // Enter in the panel's boxes saves the card; the button is pressed only while the panel shows.
    CmdSave->setDefault(true);
    cmdCancel = add<CommandButton>(QStringLiteral("cmdCancel"), FrameAdd);
    cmdCancel->move(120, rows[0] - 30, 1080, 375);
    cmdCancel->setCaption(QStringLiteral("إلغاء الأمر"));
}

// Chooses the branch whose cards the window shows and edits. The import build uses vBrnchID, and
// the closing build uses the branch it last loaded for (see onActivate). Every other build uses
// the kind's branchSource hook or, without one, GetLastBranch.
int32_t FrmBrowseAcc::branch() const
{
    switch (m_kind.build) {
    case Build::Import:
        return vBrnchID;
    case Build::Closing:
        return m_ownBranch;
    default:
        return m_kind.branchSource ? m_kind.branchSource() : common::GetLastBranch(m_ctx);
    }
}

// A fresh model is built for every command, so each one picks up the current branch and the kind's
// numbering rules at that moment.
CardEditorModel FrmBrowseAcc::editorModel() const
{
    CardEditorModel model(m_ctx, m_kind.isAccCard, branch());
    model.setNumberTakenInAnyBranch(m_kind.numberTakenInAnyBranch);
    model.setFirstChildIsOne(m_kind.firstChildIsOne);
    model.setStripsThousands(m_kind.stripsThousands);
    return model;
}

double FrmBrowseAcc::number(const QString& text) const
{
    // Turns text into a number: ValNum when the kind sets stripsThousands, Val otherwise. Saved
    // settings are read through it too.
    return m_kind.stripsThousands ? common::ValNum(text) : platform::Val(text);
}

// Rebuilds the lists kept for accNo after a save, by one of three paths: the kind's own hook with
// the progress bar, a direct UpdateSubCardsID call for the closing build, or the editor model.
void FrmBrowseAcc::rebuildLists(const QString& accNo)
{
    // ControlProgress adapts ProgressBar1 for the hook and the model; the closing path passes a
    // null progress object instead.
    common::ControlProgress progress(ProgressBar1);
    if (m_kind.rebuildLists) {
        m_kind.rebuildLists(accNo, branch(), &progress);
    } else if (m_kind.build == Build::Closing) {
        // The closing run rebuilds the year copy's lists without a flag lock or a progress bar.
        common::LockServices noLock;
        noLock.takeFlagLock = false;
        common::UpdateSubCardsID(m_ctx, accNo, branch(), false, static_cast<common::CardProgress*>(nullptr),
                                 m_kind.isAccCard, noLock);
    } else {
        editorModel().rebuildLists(accNo, &progress);
    }
}

// The name column that matches the interface language: English reads AccNameE, every other
// language AccNameA.
QString FrmBrowseAcc::nameColumn() const
{
    return common::GetLanguage(m_ctx) == QLatin1String("E") ? QStringLiteral("AccNameE")
                                                            : QStringLiteral("AccNameA");
}

// Records the selected card for the card commands: its number from the node key and its id from
// the model. The root and an empty selection are refused with the kind's message, and the result
// is false.
bool FrmBrowseAcc::takeSelectedCard()
{
    Node* n = TreeView1->selectedItem();
    if (!n || n->key() == RootKey) {
        msgBox(msg(m_kind.commandOnRootMessage), vbInformation + rtlFlags());
        return false;
    }
    m_cardNo = nodeNumber(n->key());
    m_cardId = editorModel().cardId(m_cardNo);
    return true;
}

// open disables New, Edit and Delete and every control that could change the selection or close
// the window, so saveCard can take the selected node as the parent. Closing the editor enables
// them all again.
void FrmBrowseAcc::setEditorLocks(bool open)
{
    for (int i = 0; i < 3; ++i)
        MenuAcc[size_t(i)]->setEnabled(!open);
    // The find button goes with the search box: a search has nothing to show while the tree is
    // locked.
    for (Control* c :
         {static_cast<Control*>(TreeView1), static_cast<Control*>(Text1), static_cast<Control*>(Combo1),
          static_cast<Control*>(Command3), static_cast<Control*>(Command1), static_cast<Control*>(Command2),
          static_cast<Control*>(Command4)})
        c->setEnabled(!open);
}

void FrmBrowseAcc::openEditor()
{
    FrameAdd->setVisible(true);
    // The tree moves down to start at the panel's bottom edge and shrinks to TreeHeightEditing, so
    // both layouts end on the same line.
    TreeView1->move(TreeView1->left(), FrameAdd->top() + FrameAdd->height(), TreeView1->width(),
                    TreeHeightEditing);
    setEditorLocks(true);
}

void FrmBrowseAcc::closeEditor()
{
    FrameAdd->setVisible(false);
    // Back to the panel's own top, 1260, which is where the constructor places the tree.
    TreeView1->move(TreeView1->left(), FrameAdd->top(), TreeView1->width(), TreeHeight);
    setEditorLocks(false);
}

// Opens the editor to add a child of the selected card, with the number the model proposes and the
// parent's number and name in the labels.
void FrmBrowseAcc::addCard()
{
    if (!takeSelectedCard()) return;
    CardEditorModel model = editorModel();
    // A card with postings cannot become a parent.
    if (model.hasJournalLines(m_cardId)) {
        // The check runs before the editor opens, so a refusal leaves the window as it was.
        msgBox(msg(m_kind.parentNoCaption) + QLatin1Char(' ') + m_cardNo + QLatin1Char('\n') +
                   msg(m_kind.parentHasLinesMessage),
               vbCritical + rtlFlags());
        return;
    }
    // Both are read before openEditor locks the tree; a parent that is not found leaves the name
    // label empty.
    const std::optional<EditorCard> parent = model.card(m_cardNo);
    const NumberProposal proposal = model.proposeNumber(m_cardNo);
    openEditor();
    // m_mode tells saveCard which save to make; each successful save clears it.
    m_mode = QStringLiteral("Add");
    txtAccNo->setText(QString());
    txtAccNameA->setText(QString());
    txtAccNameE->setText(QString());
    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    lblAccFatherName->setCaption(parent ? (english ? parent->nameE : parent->nameA) : QString());
    lblAccFatherNo->setCaption(m_cardNo);
    txtAccNo->setEnabled(true);
    // The boxes are cleared first, then the number gets the proposal; the names stay empty.
    txtAccNo->setText(proposal.number);
    // The closing build always starts at the number. The others start there only when the proposal
    // is marked firstChild, and otherwise at the Arabic name.
    if (m_kind.build == Build::Closing)
        focusIfShown(txtAccNo);
    else
        focusIfShown(proposal.firstChild ? txtAccNo : txtAccNameA);
}

// Fills the editor with the selected card, read by id, and with its parent, read by number.
void FrmBrowseAcc::editCard()
{
    if (!takeSelectedCard()) return;
    CardEditorModel model = editorModel();
    const std::optional<EditorCard> card = model.cardById(m_cardId);
    // A card deleted since the tree was loaded raises ErrNoCurrentRecord, which the menu's
    // runCommand shows.
    if (!card)
        throw Error(ErrNoCurrentRecord, QStringLiteral("No current record."), QStringLiteral("MenuAcc"));
    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    const std::optional<EditorCard> father = model.card(card->father);
    openEditor();
    m_mode = QStringLiteral("Edit");
    txtAccNo->setText(card->accNo);
    txtAccNameA->setText(card->nameA);
    txtAccNameE->setText(card->nameE);
    lblAccFatherNo->setCaption(card->father);
    lblAccFatherName->setCaption(father ? (english ? father->nameE : father->nameA) : QString());
    // A parent card keeps its number: its children name it.
    txtAccNo->setEnabled(card->haves == 0);
    // Focus goes to the number only in the closing build and only when the number is editable;
    // otherwise it goes to the Arabic name.
    focusIfShown(m_kind.build == Build::Closing && txtAccNo->enabled() ? txtAccNo : txtAccNameA);
}

// Validates the boxes, stores the card through the model, then rebuilds lists and refreshes the
// tree in the way the build requires. A refusal leaves the editor open, with focus on the box
// concerned where there is one.
void FrmBrowseAcc::saveCard()
{
    // checkInput is static and looks only at the three texts, so an empty number or name is
    // refused before any model or database work.
    switch (CardEditorModel::checkInput(txtAccNo->text(), txtAccNameA->text(), txtAccNameE->text())) {
    case SaveRefusal::NoNumber:
        msgBox(msg(m_kind.noNumberMessage), vbInformation + rtlFlags());
        focusIfShown(txtAccNo);
        return;
    case SaveRefusal::NoName:
        msgBox(msg(m_kind.noNameMessage), vbInformation + rtlFlags());
        focusIfShown(txtAccNameA);
        return;
    default:
        break;
    }
    CardEditorModel model = editorModel();
    const bool adding = m_mode == QLatin1String("Add");
    QString parentNo;
    SaveResult saved;
    if (adding) {
        // The tree is locked while the editor is open: the selection is the card the command was
        // given on.
        Node* n = TreeView1->selectedItem();
        // An empty parent number, from no selection or from a key without a number, ends the save
        // silently with the editor still open.
        parentNo = n ? nodeNumber(n->key()) : QString();
        if (parentNo.isEmpty()) return;
        saved = model.addCard(parentNo, txtAccNo->text(), txtAccNameA->text(), txtAccNameE->text());
    } else if (m_mode == QLatin1String("Edit")) {
        saved = model.editCard(m_cardId, txtAccNo->text(), txtAccNameA->text(), txtAccNameE->text());
    } else {
        return;
    }
    switch (saved.refusal) {
    case SaveRefusal::ParentMissing:
        msgBox(msg(m_kind.parentMissingMessage), vbInformation + rtlFlags());
        return;
    case SaveRefusal::NumberTaken:
        msgBox(msg(m_kind.numberTakenMessage), vbCritical + rtlFlags());
        focusIfShown(txtAccNo);
        return;
    default:
        break;
    }

    // The card is stored: what fails from here on is reported, and the window still closes the
    // editor and shows the stored card, so that a second save cannot store it twice.
    runCommand([&] { rebuildLists(saved.accNo); });
    // Only new cards are offered a cost centre, and only in kinds with costCentreStep.
    if (adding && m_kind.costCentreStep) runCommand([&] { costCentreStep(saved.parentId, saved.id); });

    closeEditor();
    switch (m_kind.build) {
    case Build::Setup:
        // The node selected before the save (the parent, or the edited card) is selected again
        // after the reload, when it still has its key.
        m_storedKey = cardKey(adding ? parentNo : m_cardNo);
        // Text1 gets the number part of the stored key, so the search box shows the card that
        // ReloadAndSelect will look for.
        Text1->setText(nodeNumber(m_storedKey));
        m_mode.clear();
        // The flag makes FillTree load again even in kinds that keep their tree.
        writeSetting(bs::ReLoadAccTree, QStringLiteral("1"));
        ReloadAndSelect();
        return;
    case Build::Closing:
        // GotoAccount searches for this number and, when the tree lacks it, loads the cards on its
        // path from the root.
        Text1->setText(saved.accNo);
        m_mode.clear();
        GotoAccount();
        return;
    default:
        break;
    }
    // The other builds reload with Command3 and then search with Command4 for the number left in
    // Text1, through the same handlers as the buttons.
    Text1->setText(adding ? parentNo : m_cardNo);
    m_mode.clear();
    Command3->fireClick();
    // The import build loads a new card's tree twice.
    if (adding && m_kind.build == Build::Import) Command3->fireClick();
    Command4->fireClick();
}

// Offers to put the new card into its parent's cost centre. Nothing happens unless the parent is
// in one and the user answers Yes, and a chosen id of 0 adds nothing.
void FrmBrowseAcc::costCentreStep(int64_t parentId, int64_t newId)
{
    CardEditorModel model = editorModel();
    if (!model.parentInCostCentre(parentId)) return;
    if (msgBox(msg(QStringLiteral("الحساب الرئيسي موجود ضمن مراكز تكلفه")) + QStringLiteral("\r\n") +
                   msg(QStringLiteral("هل تريد اضافة هذا الحساب الى نفس مركز التكلفه")),
               vbYesNo + vbQuestion + rtlFlags()) != vbYes)
        return;
    const CostCentreLookup lookup =
        model.costCentreLookup(parentId, common::GetLanguage(m_ctx) == QLatin1String("E"),
                               msg(QStringLiteral("رقم المركز")), msg(QStringLiteral("مركز التكلفه")));
    const int64_t chosen = costCentreChooser()(lookup);
    if (chosen != 0) model.addToCostCentre(chosen, newId);
}

// Deletes the selected card and its subtree after one Yes, or three for a card with children. It
// then removes the node, rebuilds the lists and refreshes the tree.
void FrmBrowseAcc::deleteCard()
{
    if (!takeSelectedCard()) return;
    // vbDefaultButton2 makes No the default, so Enter on any of these questions does not delete.
    const int question = vbYesNo + vbDefaultButton2 + vbQuestion + rtlFlags();
    if (msgBox(msg(m_kind.deleteQuestion), question) != vbYes) return;
    CardEditorModel model = editorModel();
    const std::optional<EditorCard> card = model.card(m_cardNo);
    if (!card)
        throw Error(ErrNoCurrentRecord, QStringLiteral("No current record."), QStringLiteral("MenuAcc"));

    // Nothing is deleted while a card of the subtree has a balance or journal lines: they would
    // name cards that are gone.
    const auto refused = [&](DeleteRefusal r) {
        switch (r) {
        case DeleteRefusal::OpeningBalance:
            msgBox(msg(QStringLiteral("يوجد رصيد افتتاحي لهذا الحساب , لايمكن حذفه")),
                   vbCritical + rtlFlags());
            return true;
        case DeleteRefusal::Balance:
        case DeleteRefusal::JournalLines:
            msgBox(msg(m_kind.hasLinesMessage), vbCritical + rtlFlags());
            return true;
        case DeleteRefusal::Missing:
            throw Error(ErrNoCurrentRecord, QStringLiteral("No current record."), QStringLiteral("MenuAcc"));
        case DeleteRefusal::None:
            break;
        }
        return false;
    };
    if (refused(model.checkDelete(m_cardNo))) return;

    // The parent's number goes to the search box or to the editor's number box, depending on the
    // kind; the search box's text is what the later find looks for.
    if (m_kind.fatherIntoSearchBox)
        Text1->setText(card->father);
    else
        txtAccNo->setText(card->father);
    if (card->haves > 0) {
        QStringList parts;
        // subtreeQuestion's lines are translated one by one and joined with carriage returns into
        // a single question.
        for (const QString& p : m_kind.subtreeQuestion)
            parts.append(msg(p));
        if (msgBox(parts.join(QLatin1Char('\r')), question) != vbYes) return;
        if (msgBox(msg(QStringLiteral("هذه آخر محاولة للتراجع عن عملية الحذف")) + QLatin1Char('\r') +
                       msg(QStringLiteral("هل تريد الإستمرار؟")),
                   question) != vbYes)
            return;
    }
    QString father;
    // deleteSubtree sets father, which rebuildAfterDelete then receives.
    if (refused(model.deleteSubtree(m_cardNo, &father))) return;
    if (m_kind.keepsTree && m_kind.build != Build::Closing)
        writeSetting(bs::ReLoadAccTree, QStringLiteral("1"));
    // The node is removed at once, so the card disappears from view even before the reload below.
    if (Node* n = TreeView1->find(cardKey(m_cardNo))) TreeView1->remove(n);
    runCommand([&] {
        common::ControlProgress progress(ProgressBar1);
        common::LockServices locks;
        // The closing build rebuilds without the flag lock and without the progress bar.
        locks.takeFlagLock = m_kind.build != Build::Closing;
        model.rebuildAfterDelete(m_cardNo, father, m_kind.build == Build::Closing ? nullptr : &progress,
                                 locks);
    });

    closeEditor();
    switch (m_kind.build) {
    case Build::Setup:
        ReloadAndSelect();
        return;
    case Build::Closing:
        GotoAccount();
        return;
    default:
        break;
    }
    // Clearing m_treeLoaded makes FillTree load even in kinds that keep their tree; Command4 then
    // searches for the text set above.
    m_treeLoaded = false;
    FillTree();
    Command4->fireClick();
}

// Runs one command and turns a platform::Error into a message with its number and description; any
// other exception is not caught here.
void FrmBrowseAcc::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Error& e) {
        msgBox(msg(QStringLiteral("حدث خطأ رقم ")) + QString::number(e.number()) + QLatin1Char('\n') +
                   e.description(),
               vbCritical + rtlFlags());
    }
}

FrmBrowseAcc::~FrmBrowseAcc() = default;

QString FrmBrowseAcc::msg(const QString& text) const
{
    // The kind's translate hook, when set, replaces the library's message lookup; rtlFlags below
    // uses the same pattern for the message box flags.
    return m_kind.translate ? m_kind.translate(text) : common::GetLangMsg(m_ctx, text);
}

int FrmBrowseAcc::rtlFlags() const
{
    return m_kind.msgFlags ? m_kind.msgFlags() : int(common::MsgRtlFlags(m_ctx));
}

QString FrmBrowseAcc::readSetting(const QString& key, const QString& defaultValue) const
{
    // Each call builds a new store on the context's ini path and uses the browse section.
    return platform::SettingsStore(m_ctx.iniPath).value(bs::Section, key, defaultValue);
}

void FrmBrowseAcc::writeSetting(const QString& key, const QString& value)
{
    platform::SettingsStore(m_ctx.iniPath).setValue(bs::Section, key, value);
}

// Applies the form setup, mirrors the tree for Arabic, fills the search modes and restores the
// last search choices that choose saved.
void FrmBrowseAcc::onLoad()
{
    common::SetUpForm(m_ctx, this);
    const bool english = common::GetLanguage(m_ctx) == QLatin1String("E");
    if (!english)
        TreeView1->setLayoutRightToLeft(true);
    else
        Text1->setAlignment(0); // the mirroring keeps text boxes as they are
    // The order matters: FindText treats index 0 as starts-with and any other index as contains.
    Combo1->addItem(msg(QStringLiteral(" يبدأ بـ")));
    Combo1->addItem(msg(QStringLiteral("يتضمن")));
    // BrowseByName defaults to true, so a first run searches by name; choose writes it back as
    // True or False.
    const bool byName = platform::SettingsStore(m_ctx.iniPath).boolValue(bs::Section, bs::BrowseByName, true);
    Option1[byName ? 0 : 1]->setValue(true);
    // The saved index is stored as text and turned into a number; a missing setting gives 0,
    // starts-with.
    Combo1->setListIndex(int(number(readSetting(bs::Search, QStringLiteral("0")))));
}

// Runs on each activation. Outside the closing build it calls FillTree, which loads only when the
// kind does not keep its tree, the tree was never loaded, or a reload was requested.
void FrmBrowseAcc::onActivate()
{
    if (m_kind.build == Build::Closing) {
        // The tree follows the closing's current branch: it is loaded again only when that
        // branch differs from the one it was loaded for (or a load was stopped or failed).
        focusIfShown(Text1);
        static int32_t noClosingBranch = 0;
        int32_t& closingBranch = m_kind.closingBranchId ? *m_kind.closingBranchId : noClosingBranch;
        if (Picture1->visible()) closingBranch = -1;
        if (TreeView1->nodes().isEmpty()) m_ownBranch = -1;
        // Example: the tree was loaded for branch 3 and the closing moves to 5, so 5 differs,
        // m_ownBranch becomes 5 and the tree reloads. After a stopped load the panel is still
        // visible, so closingBranch becomes -1, is set back to m_ownBranch, and the same branch
        // loads again.
        if (closingBranch != m_ownBranch) {
            if (closingBranch <= 0 && m_ownBranch != 0) closingBranch = m_ownBranch;
            m_ownBranch = closingBranch;
            FillTree();
        }
        // FillTree ends by enabling the search controls, so an open editor's locks are applied
        // again.
        if (FrameAdd->visible()) setEditorLocks(true);
        return;
    }
    // The search box may refuse the focus (a window not on screen yet); the load goes on.
    try {
        Text1->setFocus();
    } catch (const Error&) {
    }
    FillTree();
    // A load ends with the search controls enabled; an open editor keeps them locked.
    if (FrameAdd->visible()) setEditorLocks(true);
}

// Handles form-level keys, which arrive first because the constructor turns key preview on; a
// handled key is set to 0 so no control receives it.
void FrmBrowseAcc::onKeyDown(int& keyCode, int)
{
    switch (keyCode) {
    case vbKeyF1:
        keyCode = 0;
        // F1 is consumed even when the kind has no help, so it reaches no control.
        if (m_kind.helpOnF1)
            runCommand([this] { common::ShowHelp(m_ctx, this, common::help_context::AccountTree); });
        break;
    case vbKeyEscape:
        keyCode = 0;
        // While a card is edited, Esc closes the editor, not the window.
        if (FrameAdd->visible())
            cmdCancel->fireClick();
        else
            Command1->fireClick();
        break;
    case vbKeyF5:
        keyCode = 0;
        // The closing build presses OK whether or not it is enabled.
        if (Command2->enabled() || m_kind.build == Build::Closing) Command2->fireClick();
        break;
    default:
        break;
    }
}

// Shows or hides New, Edit and Delete; the separator and Cancel entries are not touched.
void FrmBrowseAcc::setCardMenuVisible(bool addNew, bool edit, bool del)
{
    MenuAcc[0]->setVisible(addNew);
    MenuAcc[1]->setVisible(edit);
    MenuAcc[2]->setVisible(del);
}

// Includes Frame1, so the search-method options are locked too while a load runs.
void FrmBrowseAcc::setSearchControlsEnabled(bool on)
{
    for (Control* c :
         {static_cast<Control*>(Frame1), static_cast<Control*>(Text1), static_cast<Control*>(Combo1),
          static_cast<Control*>(Command1), static_cast<Control*>(Command2), static_cast<Control*>(Command3),
          static_cast<Control*>(Command4)})
        c->setEnabled(on);
}

// Runs one load step; a platform::Error asks whether to go on, and the answer becomes the result,
// true to continue. Other exceptions pass through.
template <class Step> bool FrmBrowseAcc::loadStep(Step&& step, const QString& currentNo)
{
    try {
        step();
        return true;
    } catch (const Error& e) {
        return askToGoOn(e, currentNo);
    }
}

bool FrmBrowseAcc::askToGoOn(const Error& e, const QString& currentNo)
{
    // With passesLoadError5, error 5 raised before any card is placed (currentNo still empty) is
    // passed over without asking, as FillTree's focus step can raise it.
    if (m_kind.passesLoadError5 && e.number() == ErrInvalidProcedureCall && currentNo.isEmpty()) return true;
    QString question = msg(QStringLiteral("حدث خطأ رقم ")) + QString::number(e.number()) + QLatin1Char('\n') +
                       e.description() + QLatin1Char('\n');
    // Kinds with loadQuestionHasCardNo name the card that was being placed when the error came.
    if (m_kind.loadQuestionHasCardNo)
        question += msg(m_kind.cardNoCaption) + currentNo + QStringLiteral("\r\n");
    question += msg(QStringLiteral("هل تريد الاستمرار؟"));
    return msgBox(question, vbYesNo + vbQuestion + rtlFlags()) == vbYes;
}

void FrmBrowseAcc::ClearTree()
{
    // One clear empties the tree at once; removing nodes one by one would cost more for a large
    // chart.
    TreeView1->clear();
}

// Loads the whole tree: locks the search controls, shows the loading panel, adds the root
// captioned with the branch name, then runs loadCards. A step whose error the user declines to
// pass over stops the load.
void FrmBrowseAcc::FillTree()
{
    // The closing build loads whenever it is asked to.
    if (m_kind.keepsTree && m_treeLoaded && m_kind.build != Build::Closing &&
        number(readSetting(bs::ReLoadAccTree, QStringLiteral("0"))) == 0)
        return;

    QString currentNo;
    bool stopped = false;
    // stopped latches: once a step fails and the user answers No, every later step is skipped and
    // step returns false.
    auto step = [&](auto&& f) {
        if (!stopped && !loadStep(f, currentNo)) stopped = true;
        return !stopped;
    };
    // Each statement is a step of its own: focusing a control of a window not shown yet fails
    // (error 5) and is passed over while no card has been reached.
    step([&] { setSearchControlsEnabled(false); });
    step([&] { Cmd_Cancel->setEnabled(true); });
    step([&] { Picture1->setVisible(true); });
    step([&] { Cmd_Cancel->setFocus(); });
    step([&] { ProgressBar1->setValue(0); });
    step([&] { repaint(); });
    MousePointerGuard hourglass(vbHourglass);
    step([&] {
        Label1[1]->setCaption(msg(m_kind.loadingCaption));
        Label1[1]->refresh();
    });
    int32_t branch = 0;
    QString language;
    step([&] {
        ClearTree();
        // The branch and language are taken once here and passed to loadCards, so every card of
        // this load comes from the same branch.
        branch = this->branch();
        language = common::GetLanguage(m_ctx);
        const QString nameField =
            language == QLatin1String("E") ? QStringLiteral("EName") : QStringLiteral("AName");
        // The branch id fills the single placeholder; the name comes through the kind's fieldValue
        // hook when set, else GetFieldValue.
        const platform::Params params{Variant(int64_t(branch))};
        const QString branchName =
            m_kind.fieldValue
                ? m_kind.fieldValue(QStringLiteral("Branch"), nameField, QStringLiteral("ID = ?"), params)
                : common::GetFieldValue(m_ctx, QStringLiteral("Branch"), nameField, QStringLiteral("ID = ?"),
                                        params);
        Node* root =
            TreeView1->addRoot(RootKey, msg(m_kind.rootCaption) + QStringLiteral(" - ") + branchName);
        root->setExpanded(true);
    });
    if (!stopped) loadCards(branch, language, currentNo, stopped);
    // After a stop the loading panel stays visible; onActivate in the closing build takes that as
    // a sign to load again.
    if (stopped) {
        // The user ended the load: the controls work again, the panel stays until Cmd_Cancel.
        setSearchControlsEnabled(true);
        return;
    }

    // From here on every failure is passed over, statement by statement.
    const auto ignore = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
        }
    };
    ignore([&] { TreeView1->setFocus(); });
    // The root is selected so that the next FindText starts with the first node after it.
    ignore([&] { TreeView1->setSelectedItem(TreeView1->node(RootKey)); });
    ignore([&] { Text1->setFocus(); });
    ignore([&] { Picture1->setVisible(false); });
    ignore([&] { setSearchControlsEnabled(true); });
    ignore([&] { Text1->setFocus(); });
    ignore([&] { repaint(); });
    // Set only after a complete load; m_loads counts those loads.
    m_treeLoaded = true;
    ++m_loads;
    // A completed load clears the reload request for kinds that keep their tree.
    if (m_kind.keepsTree) writeSetting(bs::ReLoadAccTree, QStringLiteral("0"));
}

// Reads every card of the branch in one query, then adds them to the tree in placementOrder's
// order while updating the progress bar. currentNo is set before each add, so an error question
// can name the card.
void FrmBrowseAcc::loadCards(int32_t branch, const QString& language, QString& currentNo, bool& stopped)
{
    struct Row
    {
        QString accNo, father, name;
        // haves and fType stay variants and are handed unchanged to the image-key helpers.
        Variant haves, fType;
    };
    // A deque: a large chart's rows are never moved as it grows.
    std::deque<Row> rows;
    auto step = [&](auto&& f) {
        if (!stopped && !loadStep(f, currentNo)) stopped = true;
        return !stopped;
    };
    // Top-level cards first, then by parent and number; the placement below does not rely on it.
    step([&] {
        // cardTable picks the table from isAccCard; the name column follows the language passed
        // in.
        const QString table = common::cardTable(m_kind.isAccCard);
        const QString nameColumn =
            language == QLatin1String("E") ? QStringLiteral("AccNameE") : QStringLiteral("AccNameA");
        // The other builds put the top-level cards, whose fFather is '_', first.
        platform::Statement st(
            common::sharedConnection(m_ctx, QStringLiteral("FillTree")),
            QStringLiteral("SELECT AccNo, fFather, Haves, fType, %1 FROM %2 WHERE BranchID = ? %3")
                .arg(nameColumn, table,
                     // The setup build reads the cards in number order.
                     m_kind.build == Build::Setup
                         ? QStringLiteral("ORDER BY AccNo")
                         : QStringLiteral("ORDER BY (fFather <> '_'), fFather, AccNo")));
        st.bind(1, int64_t(branch));
        while (st.step())
            rows.push_back(Row{st.column(0).text(), st.column(1).text(), st.column(4).text(), st.column(2),
                               st.column(3)});
    });
    if (stopped) return;

    QList<PlacedCard> cards;
    cards.reserve(qsizetype(rows.size()));
    for (const Row& r : rows)
        cards.append(PlacedCard{r.accNo, r.father});
    // placementOrder returns indices into rows, which the loop below takes in that order.
    const std::vector<int> order = placementOrder(cards);
    const qsizetype count = qsizetype(rows.size());
    int shown = 0;
    Node* last = nullptr;
    for (qsizetype done = 0; done < count; ++done) {
        const Row& r = rows[size_t(order[size_t(done)])];
        const bool ok = step([&] {
            const QString image =
                m_kind.plainImages ? plainCardImageKey(r.haves) : cardImageKey(r.haves, r.fType);
            currentNo = r.accNo;
            // A father of '_' hangs the card under the root; any other father is addressed by its
            // card key.
            const QString parentKey = r.father == QLatin1String("_") ? RootKey : cardKey(r.father);
            Node* n =
                TreeView1->add(parentKey, tvwChild, cardKey(r.accNo), cardNodeText(r.name, r.accNo), image);
            n->setTag(r.accNo);
            last = n;
        });
        if (!ok) return;
        // Whole percentages of the rows placed, set only when the value changes. With 250 rows,
        // rows 1 and 2 give 0 and row 3 gives 1.
        const int value = int((done + 1) * 100 / count);
        if (value != shown) {
            shown = value;
            ProgressBar1->setValue(value);
        }
    }
    // The last node placed is collapsed.
    if (last) step([&] { last->setExpanded(false); });
}

void FrmBrowseAcc::selectNode(Node* node)
{
    // find's result may be null; a null node is handed to setSelectedItem but not scrolled to.
    TreeView1->setSelectedItem(node);
    if (node) node->ensureVisible();
}

// A search the caller runs with its own values. A vDefault of 2 selects by name and 1 by number,
// and any other value keeps the current option. A vDefault of 0 or an empty string does nothing.
void FrmBrowseAcc::initialSearch(int vDefault, const QString& vString)
{
    if (vDefault == 0 || vString.isEmpty()) return;
    if (vDefault == 2)
        Option1[0]->setValue(true);
    else if (vDefault == 1)
        Option1[1]->setValue(true);
    Text1->setText(vString);
    FillTree();
    // The chooser's own search: from the node after the selected one, in the chosen mode, always
    // "starts with"; a failure leaves the selection as it is.
    try {
        const QList<Node*>& nodes = TreeView1->nodes();
        const bool byName = searchByName();
        // indexOf gives -1 when nothing is selected, so the scan then starts at the first node.
        for (qsizetype i = nodes.indexOf(TreeView1->selectedItem()) + 1; i < nodes.size(); ++i) {
            if (nodeMatches(nodes[i]->text(), vString, byName, 0)) {
                selectNode(nodes[i]);
                break;
            }
        }
    } catch (...) {
    }
}

// Finds the next node after the selection whose text matches the search box, in the chosen field
// and mode. At the end of the list it offers to start over from the root. The closing build also
// loads matching cards that are missing from the tree, then searches again.
void FrmBrowseAcc::FindText()
{
    Text1->setFocus();
    const QString search = Text1->text();
    // m_blankSearch remembers a Yes to searching with an empty text, so the question is not asked
    // again; it is reset when a closing-build load finds nothing.
    if (search.trimmed().isEmpty() && !m_blankSearch) {
        const int answer =
            msgBox(msg(QStringLiteral("أدخل النص الذي تريد البحث عنه ثم اضغط Enter")) + QLatin1Char('\n') +
                       msg(QStringLiteral("هل تريد البحث بدون ادخال أي نص؟")),
                   vbYesNo + vbQuestion + rtlFlags());
        if (answer != vbYes) return;
        m_blankSearch = true;
    }
    const bool byName = searchByName();
    const int mode = Combo1->listIndex();
    const QString ended = msg(QStringLiteral("انتهى البحث عن [")) + search + QLatin1Char(']');
    for (;;) {
        const QList<Node*>& nodes = TreeView1->nodes();
        for (qsizetype i = nodes.indexOf(TreeView1->selectedItem()) + 1; i < nodes.size(); ++i) {
            if (nodeMatches(nodes[i]->text(), search, byName, mode)) {
                selectNode(nodes[i]);
                return;
            }
        }
        if (m_kind.build == Build::Closing) {
            // No restart flag: the question comes at every end, and Yes searches the data file
            // for matches the tree is missing.
            if (msgBox(ended + QLatin1Char('\n') + msg(QStringLiteral("هل تريد البحث من البداية؟")),
                       vbYesNo + vbInformation + rtlFlags()) != vbYes)
                return;
            selectNode(TreeView1->find(RootKey));
            MousePointerGuard hourglass(vbHourglass);
            const QString column = byName ? nameColumn() : QStringLiteral("AccNo");
            // Mode 0 is starts-with: the search ab_ gives ab\_%, while any other mode gives
            // %ab\_%.
            const QString pattern = (mode == 0 ? QString() : QStringLiteral("%")) +
                                    likeLiteral(search.trimmed()) + QLatin1Char('%');
            // False means no card matched. Otherwise the matching cards and their paths are now in
            // the tree, and the loop scans again from the root.
            if (!loadMissingCards(column + QStringLiteral(" LIKE ? ESCAPE '\\'"), Variant(pattern))) {
                msgBox(ended, vbOKOnly + rtlFlags());
                m_blankSearch = false;
                return;
            }
            continue;
        }
        // The other builds ask once: the first end offers a restart and sets m_restart, and
        // reaching the end again reports it and clears the flag.
        if (m_restart) {
            msgBox(ended, vbOKOnly + rtlFlags());
            m_restart = false;
            return;
        }
        if (msgBox(ended + QLatin1Char('\n') + msg(QStringLiteral("هل تريد البحث من البداية؟")),
                   vbYesNo + vbInformation + rtlFlags()) != vbYes)
            return;
        m_restart = true;
        selectNode(TreeView1->find(RootKey));
    }
}

// Returns the selected card: saves the search settings, puts the card number into the form's tag
// and hides the window. The root or no selection is refused with the message for the current
// search method.
void FrmBrowseAcc::choose()
{
    Node* n = TreeView1->selectedItem();
    if (!n || n->key() == RootKey) {
        msgBox(msg(searchByName() ? m_kind.chooseByNameMessage : m_kind.chooseByNumberMessage),
               vbInformation + rtlFlags());
        return;
    }
    writeSetting(bs::BrowseByName, searchByName() ? QStringLiteral("True") : QStringLiteral("False"));
    writeSetting(bs::Search, QString::number(Combo1->listIndex()));
    setTag(nodeNumber(n->key()));
    hide();
}

void FrmBrowseAcc::cancel()
{
    // The tag is emptied, whereas choose puts the card number there.
    setTag(QString());
    hide();
}

void FrmBrowseAcc::reload()
{
    // Forces a load even in kinds that keep their tree, through both the setting and the loaded
    // flag.
    if (m_kind.keepsTree) writeSetting(bs::ReLoadAccTree, QStringLiteral("1"));
    m_treeLoaded = false;
    FillTree();
}

// Sends the tree a press and a release of the matching Qt key while it has focus, then returns
// focus to the search box, so arrow keys typed in Text1 move the tree's selection.
void FrmBrowseAcc::sendKeyToTree(int keyCode)
{
    QWidget* tree = TreeView1->treeView();
    const auto qtKey = Qt::Key(qtKeyFromKeyCode(keyCode));
    tree->setFocus();
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &release);
    Text1->setFocus();
}

void FrmBrowseAcc::loadChildren(Node* node)
{
    // Loads a closed folder's direct children when it is clicked. Folders that already hold
    // children and nodes not showing Close are left alone.
    if (!node || node->image() != QLatin1String("Close") || node->children() > 0) return;
    // A failing step offers Abort (end the click), Retry (the step again) and Ignore (the next step).
    bool aborted = false;
    // Retry runs the same step again and Ignore moves to the next step; Abort sets aborted, so no
    // later step runs.
    const auto step = [&](const std::function<void()>& f) {
        while (!aborted) {
            try {
                f();
                return;
            } catch (const Error& e) {
                const int answer =
                    msgBox(msg(QStringLiteral("حدث الخطأ التالي:")) + QString::number(e.number()) +
                               QLatin1Char('\n') + e.description(),
                           vbAbortRetryIgnore + vbQuestion + rtlFlags());
                if (answer == vbAbort) aborted = true;
                if (answer != vbRetry) return;
            }
        }
    };
    step([&] { node->setExpanded(true); });
    struct Row
    {
        QString accNo, name;
        Variant haves;
    };
    QList<Row> rows;
    step([&] {
        // The rows are cleared first, so a retried query does not add them twice.
        rows.clear();
        platform::Statement st(
            common::sharedConnection(m_ctx, QStringLiteral("TreeView1_NodeClick")),
            QStringLiteral("SELECT AccNo, %1, Haves FROM %2 WHERE BranchID = ? AND fFather = ? "
                           "ORDER BY fFather, AccNo")
                .arg(nameColumn(), common::cardTable(m_kind.isAccCard)));
        st.bind(1, int64_t(branch()));
        st.bind(2, nodeNumber(node->key()));
        while (st.step())
            rows.append(Row{st.column(0).text(), st.column(1).text(), st.column(2)});
    });
    for (const Row& r : rows) {
        if (aborted) return;
        step([&] {
            Node* n = TreeView1->add(node, tvwChild, cardKey(r.accNo), cardNodeText(r.name, r.accNo),
                                     plainCardImageKey(r.haves));
            n->setTag(r.accNo);
        });
    }
    // The folder shows Open only when at least one child was added.
    if (!aborted && node->children() > 0) step([&] { node->setImage(QStringLiteral("Open")); });
}

// Reloads and selects the node whose key saveCard stored; if no node has that key, the selection
// FillTree left stays.
void FrmBrowseAcc::ReloadAndSelect()
{
    focusIfShown(Text1);
    FillTree();
    for (Node* n : TreeView1->nodes()) {
        if (n->key() == m_storedKey) {
            selectNode(n);
            return;
        }
    }
}

// Adds one card found by a search, skipping keys already in the tree; the node is expanded so that
// its children show as they are added.
void FrmBrowseAcc::addMissingCard(const QString& accNo, const QString& father, const QString& name,
                                  const Variant& haves, const Variant& fType)
{
    if (TreeView1->find(cardKey(accNo))) return;
    // A card whose parent is not in the tree cannot be placed; the search goes on without it.
    try {
        const QString parentKey = father == QLatin1String("_") ? RootKey : cardKey(father);
        // The coloured image of the card's kind, as the full load gives it.
        Node* n = TreeView1->add(parentKey, tvwChild, cardKey(accNo), cardNodeText(name, accNo),
                                 cardImageKey(haves, fType));
        n->setTag(accNo);
        n->setExpanded(true);
    } catch (const Error&) {
    }
}

// Finds the cards that match condition with pattern bound, then adds to the tree the children of
// each card's ancestors, so that a path from the root reaches it. It returns false without
// touching the tree when nothing matches, and true once the loop ends or is stopped.
bool FrmBrowseAcc::loadMissingCards(const QString& condition, const Variant& pattern)
{
    const auto cnn = common::sharedConnection(m_ctx, QStringLiteral("GotoAccount"));
    const QString table = common::cardTable(m_kind.isAccCard);
    QList<QPair<QString, QString>> pairs;
    {
        // condition goes into the query text, and its one placeholder takes the second bound
        // value, after the branch.
        platform::Statement st(
            cnn, QStringLiteral(
                     "SELECT DISTINCT fFather, AccNo FROM %1 WHERE BranchID = ? AND %2 ORDER BY fFather")
                     .arg(table, condition));
        st.bind(1, int64_t(branch()));
        st.bind(2, pattern);
        while (st.step())
            pairs.append({st.column(0).text(), st.column(1).text()});
    }
    if (pairs.isEmpty()) return false;

    m_stopRequest = false;
    setSearchControlsEnabled(false);
    Cmd_Cancel->setEnabled(true);
    Picture1->setVisible(true);
    focusIfShown(Cmd_Cancel);
    ProgressBar1->setValue(0);
    repaint();
    const QString name = nameColumn();
    QString previous;
    for (qsizetype p = 0; p < pairs.size(); ++p) {
        const QString& father = pairs[p].first;
        ProgressBar1->setValue(0);
        // Pairs come sorted by father, so only the first pair of each father runs the ancestor
        // load; later pairs with that father skip it.
        if (p == 0 || father != previous) {
            Label1[1]->setCaption(msg(QStringLiteral("جاري تحميل دليل الحسابات [")) + father +
                                  QStringLiteral("] . . ."));
            Label1[1]->refresh();
            // The ancestors' children: the card's siblings and those of each ancestor, the top
            // level included so that the chain reaches the root.
            QStringList fathers =
                common::parseCardList(common::Get_Fathers(m_ctx, pairs[p].second, branch(), true));
            // '_' is the top level's father value, so the top-level cards come too.
            fathers.append(QStringLiteral("_"));
            QList<Variant> values;
            for (const QString& f : fathers)
                values.append(Variant(f));
            struct Row
            {
                QString accNo, father, name;
                Variant haves, fType;
            };
            QList<Row> rows;
            // One placeholder per father: three fathers give ?,?,?, and chopped(1) drops the
            // trailing comma, leaving ?,?,?. They are bound from position 2 onward.
            const QString marks = QStringLiteral("?,").repeated(values.size()).chopped(1);
            platform::Statement st(
                cnn, QStringLiteral("SELECT AccNo, fFather, %1, Haves, fType FROM %2 "
                                    "WHERE BranchID = ? AND fFather IN (%3) ORDER BY fFather, AccNo")
                         .arg(name, table, marks));
            st.bind(1, int64_t(branch()));
            for (int i = 0; i < int(values.size()); ++i)
                st.bind(i + 2, values[i]);
            while (st.step())
                rows.append(Row{st.column(0).text(), st.column(1).text(), st.column(2).text(), st.column(3),
                                st.column(4)});
            QList<PlacedCard> cards;
            for (const Row& r : rows)
                cards.append(PlacedCard{r.accNo, r.father});
            const std::vector<int> order = placementOrder(cards);
            for (size_t i = 0; i < order.size(); ++i) {
                const Row& r = rows[order[i]];
                addMissingCard(r.accNo, r.father, r.name, r.haves, r.fType);
                ProgressBar1->setValue(int((i + 1) * 100 / order.size()));
            }
            previous = father;
        }
        // Cmd_Cancel can be pressed meanwhile.
        QCoreApplication::processEvents();
        if (m_stopRequest) break;
    }
    Picture1->setVisible(false);
    // The stored closing branch now matches, so onActivate does not reload over the cards just
    // added.
    if (m_kind.closingBranchId) *m_kind.closingBranchId = m_ownBranch;
    setSearchControlsEnabled(true);
    repaint();
    focusIfShown(Text1);
    return true;
}

// Selects the first node whose text starts with the search box's text. If none does, it loads the
// cards whose number starts with that text and selects the first node whose text contains it.
void FrmBrowseAcc::GotoAccount()
{
    focusIfShown(Text1);
    FillTree();
    const QString text = Text1->text();
    const QList<Node*> nodes = TreeView1->nodes();
    for (Node* n : nodes) {
        if (n->text().startsWith(text)) {
            selectNode(n);
            return;
        }
    }
    // The root is selected before the load, so a later search starts from the top.
    selectNode(TreeView1->find(RootKey));
    MousePointerGuard hourglass(vbHourglass);
    if (!loadMissingCards(QStringLiteral("AccNo LIKE ? ESCAPE '\\'"),
                          Variant(likeLiteral(text.trimmed()) + QLatin1Char('%')))) {
        m_blankSearch = false;
        return;
    }
    for (Node* n : TreeView1->nodes()) {
        if (n->text().contains(text)) {
            selectNode(n);
            return;
        }
    }
}

namespace {

QList<KeptBrowseAcc*>& keptWindows()
{
    // Never destroyed: kept windows of static storage leave it in their destructors, which may run
    // after the statics made later.
    static auto* all = new QList<KeptBrowseAcc*>;
    return *all;
}

// The kept windows go with the application object, before the widgets' platform is gone.
void unloadKeptWindows()
{
    // Each kept window deletes its FrmBrowseAcc; the KeptBrowseAcc objects stay in the list until
    // their own destructors run.
    for (KeptBrowseAcc* k : keptWindows())
        k->unload();
}

} // namespace

KeptBrowseAcc::~KeptBrowseAcc()
{
    // Leaving the list keeps unloadKeptWindows from reaching a destroyed holder.
    keptWindows().removeAll(this);
}

// Returns the kept window, creating it on first use and recreating it when asked for a different
// library context. The post routine is registered once, on the first call made while an
// application object exists.
FrmBrowseAcc& KeptBrowseAcc::get(LibraryContext& ctx)
{
    if (m_window && &m_window->libraryContext() != &ctx) unload();
    if (!m_window) {
        static bool cleanupAdded = false;
        if (!cleanupAdded && QCoreApplication::instance()) {
            qAddPostRoutine(unloadKeptWindows);
            cleanupAdded = true;
        }
        // contains keeps the list free of duplicates across repeated unload and get calls.
        if (!keptWindows().contains(this)) keptWindows().append(this);
        m_window = new FrmBrowseAcc(ctx, m_profile());
    }
    return *m_window;
}

void KeptBrowseAcc::unload()
{
    // Deleting a null pointer does nothing, so unload on an empty holder has no effect.
    delete m_window.data();
    m_window = nullptr;
}

} // namespace common
