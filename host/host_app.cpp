// TallexHost's frame: command line, data file, main window, member calls and window pictures.
#include "host/host_app.h"

#include "host/member_menu.h"
#include "host/script_runner.h"
#include "platform/core/conversions.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "platform/store/data_sources.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "platform/ui/form.h"
#include "platform/ui/input_box.h"
#include "platform/ui/message_box.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace host {

namespace {

// Encodes the text as UTF-8, adds one newline and flushes at once, so each line reaches a reading
// client as soon as it is written, even when the stream is a buffered pipe.
void writeOut(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Builds the one-line text the host prints for an error. For example, number 5 with an empty
// description and source "X" gives "Error 5: " plus the standard description for 5, then " (X)".
// The source is left out when the description already contains it.
QString errorText(const platform::Error& e)
{
    QString description =
        e.description().isEmpty() ? platform::standardDescription(e.number()) : e.description();
    if (!e.source().isEmpty() && !description.contains(e.source()))
        description += QStringLiteral(" (%1)").arg(e.source());
    return QStringLiteral("Error %1: %2").arg(e.number()).arg(description);
}

// Adds a trailing slash so that file names can be appended directly: "/opt/p" becomes "/opt/p/".
// An empty path stays empty, so it never turns into the root folder.
QString withSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

// The environment variable takes precedence over the folder beside the program. An empty variable
// counts as unset.
QString defaultProductPath()
{
    const QByteArray env = qgetenv("TALLEX_PRODUCT_DIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/product");
}

} // namespace

// Polling starts as soon as the snapper exists, every 50 ms, with no separate start call. Any
// modal window that appears afterwards is handled by poll().
WindowSnapper::WindowSnapper(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start();
}

// Stops the timer before grabbing so that poll() cannot run again meanwhile. m_done is set even
// when the grab fails, so the first window is tried only once; saved() tells whether the file was
// written.
void WindowSnapper::snap(QWidget* w)
{
    m_timer.stop();
    m_done = true;
    m_saved = platform::ui::grabToPng(w, m_file);
}

// Runs on each timer tick. When a picture file is set and not yet drawn, it draws the active modal
// window first, then closes that same window in the same tick and counts it in m_closed.
void WindowSnapper::poll()
{
    // A QPointer turns null if processEvents below destroys the window, so the checks after it
    // never touch a deleted widget.
    QPointer<QWidget> w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || m_busy) return;
    // m_busy keeps a tick that fires inside processEvents from entering this branch a second time.
    if (!m_file.isEmpty() && !m_done) {
        // One more round of events so that the window is polished and laid out.
        m_busy = true;
        QCoreApplication::processEvents();
        m_busy = false;
        if (!w || !w->isVisible()) return;
        snap(w);
        // snap() stopped the timer; it is restarted so that later modal windows are still closed.
        m_timer.start();
    }
    ++m_closed;
    // A message box is rejected, which answers it as its Escape or close button would. Its text is
    // reported so the client sees what was asked.
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        writeOut(stderr, QStringLiteral("TallexHost: message box closed unanswered: %1").arg(box->text()));
        box->reject();
        return;
    }
    writeOut(stderr, QStringLiteral("TallexHost: window %1 closed unanswered").arg(w->objectName()));
    // Plain dialogs are rejected. A Form is closed instead, as are modal widgets that are not
    // dialogs, so its own close handling runs.
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && !qobject_cast<platform::ui::Form*>(w))
        dialog->reject();
    else
        w->close();
}

QString usage()
{
    return QStringLiteral(
        "Usage: TallexHost [--dsn NAME | --data FILE] [--product DIR] [--snap FILE.png | --script FILE] "
        "[--call Member [args...]]\n"
        "  --dsn NAME      open the company data file of a data source\n"
        "  --data FILE     open a company data file by its path\n"
        "  --fallback FILE with --dsn: register the data source on FILE first when it is missing or its\n"
        "                  file is gone (how the demo company is set up)\n"
        "  --product DIR   the product folder (default: TALLEX_PRODUCT_DIR or <program folder>/product)\n"
        "  --snap FILE     write a picture of the window shown (with --call: of the first window the member "
        "shows)\n"
        "  --script FILE   with --call: answer the windows, boxes and menus the member shows, one step a\n"
        "                  line (box, input, input-cancel, in, set, click, key, pick, menu, expect, snap,\n"
        "                  wait); a step that cannot be done ends the run with exit code 3; \"box OK TEXT\"\n"
        "                  also checks that the box answered says TEXT\n"
        "  --call Member   run one member with the arguments that follow, print its result and exit\n"
        "  --then Member   after --call's arguments: call another member in the same process, then\n"
        "                  print its result on the next line (the script runs across all of them)");
}

// Reads options until --call. Everything after the member name belongs to the calls, so options
// placed after --call are never parsed. The first problem found is kept in error and parsing stops
// there.
CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine cmd;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Stores the argument that follows the option and skips over it. A missing value sets
        // error, which the check at the bottom of the loop turns into a return.
        auto value = [&](QString& into) {
            if (i + 1 >= arguments.size()) {
                cmd.error = QStringLiteral("%1 needs a value").arg(a);
                return;
            }
            into = arguments[++i];
        };
        if (a == QLatin1String("--call")) {
            if (i + 1 >= arguments.size()) {
                cmd.error = QStringLiteral("--call needs a member name");
                return cmd;
            }
            cmd.call = true;
            cmd.member = arguments[i + 1];
            cmd.args = arguments.mid(i + 2);
            // Splits the arguments at each --then. For example, "--call A x --then B y z" gives
            // args [x] and then [[B, y, z]]. rest always starts with "--then", so then.last()
            // exists when the first plain argument is appended.
            if (const qsizetype t = cmd.args.indexOf(QStringLiteral("--then")); t >= 0) {
                QStringList rest = cmd.args.mid(t);
                cmd.args = cmd.args.mid(0, t);
                for (const QString& a : rest) {
                    if (a == QLatin1String("--then"))
                        cmd.then.append(QStringList());
                    else
                        cmd.then.last().append(a);
                }
                // A --then with nothing after it, or directly followed by another --then, leaves
                // an empty call with no member name.
                for (const QStringList& c : cmd.then)
                    if (c.isEmpty()) {
                        cmd.error = QStringLiteral("--then needs a member name");
                        return cmd;
                    }
            }
            // Stops the option loop here, because every remaining argument has been consumed by
            // the calls.
            break;
        } else if (a == QLatin1String("--dsn")) {
            value(cmd.dataSourceName);
        } else if (a == QLatin1String("--data")) {
            value(cmd.dataFile);
        } else if (a == QLatin1String("--fallback")) {
            value(cmd.fallbackFile);
        } else if (a == QLatin1String("--product")) {
            value(cmd.productPath);
        } else if (a == QLatin1String("--snap")) {
            value(cmd.snapFile);
        } else if (a == QLatin1String("--script")) {
            value(cmd.scriptFile);
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            cmd.help = true;
        } else {
            cmd.error = QStringLiteral("Unknown option: %1").arg(a);
        }
        if (!cmd.error.isEmpty()) return cmd;
    }
    // Checks that the options fit together only after all of them are read, so the order they were
    // given in does not matter. Only the first conflict in this order is reported.
    if (!cmd.dataSourceName.isEmpty() && !cmd.dataFile.isEmpty())
        cmd.error = QStringLiteral("Give either --dsn or --data, not both");
    else if (!cmd.fallbackFile.isEmpty() && cmd.dataSourceName.isEmpty())
        cmd.error = QStringLiteral("--fallback goes with --dsn");
    else if (!cmd.scriptFile.isEmpty() && !cmd.call)
        cmd.error = QStringLiteral("--script goes with --call");
    else if (!cmd.scriptFile.isEmpty() && !cmd.snapFile.isEmpty())
        cmd.error = QStringLiteral("--snap does not go with --script: use the script's snap line");
    return cmd;
}

// --dsn resolves the path through the registered data source; otherwise the --data path is used as
// given. With neither option the context is left without a connection and nothing is raised.
void openDataFile(const CommandLine& cmd, HostContext& context)
{
    QString path = cmd.dataFile;
    if (!cmd.dataSourceName.isEmpty()) {
        path = platform::DataSources::dataFile(cmd.dataSourceName);
        // A registration the user made is kept; only a missing one (or one whose file is gone)
        // is pointed at the fallback file.
        if (!cmd.fallbackFile.isEmpty() && (path.isEmpty() || !QFileInfo::exists(path))) {
            // The fallback is registered as an absolute path, so the data source keeps working
            // from any working folder.
            const QString fallback = QFileInfo(cmd.fallbackFile).absoluteFilePath();
            platform::DataSources::registerSource(
                cmd.dataSourceName, QStringLiteral("Microsoft Access Driver (*.mdb)"), fallback);
            path = fallback;
        }
        // Reached when the source is unknown and no fallback was given. The host treats this as a
        // data engine error.
        if (path.isEmpty())
            throw platform::Error(platform::err::DataEngine,
                                  QStringLiteral("Data source name not found: %1").arg(cmd.dataSourceName));
        context.dataSourceName = cmd.dataSourceName;
    }
    if (path.isEmpty()) return;
    // The members save documents through this connection too: it waits for other programs' locks
    // as long as a save may, also while it reads (a writer waiting to commit keeps new readers out).
    platform::OpenOptions options;
    // Uses the same busy timeout as a save, for the reason given in the comment above.
    options.busyTimeoutMs = platform::kSaveBusyTimeoutMs;
    context.connection = platform::Connection::open(path, options);
    context.dataFile = path;
}

// The setting is only written when it is missing, unreadable or names a branch that no longer
// exists. A valid stored branch is never replaced.
void ensureCurrentBranch(const HostContext& context)
{
    if (!context.connection) return;
    platform::Connection& cnn = *context.connection;
    // A data file without the branch table (a bare file opened for a test) has nothing to choose.
    if (cnn.scalar(
               QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Branch' "
                              "COLLATE NOCASE"))
            .toLong() == 0)
        return;
    platform::SettingsStore settings(context.settingsName);
    const QString section = QStringLiteral("Setting");
    const QString key = QStringLiteral("LastBranch");
    const QString stored = settings.value(section, key);
    if (!stored.trimmed().isEmpty()) {
        // Val turns the stored text into a number, so "3" looks up branch ID 3. Text that does not
        // read as an ID finds no row and falls through to the first branch.
        const double id = platform::Val(stored);
        if (cnn.scalar(QStringLiteral("SELECT count(*) FROM Branch WHERE ID = ?"), {platform::Variant(id)})
                .toLong() > 0)
            return;
    }
    // min(ID) is NULL when the Branch table has no rows. In that case the setting is left as it
    // was.
    const platform::Variant first = cnn.scalar(QStringLiteral("SELECT min(ID) FROM Branch"));
    if (first.isNull()) return;
    settings.setValue(section, key, QString::number(first.toLong()));
}

// Each getter captures the context by reference and reads it at call time. DataFile therefore
// reports a file opened later from the File menu, and the context must outlive the registry.
void registerHostMembers(MemberRegistry& registry, HostContext& context)
{
    const QString group = QStringLiteral("Host");
    registry.add(
        group, QStringLiteral("DataFile"), {}, [&context](const QStringList&) { return context.dataFile; },
        QStringLiteral("The open company data file"));
    registry.add(
        group, QStringLiteral("DataSourceName"), {},
        [&context](const QStringList&) { return context.dataSourceName; },
        QStringLiteral("The data source the data file was opened through"));
    registry.add(
        group, QStringLiteral("SettingsName"), {},
        [&context](const QStringList&) { return context.settingsName; },
        QStringLiteral("The application name the settings are kept under"));
    registry.add(
        group, QStringLiteral("ProductPath"), {},
        [&context](const QStringList&) { return context.productPath; },
        QStringLiteral("The product folder handed to the components"));
}

// --- main window ---

HostWindow::HostWindow(MemberRegistry& registry, HostContext& context)
    : m_registry(registry), m_context(context)
{
    // The object name lets a script find the host's main window by name.
    setObjectName(QStringLiteral("HostWindow"));
    setWindowTitle(context.title);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    setCentralWidget(m_log);
    resize(720, 480);
    buildMenus();
    updateStatus();
}

void HostWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    // Opens the file into a copy of the context, so a failure leaves the current connection
    // untouched. Only the connection and path are copied back.
    file->addAction(tr("&Open data file..."), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Open data file"), {},
                                                          tr("Data files (*.mdb *.MDB);;All files (*)"));
        if (path.isEmpty()) return;
        try {
            CommandLine cmd;
            cmd.dataFile = path;
            HostContext fresh = m_context;
            openDataFile(cmd, fresh);
            m_context.connection = fresh.connection;
            m_context.dataFile = fresh.dataFile;
            // The file was opened by path, so any data source name from the command line no longer
            // applies.
            m_context.dataSourceName.clear();
            ensureCurrentBranch(m_context);
            log(tr("Opened %1").arg(path));
        } catch (const platform::Error& e) {
            platform::ui::msgBox(errorText(e), platform::ui::vbCritical);
        }
        // Runs after a failure as well as after a success, so the status bar always shows the file
        // that is actually open.
        updateStatus();
    });
    file->addSeparator();
    file->addAction(tr("E&xit"), this, &QWidget::close);

    // One menu of members, a submenu per library: the menu bar stays short at any window size.
    QMenu* members = menuBar()->addMenu(tr("&Members"));
    members->setObjectName(QStringLiteral("MembersMenu"));
    // Each action carries the member's name as its object name, which lets a script pick the entry
    // by name. The member is looked up again when the entry is triggered, not held as a pointer.
    auto addEntries = [this](QMenu* menu, const QList<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            QAction* a = menu->addAction(e.title);
            a->setToolTip(e.tip);
            a->setStatusTip(e.tip);
            a->setObjectName(e.member);
            const QString name = e.member;
            connect(a, &QAction::triggered, this, [this, name] {
                if (const Member* member = m_registry.find(name)) runFromMenu(*member);
            });
        }
        menu->setToolTipsVisible(true);
    };
    // menuPlan decides the grouping: a submenu per library, plus one further level for each part
    // of that library.
    for (const MenuGroup& library : menuPlan(m_registry)) {
        QMenu* menu = members->addMenu(library.title);
        addEntries(menu, library.entries);
        for (const MenuGroup& part : library.parts)
            addEntries(menu->addMenu(part.title), part.entries);
    }
}

// Asks for one input box per parameter, prefilled from the member's defaults when it provides
// them. Missing defaults give an empty box, and cancelling any box drops the call without running
// it.
void HostWindow::runFromMenu(const Member& member)
{
    QStringList args;
    const QStringList defaults = member.defaults ? member.defaults() : QStringList();
    for (int i = 0; i < member.parameters.size(); ++i) {
        bool ok = false;
        const QString v = platform::ui::inputBox(member.parameters[i], member.name, defaults.value(i), &ok);
        if (!ok) return;
        args << v;
    }
    try {
        const QString before = m_context.dataFile;
        // A member raising platform::Error is logged and shown in a box. The window keeps running
        // either way.
        const QString result = member.call(args);
        log(QStringLiteral("%1(%2) = %3").arg(member.name, args.join(QStringLiteral(", ")), result));
        // A member that moved the host to another file (the closing) shows that file instead.
        if (m_context.dataFile != before)
            updateStatus();
        else
            statusBar()->showMessage(result);
    } catch (const platform::Error& e) {
        log(QStringLiteral("%1(%2): %3").arg(member.name, args.join(QStringLiteral(", ")), errorText(e)));
        platform::ui::msgBox(errorText(e), platform::ui::vbCritical, member.name);
    }
}

void HostWindow::log(const QString& line)
{
    m_log->appendPlainText(line);
}

void HostWindow::updateStatus()
{
    statusBar()->showMessage(m_context.dataFile.isEmpty() ? tr("No data file open") : m_context.dataFile);
}

// --- the PDF printer ---

namespace {

// The system's printers plus "PDF", whose jobs the label runs write as PDF files into a folder.
class PdfPrinterOffer : public platform::PrintSystem
{
public:
    // Wraps another print system and forwards every printer other than "PDF" to it unchanged.
    PdfPrinterOffer(std::shared_ptr<platform::PrintSystem> inner, QString folder)
        : m_inner(std::move(inner)), m_folder(std::move(folder))
    {
    }
    QStringList printerNames() const override
    {
        QStringList names = m_inner->printerNames();
        // "PDF" is appended only once, even when the wrapped system already has a printer with
        // that name.
        if (!names.contains(PdfPrinterName)) names.append(PdfPrinterName);
        return names;
    }
    QString defaultPrinterName() const override
    {
        // "PDF" is the default after it was chosen, or when the wrapped system reports no default
        // printer.
        if (m_pdfIsDefault) return PdfPrinterName;
        const QString d = m_inner->defaultPrinterName();
        return d.isEmpty() ? PdfPrinterName : d;
    }
    bool setDefaultPrinter(const QString& name) override
    {
        // Choosing "PDF" is only recorded here, never passed to the wrapped system, and always
        // succeeds. Choosing another printer leaves "PDF" as default if the wrapped system refuses
        // it.
        if (name == PdfPrinterName) return m_pdfIsDefault = true;
        const bool done = m_inner->setDefaultPrinter(name);
        if (done) m_pdfIsDefault = false;
        return done;
    }
    std::optional<QString> printerPort(const QString& name) const override
    {
        // For "PDF" the port is the output folder, which tells the label runs where to write the
        // files.
        if (name == PdfPrinterName) return m_folder;
        return m_inner->printerPort(name);
    }
    std::optional<platform::PrinterPage> printerPage(const QString& name) const override
    {
        if (name == PdfPrinterName) return platform::PrinterPage{11906, 16838, 11906}; // A4
        return m_inner->printerPage(name);
    }

private:
    // The name the label layer gives the printer that writes PDF files.
    inline static const QString PdfPrinterName = QStringLiteral("PDF");
    std::shared_ptr<platform::PrintSystem> m_inner;
    QString m_folder;
    bool m_pdfIsDefault = false;
};

} // namespace

// The system side is CUPS. When the variable is unset or does not name an existing folder, the
// current print system stays as it is.
bool offerPdfPrinter()
{
    const QString folder = qEnvironmentVariable("TALLEX_PDF_PRINTER_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    platform::setPrintSystem(
        std::make_shared<PdfPrinterOffer>(std::make_shared<platform::CupsPrintSystem>(), folder));
    return true;
}

// --- the program ---

namespace {

// The handler that was installed before the quiet one; messages that pass the filter are handed on
// to it.
QtMessageHandler g_qtHandler = nullptr;

// A scripting client reads stderr as the run's errors: there, only the host's own lines (written
// directly) belong. Qt's warnings about the platform (no runtime folder, size hints the offscreen
// platform ignores, ...) are dropped; critical and fatal messages still go out.
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
    // With no earlier handler recorded, even critical messages go nowhere.
    if (g_qtHandler) g_qtHandler(type, context, message);
}

} // namespace

// Exit codes are decided as described with the declaration. Output on stdout appears only for a
// call that produced results and a script that did not fail.
int runHost(int argc, char** argv)
{
    // The command line is read before Qt starts, so that its start-up warnings are filtered too.
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    {
        // This first parse only decides whether Qt's messages are filtered. The parse after
        // QApplication is the one actually used, and it also reports any errors.
        const CommandLine early = parseCommandLine(rawArgs);
        if (early.error.isEmpty() && (early.call || !early.snapFile.isEmpty()))
            g_qtHandler = qInstallMessageHandler(quietMessageHandler);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TallexHost"));
    // A fixed font headless, so that pictures of windows come out the same every time.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));

    // Offered before anything is opened, so every member sees the PDF printer from the start.
    offerPdfPrinter();
    const CommandLine cmd = parseCommandLine(app.arguments().mid(1));
    if (cmd.help) {
        writeOut(stdout, usage());
        return 0;
    }
    if (!cmd.error.isEmpty()) {
        writeOut(stderr, QStringLiteral("TallexHost: %1\n%2").arg(cmd.error, usage()));
        return 2;
    }
    // The script is read first: a line it cannot read ends the run before anything is opened.
    Script script;
    if (!cmd.scriptFile.isEmpty()) {
        // A script that cannot be read ends with code 3 before the data file is opened.
        script = readScriptFile(cmd.scriptFile);
        if (!script.error.isEmpty()) {
            writeOut(stderr, QStringLiteral("TallexHost: %1").arg(script.error));
            return 3;
        }
    }

    HostContext context;
    context.productPath = withSlash(cmd.productPath.isEmpty() ? defaultProductPath() : cmd.productPath);
    // The language file is always looked up inside the product folder, which is why the path needs
    // its trailing slash.
    context.langFile = context.productPath + QStringLiteral("ZELQUA.DRV");
    platform::ui::setAppTitle(context.title);
    const bool headless = cmd.call || !cmd.snapFile.isEmpty();
    const bool scripted = !cmd.scriptFile.isEmpty();
    // Without a screen no user can answer a window: close each one that waits (from the hand-over
    // on), reported on stderr. With --snap the first one the member shows is drawn first. A script
    // answers the windows itself.
    WindowSnapper* snapper = nullptr;
    // A scripted run answers its own windows, so it gets no snapper. Otherwise one is created when
    // no screen exists, or when a call should be drawn.
    if (!scripted && (QGuiApplication::platformName() == QLatin1String("offscreen") ||
                      (cmd.call && !cmd.snapFile.isEmpty())))
        snapper = new WindowSnapper(&app);
    try {
        openDataFile(cmd, context);
    } catch (const platform::Error& e) {
        // A headless run cannot continue without its data and exits with 1. Interactive use shows
        // the error and opens the window with no data file.
        if (headless) {
            writeOut(stderr, errorText(e));
            return 1;
        }
        platform::ui::msgBox(errorText(e), platform::ui::vbCritical);
    }
    try {
        // A branch that cannot be set is reported but does not end the run.
        ensureCurrentBranch(context);
    } catch (const platform::Error& e) {
        writeOut(
            stderr,
            QStringLiteral("TallexHost: the workstation's branch could not be set: %1").arg(errorText(e)));
    }

    MemberRegistry registry;
    try {
        registerHostMembers(registry, context);
        runRegistrars(registry, context);
    } catch (const platform::Error& e) {
        writeOut(stderr, QStringLiteral("TallexHost: registering the members failed: %1").arg(errorText(e)));
        return 1;
    }

    HostWindow window(registry, context);

    if (cmd.call) {
        QList<QStringList> calls{QStringList{cmd.member} + cmd.args};
        calls += cmd.then;
        // Every member name is checked before any call runs, so a misspelt --then member ends with
        // code 2 and no call takes effect.
        for (const QStringList& c : calls)
            if (!registry.contains(c[0])) {
                writeOut(stderr,
                         QStringLiteral("TallexHost: no member named \"%1\" (see the menus of the host's "
                                        "window for the members it offers)")
                             .arg(c[0]));
                return 2;
            }
        // The picture file is set only now, so only windows shown by the member can be drawn, not
        // any that appeared while opening the data.
        if (snapper && !cmd.snapFile.isEmpty()) snapper->setSnapFile(cmd.snapFile);
        std::unique_ptr<ScriptRunner> runner;
        if (scripted) {
            runner = std::make_unique<ScriptRunner>(script);
            // A member that does not return once the script has failed is not waited for.
            runner->onStuck = [](const QString& failure) {
                writeOut(stderr, QStringLiteral("TallexHost: %1").arg(failure));
                writeOut(stderr,
                         QStringLiteral("TallexHost: the member did not return after the script failed"));
                ::_exit(3);
            };
            runner->start();
        }
        int code = 0;
        QStringList results;
        // The calls in order; the first that raises an error ends the sequence.
        for (const QStringList& c : calls) {
            try {
                // Each result is collected. After a failure, the results of the calls before it
                // are still printed.
                results << registry.call(c[0], c.mid(1));
            } catch (const platform::Error& e) {
                writeOut(stderr, errorText(e));
                code = 1;
            } catch (const std::exception& e) {
                writeOut(stderr, QStringLiteral("Error: %1").arg(QString::fromUtf8(e.what())));
                code = 1;
            }
            if (code) break;
        }
        const bool answered = !results.isEmpty();
        const QString result = results.join(QLatin1Char('\n'));
        if (runner) {
            // A failed script takes precedence: the run ends with 3 and no results are printed.
            const QString failure = runner->finish();
            if (!failure.isEmpty()) {
                writeOut(stderr, QStringLiteral("TallexHost: %1").arg(failure));
                return 3;
            }
        }
        if (answered) writeOut(stdout, result);
        if (!cmd.snapFile.isEmpty()) {
            // Here snapper is always set: --snap with --call creates it above, and --script cannot
            // be combined with --snap.
            if (!snapper->done()) snapper->snap(&window); // the member showed no window: the host's own
            if (!snapper->saved()) {
                writeOut(stderr, QStringLiteral("TallexHost: could not write %1").arg(cmd.snapFile));
                // A failed picture gives code 1, unless a call has already set a code.
                code = code ? code : 1;
            }
        }
        return code;
    }

    window.show();
    if (!cmd.snapFile.isEmpty()) {
        int code = 0;
        // Draws once the event loop is running and has laid the window out, then ends the loop
        // with the resulting code. code is captured by reference and read after exec returns.
        QTimer::singleShot(0, &window, [&] {
            QCoreApplication::processEvents();
            if (!platform::ui::grabToPng(&window, cmd.snapFile)) {
                writeOut(stderr, QStringLiteral("TallexHost: could not write %1").arg(cmd.snapFile));
                code = 1;
            }
            QApplication::exit(code);
        });
        app.exec();
        return code;
    }
    return app.exec();
}

} // namespace host
