// The set-up of the backup window tests: a product folder with the template, a data folder, a
// backup folder, a private temporary folder and trash, and the tools library's hand-over.
#pragma once

#include "backup_fixture.h"

#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/test_driver.h"
#include "product/fixtures.h"
#include "tools/backup/FrmBackup.h"
#include "tools/tools_context.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

namespace backuptest {

// The texts a list box shows, in order.
inline QStringList listed(platform::ui::ListBox* l)
{
    QStringList items;
    for (int i = 0; i < l->listCount(); ++i)
        items.append(l->list(i));
    return items;
}

inline const QString SettingsName = QStringLiteral("QUORVEX\\TALLEX2");

// Sets an environment variable for the object's life.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QString& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

class BackupWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir root(top.path());
        for (const char* d : {"product", "data", "backup", "tmp", "share"})
            root.mkdir(QString::fromLatin1(d));
        ASSERT_TRUE(QFile::copy(templatePath(), productDir() + QStringLiteral("VQZ.dll")));
        common::LibraryContext& c = tools::context();
        c.cnn.reset();
        c.langCnn.reset();
        c.langPath.clear();
        c.appPath = productDir();
        c.iniPath = SettingsName;
        platform::SettingsStore store(SettingsName);
        store.setValue(QStringLiteral("Setting"), QStringLiteral("BackUpTo"), backupDir());
        store.setValue(QStringLiteral("Setting"), QStringLiteral("Path_Files"), dataDir());
    }
    void TearDown() override
    {
        tools::backup::setCheckpointHook({});
        common::LibraryContext& c = tools::context();
        c.appPath.clear();
        c.iniPath.clear();
        c.langCnn.reset();
        c.langPath.clear();
    }

    // The interface language of the windows that open next: "A", or "E" with a copy of the built
    // translation database in the product folder.
    void useLanguage(const QString& lang)
    {
        platform::SettingsStore(SettingsName)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), lang);
        common::LibraryContext& c = tools::context();
        c.langCnn.reset();
        c.langPath.clear();
        if (lang != QLatin1String("E")) return;
        const QString copy = productDir() + QStringLiteral("ZELQUA.DRV");
        if (!QFileInfo::exists(copy)) {
            ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), copy));
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        ASSERT_TRUE(common::InitialLang(c, copy));
    }

    QString productDir() const { return top.path() + QStringLiteral("/product/"); }
    QString dataDir() const { return top.path() + QStringLiteral("/data/"); }
    QString backupDir() const { return top.path() + QStringLiteral("/backup/"); }
    QString tmpDir() const { return top.path() + QStringLiteral("/tmp"); }
    QString trashFiles() const { return top.path() + QStringLiteral("/share/Trash/files"); }

    // A company data file in the data folder.
    QString addCompany(const QString& name, bool archive = false)
    {
        const QString path = dataDir() + name;
        fixtures::makeCompanyFile(dataDir(), fixtures::CompanyOptions{name, true, true});
        if (archive) fixtures::exec(path, QStringLiteral("UPDATE SysInfo SET IsArchive = -1"));
        return path;
    }

    QStringList tempLeftovers() const { return QDir(tmpDir()).entryList(QDir::Files | QDir::Hidden); }
    QStringList backupFolderFiles() const { return QDir(backupDir()).entryList(QDir::Files | QDir::Hidden); }

    // Runs the window's backup with what `set` puts on it; `info` reads the result box when it
    // shows (it is closed afterwards).
    void runBackup(const std::function<void(tools::FrmBackup&)>& set,
                   const std::function<void(tools::frmBackupInfo&)>& info = {})
    {
        tools::FrmBackup f(tools::context());
        f.today = [] { return QDate(2024, 3, 7); };
        f.load();
        if (set) set(f);
        if (info)
            platform::ui::TestDriver::onModal(QStringLiteral("frmBackupInfo"), [&](platform::ui::Form& w) {
                info(static_cast<tools::frmBackupInfo&>(w));
                static_cast<tools::frmBackupInfo&>(w).cmdOK->fireClick();
            });
        f.CmdStartBackup->fireClick();
        EXPECT_FALSE(f.runActive());
    }

    testkit::TempDir top;
    testkit::ScopedSettingsRoot settings;
    ScopedEnv tmpEnv{"TMPDIR", QString()};
    ScopedEnv dataHome{"XDG_DATA_HOME", QString()};
    platform::ui::UiTestScope ui;

    // Set in the constructor's body order: the folders exist before the variables point at them.
    struct Init
    {
        Init(BackupWindowTest* t)
        {
            qputenv("TMPDIR", (t->top.path() + QStringLiteral("/tmp")).toLocal8Bit());
            qputenv("XDG_DATA_HOME", (t->top.path() + QStringLiteral("/share")).toLocal8Bit());
        }
    } init{this};
};

} // namespace backuptest
