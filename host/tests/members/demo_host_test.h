// Shared set-up of the host member tests: the host's registry and hand-over on a copy of the demo
// company, as the host program makes them, with fresh settings and the modal driver on.
#pragma once

#include "host/member_registry.h"
#include "platform/data/connection.h"
#include "platform/store/settings_store.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"

#include <QFile>
#include <QFileInfo>

class DemoHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString demo = testkit::productDir() + QStringLiteral("/Files/DEMO.MDB");
        if (!QFileInfo(demo).isFile()) GTEST_SKIP() << "the demo company is not built";
        data = dir.file(QStringLiteral("DEMO.MDB"));
        ASSERT_TRUE(QFile::copy(demo, data));
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        context.connection = platform::Connection::open(data);
        context.dataFile = data;
        context.productPath = testkit::productDir() + QStringLiteral("/");
        context.langFile = context.productPath + QStringLiteral("ZELQUA.DRV");
        // The workstation's branch, as the host sets it on opening the file.
        platform::SettingsStore(context.settingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("LastBranch"), QStringLiteral("1"));
        host::runRegistrars(registry, context);
    }

    testkit::ScopedSettingsRoot settings;
    platform::ui::UiTestScope uiScope;
    testkit::TempDir dir;
    QString data;
    host::HostContext context;
    host::MemberRegistry registry;
};
