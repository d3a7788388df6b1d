// WinSeek: the file search dialog.
#include "import/WinSeek.h"

#include "common/form_setup.h"
#include "import/folder_search.h"
#include "import/import_module.h"
#include "platform/ui/message_box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace import {

namespace ui = platform::ui;

namespace {
// The search button swaps between these two captions, and both are translated each time
// setIdleControls sets them.
const QString StartCaption = QStringLiteral("بدء البحث");
const QString StopCaption = QStringLiteral("توقف");
// How often the status line shows the folder being searched.
constexpr int StatusEveryMs = 100;
} // namespace

WinSeek::WinSeek() : ui::Form(QStringLiteral("WinSeek"))
{
    setBorderStyle(bsFixedDialog);
    setClientSize(5400, 3900);
    setCaption(QStringLiteral("البحث"));
    setRightToLeft(true);

    Frame1 = add<ui::Frame>(QStringLiteral("Frame1"));
    Frame1->setRightToLeft(true);
    Frame1->move(120, 60, 5160, 2700);
    lblfound = add<ui::Label>(QStringLiteral("lblfound"), Frame1);
    lblfound->setCaption(QStringLiteral("حدد اسم المجلد :"));
    lblfound->setRightToLeft(true);
    lblfound->setAlignment(1);
    lblfound->move(120, 240, 4920, 255);
    lstFoundFiles = add<ui::ListBox>(QStringLiteral("lstFoundFiles"), Frame1);
    lstFoundFiles->move(120, 540, 4920, 2040);

    cmdSearch = add<ui::CommandButton>(QStringLiteral("cmdSearch"));
    cmdSearch->setCaption(StartCaption);
    cmdSearch->setRightToLeft(true);
    cmdSearch->move(3840, 2880, 1440, 390);
    CmdOK = add<ui::CommandButton>(QStringLiteral("CmdOK"));
    CmdOK->setCaption(QStringLiteral("موافق"));
    CmdOK->setRightToLeft(true);
    CmdOK->setDefault(true);
    CmdOK->move(2280, 2880, 1440, 390);
    cmdExit = add<ui::CommandButton>(QStringLiteral("cmdExit"));
    cmdExit->setCaption(QStringLiteral("خروج"));
    cmdExit->setRightToLeft(true);
    cmdExit->move(720, 2880, 1440, 390);

    lblPath = add<ui::Label>(QStringLiteral("lblPath"));
    lblPath->move(120, 3420, 5160, 285);

    // The original's working lists lay here, outside the window; the walk needs none.
    Picture1 = add<ui::PictureBox>(QStringLiteral("Picture1"));
    Picture1->move(6000, 0, 600, 600);
    Picture1->setVisible(false);

    cmdSearch->onClick = [this] { cmdSearch_Click(); };
    CmdOK->onClick = [this] { CmdOK_Click(); };
    cmdExit->onClick = [this] { cmdExit_Click(); };
}

void WinSeek::setPattern(const QString& pattern)
{
    // The found list is cleared only when the pattern changes, so a window kept with the same
    // pattern keeps its earlier results.
    if (pattern != m_pattern) lstFoundFiles->clear();
    m_pattern = pattern;
}

QStringList WinSeek::roots() const
{
    // An empty root list falls back to searchRoots(), which is asked again on each call.
    return m_roots.isEmpty() ? searchRoots() : m_roots;
}

void WinSeek::onLoad()
{
    common::CenterForm(this);
    if (GetLanguage() == QLatin1String("E")) {
        MakeLTR(this);
        SetFormLang(this);
    }
    // Paths read left to right in both languages.
    try {
        // These settings come after MakeLTR and SetFormLang, so they hold whatever those two did
        // to the window; any failure here is ignored.
        lstFoundFiles->setRightToLeft(false);
        lblPath->setRightToLeft(false);
        lblPath->setAlignment(0);
    } catch (...) {
    }
}

void WinSeek::onUnload()
{
    // Closed through the system: the search ends and the dialog answers nothing.
    m_running = false;
    setTag({});
}

void WinSeek::cmdSearch_Click()
{
    // m_searching picks the action, so one button both starts and stops a search.
    if (m_searching)
        stopSearch();
    else
        startSearch();
}

void WinSeek::setIdleControls(bool idle)
{
    // The captions go through the translation both ways, so an English window stays English.
    cmdSearch->setCaption(GetLangMsg(idle ? StartCaption : StopCaption));
    cmdExit->setEnabled(idle);
    CmdOK->setEnabled(idle);
    Frame1->setEnabled(idle);
}

void WinSeek::stopSearch()
{
    m_searching = false;
    // The walk sees the cleared m_running only at the next folder it enters, so it runs on until
    // then.
    m_running = false;
    setIdleControls(true);
}

void WinSeek::startSearch()
{
    lblPath->setCaption(GetLangMsg(QStringLiteral("التحضير للبحث ...")));
    lblPath->refresh();
    m_searching = true;
    m_running = true;
    setIdleControls(false);
    lstFoundFiles->clear();
    m_unreadable = 0;

    // processEvents inside the walk can close and delete the dialog. The QPointer then turns null,
    // and the callbacks and the code after run check it before touching anything.
    QPointer<WinSeek> self(this);
    QElapsedTimer shown; // invalid until the first folder is shown
    FolderSearch search;
    search.enter = [&](const QString& folder) {
        // The only moment input is handled, and so the only moment a stop takes effect.
        QCoreApplication::processEvents();
        // The callback answers true when the dialog is gone or stopped, and false to go on.
        if (!self || !m_running) return true;
        // With StatusEveryMs at 100, folders entered within 100 ms of the last one shown leave the
        // status line alone.
        if (!shown.isValid() || shown.elapsed() >= StatusEveryMs) {
            lblPath->setCaption(folder);
            shown.restart();
        }
        return false;
    };
    search.found = [&](const QString& folder) {
        lstFoundFiles->addItem(folder);
        // Each found folder is selected as it is added, so OK picks the last one found unless the
        // user chooses another.
        lstFoundFiles->setListIndex(lstFoundFiles->newIndex());
    };
    const FolderSearch::Outcome outcome = search.run(roots(), m_pattern);
    // If the dialog was deleted during the walk, none of its members are touched again.
    if (!self) return;

    m_unreadable = outcome.unreadable;
    // With 3 unreadable folders the status line reads the translated heading, a space and 3; with
    // none it is cleared.
    lblPath->setCaption(outcome.unreadable > 0 ? GetLangMsg(QStringLiteral("مجلدات تعذرت قراءتها :")) +
                                                     QLatin1Char(' ') + QString::number(outcome.unreadable)
                                               : QString());
    m_searching = false;
    setIdleControls(true);
    // Focus goes back to the search button only while the dialog is still shown.
    if (isVisible()) cmdSearch->setFocus();
}

void WinSeek::CmdOK_Click()
{
    // OK with nothing selected shows a message and leaves the dialog open.
    if (lstFoundFiles->listIndex() < 0) {
        importMsgBox(GetLangMsg(QStringLiteral("حدد المجلد")), ui::vbCritical);
        return;
    }
    setTag(lstFoundFiles->list(lstFoundFiles->listIndex()));
    // The dialog hides rather than unloads, so the caller can still read the chosen folder from
    // Tag.
    hide();
}

void WinSeek::cmdExit_Click()
{
    // Exit also ends a running walk and leaves an empty Tag as the answer.
    m_running = false;
    setTag({});
    hide();
}

namespace {
QPointer<WinSeek>& kept()
{
    static QPointer<WinSeek> window;
    return window;
}
} // namespace

WinSeek& winSeek()
{
    // Made on first use. If the window is deleted elsewhere, the QPointer turns null and the next
    // call makes a new one.
    if (!kept()) kept() = new WinSeek;
    return *kept();
}

WinSeek* keptWinSeek()
{
    return kept().data();
}

void unloadWinSeek()
{
    // With no window kept this deletes a null pointer, which does nothing.
    delete kept().data();
    kept() = nullptr;
}

} // namespace import
