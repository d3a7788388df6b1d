// The options dialog's help key, its state while the conversion programs run, the receipt set-up
// button and the background preview when the list drops down.
#include "tools_fixture.h"

#include "platform/store/settings_store.h"
#include "platform/sys/help.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "tools/options/FrmOptions.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QTimer>

using namespace tools::options;
namespace ui = platform::ui;

namespace {

// Keeps each URL it is asked to open instead of opening it, and reports success.
class RecordingOpener : public platform::DesktopOpener
{
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

class OptionsActions : public toolstest::ToolsTest
{
protected:
    // Gives the listed SysInfo option columns fixed values before each test. Every message box is
    // answered: a box whose low three button bits equal vbYesNo gets Yes, and any other gets OK.
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        cnn->execute(QStringLiteral(
            "UPDATE SysInfo SET HideDisCol=0, NoSaleIfZero=0, FixPrices=0, FixInvSale=0, CustmrMobile=0, "
            "CashrShowDscnt=1, CashrShowAsPrcnt=1, Stmnt30_60_90=0, StmntShowUnPost=0, StmntWhile=0, "
            "CatgAdd=0, CatgDel=0, CatgEdit=0, CatgAutoNo=0, AddHideCol=0"));
        ui::TestDriver::setMessageBoxHandler([](const ui::ShownBox& box) {
            return (box.buttons & 7) == ui::vbYesNo ? int(ui::vbYes) : int(ui::vbOK);
        });
    }
    void TearDown() override
    {
        // The handler is cleared so it does not carry into later tests.
        ui::TestDriver::setMessageBoxHandler({});
        ToolsTest::TearDown();
    }
    // Registers a handler for the modal FrmOptions, opens the form on the given tab and runs
    // inside while it is shown. The handler then clicks Cancel if the form is still up, so
    // GetOptionsForm returns. ran shows the dialog was really reached.
    void open(int16_t tab, const std::function<void(FrmOptions&)>& inside)
    {
        bool ran = false;
        ui::TestDriver::onModal(QStringLiteral("FrmOptions"), [&](ui::Form& f) {
            ran = true;
            inside(static_cast<FrmOptions&>(f));
            if (f.isLoaded() && f.isVisible()) static_cast<FrmOptions&>(f).cmdCancel->fireClick();
        });
        tools.GetOptionsForm(true, tab);
        EXPECT_TRUE(ran);
    }
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    tools::TallexTools tools;
    // For the fixture's life, the printers are one installed printer, Laser, which is also the
    // default.
    platform::ScopedPrintSystem printers{
        std::make_shared<platform::FakePrintSystem>(QStringList{"Laser"}, QStringLiteral("Laser"))};
};

} // namespace

TEST_F(OptionsActions, F1OpensTheOptionsHelpTopic)
{
    // Pressing F1 on tab 0 and on tab 3 both open 101.html, so the topic does not depend on the
    // tab.
    writeFile(product.path() + QStringLiteral("/help/101.html"), "<html></html>");
    auto opener = std::make_shared<RecordingOpener>();
    platform::ScopedDesktopOpener scope(opener);
    for (int tab : {0, 3}) {
        open(int16_t(tab), [&](FrmOptions& w) { QTest::keyClick(&w, Qt::Key_F1); });
    }
    ASSERT_EQ(opener->opened.size(), 2);
    for (const QUrl& u : opener->opened)
        EXPECT_EQ(QFileInfo(u.toLocalFile()).fileName(), QStringLiteral("101.html"));
}

TEST_F(OptionsActions, TheDialogIsDisabledWhileTheConversionProgramsRun)
{
    for (const char* name : {"TallexMend", "TallexSheets"}) {
        const QString path = product.path() + QLatin1Char('/') + QString::fromLatin1(name);
        // Each program is written as an executable shell script that sleeps 0.4 seconds, long
        // enough for several 50 ms samples.
        writeFile(path, "#!/bin/sh\nsleep 0.4\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    open(4, [&](FrmOptions& w) {
        // Sampled from the event loop the run keeps turning while it waits.
        QList<bool> samples;
        QTimer sampler;
        sampler.setInterval(50);
        QObject::connect(&sampler, &QTimer::timeout, [&] { samples.append(w.isEnabled()); });
        sampler.start();
        // The button is enabled by hand before the click.
        w.CmdConvertQtyType->setEnabled(true);
        w.CmdConvertQtyType->fireClick();
        sampler.stop();
        // At least four samples show the click waited on the programs. None may find the dialog
        // enabled, and it is enabled again once they end.
        ASSERT_GE(samples.size(), 4);
        EXPECT_FALSE(samples.contains(true));
        EXPECT_TRUE(w.isEnabled());
    });
}

TEST_F(OptionsActions, TheReceiptSetUpButtonOpensItsDialogModally)
{
    // Unchecking the cashier-print box disables the set-up button, and checking it enables the
    // button again. The nested handler records whether the set-up form was shown as the active
    // modal window, then hides it so the click returns.
    open(2, [&](FrmOptions& w) {
        w.ChkCashierPrnt->setValue(0);
        EXPECT_FALSE(w.CmdCashierSetup->enabled());
        w.ChkCashierPrnt->setValue(1);
        ASSERT_TRUE(w.CmdCashierSetup->enabled());
        bool shown = false;
        ui::TestDriver::onModal(QStringLiteral("frmCashierStup"), [&](ui::Form& setup) {
            shown = setup.isVisible() && QApplication::activeModalWidget() == &setup;
            setup.hide();
        });
        w.CmdCashierSetup->fireClick();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(w.isVisible()); // the options dialog goes on
    });
}

TEST_F(OptionsActions, TheBackgroundPreviewShowsWhenTheListDropsDown)
{
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(QDir().mkpath(product.path() + QStringLiteral("/BG")));
    ASSERT_TRUE(picture.save(product.path() + QStringLiteral("/BG/a.BMP"), "BMP"));
    open(4, [&](FrmOptions& w) {
        // Three entries: the none entry, the random entry and a.BMP at index 2.
        ASSERT_EQ(w.CboBackGrd->listCount(), 3);
        QComboBox* combo = w.CboBackGrd->comboBox();
        // "_بدون_" chosen: dropping the list down shows nothing.
        w.CboBackGrd->setListIndex(0);
        w.Picture1->setVisible(false);
        combo->showPopup();
        EXPECT_FALSE(w.Picture1->visible());
        combo->hidePopup();
        // A picture chosen: the click loads it without showing the box; the drop-down shows it.
        w.CboBackGrd->setListIndex(2);
        EXPECT_FALSE(w.Picture1->visible());
        w.ImgBK->setPicture({});
        combo->showPopup();
        EXPECT_TRUE(w.Picture1->visible());
        EXPECT_FALSE(w.ImgBK->picture().isNull());
        combo->hidePopup();
    });
}
