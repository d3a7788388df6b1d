// The tools library's own copy of the language kit's replaceable services.
#include "tools/language/language_hooks.h"

#include "common/language.h"

namespace tools {

QString kitExeName()
{
    return common::runningExeName();
}

void setKitExeNameProvider(std::function<QString()> provider)
{
    common::setExeNameProvider(std::move(provider));
}

void setKitLocaleServices(const common::LocaleServices& services)
{
    common::setLocaleServices(services);
}

} // namespace tools
