/*
 * Keeps at most one live form per name, owned by the map, and builds it on first request on a
 * context from the factory. form() treats a form that asked to unload as gone: it erases that form
 * and builds a fresh one, whose Load runs again. The process-wide registry from forms() is built
 * on its first call and holds its forms until they are unloaded.
 */
#include "import/entry/entry_registry.h"

#include "import/entry/FrmInvBuy.h"
#include "import/entry/FrmInvBuy_R.h"
#include "import/entry/FrmInvSales.h"
#include "import/entry/FrmInvSales_R.h"
#include "import/entry/FrmPayment.h"
#include "import/entry/FrmReceipt.h"

namespace import::entry {

FormRegistry::FormRegistry(std::function<EntryContext()> contextFactory)
    : m_contextFactory(std::move(contextFactory))
{
}

FormRegistry::~FormRegistry() = default;

QStringList FormRegistry::names()
{
    return {QStringLiteral("FrmInvSales"), QStringLiteral("FrmInvSales_R"), QStringLiteral("FrmInvBuy"),
            QStringLiteral("FrmInvBuy_R"), QStringLiteral("FrmReceipt"),    QStringLiteral("FrmPayment")};
}

EntryFrame& FormRegistry::form(const QString& name)
{
    auto it = m_forms.find(name);
    // A form that unloaded itself on Exit stays in the map until its name is next asked for;
    // isLoaded already reports it as not loaded.
    if (it != m_forms.end() && it->second->unloadRequested()) {
        m_forms.erase(it);
        it = m_forms.end();
    }
    if (it != m_forms.end()) return *it->second;
    const EntryContext ctx = m_contextFactory ? m_contextFactory() : EntryContext::fromImporter();
    std::unique_ptr<EntryFrame> f;
    if (name == QLatin1String("FrmInvSales"))
        f = std::make_unique<FrmInvSales>(ctx);
    else if (name == QLatin1String("FrmInvSales_R"))
        f = std::make_unique<FrmInvSales_R>(ctx);
    else if (name == QLatin1String("FrmInvBuy"))
        f = std::make_unique<FrmInvBuy>(ctx);
    else if (name == QLatin1String("FrmInvBuy_R"))
        f = std::make_unique<FrmInvBuy_R>(ctx);
    else if (name == QLatin1String("FrmReceipt"))
        f = std::make_unique<FrmReceipt>(ctx);
    else if (name == QLatin1String("FrmPayment"))
        f = std::make_unique<FrmPayment>(ctx);
    else
        throw EntryError(QStringLiteral("No entry form named %1").arg(name));
    // Load runs before the form is stored, so a Load that throws leaves no entry and the next
    // request tries again.
    f->Load();
    return *m_forms.emplace(name, std::move(f)).first->second;
}

bool FormRegistry::isLoaded(const QString& name) const
{
    const auto it = m_forms.find(name);
    return it != m_forms.end() && !it->second->unloadRequested();
}

void FormRegistry::unload(const QString& name)
{
    m_forms.erase(name);
}

void FormRegistry::unloadAll()
{
    m_forms.clear();
}

FormRegistry& forms()
{
    static FormRegistry registry;
    return registry;
}

} // namespace import::entry
