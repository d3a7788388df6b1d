// The tools library's own copy of the language kit's replaceable services, reachable from outside
// the library (each library links its own copy of the kit, so a test must go through the library).
#pragma once

#include "common/form_setup.h"
#include <QString>
#include <functional>

namespace tools {

// The executable name the tools library's GetLangMsg sees ("TallexKit" for libTallexKit.so).
QString kitExeName();
// Replaces it (tests); an empty function restores the platform's.
void setKitExeNameProvider(std::function<QString()> provider);
// Replaces the locale services of the tools library's SetFormFont and clears its font cache.
void setKitLocaleServices(const common::LocaleServices& services);

} // namespace tools
