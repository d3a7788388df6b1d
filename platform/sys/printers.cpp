// Printers through QPrinterInfo, the user's default printer through CUPS's lpoptions file.
#include "platform/sys/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace platform {

namespace {

// Guards current(), so a swap by setPrintSystem or ScopedPrintSystem never overlaps a caller
// fetching the system.
QMutex& systemMutex()
{
    static QMutex m;
    return m;
}

// Empty until printSystem() is first called or after setPrintSystem(nullptr); printSystem() then
// installs a new CupsPrintSystem.
std::shared_ptr<PrintSystem>& current()
{
    static std::shared_ptr<PrintSystem> s;
    return s;
}

// Rejects what cannot stand as one word of an lpoptions line: empty, over 127 characters, any
// blank, control character, DEL or '#'. "Office Laser" fails on its space.
bool validPrinterName(const QString& name)
{
    if (name.isEmpty() || name.size() > 127) return false;
    for (QChar c : name)
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('#')) return false;
    return true;
}

// The first word of an lpoptions line ("Dest"/"Default"), the printer and the rest (options).
struct LpLine
{
    QString keyword, printer, rest;
};

// Only lines whose first word is Dest or Default, in any case, are parsed. Comments, blank lines,
// other keywords and a keyword with nothing after it give nothing, and the caller keeps those
// lines untouched. "default Lab sides=one-sided" gives keyword "default", printer "Lab", rest
// "sides=one-sided".
std::optional<LpLine> splitLine(const QString& line)
{
    const QString t = line.trimmed();
    const qsizetype a = t.indexOf(QLatin1Char(' '));
    if (a < 0) return std::nullopt;
    LpLine l;
    l.keyword = t.left(a);
    if (l.keyword.compare(QLatin1String("Dest"), Qt::CaseInsensitive) != 0 &&
        l.keyword.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString tail = t.mid(a + 1).trimmed();
    const qsizetype b = tail.indexOf(QLatin1Char(' '));
    l.printer = b < 0 ? tail : tail.left(b);
    l.rest = b < 0 ? QString() : tail.mid(b + 1).trimmed();
    return l;
}

// Rebuilds a line with single blanks and no trailing blank when there are no options, so the
// original spacing is not kept.
QString joinLine(const QString& keyword, const QString& printer, const QString& rest)
{
    return rest.isEmpty() ? keyword + QLatin1Char(' ') + printer
                          : keyword + QLatin1Char(' ') + printer + QLatin1Char(' ') + rest;
}

} // namespace

QStringList CupsPrintSystem::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString CupsPrintSystem::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

bool CupsPrintSystem::setDefaultPrinter(const QString& name)
{
    // Checks the name against the system's own list before writing, so an unknown name never
    // reaches the file.
    if (!printerNames().contains(name)) return false;
    return writeLpoptionsDefault(lpoptionsPath(), name);
}

std::optional<QString> CupsPrintSystem::printerPort(const QString& name) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return std::nullopt;
    // CUPS queues report no port, so the location text is answered instead, possibly "".
    return info.location();
}

std::optional<PrinterPage> CupsPrintSystem::printerPage(const QString& name) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return std::nullopt;
    QPageSize size = info.defaultPageSize();
    // Falls back to A4 when the printer reports no valid default page size.
    if (!size.isValid()) size = QPageSize(QPageSize::A4);
    // A point is 20 twips. The printable width comes from the page layout with the printer's own
    // minimum margins, as a program printing on it would get.
    const QSizeF points = size.size(QPageSize::Point);
    QPrinter printer(info);
    printer.setPageSize(size);
    // The paint rectangle is the page less the margins the QPrinter applies for this printer.
    const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Point);
    PrinterPage page;
    // Points become twips by 20: a Letter page of 612 × 792 points gives 12240 × 15840.
    page.width = points.width() * 20;
    page.height = points.height() * 20;
    // A printable width of zero or less falls back to the full sheet width.
    page.printableWidth = printable.width() > 0 ? printable.width() * 20 : page.width;
    return page;
}

std::optional<QString> FakePrintSystem::printerPort(const QString& name) const
{
    // An unlisted name gives nothing; a listed one without a port set gets "" from value().
    if (!m_names.contains(name)) return std::nullopt;
    return m_ports.value(name);
}

std::optional<PrinterPage> FakePrintSystem::printerPage(const QString& name) const
{
    if (!m_names.contains(name)) return std::nullopt;
    // A listed printer without a page of its own answers a4Page().
    return m_pages.value(name, a4Page());
}

bool FakePrintSystem::setDefaultPrinter(const QString& name)
{
    // Counted before the name check, so refused calls count too and tests can see whether the call
    // reached the system.
    ++m_setCalls;
    if (!m_names.contains(name)) return false;
    m_default = name;
    return true;
}

// Same lazy installation as the help opener: the first caller gets a CupsPrintSystem.
PrintSystem& printSystem()
{
    QMutexLocker lock(&systemMutex());
    if (!current()) current() = std::make_shared<CupsPrintSystem>();
    return *current();
}

void setPrintSystem(std::shared_ptr<PrintSystem> system)
{
    QMutexLocker lock(&systemMutex());
    current() = std::move(system);
}

// The previous system is saved under the same lock as the swap.
ScopedPrintSystem::ScopedPrintSystem(std::shared_ptr<PrintSystem> system)
{
    QMutexLocker lock(&systemMutex());
    m_previous = current();
    current() = std::move(system);
}

// Restores the saved system; an empty one means the next printSystem() call makes a new
// CupsPrintSystem.
ScopedPrintSystem::~ScopedPrintSystem()
{
    setPrintSystem(std::move(m_previous));
}

QStringList printerNames()
{
    return printSystem().printerNames();
}

QString defaultPrinterName()
{
    return printSystem().defaultPrinterName();
}

bool printerExists(const QString& name)
{
    // The match is exact and case-sensitive; an empty name answers false without asking the print
    // system.
    return !name.isEmpty() && printerNames().contains(name);
}

std::optional<QString> printerPort(const QString& name)
{
    return printSystem().printerPort(name);
}

std::optional<PrinterPage> printerPage(const QString& name)
{
    return printSystem().printerPage(name);
}

bool setDefaultPrinter(const QString& name)
{
    // Checks here too, so a system whose own setDefaultPrinter would accept any name still gets
    // only listed names.
    if (name.isEmpty() || !printerExists(name)) return false;
    return printSystem().setDefaultPrinter(name);
}

QString lpoptionsPath()
{
    // A non-empty environment value wins outright, with no check that it names a usable file.
    const QString overridden = qEnvironmentVariable("TALLEX_LPOPTIONS");
    if (!overridden.isEmpty()) return overridden;
    return QDir::homePath() + QStringLiteral("/.cups/lpoptions");
}

bool writeLpoptionsDefault(const QString& file, const QString& printer)
{
    // The name is validated before the file is touched, so a bad name leaves the file as it was.
    if (!validPrinterName(printer) || file.isEmpty()) return false;
    QStringList lines;
    {
        QFile in(file);
        // A missing file starts from no lines; one that exists but cannot be opened answers false.
        if (in.open(QIODevice::ReadOnly)) {
            lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
            // A file ending in a newline splits with an empty last entry; dropping it keeps
            // rewrites from adding a blank line each time. "Dest A\n" gives ["Dest A"].
            if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        } else if (in.exists()) {
            return false; // unreadable: better leave it than lose its lines
        }
    }
    bool placed = false;
    // The first line naming printer becomes Default with its options, later lines naming it become
    // Dest, and any other Default line is demoted. With printer B, "Default A x=1" and "Dest B
    // y=2" become "Dest A x=1" and "Default B y=2".
    for (QString& line : lines) {
        const auto l = splitLine(line);
        if (!l) continue;
        const bool isDefault = l->keyword.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0;
        const bool isOurs = l->printer == printer;
        if (isOurs && !placed) {
            line = joinLine(QStringLiteral("Default"), l->printer, l->rest);
            placed = true;
        } else if (isOurs) {
            line = joinLine(QStringLiteral("Dest"), l->printer, l->rest); // a repeated line of ours
        } else if (isDefault) {
            line = joinLine(QStringLiteral("Dest"), l->printer, l->rest);
        }
    }
    // When no line named printer, it is appended with no options.
    if (!placed) lines << QStringLiteral("Default ") + printer;

    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
    // QSaveFile writes to a temporary file and commit() renames it over the old one, so a failed
    // write leaves the previous file intact.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

} // namespace platform
