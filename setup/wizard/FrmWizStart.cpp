// The start page of the wizard and the making of the new data file.
#include "setup/wizard/FrmWizStart.h"

#include "common/language.h"

#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "setup/setup_context.h"
#include "setup/wizard/FrmWizNewFile.h"
#include "setup/wizard/safe_copy.h"
#include "setup/wizard/wizard_state.h"
#include "setup/wizard/work_data_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace setup {

using namespace platform::ui;

namespace {

// Section and key under which the data folder is kept in the settings file at ctx.iniPath:
// pageLoad reads it and chooseFolder writes it back.
const QString SettingSection = QStringLiteral("Setting");
const QString PathFilesKey = QStringLiteral("Path_Files");
// The template data file. nextStep copies it from the application folder to each new file's path.
const QString TemplateName = QStringLiteral("TALLEXDB.mdb");

// Appends "/" only when it is missing, so "/opt/app" and "/opt/app/" both give "/opt/app/". Folder
// and file name are then joined by plain concatenation.
QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

// A file in use is told in the interface's language; other failures in the engine's own words.
QString errorText(const platform::Error& e)
{
    return common::ErrorWords(e, [](const QString& t) { return lang(t); });
}

} // namespace

// A function-local static, made from the system chooser on the first call. Because a reference is
// returned, a caller can put another chooser in its place, and every later chooseFolder uses that
// one.
common::FolderChooser& folderChooser()
{
    static common::FolderChooser chooser = common::systemFolderChooser();
    return chooser;
}

// Empty until something assigns it. nextStep tests it before each call, so an unset hook is
// skipped.
std::function<void(const QString& step, const QString& path)>& wizardStepHook()
{
    static std::function<void(const QString&, const QString&)> hook;
    return hook;
}

FrmWizStart::FrmWizStart(QWidget* parent)
    : WizardPage(QStringLiteral("FrmWizStart"), Buttons{false, true, false, false}, parent)
{
    // The wizard's picture is stored with this page; the other pages take it from here.
    ImgLogo->setPicture(wizardBanner());

    Label3 = add<Label>(QStringLiteral("Label3"));
    Label3->move(240, BodyTop + 120, PageWidth - 480, 315);
    Label3->setCaption(QStringLiteral("سيرشدك هذا المعالج لإنشاء ملف جديد"));

    Label1 = add<Label>(QStringLiteral("Label1"));
    // The label sits at the right: 7215 - 240 - 960 = 6015. The path box runs from 780 up to 60
    // short of the label, so it is 7215 - 240 - 960 - 60 - 780 = 5175 wide.
    Label1->move(PageWidth - 240 - 960, BodyTop + 1110, 960, 285);
    Label1->setCaption(QStringLiteral("الموقع :"));
    txtPath_Files = add<TextBox>(QStringLiteral("txtPath_Files"));
    txtPath_Files->move(780, BodyTop + 1080, PageWidth - 240 - 960 - 60 - 780, 315);
    // Locked: the folder changes only through the "..." button, which also saves it to the
    // settings.
    txtPath_Files->setLocked(true);
    txtPath_Files->setRightToLeft(false); // paths read left to right
    CmdDailogFiles = add<CommandButton>(QStringLiteral("CmdDailogFiles"));
    CmdDailogFiles->move(240, BodyTop + 1080, 480, 315);
    CmdDailogFiles->setCaption(QStringLiteral("..."));

    lblStatus = add<Label>(QStringLiteral("lblStatus"));
    lblStatus->move(240, BodyTop + 1860, PageWidth - 480, 285);

    // Both lists stay hidden: folderHolds fills lstFiles and chooseFolder fills File1.
    lstFiles = add<ListBox>(QStringLiteral("lstFiles"));
    lstFiles->move(240, BodyTop + 2200, 1200, 400);
    lstFiles->setVisible(false);
    File1 = add<ListBox>(QStringLiteral("File1"));
    File1->move(1560, BodyTop + 2200, 1200, 400);
    File1->setVisible(false);

    for (Control* c :
         {static_cast<Control*>(Label3), static_cast<Control*>(Label1), static_cast<Control*>(lblStatus)}) {
        c->setRightToLeft(true);
        c->setAlignment(1);
    }

    CmdDailogFiles->onClick = [this] { chooseFolder(); };
}

FrmWizStart::~FrmWizStart() = default;

QString FrmWizStart::dataFolder() const
{
    return txtPath_Files->text();
}

void FrmWizStart::pageLoad()
{
    const common::LibraryContext& ctx = context();
    // When no folder is stored, the default is the Files/ subfolder of the application path, e.g.
    // "/opt/app" gives "/opt/app/Files/".
    QString folder =
        platform::SettingsStore(ctx.iniPath)
            .value(SettingSection, PathFilesKey, withSlash(ctx.appPath) + QStringLiteral("Files/"));
    txtPath_Files->setText(folder);
    // The result is ignored here; nextStep creates the folder again and reports a failure there.
    common::CreateDir(folder);
    lblStatus->setCaption(QString());
}

void FrmWizStart::chooseFolder()
{
    const QString chosen =
        common::BrowseFolders(txtPath_Files, QStringLiteral("موقع الملفات"), this, folderChooser());
    // An empty answer means the chooser was dismissed: the shown folder and the setting stay as
    // they were.
    if (chosen.isEmpty()) return;
    const QString folder = withSlash(chosen);
    txtPath_Files->setText(folder);
    FillFileList(File1, folder);
    // Stored with its trailing slash, so the next pageLoad shows it exactly as it is shown now.
    platform::SettingsStore(context().iniPath).setValue(SettingSection, PathFilesKey, folder);
}

void FrmWizStart::FillFileList(ListBox* list, const QString& folder)
{
    // Each step may fail on its own; the user gives up the rest, repeats the step or skips it.
    auto run = [&](const std::function<void()>& f) {
        // Retry runs the same step again. Ignore returns true and the caller goes on. Abort, or
        // any other answer, returns false and the filling stops.
        for (;;) {
            try {
                f();
                return true;
            } catch (const platform::Error& e) {
                const int answer = box(QStringLiteral("حدث الخطأ التالي") + QLatin1Char('\n') +
                                           QString::number(e.number()) + QLatin1Char('\n') + errorText(e),
                                       vbAbortRetryIgnore + vbQuestion + rtlFlags());
                if (answer == vbRetry) continue;
                return answer == vbIgnore;
            }
        }
    };
    // The list is emptied first, so a step given up later leaves it empty or partly filled, never
    // holding the names of the previous folder.
    if (!run([&] { list->clear(); })) return;
    QStringList names;
    if (!run([&] {
            const QDir dir(folder);
            if (!dir.exists())
                throw platform::Error(platform::err::PathNotFound,
                                      QStringLiteral("Path not found: %1").arg(folder));
            names = dir.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        }))
        return;
    for (const QString& name : names) {
        // The extension is checked again, ignoring case, before its four characters are cut, so
        // "Books.MDB" is listed as "Books".
        if (!name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) continue;
        if (!run([&] { list->addItem(name.left(name.size() - 4)); })) return;
    }
}

bool FrmWizStart::step(const std::function<void()>& f)
{
    // Unlike FillFileList there is no Ignore: Retry repeats the step, and any other answer gives
    // up the whole Next.
    for (;;) {
        try {
            f();
            return true;
        } catch (const platform::Error& e) {
            if (box(errorText(e), vbRetryCancel + rtlFlags()) != vbRetry) return false;
        }
    }
}

bool FrmWizStart::folderHolds(const QString& folder, const QString& fileName)
{
    lstFiles->clear();
    const QDir dir(folder);
    if (!dir.exists())
        throw platform::Error(platform::err::PathNotFound, QStringLiteral("Path not found: %1").arg(folder));
    bool found = false;
    // Hidden files are listed too, and the loop goes on after a match, so lstFiles always receives
    // every name in the folder.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        lstFiles->addItem(name);
        if (name.compare(fileName, Qt::CaseInsensitive) == 0) found = true;
    }
    return found;
}

void FrmWizStart::dropNewFile(const QString& path)
{
    // The result is not checked: if the removal fails, the file stays where it is.
    QFile::remove(path);
}

void FrmWizStart::nextStep()
{
    FrmWizNewFile& page = newFilePage();
    // Modal: control returns only once the new-file page has closed. Its Tag and the wizard state
    // tell why it closed.
    page.showModal();
    WizardState& w = wizard();
    // A page further on has stopped the wizard. This page presses its own Cancel, so the unwinding
    // carries on towards the start.
    if (w.WizardStopped) {
        pressCancel();
        return;
    }
    // Any Tag other than "OK" (Previous leaves "") means the user came back. Nothing has been
    // made, and the start page stays open.
    if (page.tag() != QLatin1String("OK")) return;

    QString folder = dataFolder();
    const QString name = page.fileName();
    // After the step, folder holds whatever CreateDir left in its argument, and every later step
    // builds its paths from that value.
    if (!step([&] {
            QString made = folder;
            if (!common::CreateDir(made))
                throw platform::Error(platform::err::PathNotFound,
                                      QStringLiteral("Path not found: %1").arg(folder));
            folder = made;
        }))
        return;

    bool exists = false;
    // The comparison ignores case, so the name "Books" is refused when "books.MDB" already exists.
    if (!step([&] { exists = folderHolds(folder, name + QStringLiteral(".mdb")); })) return;
    // Nothing has been made yet, so nothing is removed. The new-file page is unloaded and the
    // start page stays.
    if (exists) {
        box(folder + name + QStringLiteral(".mdb") + QLatin1Char('\n') +
                QStringLiteral("الملف موجود مسبقا !"),
            vbCritical + rtlFlags());
        page.unload();
        return;
    }

    lblStatus->setCaption(lang(QStringLiteral("جاري نسخ الملفات...")));
    lblStatus->refresh();
    const QString path = folder + name + QStringLiteral(".MDB");
    if (auto& hook = wizardStepHook()) hook(QStringLiteral("copy"), path);
    if (!step([&] {
            // The typed name goes into a path: a name that would leave the data folder is refused.
            if (!isPlainFileName(name))
                throw platform::Error(52, lang(QStringLiteral("اسم الملف غير مقبول :")) + u' ' + name);
            // The copy is written under a temporary name and linked into place only if the target
            // name is still free. A file that appears in the meantime fails the step rather than
            // being overwritten.
            copyNoReplace(withSlash(context().appPath) + TemplateName, path);
        }))
        return;
    // From here the file is ours: every way out that does not keep it removes it.
    lblStatus->setCaption(QString());
    lblStatus->refresh();

    // A false here means the user gave up a step. The copy is removed, and the new-file page is
    // not unloaded on this path.
    if (!WriteFiscalYear(path, page.startValue(), page.endValue())) {
        dropNewFile(path);
        return;
    }
    page.unload();

    if (!RegisterDatabase(WorkDataSourceName, path, true)) {
        dropNewFile(path);
        return;
    }
    try {
        if (auto& hook = wizardStepHook()) hook(QStringLiteral("open"), path);
        // The connection is kept in WizardConnection for the following pages. If the open throws,
        // whatever was set is closed before the file is removed.
        WizardConnection() = openThroughDataSource(WorkDataSourceName, path);
    } catch (const platform::Error& e) {
        box(lang(QStringLiteral("حدث الخطأ التالي:")) + QString::number(e.number()) + QLatin1Char('\n') +
                errorText(e),
            vbCritical + rtlFlags());
        closeWizardConnection();
        dropNewFile(path);
        return;
    }
    // NewFilePath is set only after the open succeeds. From then on it is cancelCleanUp that
    // deletes the file on a cancel.
    w.NewFilePath = path;

    // The result of showFollowing is not needed: when the wizard has stopped, it has already
    // pressed this page's Cancel.
    if (WizardPage* next = pageAfter(Form::name())) showFollowing(*next);
}

bool FrmWizStart::WriteFiscalYear(const QString& path, const QString& startDate, const QString& endDate)
{
    // Each step repeats on Retry; Cancel gives the year up.
    auto run = [&](const std::function<void()>& f) {
        for (;;) {
            try {
                f();
                return true;
            } catch (const platform::Error& e) {
                const int answer = box(lang(QStringLiteral("خطأ رقم :")) + QString::number(e.number()) +
                                           QLatin1Char('\n') + errorText(e) + QLatin1Char('\n') + path,
                                       vbRetryCancel + vbInformation + rtlFlags());
                if (answer != vbRetry) return false;
            }
        }
    };
    // Registration, opening and writing are three separate steps. Giving up any of them returns
    // false, and the later steps never run.
    bool registered = false;
    if (!run([&] {
            registered = RegisterDatabase(WorkDataSourceName, path, true);
            if (!registered)
                throw platform::Error(
                    platform::err::DataEngine,
                    QStringLiteral("The data source %1 could not be registered").arg(WorkDataSourceName));
        }))
        return false;
    std::shared_ptr<platform::Connection> cnn;
    if (!run([&] { cnn = openThroughDataSource(WorkDataSourceName, path); })) return false;
    return run([&] {
        platform::TransactionGuard tx(cnn, platform::TransactionGuard::Mode::Immediate);
        // The row count is read and the dates written inside one transaction. An empty SysInfo
        // gets one row, and otherwise the UPDATE (no WHERE) puts the two dates on every row.
        if (cnn->scalar(QStringLiteral("SELECT count(*) FROM SysInfo")).toLong() == 0)
            cnn->execute(QStringLiteral("INSERT INTO SysInfo (StartYear, EndYear) VALUES (?, ?)"),
                         {platform::Variant(startDate), platform::Variant(endDate)});
        else
            cnn->execute(QStringLiteral("UPDATE SysInfo SET StartYear = ?, EndYear = ?"),
                         {platform::Variant(startDate), platform::Variant(endDate)});
        tx.commit();
    });
}

void FrmWizStart::cancelCleanUp()
{
    // Every failure is passed over: the wizard ends whatever happens here.
    WizardState& w = wizard();
    // Finished: the connection is closed and the new file is kept.
    if (w.WizardFinished) {
        if (!w.NewFilePath.isEmpty()) closeWizardConnection();
        return;
    }
    if (!w.NewFilePath.isEmpty()) {
        // The connection is closed first, because it is open on the very file that is removed
        // next.
        closeWizardConnection();
        QFile::remove(w.NewFilePath);
        // Clearing the path makes a second cleanup remove nothing.
        w.NewFilePath.clear();
    }
}

WizardPage& startPage()
{
    // The base class reaches the start page through this call, e.g. to copy its picture in onLoad.
    return wizStartPage();
}

FrmWizStart& wizStartPage()
{
    // Made on first use; once used and unloaded, made afresh (see keptPage).
    static QPointer<FrmWizStart> page;
    // keptPage returns the existing page, or a new one when the slot is empty or the page was used
    // and has since been unloaded.
    return keptPage(page);
}

} // namespace setup
