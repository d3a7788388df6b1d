// The cash-box page of the wizard.
#include "setup/wizard/FrmWizCashier.h"

#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/ui/message_box.h"
#include "setup/account_browser.h"
#include "setup/setup_context.h"
#include "setup/wizard/FrmWizBranch.h"
#include "setup/wizard/wizard_state.h"

namespace setup {

using namespace platform::ui;

namespace {

QString nameColumn()
{
    // Chooses the English account name for language "E" and the Arabic one for any other language.
    return common::GetLanguage(context()) == QLatin1String("E") ? QStringLiteral("AccNameE")
                                                                : QStringLiteral("AccNameA");
}

// One value of the wizard branch's card, the card's number or ID bound.
QString cardValue(const QString& field, const QString& condition, const platform::Variant& key)
{
    // Scoped to the wizard's branch: the caller's key fills the first placeholder and the branch
    // the second. For example, cardValue("ID", "AccNo = ?", "1221") gives that branch's card 1221
    // ID as text.
    return common::GetFieldValue(context(), QStringLiteral("CardAcc"), field,
                                 condition + QStringLiteral(" AND BranchID = ?"),
                                 {key, int64_t(GetWizardBranchID())});
}

} // namespace

std::function<void()>& cashierWriteHook()
{
    // A single static hook that starts empty; nextStep calls it only when it is set.
    static std::function<void()> hook;
    return hook;
}

// The help label fills the top of the body; below it the list sits on the right and the two
// buttons on the left margin.
FrmWizCashier::FrmWizCashier(QWidget* parent)
    : WizardPage(QStringLiteral("FrmWizCashier"), Buttons{true, true, false, false}, parent)
{
    Label3 = add<Label>(QStringLiteral("Label3"));
    Label3->move(120, BodyTop + 30, PageWidth - 240, 1380);
    Label3->setRightToLeft(true);
    Label3->setAlignment(1);
    Label3->setWordWrap(true);

    List1 = add<ListBox>(QStringLiteral("List1"));
    List1->move(1500, BodyTop + 1500, PageWidth - 1620, 1350);
    List1->setRightToLeft(true);

    CmdAdd = add<CommandButton>(QStringLiteral("CmdAdd"));
    CmdAdd->move(120, BodyTop + 1500, 1260, 375);
    CmdAdd->setCaption(QStringLiteral("إدراج"));
    CmdAdd->onClick = [this] { addAccount(); };
    CmdRemove = add<CommandButton>(QStringLiteral("CmdRemove"));
    CmdRemove->move(120, BodyTop + 1980, 1260, 375);
    CmdRemove->setCaption(QStringLiteral("إزالة"));
    CmdRemove->onClick = [this] { removeAccount(); };
}

FrmWizCashier::~FrmWizCashier() = default;

void FrmWizCashier::pageLoad()
{
    const QString crlf = QStringLiteral("\r\n");
    Label3->setCaption(
        lang(QStringLiteral("- يجب تحديد أرقام حسابات الصندوق .")) + crlf + crlf +
        lang(QStringLiteral("- تستخدم حسابات الصندوق في حالة الفواتير والسندات النقدية")) + crlf + crlf +
        lang(QStringLiteral(
            "- يمكن إدراج حسابات البنوك كصندوق ، وذلك عندما يتم تحويل قيمة الفاتورة الى حساب البنك")) +
        crlf +
        lang(QStringLiteral(
            "فيتم عمل فاتورة نقدية ويحدد من قائمة الصندوق اسم البنك الذي تم تحويل المبلغ عليه.")));

    // The list is rebuilt from the database each time the page is shown, so unsaved edits made on
    // an earlier visit are dropped.
    List1->clear();
    const QString name = nameColumn();
    // Cash boxes of the wizard branch, joined to their cards and sorted by name. Each item reads
    // "number<TAB>name" and carries the card ID as its data.
    platform::Statement st(
        WizardConnection(),
        QStringLiteral("SELECT CardAcc.AccNo, CardAcc.%1, CardAcc.ID FROM CardAcc INNER JOIN "
                       "Cashier ON CardAcc.ID = Cashier.AccID WHERE Cashier.BranchID = ? "
                       "ORDER BY CardAcc.%1")
            .arg(name));
    st.bind(1, int64_t(GetWizardBranchID()));
    auto textOf = [](const platform::Variant& v) {
        return v.isNull() || v.isEmpty() ? QString() : v.toString();
    };
    while (st.step()) {
        List1->addItem(textOf(st.column(0)) + QLatin1Char('\t') + textOf(st.column(1)));
        List1->setItemData(List1->newIndex(), long(st.column(2).toLong()));
    }
    // Defaults are offered only when the branch has no stored cash boxes and the branch page did
    // not choose the no-chart entry; this reads that page's combo directly.
    if (List1->listCount() > 0 || wizBranchPage().CboBranchACC->text() == FrmWizBranch::noChartText()) return;
    for (const char* no : {"1221", "1222", "1211", "1212"}) {
        const QString number = QString::fromLatin1(no);
        // A card missing from the branch's chart yields an ID of 0 here, which the next line
        // checks.
        const int64_t id =
            int64_t(common::ValNum(cardValue(QStringLiteral("ID"), QStringLiteral("AccNo = ?"), number)));
        // A default the branch's chart lacks is left out: a cash box needs its account.
        if (id == 0) continue;
        List1->addItem(number + QLatin1Char('\t') + cardValue(name, QStringLiteral("AccNo = ?"), number));
        List1->setItemData(List1->newIndex(), long(id));
    }
}

void FrmWizCashier::addAccount()
{
    // GetAccNoFromTree supplies the chosen account number; an empty answer means nothing was
    // chosen.
    const QString accNo = GetAccNoFromTree(true, true, true);
    if (accNo.isEmpty()) return;
    const double haves =
        common::ValNum(cardValue(QStringLiteral("Haves"), QStringLiteral("AccNo = ?"), accNo));
    // A card whose Haves value is 1 or more is refused with a message and not added.
    if (haves >= 1) {
        box(lang(QStringLiteral("رقم الحساب :")) + accNo + QLatin1Char('\n') +
                lang(QStringLiteral("غير قابل للحركة")),
            vbCritical + rtlFlags());
        return;
    }
    const int64_t id =
        int64_t(common::ValNum(cardValue(QStringLiteral("ID"), QStringLiteral("AccNo = ?"), accNo)));
    if (id == 0) return;
    // Items added here show only the account name, while pageLoad shows the number and the name.
    List1->addItem(cardValue(nameColumn(), QStringLiteral("ID = ?"), id));
    List1->setItemData(List1->newIndex(), long(id));
}

void FrmWizCashier::removeAccount()
{
    // With no item selected, listIndex is below zero, so the user is told to choose one first.
    if (List1->listIndex() < 0) {
        box(lang(QStringLiteral("حدد الحساب الذي تريد حذفه")), vbInformation + rtlFlags());
        return;
    }
    List1->removeItem(List1->listIndex());
}

void FrmWizCashier::nextStep()
{
    // Writes the list back as the branch's Cashier rows; the item data is the card ID.
    platform::Connection& cnn = *WizardConnection();
    const int64_t branch = GetWizardBranchID();
    // The old rows go only together with the new ones: a failure leaves the branch as it was.
    cnn.begin();
    try {
        cnn.execute(QStringLiteral("DELETE FROM Cashier WHERE BranchID = ?"), {branch});
        if (auto& hook = cashierWriteHook()) hook();
        for (int i = 0; i < List1->listCount(); ++i)
            cnn.execute(QStringLiteral("INSERT INTO Cashier (AccID, BranchID) VALUES (?, ?)"),
                        {int64_t(List1->itemData(i)), branch});
        cnn.commit();
    } catch (const platform::Error& e) {
        // On failure the rollback restores the old rows, the error number and text are shown, and
        // the page stays open.
        cnn.rollback();
        box(QString::number(e.number()) + QLatin1Char('\n') + e.description(), vbCritical + rtlFlags());
        return;
    }
    if (WizardPage* next = pageAfter(Form::name())) showFollowing(*next);
}

FrmWizCashier& wizCashierPage()
{
    static QPointer<FrmWizCashier> page;
    return keptPage(page);
}

} // namespace setup
