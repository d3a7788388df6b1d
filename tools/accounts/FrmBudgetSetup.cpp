// FrmBudgetSetup: the balance-sheet account selection's window over its model.
#include "tools/accounts/FrmBudgetSetup.h"

#include "common/card_browse_rules.h"
#include "common/card_images.h"
#include "common/data_helpers.h"
#include "common/form_setup.h"
#include "common/language.h"
#include "common/system_services.h"
#include "platform/core/error.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"

#include <deque>

namespace tools::accounts {

namespace ui = platform::ui;
using platform::Error;
using ui::Node;
using ui::TreeView;

namespace {

// side() passes these titles through langMsg. FillTree shows them as the trees' root caption and
// in the loading label.
const QString CreditTitle = QStringLiteral("ميزانية - دائن");
const QString DebitTitle = QStringLiteral("ميزانية - مدين");

// Runs a step whose failure is passed over (the end of a load, of an add or of a removal).
void ignoring(const std::function<void()>& step)
{
    // Every exception type is swallowed here, not only platform::Error.
    try {
        step();
    } catch (...) {
    }
}

} // namespace

FrmBudgetSetup::FrmBudgetSetup(common::LibraryContext& ctx)
    : ui::Form(QStringLiteral("FrmBudgetSetup")), m_ctx(ctx)
{
    // The window as designed, in Arabic and right to left: each page holds the side's chart on the
    // right and its chosen cards on the left, the add and remove buttons between them.
    setBorderStyle(bsFixedDialog);
    setClientSize(9720, 6600);
    setCaption(QStringLiteral("إعداد  الميزانية"));
    setRightToLeft(true);
    setKeyPreview(true);

    ImageList1 = add<ui::ImageList>(QStringLiteral("ImageList1"));
    common::fillCardImages(ImageList1);

    TabStrip1 = add<ui::TabStrip>(QStringLiteral("TabStrip1"));
    TabStrip1->move(120, 120, 9480, 5700);
    TabStrip1->addTab(QStringLiteral("(حسابات الميزانيه (دائن"));
    TabStrip1->addTab(QStringLiteral("(حسابات الميزانيه (مدين"));

    const QString chartLabels[2] = {QStringLiteral("حسابات الميزانيه الجهة الدائنه:"),
                                    QStringLiteral("حسابات الميزانيه الجهة المدينه:")};
    const QString chosenLabels[2] = {QStringLiteral("الحسابات التي ستدرج داخل الميزانيه في الجهة الدائنه:"),
                                     QStringLiteral("الحسابات التي ستدرج داخل الميزانيه في الجهة المدينه:")};
    ui::CommandButton* adds[2];
    ui::CommandButton* removes[2];
    // Page 0 is the credit side (TreeView2, CmdCredit*) and page 1 is the debit side (TreeView1).
    // In each pair, tree 0 is the chart and tree 1 the chosen cards.
    for (int page = 0; page < 2; ++page) {
        ui::Frame* f = addItem<ui::Frame>(QStringLiteral("Frame1"), page);
        Frame1[size_t(page)] = f;
        f->setBorderStyle(0);
        f->setCaption(QString());
        f->move(180, 540, 9360, 5220);
        auto& trees = page == 0 ? TreeView2 : TreeView1;
        const QString treeName = page == 0 ? QStringLiteral("TreeView2") : QStringLiteral("TreeView1");

        // Labels are numbered page*2 for the chart and page*2+1 for the chosen cards. So 0 and 1
        // are credit, 2 and 3 are debit, and 4 belongs to the loading panel.
        ui::Label* chartLabel = addItem<ui::Label>(QStringLiteral("Label1"), page * 2, f);
        chartLabel->setCaption(chartLabels[page]);
        chartLabel->move(5040, 120, 4200, 285);
        trees[0] = addItem<TreeView>(treeName, 0, f);
        trees[0]->move(5040, 480, 4200, 4620);

        ui::Label* chosenLabel = addItem<ui::Label>(QStringLiteral("Label1"), page * 2 + 1, f);
        chosenLabel->setCaption(chosenLabels[page]);
        chosenLabel->move(120, 120, 4200, 285);
        trees[1] = addItem<TreeView>(treeName, 1, f);
        trees[1]->move(120, 480, 4200, 4620);
        Label1[size_t(page * 2)] = chartLabel;
        Label1[size_t(page * 2 + 1)] = chosenLabel;

        adds[page] = add<ui::CommandButton>(
            page == 0 ? QStringLiteral("CmdCreditAdd") : QStringLiteral("CmdDebitAdd"), f);
        adds[page]->setCaption(QStringLiteral(">>"));
        adds[page]->setToolTipText(QStringLiteral("إدراج"));
        adds[page]->move(4380, 2040, 600, 420);
        removes[page] = add<ui::CommandButton>(
            page == 0 ? QStringLiteral("CmdCreditRemove") : QStringLiteral("CmdDebitRemove"), f);
        removes[page]->setCaption(QStringLiteral("<<"));
        removes[page]->setToolTipText(QStringLiteral("إزالة"));
        removes[page]->move(4380, 2640, 600, 420);
        for (TreeView* t : trees) {
            t->setImageList(ImageList1);
            t->setHideSelection(false);
            // A folder shows itself open while expanded.
            t->onExpand = [](Node* n) {
                if (n->children() > 0 && n->image() == QLatin1String("CloseY"))
                    n->setImage(QStringLiteral("OpenY"));
            };
            t->onCollapse = [](Node* n) {
                if (n->children() > 0 && n->image() == QLatin1String("OpenY"))
                    n->setImage(QStringLiteral("CloseY"));
            };
        }
    }
    CmdCreditAdd = adds[0];
    CmdDebitAdd = adds[1];
    CmdCreditRemove = removes[0];
    CmdDebitRemove = removes[1];

    Cmd_Save = add<ui::CommandButton>(QStringLiteral("Cmd_Save"));
    Cmd_Save->setCaption(QStringLiteral("حفظ"));
    Cmd_Save->move(8160, 6000, 1440, 420);
    Cmd_Save->setCancel(true); // Esc saves while there is something to save
    Cmd_Save->setEnabled(false);
    CmdExit = add<ui::CommandButton>(QStringLiteral("CmdExit"));
    CmdExit->setCaption(QStringLiteral("خروج"));
    CmdExit->move(6600, 6000, 1440, 420);

    // The loading panel lies over the middle of the page and is shown only while a tree loads.
    Picture1 = add<ui::PictureBox>(QStringLiteral("Picture1"));
    Picture1->move(2460, 2400, 4800, 1140);
    Picture1->setBorderStyle(1);
    Picture1->setVisible(false);
    ProgressBar1 = add<ui::ProgressBar>(QStringLiteral("ProgressBar1"), Picture1);
    ProgressBar1->move(120, 600, 4500, 300);
    ProgressBar1->setMin(0);
    ProgressBar1->setMax(100);
    Label1[4] = addItem<ui::Label>(QStringLiteral("Label1"), 4, Picture1);
    Label1[4]->move(120, 180, 4500, 285);
    Label1[4]->setAlignment(2);

    // This runs after every control exists, so each one that supports it, the panel included,
    // reads right to left.
    for (ui::Control* c : controls())
        if (c->hasRightToLeft()) c->setRightToLeft(true);
    // Labels 0 to 3 are aligned after the right-to-left pass; label 4 keeps alignment 2.
    for (int i = 0; i < 4; ++i)
        Label1[size_t(i)]->setAlignment(1);

    // --- events ---
    TabStrip1->onClick = [this] { showPage(TabStrip1->selectedIndex()); };
    // Each command goes through runCommand, so a platform::Error becomes a message box instead of
    // leaving the click handler.
    CmdCreditAdd->onClick = [this] { runCommand([this] { addCard(true); }); };
    CmdDebitAdd->onClick = [this] { runCommand([this] { addCard(false); }); };
    CmdCreditRemove->onClick = [this] { runCommand([this] { removeCard(true); }); };
    CmdDebitRemove->onClick = [this] { runCommand([this] { removeCard(false); }); };
    Cmd_Save->onClick = [this] { runCommand([this] { save(); }); };
    CmdExit->onClick = [this] { unload(); };
    // The window is built showing the credit page, before any tree is filled.
    showPage(1);
}

FrmBudgetSetup::~FrmBudgetSetup() = default;

QString FrmBudgetSetup::langMsg(const QString& text) const
{
    return common::GetLangMsg(m_ctx, text);
}

bool FrmBudgetSetup::english() const
{
    return common::GetLanguage(m_ctx) == QLatin1String("E");
}

int FrmBudgetSetup::ask(const QString& text)
{
    // It returns the box's answer; callers compare it with vbYes.
    return ui::msgBox(text, ui::vbYesNo + ui::vbQuestion + common::MsgRtlFlags(m_ctx));
}

void FrmBudgetSetup::runCommand(const std::function<void()>& command)
{
    try {
        // Only platform::Error is shown. Any other exception passes through to the caller.
        command();
    } catch (const Error& e) {
        ui::msgBox(e.description(), ui::vbExclamation + common::MsgRtlFlags(m_ctx));
    }
}

FrmBudgetSetup::Side FrmBudgetSetup::side(bool credit) const
{
    // The trees' root and the loading panel show the side's title in the user's language.
    return credit ? Side{true, TreeView2, langMsg(CreditTitle)} : Side{false, TreeView1, langMsg(DebitTitle)};
}

void FrmBudgetSetup::onLoad()
{
    common::SetFormFont(m_ctx, this);
    if (!english()) {
        for (TreeView* t : {TreeView2[0], TreeView2[1], TreeView1[0], TreeView1[1]})
            t->setLayoutRightToLeft(true);
        // The tabs read from the right as the window does: the credit tab first, on the right.
        TabStrip1->setLayoutRightToLeft(true);
    } else {
        common::MakeLTR(this);
        common::SetFormLang(m_ctx, this);
    }
    // The model is made here with vBranchID, so the branch must be set before the form loads.
    // addCard, removeCard and save all use m_model and so rely on onLoad having run.
    m_model = std::make_unique<BudgetSetupModel>(m_ctx, vBranchID);
    // A failed load is shown in a box, but the window stays open with the model in place.
    runCommand([this] { m_model->load(); });
}

void FrmBudgetSetup::onActivate()
{
    // The debit page first, then the credit page, on which the window opens.
    runCommand([this] {
        // Both sides run in one runCommand. If the debit fill throws, the credit side is never
        // filled and the window stays on the debit page.
        TabStrip1->setSelectedIndex(2);
        showPage(2);
        fillSide(false);
        TabStrip1->setSelectedIndex(1);
        showPage(1);
        fillSide(true);
    });
}

void FrmBudgetSetup::onKeyDown(int& keyCode, int)
{
    if (keyCode == common::HelpKeyCode) {
        keyCode = 0;
        common::ShowHelp(m_ctx, this, common::help_context::BudgetSetup);
    }
}

void FrmBudgetSetup::showPage(int tab)
{
    for (ui::Frame* f : Frame1)
        f->setVisible(false);
    // A tab outside 1 to 2 leaves every page hidden.
    if (tab >= 1 && tab <= 2) Frame1[size_t(tab - 1)]->setVisible(true);
}

void FrmBudgetSetup::fillSide(bool credit)
{
    const Side s = side(credit);
    const BudgetSetupModel::Query chart = m_model->chartQuery(credit);
    // The chart query fills trees[0] and the chosen query fills trees[1], both under the same
    // title.
    FillTree(chart.sql, chart.params, s.trees[0], s.title);
    const BudgetSetupModel::Query chosen = m_model->chosenQuery(credit);
    FillTree(chosen.sql, chosen.params, s.trees[1], s.title);
}

bool FrmBudgetSetup::askToGoOn(const QString& accNo, int number, const QString& description)
{
    // The text gives the account number, the error number and description, then asks whether to go
    // on. currentNo is empty when the failure did not come while reading or placing a row.
    const QString text = langMsg(QStringLiteral("رقم الحساب:")) + QLatin1Char(' ') + accNo +
                         QLatin1Char('\n') + langMsg(QStringLiteral("حدث خطأ رقم")) +
                         QString::number(number) + QLatin1Char('\n') + description + QLatin1Char('\n') +
                         langMsg(QStringLiteral("هل تريد الاستمرار؟"));
    return ask(text) == ui::vbYes;
}

void FrmBudgetSetup::FillTree(const QString& sql, const platform::Params& params, TreeView* tree,
                              const QString& title)
{
    // The panel is shown and drawn before any query runs, so it is on screen while the trees load.
    Picture1->setVisible(true);
    ProgressBar1->setValue(0);
    repaint();
    // The title is shown as it was passed, untranslated.
    Label1[4]->setCaption(langMsg(QStringLiteral("جاري تحميل دليل الحسابات [")) + title +
                          QStringLiteral("] . . ."));
    Label1[4]->refresh();

    struct Row
    {
        QString accNo, nameA, nameE, father;
        int64_t haves = 0;
    };
    // All rows are read first and placed afterwards, so their order in the result does not matter
    // for parenting.
    std::deque<Row> rows;
    QString currentNo;
    bool stopped = false;
    // A failing step asks whether to go on; No ends the load (the panel is hidden all the same).
    auto step = [&](const std::function<void()>& f) {
        if (stopped) return false;
        try {
            f();
            return true;
        } catch (const Error& e) {
            if (!askToGoOn(currentNo, e.number(), e.description())) stopped = true;
        }
        return false;
    };
    // The guard shows the hourglass until FillTree returns, even on an early stop.
    ui::MousePointerGuard hourglass(ui::vbHourglass);
    step([&] {
        platform::Statement st(common::sharedConnection(m_ctx, QStringLiteral("FillTree")), sql);
        st.bindAll(params);
        while (st.step()) {
            // Columns are read by position: 0 number, 1 Arabic name, 2 English name, 3 father, 4
            // into haves.
            Row r{st.column(0).text(), st.column(1).text(), st.column(2).text(), st.column(3).text(),
                  st.column(4).toLong()};
            // currentNo follows the last row read, so a failing read names that account. It is
            // cleared afterwards so that the next step does not name it.
            currentNo = r.accNo;
            rows.push_back(std::move(r));
        }
        currentNo.clear();
    });
    step([&] {
        tree->clear();
        tree->addRoot(common::RootKey, title)->setExpanded(true);
    });

    // The rows place their parents first whatever order they come in; a row whose parent is not
    // among them comes last and asks the question.
    QList<common::PlacedCard> cards;
    cards.reserve(qsizetype(rows.size()));
    for (const Row& r : rows)
        cards.append(common::PlacedCard{
            r.accNo, r.father.trimmed() == QLatin1String("_") ? QStringLiteral("_") : r.father});
    const std::vector<int> order = common::placementOrder(cards);
    const bool inEnglish = english();
    Node* last = nullptr;
    int shown = 0;
    for (size_t done = 0; done < order.size() && !stopped; ++done) {
        const Row& r = rows[size_t(order[done])];
        currentNo = r.accNo;
        step([&] {
            const QString parentKey =
                r.father.trimmed() == QLatin1String("_") ? common::RootKey : common::cardKey(r.father);
            last = tree->add(parentKey, ui::tvwChild, common::cardKey(r.accNo),
                             (inEnglish ? r.nameE : r.nameA) + QStringLiteral("  ") + r.accNo,
                             r.haves > 0 ? QStringLiteral("CloseY") : QStringLiteral("PageY"));
        });
        // The value is a whole percent of the rows placed. With 3 rows it goes 33, 66, 100, and
        // the bar changes only when the value changes. order is never empty inside the loop, so
        // there is no division by zero.
        const int value = int((done + 1) * 100 / order.size());
        if (value != shown) {
            shown = value;
            ProgressBar1->setValue(value);
        }
    }
    // The last node is scrolled into view only when the user did not stop the load.
    if (!stopped && last) step([&] { last->ensureVisible(); });
    // The root is selected and the panel hidden even after a stop or a failure. These final steps
    // ignore errors, so the panel is never left up.
    ignoring([&] { tree->setSelectedItem(tree->node(common::RootKey)); });
    ignoring([&] { Picture1->setVisible(false); });
    ignoring([&] { repaint(); });
}

QString FrmBudgetSetup::chosenCard(TreeView* tree)
{
    Node* n = tree->selectedItem();
    // No selection, or the root, shows a prompt and returns empty; both callers stop on empty.
    if (!n || n->key() == common::RootKey) {
        ui::msgBox(langMsg(QStringLiteral("اختر الحساب")),
                   ui::vbOKOnly + ui::vbInformation + common::MsgRtlFlags(m_ctx));
        ignoring([&] { tree->setFocus(); });
        return {};
    }
    // nodeNumber gets the account number back out of the node key.
    return common::nodeNumber(n->key());
}

void FrmBudgetSetup::addCard(bool credit)
{
    const Side s = side(credit);
    const QString accNo = chosenCard(s.trees[0]);
    if (accNo.isEmpty()) return;
    bool withSiblings = false;
    // For a top-level account nothing is asked, and only that account is added.
    if (!m_model->isTopLevel(accNo))
        withSiblings = ask(langMsg(QStringLiteral("هل تريد إدراج جميع الحسابات المتفرعه من حساب")) +
                           QLatin1Char(' ') + m_model->fatherName(accNo, english())) == ui::vbYes;
    // If add throws, runCommand shows the error and the lines below do not run, so the chosen tree
    // is not refilled and Save stays as it was.
    m_model->add(accNo, credit, withSiblings);
    const BudgetSetupModel::Query chosen = m_model->chosenQuery(credit);
    // A failed refill is passed over; FillTree already asks about row failures itself.
    ignoring([&] { FillTree(chosen.sql, chosen.params, s.trees[1], s.title); });
    Cmd_Save->setEnabled(true);
}

void FrmBudgetSetup::removeCard(bool credit)
{
    const Side s = side(credit);
    const QString accNo = chosenCard(s.trees[1]);
    if (accNo.isEmpty()) return;
    const QString father = m_model->chosenFather(accNo);
    // A null father means the model found no such chosen account, and nothing is removed.
    if (father.isNull()) return;
    bool underFather = false;
    // A top-level chosen account, whose father is "_", is removed alone without a question.
    if (father.trimmed() != QLatin1String("_"))
        underFather = ask(langMsg(QStringLiteral("هل تريد إزالة جميع الحسابات المتفرعه من حساب")) +
                          QLatin1Char(' ') + m_model->fatherName(accNo, english())) == ui::vbYes;
    m_model->remove(accNo, credit, underFather);
    const BudgetSetupModel::Query chosen = m_model->chosenQuery(credit);
    ignoring([&] { FillTree(chosen.sql, chosen.params, s.trees[1], s.title); });
    Cmd_Save->setEnabled(true);
}

void FrmBudgetSetup::save()
{
    m_model->save();
    // Save is disabled only after the model saves without throwing. On a failure it stays enabled
    // so the user can try again.
    Cmd_Save->setEnabled(false);
}

} // namespace tools::accounts
