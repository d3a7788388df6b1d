// The branch page of the wizard and the copy of a chart of accounts into the new branch.
#include "setup/wizard/FrmWizBranch.h"

#include "common/card_trees.h"
#include "common/data_helpers.h"
#include "common/language.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/data/statement.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "setup/lookup_browse.h"
#include "setup/setup_context.h"
#include "setup/wizard/FrmWizCashier.h"
#include "setup/wizard/FrmWizClass.h"
#include "setup/wizard/FrmWizCompany.h"
#include "setup/wizard/wizard_state.h"
#include "setup/wizard/work_data_source.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

namespace setup {

using namespace platform::ui;

namespace {

// The section and key that name the data folder in the settings file; dataFolderSetting reads them
// and falls back to a folder under the application path when the key is absent.
const QString SettingSection = QStringLiteral("Setting");
const QString PathFilesKey = QStringLiteral("Path_Files");

// Adds a forward slash unless the folder already ends in either kind of slash, so callers can join
// a file name straight on: "C:\Data" becomes "C:\Data/", "Files/" stays as it is, and an empty
// string becomes "/".
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))
               ? folder
               : folder + QLatin1Char('/');
}

// Both the file list in chartChoiceChanged and the path lookup in CopyChartOfAccounts call this,
// so they always join file names onto the same folder, with its trailing slash already in place.
QString dataFolderSetting()
{
    const common::LibraryContext& ctx = context();
    return withSlash(
        platform::SettingsStore(ctx.iniPath)
            .value(SettingSection, PathFilesKey, withSlash(ctx.appPath) + QStringLiteral("Files/")));
}

// The data folder's "*.MDB" files (any case), in name order.
QStringList dataFiles(const QString& folder)
{
    // IgnoreCase belongs to the sort flags, so "a.mdb" and "B.MDB" sort alphabetically rather than
    // capitals first.
    return QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// Thrown only by copyStep when the user answers Abort; the try block in CopyChartOfAccounts
// catches it, keeps the rows already written and ends the copy.
struct ChartCopyAborted
{
};

// The columns a chart copy takes over from its source card.
const char* const CopiedColumns[] = {"AccNo",      "AccNameA", "AccNameE", "fFather", "Haves",
                                     "SubCardsID", "fType",    "Credit",   "Debit",   "MaxBalance"};

} // namespace

// A function-local static, so one hook lives for the whole program and starts empty; the copy
// calls it only when it has been set.
std::function<void(const QString& step, int row)>& chartCopyHook()
{
    static std::function<void(const QString&, int)> hook;
    return hook;
}

// These three texts are both the entries added to CboBranchACC and the values the choice is
// compared against here and in FrmWizCashier, so an entry and its comparison always pass through
// lang the same way.
QString FrmWizBranch::noChartText()
{
    return lang(QStringLiteral("_بدون_"));
}
QString FrmWizBranch::defaultChartText()
{
    return lang(QStringLiteral("_شجرة افتراضية_"));
}
QString FrmWizBranch::externalFileText()
{
    return lang(QStringLiteral("_من ملف خارجي_"));
}

// The row lambdas below place every control from PageWidth and BodyTop, so the layout follows the
// page size rather than fixed positions.
FrmWizBranch::FrmWizBranch(QWidget* parent)
    : WizardPage(QStringLiteral("FrmWizBranch"), Buttons{false, true, false, false}, parent)
{
    // Two columns: the Arabic entries on the right, the English ones on the left.
    const double labelWidth = 1620, boxWidth = 1660, gap = 60, rowHeight = 420;
    // Worked from the right edge: rightLabel is PageWidth-1740, rightBox PageWidth-3460, leftLabel
    // PageWidth-5200 and leftBox PageWidth-6920, with 120 between the two column pairs and 60
    // between a label and its box.
    const double rightLabel = PageWidth - 120 - labelWidth;
    const double rightBox = rightLabel - gap - boxWidth;
    const double leftLabel = rightBox - 120 - labelWidth;
    const double leftBox = leftLabel - gap - boxWidth;
    // Row 0 starts at BodyTop+60; each row is 420 lower, so row 5, the chart row, starts at
    // BodyTop+2160.
    auto row = [&](int i) { return BodyTop + 60 + i * rowHeight; };
    // Labels sit 30 below their box's top so the shorter label (285) lines up with the 315-high
    // box beside it.
    auto label = [&](const char* name, const QString& caption, double left, int r) {
        Label* l = add<Label>(QString::fromLatin1(name));
        l->move(left, row(r) + 30, labelWidth, 285);
        l->setCaption(caption);
        l->setRightToLeft(true);
        l->setAlignment(1);
        return l;
    };
    // The length passed in caps what can be typed, for example 10 characters for the branch number
    // and 100 for the addresses.
    auto text = [&](const char* name, int length, double left, int r) {
        TextBox* t = add<TextBox>(QString::fromLatin1(name));
        t->move(left, row(r), boxWidth, 315);
        t->setMaxLength(length);
        t->setRightToLeft(true);
        t->setAlignment(1);
        return t;
    };
    lblfNo = label("lblfNo", QStringLiteral("رقم الفرع :"), rightLabel, 0);
    txtfNo = text("txtfNo", 10, rightBox, 0);
    lblAName = label("lblAName", QStringLiteral("الاسم عربي :"), rightLabel, 1);
    txtAName = text("txtAName", 50, rightBox, 1);
    lblEName = label("lblEName", QStringLiteral("الاسم انجليزي :"), leftLabel, 1);
    txtEName = text("txtEName", 50, leftBox, 1);
    lblAPerson = label("lblAPerson", QStringLiteral("المسؤول عربي :"), rightLabel, 2);
    txtAPerson = text("txtAPerson", 50, rightBox, 2);
    lblEPerson = label("lblEPerson", QStringLiteral("المسؤول انجليزي :"), leftLabel, 2);
    txtEPerson = text("txtEPerson", 50, leftBox, 2);
    lblPhone = label("lblPhone", QStringLiteral("الهاتف :"), rightLabel, 3);
    txtPhone = text("txtPhone", 20, rightBox, 3);
    lblFax = label("lblFax", QStringLiteral("الفاكس :"), leftLabel, 3);
    txtFax = text("txtFax", 20, leftBox, 3);
    lblAAddress = label("lblAAddress", QStringLiteral("العنوان عربي :"), rightLabel, 4);
    txtAAddress = text("txtAAddress", 100, rightBox, 4);
    lblEAddress = label("lblEAddress", QStringLiteral("العنوان انجليزي :"), leftLabel, 4);
    txtEAddress = text("txtEAddress", 100, leftBox, 4);

    lblAcc = label("lblAcc", QStringLiteral("دليل الحسابات :"), rightLabel, 5);
    CboBranchACC = add<ComboBox>(QStringLiteral("CboBranchACC"));
    CboBranchACC->move(rightBox, row(5), boxWidth, 315);
    CboBranchACC->setRightToLeft(true);
    lblFiles = label("lblFiles", QStringLiteral("الملف :"), leftLabel, 5);
    CboFiles = add<ComboBox>(QStringLiteral("CboFiles"));
    CboFiles->move(leftBox, row(5), boxWidth, 315);
    CboFiles->setRightToLeft(true);

    // The status line and the hidden Cmd_Add share row 6 at the left margin; only the status line
    // is ever shown there.
    lblStatus = add<Label>(QStringLiteral("lblStatus"));
    lblStatus->move(120, row(6), PageWidth - 240, 285);
    lblStatus->setRightToLeft(true);
    lblStatus->setAlignment(1);

    Cmd_Add = add<CommandButton>(QStringLiteral("Cmd_Add"));
    Cmd_Add->move(120, row(6), 1000, 330);
    Cmd_Add->setCaption(QStringLiteral("جديد  F2"));
    // Kept hidden: pageLoad fires it through its button's click to enter a first branch when the
    // file has none.
    Cmd_Add->setVisible(false);
    Cmd_Add->onClick = [this] { addBranch(); };
    // addBranch also calls chartChoiceChanged directly when the list index it sets is already the
    // current one.
    CboBranchACC->onClick = [this] { chartChoiceChanged(); };
}

FrmWizBranch::~FrmWizBranch() = default;

// Only the nine text boxes are emptied; the chart choice, m_mode and m_branchId stay as they were.
void FrmWizBranch::ClearBranchFields()
{
    for (TextBox* t :
         {txtfNo, txtAName, txtEName, txtAPerson, txtEPerson, txtPhone, txtFax, txtAAddress, txtEAddress})
        t->setText(QString());
}

// Only disables the choice; addBranch enables it again straight away, so the choice stays open
// only while a new branch is being entered.
void FrmWizBranch::LockChartChoice()
{
    CboBranchACC->setEnabled(false);
    lblAcc->setEnabled(false);
}

// Runs every time the page is shown: it resets the status line, the combos, m_mode and m_branchId,
// then either starts a new branch or shows a stored one.
void FrmWizBranch::pageLoad()
{
    // The boxes read from the side the page reads from: right in Arabic, left on the mirrored page.
    const bool english = common::GetLanguage(context()) == QLatin1String("E");
    for (TextBox* t :
         {txtfNo, txtAName, txtEName, txtAPerson, txtEPerson, txtPhone, txtFax, txtAAddress, txtEAddress})
        t->setAlignment(english ? 0 : 1);
    lblStatus->setCaption(QString());
    CboBranchACC->clear();
    CboFiles->clear();
    CboFiles->setEnabled(false);
    lblFiles->setEnabled(false);
    m_mode.clear();
    m_branchId = 0;
    const QString nameColumn = english ? QStringLiteral("EName") : QStringLiteral("AName");
    // Picks the branch that comes first by its name in the current language, with the ID breaking
    // ties between equal names.
    const platform::Variant first =
        WizardConnection()->scalar(QStringLiteral("SELECT ID FROM Branch ORDER BY %1, ID").arg(nameColumn));
    // An empty Branch table starts Add mode with number 1 and default names, so Next on an
    // untouched page saves a first branch.
    if (first.isEmpty() || first.isNull()) {
        Cmd_Add->button()->click();
        txtfNo->setText(QStringLiteral("1"));
        txtAName->setText(QStringLiteral("فرع_1"));
        txtEName->setText(QStringLiteral("Branch_1"));
        return;
    }
    // A file that already holds branches opens on the first one, with its stored values, so that
    // Next keeps them unless the user changes them.
    LockChartChoice();
    showBranch(int32_t(first.toLong()));
}

// m_branchId is set before the query, so if the row is missing the boxes keep their text and Next
// still updates that ID rather than inserting.
void FrmWizBranch::showBranch(int32_t id)
{
    m_branchId = id;
    platform::Statement st(WizardConnection(),
                           QStringLiteral("SELECT fNo, AName, EName, APerson, EPerson, Phone, Fax, AAddress, "
                                          "EAddress FROM Branch WHERE ID = ?"));
    st.bind(1, int64_t(id));
    if (!st.step()) return;
    int i = 0;
    // The nine selected columns are read in the order of the nine boxes; a null or empty value
    // shows as an empty box.
    for (TextBox* t :
         {txtfNo, txtAName, txtEName, txtAPerson, txtEPerson, txtPhone, txtFax, txtAAddress, txtEAddress}) {
        const platform::Variant v = st.column(i++);
        t->setText(v.isNull() || v.isEmpty() ? QString() : v.toString());
    }
}

// Sets Add mode and offers the three chart sources; the starting choice is index 0 (no chart) when
// the language is "E" and index 1 (the default chart) otherwise.
void FrmWizBranch::addBranch()
{
    ClearBranchFields();
    LockChartChoice();
    m_mode = QStringLiteral("Add");
    m_branchId = 0;
    CboBranchACC->setEnabled(true);
    lblAcc->setEnabled(true);
    CboBranchACC->clear();
    CboBranchACC->addItem(noChartText());
    CboBranchACC->addItem(defaultChartText());
    CboBranchACC->addItem(externalFileText());
    const int chosen = common::GetLanguage(context()) == QLatin1String("E") ? 0 : 1;
    // If the index already equals the choice, setting it would change nothing, so the file-box
    // setup is run directly instead.
    if (CboBranchACC->listIndex() == chosen)
        chartChoiceChanged();
    else
        CboBranchACC->setListIndex(chosen);
}

// The file combo is enabled only for the external-file entry; only then is it refilled from the
// data folder.
void FrmWizBranch::chartChoiceChanged()
{
    const bool external = CboBranchACC->text() == externalFileText();
    CboFiles->setEnabled(external);
    lblFiles->setEnabled(external);
    if (!external) return;
    CboFiles->clear();
    // The file this run made has no chart to copy yet: "another file" is never the new one.
    const QString folder = dataFolderSetting();
    const QFileInfo made(wizard().NewFilePath);
    for (const QString& f : dataFiles(folder)) {
        // Files are compared through QFileInfo, so the file this run made is skipped even though
        // its path was written another way.
        if (!wizard().NewFilePath.isEmpty() && QFileInfo(folder + f) == made) continue;
        // Shows the name without its four-character extension, in capitals: "shop.mdb" is listed
        // as "SHOP".
        CboFiles->addItem(f.left(f.size() - 4).toUpper());
    }
    // With no other file in the folder the combo stays empty; the copy then tries folder + ".mdb"
    // and fails to register it.
    if (CboFiles->listCount() > 0) CboFiles->setListIndex(0);
}

// Checks the names, writes the branch, records its ID in the wizard state, and only for a new
// branch grants the permission, copies the chart and sets the branch accounts before moving on.
void FrmWizBranch::nextStep()
{
    auto& cnn = *WizardConnection();
    // Either name on its own is enough; both empty stops here with nothing written.
    if (txtAName->text().isEmpty() && txtEName->text().isEmpty()) {
        box(lang(QStringLiteral("ادخل اسم الفرع")), vbInformation + rtlFlags());
        txtAName->setFocus();
        return;
    }
    const bool adding = m_mode == QLatin1String("Add");
    // The Arabic name may not be another branch's; the English name and the number may repeat.
    const platform::Variant taken =
        adding ? cnn.scalar(QStringLiteral("SELECT ID FROM Branch WHERE AName = ?"), {txtAName->text()})
               : cnn.scalar(QStringLiteral("SELECT ID FROM Branch WHERE AName = ? AND ID <> ?"),
                            {txtAName->text(), int64_t(m_branchId)});
    // Any ID found means a clash. When editing, the branch's own row is excluded, so it can keep
    // its current Arabic name.
    if (!taken.isEmpty() && !taken.isNull()) {
        box(lang(QStringLiteral("اسم الفرع موجود مسبقاً")), vbCritical + rtlFlags());
        txtAName->setFocus();
        return;
    }
    // The order matches the column list of both the INSERT and the UPDATE; the UPDATE adds the ID
    // last for its WHERE clause.
    const platform::Params values = {txtfNo->text(),     txtAName->text(),    txtEName->text(),
                                     txtAPerson->text(), txtEPerson->text(),  txtPhone->text(),
                                     txtFax->text(),     txtAAddress->text(), txtEAddress->text()};
    if (adding) {
        cnn.execute(QStringLiteral("INSERT INTO Branch (fNo, AName, EName, APerson, EPerson, Phone, Fax, "
                                   "AAddress, EAddress) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    values);
        // The saved row's own ID: branch numbers may repeat, so the number cannot find it again.
        m_branchId = int32_t(cnn.lastInsertId());
    } else {
        platform::Params p = values;
        p.append(int64_t(m_branchId));
        cnn.execute(
            QStringLiteral("UPDATE Branch SET fNo = ?, AName = ?, EName = ?, APerson = ?, EPerson = ?, "
                           "Phone = ?, Fax = ?, AAddress = ?, EAddress = ? WHERE ID = ?"),
            p);
    }
    // Set after both insert and update, so the pages that follow always see the branch this page
    // saved.
    wizard().WizardBranchID = m_branchId;

    if (adding) {
        // Appends ",_B" and the ID to Supervisor's permissions, for example ",_B7" for branch 7.
        // coalesce is needed because in SQL a null joined with || stays null.
        cnn.execute(QStringLiteral("UPDATE UserAndRight SET Permission = coalesce(Permission, '') || ? "
                                   "WHERE UserName = 'Supervisor'"),
                    {QStringLiteral(",_B") + QString::number(m_branchId)});
        // refresh draws the caption before the copy blocks; the copy reads this caption back as
        // the base for its percentage.
        lblStatus->setCaption(lang(QStringLiteral("جاري نسخ دليل الحسابات...")));
        lblStatus->refresh();
        CopyChartOfAccounts(m_branchId);
        lblStatus->setCaption(QString());
        lblStatus->refresh();
        // Only the default chart sets the branch's credit and debit accounts, taken from the new
        // branch's cards numbered 421 and 321.
        if (CboBranchACC->text() == defaultChartText()) {
            auto cardId = [&](const char* accNo) {
                const QString id =
                    common::GetFieldValue(context(), QStringLiteral("CardAcc"), QStringLiteral("ID"),
                                          QStringLiteral("AccNo = ? AND BranchID = ?"),
                                          {QString::fromLatin1(accNo), int64_t(m_branchId)});
                return int64_t(common::ValNum(id));
            };
            cnn.execute(QStringLiteral("UPDATE Branch SET AccCreditID = ?, AccDebitID = ? WHERE ID = ?"),
                        {cardId("421"), cardId("321"), int64_t(m_branchId)});
        }
        // Locked after the copy and m_mode cleared below, so going Back and pressing Next again
        // updates the branch rather than copying the chart again.
        LockChartChoice();
    }
    m_mode.clear();
    // pageAfter looks up the page registered after this one by form name; registerBranchPage sets
    // the cash-box page there.
    if (WizardPage* next = pageAfter(Form::name())) showFollowing(*next);
}

// Retries f for as long as the user answers Retry. Only platform::Error is caught, so any other
// exception passes straight through to the caller.
bool FrmWizBranch::copyStep(const std::function<void()>& f)
{
    for (;;) {
        try {
            f();
            return true;
        } catch (const platform::Error& e) {
            // The message shows the error number and description, and offers Abort, Retry and
            // Ignore.
            const int answer = box(QStringLiteral("حدث الخطأ التالي") + QLatin1Char('\n') +
                                       QString::number(e.number()) + QLatin1Char('\t') + e.description(),
                                   vbAbortRetryIgnore + vbQuestion + rtlFlags());
            if (answer == vbRetry) continue;
            if (answer == vbIgnore) return false;
            throw ChartCopyAborted{};
        }
    }
}

// Works in three stages, each through copyStep: choose the source connection and query, read every
// row into memory, then insert the rows inside one transaction. Last, it rebuilds the sub-card
// lists.
void FrmWizBranch::CopyChartOfAccounts(int32_t branchId)
{
    const QString choice = CboBranchACC->text();
    // Calls the test hook only when one is set, so normal runs skip it.
    auto hook = [](const QString& step, int row) {
        if (auto& h = chartCopyHook()) h(step, row);
    };
    std::shared_ptr<platform::Connection> source; // the connection the source rows come from
    QString sourceSql;
    platform::Params sourceParams;
    // Joined as "AccNo, AccNameA, …, MaxBalance" and used by every source query, so value c of a
    // read row always belongs to CopiedColumns[c].
    const QString columns = [] {
        QStringList c;
        for (const char* name : CopiedColumns)
            c << QString::fromLatin1(name);
        return c.join(QStringLiteral(", "));
    }();
    auto& cnn = *WizardConnection();
    // Tracks whether a begun transaction still needs a commit or rollback on the way out.
    bool inTransaction = false;
    try {
        copyStep([&] {
            // A step run again starts from nothing: the other file may be held from the last try.
            source.reset();
            sourceSql.clear();
            hook(QStringLiteral("source"), 0);
            // The default chart comes from the NewAcc table in the wizard's own file; any other
            // entry (the list holds only the three fixed texts) copies another branch of the same
            // file, picked by the combo's ID.
            if (choice == defaultChartText()) {
                source = WizardConnection();
                sourceSql = QStringLiteral("SELECT %1 FROM NewAcc").arg(columns);
            } else if (choice == externalFileText()) {
                // The file the data folder holds under the chosen name, matched without regard to
                // case: the list shows capitals, the file keeps its name on disk.
                const QString folder = dataFolderSetting();
                QString path;
                for (const QString& f : dataFiles(folder))
                    if (f.left(f.size() - 4).compare(CboFiles->text(), Qt::CaseInsensitive) == 0) {
                        path = folder + f;
                        break;
                    }
                // With no matching file, the typed name plus ".mdb" is tried; a failed
                // registration returns with no source, so nothing is copied.
                if (path.isEmpty()) path = folder + CboFiles->text() + QStringLiteral(".mdb");
                if (!RegisterDatabase(WorkDataSourceName, path, true)) return;
                // Opened through the work data source, read-only and shared rather than
                // exclusive: the branch lookup reads the file through a connection of its own.
                const QString file = platform::DataSources::dataFile(WorkDataSourceName);
                // Stops with an error if the registered data source names a different file than
                // the one chosen.
                if (QFileInfo(file).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
                    throw platform::Error(platform::err::InvalidProcedureCall,
                                          QStringLiteral("The data source %1 names %2, not %3")
                                              .arg(WorkDataSourceName, file, path));
                platform::OpenOptions options;
                options.readOnly = true;
                source = platform::Connection::open(file, options);
                const QString nameColumn = common::GetLanguage(context()) + QStringLiteral("Name");
                // Lets the user pick a branch of the external file (rows with ID 0 left out),
                // listed by number and name. The answer is the ID as text, and 0 means nothing was
                // picked.
                const QString chosen =
                    GetFrmBrowse(QStringLiteral("ID <> 0"), QStringLiteral("Branch"), QStringLiteral("fNo"),
                                 nameColumn, QStringLiteral("ID"), lang(QStringLiteral("رقم الفرع")),
                                 lang(QStringLiteral("اسم الفرع")), -1, QString(), source);
                const int64_t sourceBranch = int64_t(common::ValNum(chosen));
                if (sourceBranch == 0) {
                    source.reset();
                    return;
                }
                sourceSql = QStringLiteral("SELECT %1 FROM CardAcc WHERE BranchID = ?").arg(columns);
                sourceParams = {sourceBranch};
            } else if (choice != noChartText() && !choice.isEmpty()) {
                source = WizardConnection();
                sourceSql = QStringLiteral("SELECT %1 FROM CardAcc WHERE BranchID = ?").arg(columns);
                sourceParams = {int64_t(common::GetComboID(CboBranchACC))};
            }
        });
        // Ends without copying for no chart, an empty choice, a failed registration, a cancelled
        // pick or an Ignored source step.
        if (!source || sourceSql.isEmpty()) return;

        // The rows are read first: the source may be the wizard's own file.
        QList<QList<platform::Variant>> rows;
        copyStep([&] {
            // Cleared first so that a retried read does not add its rows a second time.
            rows.clear();
            platform::Statement st(source, sourceSql);
            st.bindAll(sourceParams);
            while (st.step()) {
                QList<platform::Variant> r;
                for (int i = 0; i < int(std::size(CopiedColumns)); ++i)
                    r << st.column(i);
                rows << r;
            }
        });
        // The external file is closed once its rows are in memory; the wizard's own connection is
        // kept.
        if (source != WizardConnection()) source.reset();

        // The caption set by nextStep becomes the base of each progress text and is kept in the
        // tag while the copy runs.
        const QString base = lblStatus->caption();
        lblStatus->setTag(base);
        QString shown;
        cnn.begin();
        inTransaction = true;
        const int count = int(rows.size());
        for (int i = 0; i < count; ++i) {
            // Truncated percentage: with 200 rows, the first row shows 0% and the second 1%. The
            // caption is redrawn only when the text changes, so there are at most 101 redraws;
            // with no rows the loop never divides.
            const QString progress = base + QStringLiteral("  ") +
                                     QString::number(int64_t(double(i + 1) / count * 100)) + QLatin1Char('%');
            if (progress != shown) {
                shown = progress;
                lblStatus->setCaption(progress);
                lblStatus->refresh();
            }
            // Every row gets the new branch ID and zero opening balances. A column whose field
            // step is Ignored is left out of that row's INSERT altogether.
            QStringList names{QStringLiteral("BranchID"), QStringLiteral("StartCredit"),
                              QStringLiteral("StartDebit")};
            platform::Params values{int64_t(branchId), 0, 0};
            for (int c = 0; c < int(std::size(CopiedColumns)); ++c) {
                const QString column = QString::fromLatin1(CopiedColumns[c]);
                if (copyStep([&] { hook(QStringLiteral("field:") + column, i + 1); })) {
                    names << column;
                    values << rows[i][c];
                }
            }
            // Retry runs the insert again; Ignore skips this row and goes on with the next.
            copyStep([&] {
                hook(QStringLiteral("save"), i + 1);
                cnn.execute(
                    QStringLiteral("INSERT INTO CardAcc (%1) VALUES (%2)")
                        .arg(names.join(QStringLiteral(", ")),
                             QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    values);
            });
        }
        // Committed once after all rows, so a failure that ends the copy early leaves no
        // half-written copy apart from the Abort path.
        cnn.commit();
        inTransaction = false;
        lblStatus->setCaption(QString());
        lblStatus->setTag(QString());
    } catch (const ChartCopyAborted&) {
        // Abort keeps what was saved so far.
        if (inTransaction) cnn.commit();
        // After Abort the rows inserted so far are already committed, so there is nothing left to
        // roll back.
        inTransaction = false;
    }
    if (inTransaction) cnn.rollback();
    // The copied lists name the source's IDs: rebuild them for the branch's own cards.
    copyStep([&] {
        // Runs after a finished or aborted copy, but not after the early return. It goes through
        // its own copyStep, outside the try block above.
        common::UpdateSubCardsID(context(), QString(), branchId, true,
                                 static_cast<common::CardProgress*>(nullptr), true);
    });
}

FrmWizBranch& wizBranchPage()
{
    // Qt sets the QPointer to null when the page object is destroyed; keptPage receives it by
    // reference.
    static QPointer<FrmWizBranch> page;
    return keptPage(page);
}

// Chains Start, Branch, Cashier, Class and Company. Each link is set only where nothing is
// registered yet, so a repeat call or a page registered earlier changes nothing, and each lambda
// builds its page only when it is asked for.
void registerBranchPage()
{
    if (pageAfter(QStringLiteral("FrmWizStart")) == nullptr)
        setPageAfter(QStringLiteral("FrmWizStart"), [] { return &wizBranchPage(); });
    if (pageAfter(QStringLiteral("FrmWizBranch")) == nullptr)
        setPageAfter(QStringLiteral("FrmWizBranch"), [] { return &wizCashierPage(); });
    if (pageAfter(QStringLiteral("FrmWizCashier")) == nullptr)
        setPageAfter(QStringLiteral("FrmWizCashier"), [] { return &wizClassPage(); });
    if (pageAfter(QStringLiteral("FrmWizClass")) == nullptr)
        setPageAfter(QStringLiteral("FrmWizClass"), [] { return &wizCompanyPage(); });
}

} // namespace setup
