#include "import/jet/old_file_handler.h"

#include "import/jet/edition_tables.h"
#include "import/jet/file_lookup.h"
#include "import/jet/progress_window.h"
#include "platform/core/error.h"
#include "platform/ui/message_box.h"
#include "platform/ui/mouse_pointer.h"
#include <QFileInfo>

namespace import::jet {

namespace ui = platform::ui;

namespace {

// The work copy is made afresh from the old file for every opening and thrown away afterwards, so
// its writes (the records taken out as they are imported) need not wait for the disk.
platform::OpenOptions scratch()
{
    platform::OpenOptions options;
    options.durable = false;
    return options;
}

// The accounting edition's general file is converted beside the year file's copy, read for the
// branch list and dropped again.
const QString& generalCopyName()
{
    static const QString name = QStringLiteral("oxvant.tmp");
    return name;
}

QString opening()
{
    return QStringLiteral("فتح");
}

QString closing()
{
    return QStringLiteral("اغلاق");
}

// The hourglass from the start of an opening to its end; a failure box is shown under the normal
// pointer, and the hourglass comes back when the opening goes on.
struct Hourglass
{
    Hourglass() { ui::setScreenMousePointer(ui::vbHourglass); }
    ~Hourglass() { ui::setScreenMousePointer(ui::vbDefault); }
};

} // namespace

QString oldFileErrorText(int number, const QString& description)
{
    return QStringLiteral("Err:") + QString::number(number) + QLatin1Char('\n') + description;
}

OldFileHandler::OldFileHandler(Edition edition, Hooks hooks, const QString& productFolder,
                               const QString& folderParent)
    : m_edition(edition), m_hooks(std::move(hooks)), m_folder(std::make_unique<WorkCopyFolder>(folderParent))
{
    m_options.idleTimeoutMs = readerTimeoutSeconds(m_hooks.settingsAppName) * 1000;
    m_state.openCaption = tr(opening());
    if (m_edition == Edition::Stock && !productFolder.isEmpty()) m_oldDbFile = stockFileIn(productFolder);
}

OldFileHandler::~OldFileHandler()
{
    if (isOpen()) close();
    m_oldDb.reset();
    m_progress.reset();
    m_folder.reset();
}

bool OldFileHandler::isOpen() const
{
    return m_state.openCaption == tr(closing());
}

QString OldFileHandler::tr(const QString& text) const
{
    return m_hooks.translate ? m_hooks.translate(text) : text;
}

int OldFileHandler::rtlFlags() const
{
    return m_hooks.msgRtlFlags ? m_hooks.msgRtlFlags() : 0;
}

void OldFileHandler::setOldDbFile(const QString& path)
{
    m_oldDbFile = QString(path).replace(u'\\', u'/');
}

void OldFileHandler::setFile1Folder(const QString& folder)
{
    if (!m_state.file1Enabled) return;
    m_file1Folder = QString(folder).replace(u'\\', u'/');
    m_file1Chosen.clear();
}

QStringList OldFileHandler::file1Files() const
{
    return m_file1Folder.isEmpty() ? QStringList() : mdbFilesIn(m_file1Folder);
}

void OldFileHandler::setFile1Chosen(const QString& fileName)
{
    // File1 is disabled while a year file is open.
    if (!m_state.file1Enabled) return;
    m_file1Chosen = fileName;
}

QString OldFileHandler::workCopyPath() const
{
    return m_folder->workCopyPath();
}

const QString& OldFileHandler::privateFolder() const
{
    return m_folder->path();
}

namespace {

// Marks the handler busy for the length of a call that may convert.
struct BusyScope
{
    int& depth;
    explicit BusyScope(int& d) : depth(d) { ++depth; }
    ~BusyScope() { --depth; }
};

} // namespace

void OldFileHandler::abandon()
{
    m_abandoned = true;
    m_folder->cancel();
}

void OldFileHandler::cmdOpenOldDbClick()
{
    if (m_busy == 0) m_abandoned = false;
    BusyScope busyScope(m_busy);
    if (isOpen()) {
        close();
    } else if (m_edition == Edition::Stock) {
        openStock();
    } else {
        openAccounting();
    }
}

void OldFileHandler::openFoundFolder(const QString& folder)
{
    if (folder.size() <= 1) return;
    if (m_busy == 0) m_abandoned = false;
    BusyScope busyScope(m_busy);
    if (isOpen()) cmdOpenOldDbClick();
    if (m_abandoned) return;
    m_oldDbFile = stockFileIn(folder);
    cmdOpenOldDbClick();
}

OldFileHandler::StepEnd OldFileHandler::step(const std::function<void()>& body, bool ignoreEnds)
{
    for (;;) {
        // The window is closing: nothing more is done.
        if (m_abandoned) return StepEnd::Stop;
        int number = 0;
        QString description;
        try {
            body();
            return StepEnd::Next;
        } catch (const platform::Error& e) {
            number = e.number();
            description = e.description();
            // The reader's verdict on a damaged file, in the window's language, with the file.
            if (number == kDamagedFileError)
                description = tr(QStringLiteral("الملف تالف ولا يمكن قراءته :")) + QLatin1Char('\n') + description;
        } catch (const std::exception& e) {
            number = platform::err::DataEngine;
            description = QString::fromUtf8(e.what());
        }
        const int pointer = ui::screenMousePointer();
        ui::setScreenMousePointer(ui::vbDefault);
        const int answer =
            ui::msgBox(oldFileErrorText(number, description), ui::vbAbortRetryIgnore + ui::vbQuestion);
        if (answer == ui::vbRetry) {
            ui::setScreenMousePointer(pointer);
            continue;
        }
        if (answer == ui::vbIgnore && !ignoreEnds) {
            ui::setScreenMousePointer(pointer);
            return StepEnd::Next;
        }
        return StepEnd::Stop;
    }
}

void OldFileHandler::chooseBranch(int index)
{
    if (m_state.chosenBranch == index) return;
    m_state.chosenBranch = index;
    if (m_hooks.branchChosen) m_hooks.branchChosen(index);
}

QString OldFileHandler::convert(const QString& source, const QStringList& tables, const QString& name)
{
    if (m_abandoned) return {};
    if (!m_progress)
        m_progress = std::make_unique<FrmConvertOld>(
            m_hooks.translate ? m_hooks.translate : [](const QString& s) { return s; }, m_hooks.rightToLeft);
    return m_progress->convert(*m_folder, source, tables, m_options, name);
}

void OldFileHandler::openStock()
{
    // A missing file is no failure: the user is told and nothing is opened. The name is found in
    // its folder without regard to case and opened as it is on disk.
    const QFileInfo asGiven(m_oldDbFile);
    const QString source =
        m_oldDbFile.isEmpty() ? QString() : findFileNoCase(asGiven.path(), asGiven.fileName());
    if (source.isEmpty()) {
        ui::msgBox(tr(QStringLiteral("ملف قاعدة بيانات الإصدار الأول غير موجود")),
                   ui::vbOKOnly + ui::vbCritical + rtlFlags());
        return;
    }

    Hourglass hourglass;
    // A copy left from an opening that was aborted half-way is let go before it is replaced.
    m_oldDb.reset();
    if (step([&] { m_folder->removeWorkCopy(); }) == StepEnd::Stop) return;
    bool cancelled = false;
    if (step([&] { cancelled = convert(source, stockFileTables(), WorkCopyFolder::defaultName()).isEmpty(); },
             true) == StepEnd::Stop ||
        cancelled)
        return;
    if (step([&] { m_oldDb = platform::Connection::open(m_folder->workCopyPath(), scratch()); }) ==
        StepEnd::Stop)
        return;
    if (step([&] {
            if (!m_oldDb) throw platform::Error(platform::err::ObjectRequired);
            QList<OldBranch> branches = stockFileBranches(*m_oldDb);
            m_state.chosenBranch = -1;
            m_state.branches = std::move(branches);
        }) == StepEnd::Stop)
        return;
    m_state.openCaption = tr(closing());
    m_state.filterEnabled = true;
    if (step([&] {
            if (!m_state.branches.isEmpty()) chooseBranch(0);
        }) == StepEnd::Stop)
        return;
}

void OldFileHandler::openAccounting()
{
    if (m_file1Chosen.isEmpty()) {
        ui::msgBox(tr(QStringLiteral("يجب تحديد ملف قاعدة بيانات")), ui::vbOKOnly);
        return;
    }
    if (isRefusedYearFile(m_file1Chosen)) {
        ui::msgBox(tr(QStringLiteral("لايمكن فتح هذا الملف")), ui::vbOKOnly + ui::vbCritical + rtlFlags());
        return;
    }

    Hourglass hourglass;
    const QString found = findFileNoCase(m_file1Folder, m_file1Chosen);
    const QString source = found.isEmpty() ? joinPath(m_file1Folder, m_file1Chosen) : found;
    m_oldDb.reset();
    if (step([&] { m_folder->removeWorkCopy(); }) == StepEnd::Stop) return;
    bool cancelled = false;
    if (step([&] { cancelled = convert(source, yearFileTables(), WorkCopyFolder::defaultName()).isEmpty(); },
             true) == StepEnd::Stop ||
        cancelled)
        return;

    // The branch names come from the general file beside the year file; it is converted like the
    // year file (never opened in place, never written) and its copy dropped once read. Without it
    // the year file's own branch numbers stand in.
    if (step([&] {
            QList<OldBranch> branches;
            const QString general = generalFileIn(m_file1Folder);
            platform::OpenOptions readOnly;
            readOnly.readOnly = true;
            if (!general.isEmpty()) {
                const QString copy = convert(general, generalFileTables(), generalCopyName());
                if (copy.isEmpty()) {
                    cancelled = true;
                    return;
                }
                {
                    auto cnn = platform::Connection::open(copy, readOnly);
                    branches = generalFileBranches(*cnn);
                }
                m_folder->removeWorkCopy(generalCopyName());
            } else {
                auto cnn = platform::Connection::open(m_folder->workCopyPath(), readOnly);
                branches = yearFileBranches(*cnn);
            }
            m_state.chosenBranch = -1;
            m_state.branches = std::move(branches);
        }) == StepEnd::Stop ||
        cancelled)
        return;
    m_state.importGaidEnabled = true;
    if (step([&] { m_oldDb = platform::Connection::open(m_folder->workCopyPath(), scratch()); }) ==
        StepEnd::Stop)
        return;
    m_state.openCaption = tr(closing());
    m_state.file1Enabled = false;
    if (step([&] {
            if (!m_state.branches.isEmpty()) chooseBranch(0);
        }) == StepEnd::Stop)
        return;
}

void OldFileHandler::close()
{
    if (step([&] { m_oldDb.reset(); }) == StepEnd::Stop) return;
    m_state.openCaption = tr(opening());
    if (step([&] {
            chooseBranch(-1);
            m_state.branches.clear();
        }) == StepEnd::Stop)
        return;
    if (step([&] {
            if (m_hooks.closeNewRs) m_hooks.closeNewRs();
        }) == StepEnd::Stop)
        return;
    if (m_edition == Edition::Stock) {
        m_state.filterEnabled = false;
    } else {
        m_state.file1Enabled = true;
        m_state.importGaidEnabled = false;
    }
}

} // namespace import::jet
