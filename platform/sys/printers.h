// Printers: the list and the default through the print system, setting the user's default
// printer through CUPS's per-user options file, and a fake print system for tests.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

// A printer's default page, in twips: the sheet and the printable width within it (the width a
// program lays its lines out in).
struct PrinterPage
{
    double width = 0;
    double height = 0;
    double printableWidth = 0;
};

// What the printer procedures ask of the print system. Replaceable for tests (machines without
// printers) through setPrintSystem / ScopedPrintSystem.
class PrintSystem
{
public:
    virtual ~PrintSystem() = default;
    virtual QStringList printerNames() const = 0;
    virtual QString defaultPrinterName() const = 0; // "" when there is none
    // Makes name the user's default printer; answers whether it was done.
    virtual bool setDefaultPrinter(const QString& name) = 0;
    // Where the printer stands: its port where the system has ports; CUPS queues have none, so
    // their location text stands in ("" when none was given). Nothing for a printer not listed.
    virtual std::optional<QString> printerPort(const QString& name) const = 0;
    // The printer's default page; nothing for a printer not listed.
    virtual std::optional<PrinterPage> printerPage(const QString& name) const = 0;
};

// The real one: QPrinterInfo for the list and the default; the default is set by writing
// lpoptionsPath() (Qt cannot set it; CUPS and Qt read that file for the user's default).
class CupsPrintSystem : public PrintSystem
{
public:
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    bool setDefaultPrinter(const QString& name) override; // false for a printer not in the list
    std::optional<QString> printerPort(const QString& name) const override;
    std::optional<PrinterPage> printerPage(const QString& name) const override;
};

// An in-memory print system for tests.
class FakePrintSystem : public PrintSystem
{
public:
    explicit FakePrintSystem(QStringList names = {}, QString defaultName = {})
        : m_names(std::move(names)), m_default(std::move(defaultName))
    {
    }
    QStringList printerNames() const override { return m_names; }
    QString defaultPrinterName() const override { return m_default; }
    bool setDefaultPrinter(const QString& name) override; // false for a name not in the list
    // Printers without a port of their own have none (""); without a page of their own, A4.
    std::optional<QString> printerPort(const QString& name) const override;
    std::optional<PrinterPage> printerPage(const QString& name) const override;
    void setPrinterNames(QStringList names) { m_names = std::move(names); }
    void setPrinterPort(const QString& name, const QString& port) { m_ports[name] = port; }
    void setPrinterPage(const QString& name, const PrinterPage& page) { m_pages[name] = page; }
    int setDefaultCalls() const { return m_setCalls; }

    static PrinterPage a4Page() { return {11906, 16838, 11906}; }

private:
    QStringList m_names;
    QString m_default;
    QHash<QString, QString> m_ports;
    QHash<QString, PrinterPage> m_pages;
    int m_setCalls = 0;
};

// The process-wide print system (a CupsPrintSystem unless replaced).
PrintSystem& printSystem();
void setPrintSystem(std::shared_ptr<PrintSystem> system); // nullptr restores the real one

// Replaces the print system for a scope (a test) and restores the previous one.
class ScopedPrintSystem
{
public:
    explicit ScopedPrintSystem(std::shared_ptr<PrintSystem> system);
    ~ScopedPrintSystem();
    ScopedPrintSystem(const ScopedPrintSystem&) = delete;
    ScopedPrintSystem& operator=(const ScopedPrintSystem&) = delete;

private:
    std::shared_ptr<PrintSystem> m_previous;
};

// Shortcuts through printSystem().
QStringList printerNames();
QString defaultPrinterName();
bool printerExists(const QString& name); // exact name
std::optional<QString> printerPort(const QString& name);
std::optional<PrinterPage> printerPage(const QString& name);
// Does nothing and answers false for an empty name or a printer the print system does not list.
bool setDefaultPrinter(const QString& name);

// CUPS's per-user options file: $TALLEX_LPOPTIONS when set (tests), else ~/.cups/lpoptions.
QString lpoptionsPath();

// Makes printer the "Default" line of an lpoptions file: the old "Default" line becomes a "Dest"
// line with its options, a "Dest" line of printer becomes the "Default" line with its options,
// or a "Default <printer>" line is added; every other line is kept as it stands. The file is
// replaced atomically (its folder created when missing). Answers false, changing nothing, for a
// name that is empty or holds blanks or control characters (CUPS names hold none).
bool writeLpoptionsDefault(const QString& file, const QString& printer);

} // namespace platform
