// Shared set-up of the tools tests: a fresh company file, a private settings root, and the
// library-wide hand-over put back to nothing after each test.
#pragma once

#include "common/language.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/form.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include "testkit/layout_check.h"
#include "testkit/testkit.h"
#include "tools/TallexTools.h"
#include "tools/tools_context.h"

#include <QFile>
#include <QRectF>
#include <gtest/gtest.h>
#include <memory>

namespace toolstest {

// The controls shown together must not overlap, and each must lie within its container.
using testkit::expectNoOverlaps;
using testkit::rectOf;

inline const QString SettingsName = QStringLiteral("QUORVEX\\TALLEX2");

// Forgets every hand-over, so that no test sees another's connection or settings name.
inline void clearHandOver()
{
    common::LibraryContext& c = tools::context();
    c.cnn.reset();
    c.appPath.clear();
    c.iniPath.clear();
    c.odbcName.clear();
    c.appTitle.clear();
    c.langPath.clear();
    c.langCnn.reset();
}

class ToolsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearHandOver();
        company = std::make_unique<fixtures::CompanyFile>();
        cnn = platform::Connection::open(company->path());
    }
    void TearDown() override
    {
        clearHandOver();
        cnn.reset();
        company.reset();
    }
    // The host's first calls: connection, product folder, settings name, data source.
    void handOver(tools::TallexTools& t)
    {
        t.InitialCnn(cnn);
        t.SeTAppPath(product.path() + QStringLiteral("/"), SettingsName, QStringLiteral("TALLEX2"));
    }
    // Turns the library to English: the language setting and a writable copy of the product's
    // translation database in the product folder. False when the database cannot be opened.
    bool useEnglish()
    {
        platform::SettingsStore(SettingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("E"));
        const QString lang = product.path() + QStringLiteral("/ZELQUA.DRV");
        QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang);
        QFile::setPermissions(lang, QFile::ReadOwner | QFile::WriteOwner);
        return common::InitialLang(tools::context(), lang);
    }

    testkit::ScopedSettingsRoot settings;
    testkit::TempDir product;
    platform::ui::UiTestScope ui;
    std::unique_ptr<fixtures::CompanyFile> company;
    std::shared_ptr<platform::Connection> cnn;
};

} // namespace toolstest
