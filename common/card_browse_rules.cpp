// The card tree browser's rules that need no window.
#include "common/card_browse_rules.h"

#include "common/language.h"
#include "platform/core/conversions.h"

#include <QHash>
#include <QSet>

namespace common {

// The account chart's settings: its tree is kept between calls, balances and journal lines are
// checked before a deletion, a new card may be joined to its parent's cost centre, and a deleted
// card's parent number goes into the search box. The three library builds start from this and
// override parts of it.
CardTreeKind CardTreeKind::accounts()
{
    CardTreeKind k;
    k.isAccCard = true;
    k.keepsTree = true;
    k.rootCaption = QStringLiteral("دليل الحسابات");
    k.loadingCaption = QStringLiteral("جاري تحميل دليل الحسابات . . .");
    k.cardNoCaption = QStringLiteral("رقم الحساب:");
    k.byNameCaption = QStringLiteral("بإسم الحساب");
    k.byNumberCaption = QStringLiteral("برقم الحساب");
    k.chooseByNameMessage = QStringLiteral("يجب تحديد اسم الحساب");
    k.chooseByNumberMessage = QStringLiteral("يجب تحديد رقم الحساب");
    k.editorLabels = {QStringLiteral("رقم الحساب:"), QStringLiteral("اسم الحساب (عربي):"),
                      QStringLiteral("اسم الحساب (انجليزي):"), QStringLiteral("الحساب الرئيسي :")};
    k.commandOnRootMessage = QStringLiteral("يجب تحديد اسم الحساب الرئيسي");
    k.parentNoCaption = QStringLiteral("رقم الحساب");
    k.parentHasLinesMessage = QStringLiteral("لايمكن استخدامه كحساب رئيسي بسبب وجود بعض القيود عليه");
    k.noNumberMessage = QStringLiteral("يجب ادخال رقم حساب");
    k.noNameMessage = QStringLiteral("يجب إدخال اسم حساب");
    k.parentMissingMessage = QStringLiteral("الحساب الرئيسي غير موجود");
    k.numberTakenMessage = QStringLiteral("رقم الحساب موجود مسبقاً");
    k.deleteQuestion = QStringLiteral("هل تريد بالتأكيد حذف كرت الحساب الحالي ؟");
    k.subtreeQuestion = {QStringLiteral("هل تريد إزالة هذا الحساب مع جميع الحسابات المتفرعه منه"),
                         QStringLiteral("سيتم إزالة جميع الحركات التي تندرج تحت هذه الحسابات"),
                         QStringLiteral("هل تريد الإستمرار؟")};
    k.hasLinesMessage = QStringLiteral("توجد حركه على هذا الحساب , لايمكن حذفه");
    k.journalColumn = QStringLiteral("AccNoID");
    k.checksBalances = true;
    k.costCentreStep = true;
    k.fatherIntoSearchBox = true;
    return k;
}

CardTreeKind CardTreeKind::costCentres()
{
    CardTreeKind k;
    k.isAccCard = false;
    // A fresh window for every call, its tree loaded on every activation; "ReLoadAccTree" belongs
    // to the account window alone.
    k.keepsTree = false;
    k.rootCaption = QStringLiteral("دليل مراكز التكلفة");
    k.loadingCaption = QStringLiteral("جاري تحميل دليل مراكز التكلفة . . .");
    k.cardNoCaption = QStringLiteral("رقم المركز:");
    k.byNameCaption = QStringLiteral("بإسم المركز");
    k.byNumberCaption = QStringLiteral("برقم المركز");
    k.chooseByNameMessage = QStringLiteral("يجب تحديد اسم مركز التكلفة");
    k.chooseByNumberMessage = QStringLiteral("يجب تحديد رقم مركز التكلفة");
    k.editorLabels = {QStringLiteral("رقم مركز التكلفة :"), QStringLiteral("اسم المركز (عربي):"),
                      QStringLiteral("اسم المركز (انجليزي):"), QStringLiteral("المركز الرئيسي :")};
    k.commandOnRootMessage = QStringLiteral("يجب تحديد اسم المركز الرئيسي");
    k.parentNoCaption = QStringLiteral("رقم المركز");
    k.parentHasLinesMessage = QStringLiteral("لايمكن استخدامه كمركز رئيسي بسبب وجود بعض القيود عليه");
    k.noNumberMessage = QStringLiteral("يجب ادخال رقم مركز التكلفة");
    k.noNameMessage = QStringLiteral("يجب إدخال اسم مركز التكلفة");
    k.parentMissingMessage = QStringLiteral("المركز الرئيسي غير موجود");
    k.numberTakenMessage = QStringLiteral("رقم مركز التكلفة موجود مسبقاً");
    k.deleteQuestion = QStringLiteral("هل تريد بالتأكيد حذف كرت المركز الحالي ؟");
    k.subtreeQuestion = {QStringLiteral("هل تريد إزالة هذا المركز مع جميع المراكز المتفرعه منه"),
                         QStringLiteral("هل تريد الإستمرار؟")};
    // Journal lines keep the cost centre's ID: such a cost centre is not deleted.
    k.hasLinesMessage = QStringLiteral("توجد حركه على هذا المركز , لايمكن حذفه");
    k.journalColumn = QStringLiteral("CostID");
    k.checksBalances = false;
    k.costCentreStep = false;
    k.fatherIntoSearchBox = false;
    return k;
}

namespace {

// What the three libraries' builds share.
CardTreeKind libraryBuild(CardTreeKind::Build build)
{
    // The library builds copy every account text and the checks of the tools window, then switch
    // off what they lack. The thousands stripping, F1 help and skipping of load error 5 are off,
    // and Cmd_Cancel raises the stop request instead.
    CardTreeKind k = CardTreeKind::accounts();
    k.build = build;
    k.stripsThousands = false;
    k.helpOnF1 = false;
    k.passesLoadError5 = false;
    k.cancelSetsStopRequest = true;
    // The tools window's deletion rule holds here too (balances, journal lines, the whole
    // subtree); only the cost-centre step of a new card is left out.
    k.costCentreStep = false;
    return k;
}

} // namespace

CardTreeKind CardTreeKind::importAccounts(const LibraryContext& ctx)
{
    CardTreeKind k = libraryBuild(Build::Import);
    k.rightClickMenu = false;
    // The flags are read once from the library's context and captured by value, so every message
    // box of this window gets that same number even if the context's setting changes later.
    const int flags = int(MsgRtlFlags(ctx));
    k.msgFlags = [flags] { return flags; };
    return k;
}

CardTreeKind CardTreeKind::setupAccounts(const LibraryContext&, std::function<int32_t()> wizardBranch)
{
    // msgFlags stays empty here, so the flags are read at each box; the branch comes from the
    // wizard's function instead of the "LastBranch" setting, and nodes use the three plain images.
    CardTreeKind k = libraryBuild(Build::Setup);
    k.rightClickMenu = false;
    k.plainImages = true;
    k.loadQuestionHasCardNo = false;
    k.branchSource = std::move(wizardBranch);
    return k;
}

CardTreeKind CardTreeKind::closingAccounts(const LibraryContext& ctx, int32_t* closingBranchId)
{
    CardTreeKind k = libraryBuild(Build::Closing);
    // The pointer is only stored, not owned; the window reads the closing's current branch through
    // it.
    k.closingBranchId = closingBranchId;
    k.numberTakenInAnyBranch = true;
    k.firstChildIsOne = true;
    const int flags = int(MsgRtlFlags(ctx));
    k.msgFlags = [flags] { return flags; };
    return k;
}

QString cardKey(const QString& accNo)
{
    // The root's key followed by the number, e.g. "1101" gives "R1101"; nodeNumber reverses it.
    return RootKey + accNo;
}

QString nodeNumber(const QString& key)
{
    // Drops the first character only, so "R1101" gives "1101" and the root's own key "R" gives an
    // empty number.
    return key.mid(1);
}

QString cardNodeText(const QString& name, const QString& accNo)
{
    // nodeMatches splits on the first "==", so a number search on "Cash==1101" looks at "1101".
    return name + QStringLiteral("==") + accNo;
}

QStringList cardImageKeys()
{
    return {QStringLiteral("CloseY"), QStringLiteral("OpenY"), QStringLiteral("PageY"),
            QStringLiteral("CloseG"), QStringLiteral("OpenG"), QStringLiteral("PageG"),
            QStringLiteral("CloseR"), QStringLiteral("OpenR"), QStringLiteral("PageR")};
}

QStringList plainCardImageKeys()
{
    return {QStringLiteral("Close"), QStringLiteral("Open"), QStringLiteral("Page")};
}

QString plainCardImageKey(const platform::Variant& haves)
{
    // A card is a folder only when Haves is given and reads as a number above 0; null, empty or 0
    // give a leaf.
    const bool folder = !haves.isNull() && !haves.isEmpty() && platform::Val(haves) > 0;
    return folder ? QStringLiteral("Close") : QStringLiteral("Page");
}

QString cardImageKey(const platform::Variant& haves, const platform::Variant& fType)
{
    // The keys are made once: a large chart asks for one per card.
    static const QString keys[2][4] = {
        {QStringLiteral("PageY"), QStringLiteral("PageR"), QStringLiteral("PageG"), QStringLiteral("Page")},
        {QStringLiteral("CloseY"), QStringLiteral("CloseR"), QStringLiteral("CloseG"),
         QStringLiteral("Close")},
    };
    // Same folder test as plainCardImageKey.
    const bool folder = !haves.isNull() && !haves.isEmpty() && platform::Val(haves) > 0;
    // Index 3 picks the letterless key, used when fType is missing or any value other than exactly
    // 0, 1 or 2 (1.5 too). Example: Haves 3, fType 2 gives keys[1][2], "CloseG"; Haves 0, no fType
    // gives "Page".
    int colour = 3;
    if (!fType.isNull() && !fType.isEmpty()) {
        const double t = platform::Val(fType);
        if (t == 0 || t == 1 || t == 2) colour = int(t);
    }
    return keys[folder ? 1 : 0][colour];
}

QString expandedImageKey(const QString& key)
{
    // The length test limits this to the coloured keys: "CloseR" gives "OpenR", while the plain
    // "Close" (five characters) comes back unchanged.
    if (key.size() == 6 && key.startsWith(QLatin1String("Close"))) return QStringLiteral("Open") + key.back();
    return key;
}

QString collapsedImageKey(const QString& key)
{
    // "OpenG" gives "CloseG"; the plain "Open" (four characters) comes back unchanged.
    if (key.size() == 5 && key.startsWith(QLatin1String("Open"))) return QStringLiteral("Close") + key.back();
    return key;
}

bool nodeMatches(const QString& nodeText, const QString& search, bool byName, int matchMode)
{
    // Any mode other than 0 searches the whole node text, name and number alike.
    if (matchMode != 0) return nodeText.contains(search, Qt::CaseSensitive);
    if (byName) return nodeText.startsWith(search, Qt::CaseSensitive);
    // A text without "==" has no number, so a number search compares against an empty string.
    const qsizetype at = nodeText.indexOf(QStringLiteral("=="));
    const QString number = at < 0 ? QString() : nodeText.mid(at + 2);
    return number.startsWith(search, Qt::CaseSensitive);
}

std::vector<int> placementOrder(const QList<PlacedCard>& cards)
{
    std::vector<int> order;
    order.reserve(size_t(cards.size()));
    std::vector<bool> placed(size_t(cards.size()), false);
    // Numbers already placed; a card whose father is among them can go straight in.
    QSet<QString> placedNumbers;
    placedNumbers.reserve(cards.size());
    QHash<QString, std::vector<int>> waiting; // parent number -> cards waiting for it, row order

    // Placing a card lets the cards that wait for it follow, depth first, each in row order.
    auto place = [&](int first) {
        std::vector<int> stack{first};
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            placed[size_t(i)] = true;
            order.push_back(i);
            // A second card with a number already placed is still placed, but releases no waiters;
            // those were released by the first.
            const bool fresh = !placedNumbers.contains(cards[i].accNo);
            placedNumbers.insert(cards[i].accNo);
            if (!fresh) continue;
            auto it = waiting.find(cards[i].accNo);
            if (it == waiting.end()) continue;
            // The waiters are moved out and their entry erased, so each waiting card is pushed
            // onto the stack once.
            const std::vector<int> children = std::move(*it);
            waiting.erase(it);
            // Pushed in reverse so the stack pops them in row order. Example: rows 0 {A, father
            // B}, 1 {B, "_"}, 2 {C, father A}. Row 0 waits under B; row 1 places B, then releases
            // 0 (A); row 2 finds A placed, giving order 1, 0, 2.
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.push_back(*c);
        }
    };
    for (int i = 0; i < int(cards.size()); ++i) {
        const QString& father = cards[i].father;
        if (father == QLatin1String("_") || placedNumbers.contains(father))
            place(i);
        else
            waiting[father].push_back(i);
    }
    // What is left are cards whose father never appeared or lies on a loop, e.g. a card whose
    // father is its own number.
    for (int i = 0; i < int(cards.size()); ++i)
        if (!placed[size_t(i)]) order.push_back(i);
    return order;
}

} // namespace common
