// The rules of the card tree browser that need no window: which tree and texts it shows, node
// keys and images, search matches, and the order in which cards are placed under their parents.
#pragma once

#include "platform/core/variant.h"
#include "platform/data/data_types.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

    namespace common
{

    struct LibraryContext;
    class CardProgress;

    // Which tree a browser window shows and the texts that differ between the account and the
    // cost-centre windows (all Arabic, translated when shown).
    struct CardTreeKind
    {
        bool isAccCard = true;         // CardAcc, else Costing
        bool keepsTree = true;         // the tree is kept between calls under "ReLoadAccTree"
        QString rootCaption;           // the root node's text, before the branch's name
        QString loadingCaption;        // the loading panel's label
        QString cardNoCaption;         // before the card number in the loading error question
        QString byNameCaption;         // Option1(0)
        QString byNumberCaption;       // Option1(1)
        QString chooseByNameMessage;   // choosing the root while searching by name
        QString chooseByNumberMessage; // ... by number

        // The card editor's texts.
        QStringList editorLabels;      // Label4(0..3): number, Arabic name, English name, parent
        QString commandOnRootMessage;  // a menu command on the root
        QString parentNoCaption;       // "<caption> <number>\n<parentHasLinesMessage>"
        QString parentHasLinesMessage; // adding under a card with journal lines
        QString noNumberMessage;       // saving without a number
        QString noNameMessage;         // saving without any name
        QString parentMissingMessage;  // the parent card is gone
        QString numberTakenMessage;    // another card has the number
        QString deleteQuestion;        // the first question of a deletion
        QStringList subtreeQuestion;   // the parts of the question for a card with children
        QString hasLinesMessage;       // deleting a card that journal lines name

        // Which column of the journal lines (GaidDetails) names a card of this tree.
        QString journalColumn;
        // Accounts only: opening balances and balances stop a deletion, a new card may join its
        // parent's cost centre, and a deletion's parent number goes into the search box (the cost
        // centres' into the number box).
        bool checksBalances = true;
        bool costCentreStep = true;
        bool fatherIntoSearchBox = true;

        // --- What each library's build of the account window takes from its library ---
        // The tools library's windows, and the builds of the import, setup and closing libraries.
        enum class Build { Tools, Import, Setup, Closing };
        Build build = Build::Tools;

        // The branch whose chart is shown (root text, every query, every new card). Empty: the setting
        // "LastBranch", read at each use. The import build reads the window's vBrnchID instead, the
        // closing build its own branch, kept equal to *closingBranchId.
        std::function<int32_t()> branchSource;
        // The closing's current branch (ClosingBranchID), owned by the closing library.
        int32_t* closingBranchId = nullptr;

        // Node images: the coloured keys, or only "Close", "Open" and "Page" whatever the card's kind.
        bool plainImages = false;

        // The rebuild of the sub-card lists after a save or a deletion (from the card given, on the
        // window's branch). Empty: UpdateSubCardsID on the library's context under the table's flag lock.
        std::function<void(const QString& accNo, int32_t branch, CardProgress* progress)> rebuildLists;

        // The field reader (the branch's name), the translation and the message-box reading flags.
        // Empty: GetFieldValue, GetLangMsg and MsgRtlFlags of the library's context at each use.
        std::function<QString(const QString& table, const QString& field, const QString& where,
                              const platform::Params& params)>
            fieldValue;
        std::function<QString(const QString& text)> translate;
        std::function<int()> msgFlags;

        // Numbers read from settings and the data file: thousands separators removed first (ValNum),
        // or read as plain numbers.
        bool stripsThousands = true;

        // The behaviours in which the three libraries' builds differ from the tools library's window.
        bool helpOnF1 = true;                // F1 opens the help
        bool rightClickMenu = true;          // a right click on the tree pops up the card menu
        bool passesLoadError5 = true;        // error 5 before any card is passed over while loading
        bool loadQuestionHasCardNo = true;   // the loading error question names the current card
        bool cancelSetsStopRequest = false;  // Cmd_Cancel raises the stop request (else hides the panel)
        bool numberTakenInAnyBranch = false; // a number is refused when a card of any branch has it
        bool firstChildIsOne = false; // a first child is proposed "1" (else the parent's number + "01")

        static CardTreeKind accounts();
        static CardTreeKind costCentres();
        // The builds of the three libraries, on their library's context. The import and closing
        // builds compute the message-box flags once, here; the setup build at each box.
        static CardTreeKind importAccounts(const LibraryContext& ctx);
        static CardTreeKind setupAccounts(const LibraryContext& ctx, std::function<int32_t()> wizardBranch);
        static CardTreeKind closingAccounts(const LibraryContext& ctx, int32_t* closingBranchId);
    };

    // The settings of the browsers (section "Setting").
    namespace browse_settings {
    inline const QString Section = QStringLiteral("Setting");
    inline const QString ReLoadAccTree = QStringLiteral("ReLoadAccTree");
    inline const QString BrowseByName = QStringLiteral("Browse by name");
    inline const QString Search = QStringLiteral("Search");
    } // namespace browse_settings

    // The root node's key; a card's key is it followed by the card's number.
    inline const QString RootKey = QStringLiteral("R");
    QString cardKey(const QString& accNo);
    // The number of a node: its key without the first character.
    QString nodeNumber(const QString& key);
    // A card node's text: its name, "==", its number.
    QString cardNodeText(const QString& name, const QString& accNo);

    // The nine images, in the order of the image list.
    QStringList cardImageKeys();
    // "Close" for a card with children, else "Page", then the colour letter of its kind: 0 "Y",
    // 1 "R", 2 "G". A kind outside 0..2 (or none) gets no letter, a key the image list lacks, so that
    // such a card cannot be placed.
    QString cardImageKey(const platform::Variant& haves, const platform::Variant& fType);
    // The plain images of the setup build, whatever the card's kind: "Close" for a card with children,
    // else "Page"; "Open" for an expanded folder.
    QStringList plainCardImageKeys();
    QString plainCardImageKey(const platform::Variant& haves);

    // The image of a folder node when it is expanded ("CloseY" -> "OpenY") or collapsed (back);
    // other keys are returned unchanged.
    QString expandedImageKey(const QString& key);
    QString collapsedImageKey(const QString& key);

    // Search by name (Option1 0) or by number (Option1 1); match mode 0 "starts with", other values
    // "contains". Texts compare exactly, case included; an empty search text matches every node.
    bool nodeMatches(const QString& nodeText, const QString& search, bool byName, int matchMode);

    // One card as the tree places it.
    struct PlacedCard
    {
        QString accNo;
        QString father;
    };

    // The order in which cards are added to the tree so that every card comes after its parent,
    // whatever the order of the rows: top-level cards ("_") and cards whose parent was already met
    // go in row order, a card whose parent comes later waits for it. Cards that can never be placed
    // (their parent is missing, or lies on a loop) follow at the end, in row order, so that adding
    // them reports the failure card by card.
    std::vector<int> placementOrder(const QList<PlacedCard>& cards);

} // namespace common
