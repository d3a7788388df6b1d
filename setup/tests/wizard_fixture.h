// Shared set-up of the wizard tests: a product folder of the test's own (template and translation
// database copied from the build), fresh settings and data sources, the modal driver on, the
// Wizard1 hand-over made, and stand-in pages after the start page.
#pragma once

#include "common/context.h"
#include "controls/dates/txtDate.h"
#include "platform/data/connection.h"
#include "platform/data/file_lock.h"
#include "platform/store/settings_store.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "setup/Wizard1.h"
#include "setup/setup_context.h"
#include "setup/wizard/FrmWizNewFile.h"
#include "setup/wizard/FrmWizStart.h"
#include "setup/wizard/WizardPage.h"
#include "setup/wizard/wizard_state.h"
#include "testkit/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <functional>

namespace wiztest {

using namespace platform::ui;

// The setup library's context as it is before any hand-over.
inline void resetContext()
{
    common::LibraryContext fresh;
    fresh.libraryName = QStringLiteral("TallexSetup");
    setup::context() = fresh;
}

inline void click(CommandButton* b)
{
    b->button()->click();
}

// A later page of the wizard as the page protocol has it: `last` offers Finish and no Next (the
// company page); otherwise Next shows the page registered after it. `closesConnection` makes its
// Cancel close the wizard's connection, as the item-class page does.
class StandInPage : public setup::WizardPage
{
public:
    StandInPage(const QString& name, bool last, bool previous, bool closesConnection)
        : WizardPage(name, Buttons{previous, !last, last, last}), m_closes(closesConnection)
    {
    }

protected:
    void nextStep() override
    {
        if (setup::WizardPage* next = setup::pageAfter(name())) showFollowing(*next);
    }
    void cancelCleanUp() override
    {
        if (m_closes) setup::closeWizardConnection();
    }

private:
    bool m_closes;
};

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString templ = testkit::productDir() + QStringLiteral("/TALLEXDB.mdb");
        if (!QFileInfo(templ).isFile()) GTEST_SKIP() << "the template data file is not built";
        product = dir.file(QStringLiteral("product")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(product));
        for (const char* f : {"TALLEXDB.mdb", "ZELQUA.DRV"}) {
            const QString name = QString::fromLatin1(f);
            ASSERT_TRUE(QFile::copy(testkit::productDir() + QLatin1Char('/') + name, product + name));
            QFile::setPermissions(product + name, QFile::ReadOwner | QFile::WriteOwner);
        }
        QString path = product, title = QStringLiteral("Tallex Setup"),
                ini = QStringLiteral("QUORVEX\\TALLEX2");
        wizard.SeTAppPath(path, title, ini);
        QString lang = product + QStringLiteral("ZELQUA.DRV");
        ASSERT_TRUE(wizard.InitialLang(lang));
        setup::folderChooser() = [](QWidget*, const QString&, const QString&) {
            ADD_FAILURE() << "folder chooser shown";
            return QString();
        };
        middle = std::make_unique<StandInPage>(QStringLiteral("FrmStandInMiddle"), false, false, false);
        last = std::make_unique<StandInPage>(QStringLiteral("FrmStandInLast"), true, true, true);
        setup::setPageAfter(QStringLiteral("FrmWizStart"), [this] { return middle.get(); });
        setup::setPageAfter(QStringLiteral("FrmStandInMiddle"), [this] { return last.get(); });
    }

    void TearDown() override
    {
        setup::setPageAfter(QStringLiteral("FrmWizStart"), nullptr);
        setup::setPageAfter(QStringLiteral("FrmStandInMiddle"), nullptr);
        setup::wizardStepHook() = nullptr;
        setup::folderChooser() = common::systemFolderChooser();
        setup::newFilePage().unload();
        setup::wizStartPage().unload();
        resetContext();
        setup::wizard() = setup::WizardState{};
    }

    QString dataFolder() const { return product + QStringLiteral("Files/"); }
    QStringList mdbFiles(const QString& folder) const
    {
        return QDir(folder).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    }
    int questionsShown() const
    {
        int n = 0;
        for (const ShownBox& b : TestDriver::shown())
            if (b.prompt.contains(QStringLiteral("هل تريد التراجع"))) ++n;
        return n;
    }

    // Queues the start page's Next and the new-file page's entries, then Next there.
    void queueNewFile(const QString& name, const QString& start = QStringLiteral("2024/01/01"),
                      const QString& end = QStringLiteral("2024/12/31"))
    {
        TestDriver::onModal(QStringLiteral("FrmWizStart"),
                            [](Form& f) { click(static_cast<setup::FrmWizStart&>(f).CmdNextStep); });
        TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [=](Form& f) {
            auto& p = static_cast<setup::FrmWizNewFile&>(f);
            p.TxtFile->setText(name);
            p.txtStart->setDateValue(start);
            p.txtEnd->setDateValue(end);
            click(p.CmdNextStep);
        });
    }

    testkit::ScopedSettingsRoot settings;
    UiTestScope uiScope;
    testkit::TempDir dir;
    QString product;
    setup::Wizard1 wizard;
    std::unique_ptr<StandInPage> middle;
    std::unique_ptr<StandInPage> last;
};

} // namespace wiztest
