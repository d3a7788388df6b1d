// The import library's entry forms, loaded on first use and kept: the first use runs the form's
// Load; a form that unloaded itself on Exit, or that the importer unloads, is dropped, and the
// next use gets a fresh one whose Load runs again.
#pragma once

#include "import/entry/entry_frame.h"

#include <functional>
#include <map>
#include <memory>

namespace import::entry {

class FormRegistry
{
public:
    // contextFactory: what each new form runs on; empty: EntryContext::fromImporter().
    explicit FormRegistry(std::function<EntryContext()> contextFactory = {});
    ~FormRegistry();

    // The loaded form of this name ("FrmInvSales", "FrmInvSales_R"); an unknown name raises.
    EntryFrame& form(const QString& name);
    bool isLoaded(const QString& name) const;
    void unload(const QString& name);
    void unloadAll();

    // The names this registry can load.
    static QStringList names();

private:
    std::function<EntryContext()> m_contextFactory;
    std::map<QString, std::unique_ptr<EntryFrame>> m_forms;
};

// The registry of the import library (its engine's forms).
FormRegistry& forms();

} // namespace import::entry
