// Shared set-up of the import tests: a fresh company file on the import library's context, a copy
// of the translation database in a product folder of the test's own, private settings, and the
// context and module values put back to nothing after each test.
#pragma once

#include "common/language.h"
#include "import/import_context.h"
#include "import/import_module.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include "testkit/testkit.h"

#include <QFile>
#include <gtest/gtest.h>

namespace importtest {

inline const QString SettingsName = QStringLiteral("IMPORT\\TEST");

// Puts the import library's context and module values back to nothing.
inline void clearImportContext()
{
    common::LibraryContext& ctx = import::context();
    ctx.cnn.reset();
    ctx.langCnn.reset();
    ctx.appPath.clear();
    ctx.iniPath.clear();
    ctx.odbcName.clear();
    ctx.appTitle.clear();
    ctx.langPath.clear();
    import::module() = import::ModuleValues{};
}

// A product folder of the test's own holding a writable copy of the translation database.
inline QString makeProductFolder(const testkit::TempDir& dir)
{
    const QString lang = dir.file(QStringLiteral("ZELQUA.DRV"));
    QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang);
    QFile::setPermissions(lang, QFile::ReadOwner | QFile::WriteOwner);
    return dir.path() + QLatin1Char('/');
}

class ImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearImportContext();
        common::LibraryContext& ctx = import::context();
        ctx.appPath = makeProductFolder(dir);
        ctx.iniPath = SettingsName;
        ctx.cnn = platform::Connection::open(company.path());
        ASSERT_TRUE(common::OpenProductLang(ctx));
    }
    void TearDown() override { clearImportContext(); }

    static void setSetting(const QString& key, const QString& value)
    {
        platform::SettingsStore(SettingsName).setValue(QStringLiteral("Setting"), key, value);
    }
    static platform::Connection& cnn() { return *import::context().cnn; }
    static platform::Connection& lang() { return *import::context().langCnn; }

    testkit::ScopedSettingsRoot settings;
    platform::ui::UiTestScope uiScope;
    testkit::TempDir dir;
    fixtures::CompanyFile company;
};

} // namespace importtest
