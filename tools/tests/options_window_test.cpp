// The options dialog and its small dialogs as windows: opening through GetOptionsForm, the
// followers, what OK stores, the logo, margins, price keys, due-date terms, the conversion run, the
// customer display, and pictures of every page.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/store/registry.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "platform/sys/process.h"
#include "platform/ui/message_box.h"
#include "tools/options/FrmDueDate.h"
#include "tools/options/FrmMargin.h"
#include "tools/options/FrmOptions.h"
#include "tools/options/frmCustmPrice.h"
#include "tools/options/importer_entry.h"
#include "testkit/host_run.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <optional>

using namespace tools::options;
namespace ui = platform::ui;

namespace {

// Fixture for the dialog tests. Each test starts from a SysInfo row with no Null options, a stored
// ChkFont setting, and an automatic answer for message boxes. It also gets a TallexTools instance
// passed to handOver and a fake print system whose printers are Laser and Thermal, with Laser the
// default.
class OptionsWindow : public toolstest::ToolsTest
{
protected:
    // The base SetUp runs first. The statements after it then use cnn and the settings store on
    // the fresh data.
    void SetUp() override
    {
        ToolsTest::SetUp();
        handOver(tools);
        // A file the maintenance program has upgraded: no Null options.
        cnn->execute(QStringLiteral(
            "UPDATE SysInfo SET HideDisCol=0, NoSaleIfZero=0, FixPrices=0, FixInvSale=0, CustmrMobile=0, "
            "CashrShowDscnt=1, CashrShowAsPrcnt=1, Stmnt30_60_90=0, StmntShowUnPost=0, StmntWhile=0, "
            "CatgAdd=0, "
            "CatgDel=0, CatgEdit=0, CatgAutoNo=0, AddHideCol=0, Name='شركة', Name_E='Co.'"));
        setting(QStringLiteral("ChkFont"), QStringLiteral("1"));
        // The handler masks the low three bits of the button flags. When they equal vbYesNo it
        // answers Yes, and any other box gets OK. So every question, such as the delete
        // confirmation under F8 later, is answered Yes.
        ui::TestDriver::setMessageBoxHandler([](const ui::ShownBox& box) {
            return (box.buttons & 7) == ui::vbYesNo ? int(ui::vbYes) : int(ui::vbOK);
        });
    }
    // The handler is static on TestDriver, so it is cleared before the base teardown. This keeps
    // the automatic answers from carrying into whatever runs next.
    void TearDown() override
    {
        ui::TestDriver::setMessageBoxHandler({});
        ToolsTest::TearDown();
    }
    // A new SettingsStore is built on every call for toolstest::SettingsName. Both setting and
    // stored use its "Setting" section, so a test reads exactly what the dialog wrote.
    platform::SettingsStore store() const { return platform::SettingsStore(toolstest::SettingsName); }
    void setting(const QString& key, const QString& value)
    {
        store().setValue(QStringLiteral("Setting"), key, value);
    }
    QString stored(const QString& key) const
    {
        return store().value(QStringLiteral("Setting"), key, QStringLiteral("<none>"));
    }
    // Opens the dialog through the member and runs `inside` while it is shown.
    void open(bool okEnabled, int16_t tab, const std::function<void(FrmOptions&)>& inside)
    {
        bool ran = false;
        ui::TestDriver::onModal(QStringLiteral("FrmOptions"), [&](ui::Form& f) {
            ran = true;
            inside(static_cast<FrmOptions&>(f));
            // A test that already closed the form, for example with OK, is left alone. Otherwise
            // Cancel closes it, so the modal call returns without storing anything.
            if (f.isLoaded() && f.isVisible()) static_cast<FrmOptions&>(f).cmdCancel->fireClick();
        });
        tools.GetOptionsForm(okEnabled, tab);
        EXPECT_TRUE(ran);
    }
    QString picturePath(const QString& name)
    {
        // Pictures are written to an options-pictures folder beside the test output directory.
        // mkpath creates the folder on first use and does nothing once it exists.
        const QString out = testkit::outDir() + QStringLiteral("/../options-pictures");
        QDir().mkpath(out);
        return out + QLatin1Char('/') + name;
    }
    QByteArray bmp(QColor colour)
    {
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(colour);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "BMP");
        return bytes;
    }

    tools::TallexTools tools;
    // The scoped fake print system lives as long as the fixture. It gives every test the same two
    // printers and the same default.
    platform::ScopedPrintSystem printers{std::make_shared<platform::FakePrintSystem>(
        QStringList{"Laser", "Thermal"}, QStringLiteral("Laser"))};
};

TEST_F(OptionsWindow, OpensOnTheHostsPageWithSavingFollowingTheFlag)
{
    // With okEnabled false, OK, Frame7 and both import buttons are disabled. The tab argument 2
    // selects that page on opening.
    open(false, 2, [&](FrmOptions& w) {
        EXPECT_EQ(w.SSTab2->tab(), 2);
        EXPECT_FALSE(w.cmdOK->enabled());
        EXPECT_FALSE(w.Frame7->enabled());
        EXPECT_FALSE(w.CmdImport[0]->enabled());
        EXPECT_FALSE(w.CmdImport[1]->enabled());
        EXPECT_EQ(w.txtName_E->text(), QStringLiteral("Co."));
        // No printer stored: the default printer's own entry.
        EXPECT_EQ(w.CboPrinter[0]->text(), QStringLiteral("Laser"));
        EXPECT_EQ(w.CboPrinter[0]->list(0), QStringLiteral("_الطابعة الإفتراضية_"));
        // The third printer list holds the default-printer entry plus the two fake printers: 1 + 2
        // = 3 items.
        EXPECT_EQ(w.CboPrinter[2]->listCount(), 3);
        // No message box may appear while a well-formed row loads.
        EXPECT_TRUE(ui::TestDriver::shown().isEmpty());
        // The hint sample's text starts beside its picture, on the right in Arabic.
        EXPECT_TRUE(w.lblDataCbo->label()->alignment() & Qt::AlignRight);
        // Every one of the five pages is selected in turn, photographed, and checked for
        // overlapping controls.
        for (int i = 0; i < 5; ++i) {
            w.SSTab2->setTab(i);
            ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmOptions_A_%1.png").arg(i))));
            testkit::expectNoOverlaps(w);
        }
    });
    // With okEnabled true and tab 0, OK and the import buttons are enabled and the first page is
    // selected.
    open(true, 0, [&](FrmOptions& w) {
        EXPECT_EQ(w.SSTab2->tab(), 0);
        EXPECT_TRUE(w.cmdOK->enabled());
        EXPECT_TRUE(w.CmdImport[1]->enabled());
    });
}

TEST_F(OptionsWindow, ControlsFollowTheirCheckBoxesWhenLoadedAndClicked)
{
    // DoBackup 0, AutoCreateGaid 0 and DueInv 0 make their dependent controls load disabled. With
    // DueInv 0 the due-value box shows nothing, even though DueValue holds 5.
    setting(QStringLiteral("DoBackup"), QStringLiteral("0"));
    cnn->execute(QStringLiteral("UPDATE SysInfo SET AutoCreateGaid = 0, DueInv = 0, DueValue = 5"));
    open(true, 0, [&](FrmOptions& w) {
        EXPECT_FALSE(w.CboBackup->enabled());
        EXPECT_FALSE(w.CmdDialog->enabled());
        EXPECT_FALSE(w.txtAutoGaidLines->enabled());
        EXPECT_FALSE(w.ChkAutoDone->enabled());
        EXPECT_FALSE(w.txtDueValue->enabled());
        EXPECT_EQ(w.txtDueValue->text(), QString());
        EXPECT_FALSE(w.CmdCashierSetup->enabled());
        EXPECT_TRUE(w.OptCashrDscnt[0]->enabled());
        // setValue comes before fireClick because the click handler reacts to the box's new value.
        // A click alone would not change it.
        w.ChkBackup->setValue(1);
        w.ChkBackup->fireClick();
        EXPECT_TRUE(w.CboBackup->enabled());
        w.ChkCreateGaid->setValue(1);
        w.ChkCreateGaid->fireClick();
        EXPECT_TRUE(w.OptAutoGaid[1]->enabled());
        // The due box is enabled, given 3, then disabled again. Disabling it clears the typed
        // text, so nothing from a switched-off option remains.
        w.chkDueInv->setValue(1);
        w.chkDueInv->fireClick();
        w.txtDueValue->setText(QStringLiteral("3"));
        w.chkDueInv->setValue(0);
        w.chkDueInv->fireClick();
        EXPECT_EQ(w.txtDueValue->text(), QString());
        // Hiding tool tips greys the sample frame to 192,192,192. Unticking restores the exact
        // colour it had before, which is captured here first.
        const QColor before = w.frameDataCbo->backColor();
        w.chkHideToolTip->setValue(1);
        w.chkHideToolTip->fireClick();
        EXPECT_EQ(w.frameDataCbo->backColor(), QColor(192, 192, 192));
        w.chkHideToolTip->setValue(0);
        w.chkHideToolTip->fireClick();
        EXPECT_EQ(w.frameDataCbo->backColor(), before);
    });
}

TEST_F(OptionsWindow, OkStoresSettingsAndColumnsAsTheirRulesSay)
{
    // Each stored value below is one the dialog cannot show as is. The checks after OK show what
    // each one is replaced with.
    setting(QStringLiteral("BackupMode"), QStringLiteral("4"));
    setting(QStringLiteral("BackupDate"), QStringLiteral("2024/01/01"));
    setting(QStringLiteral("InvSize"), QStringLiteral("3"));
    setting(QStringLiteral("DueDate"), QStringLiteral("999"));
    setting(QStringLiteral("BackGround"), QStringLiteral("gone.jpg"));
    setting(QStringLiteral("InvPrinter"), QStringLiteral("Thermal"));
    setting(QStringLiteral("VoucherPrinter"), QStringLiteral("Removed"));
    cnn->execute(
        QStringLiteral("UPDATE SysInfo SET AutoGaidOpt = 0, CashrShowAsPrcnt = 5, AutoGaidType = 999, "
                       "ReSale = -1, Currency1A = ''"));
    open(true, 0, [&](FrmOptions& w) {
        // A stored InvSize of 3 loads as the second size option, and OK writes back 2. AutoGaidOpt
        // 0 loads as the second option and is stored as 2.
        EXPECT_TRUE(w.OptInvSize[1]->value());
        EXPECT_TRUE(w.OptAutoGaid[1]->value());
        // CashrShowAsPrcnt 5 selects neither option, and OK then stores 0.
        EXPECT_FALSE(w.OptCashrDscnt[0]->value());
        EXPECT_FALSE(w.OptCashrDscnt[1]->value());
        // DueDate 999 and AutoGaidType 999 match no list item, so both lists load with index -1
        // and OK stores 0 for each.
        EXPECT_EQ(w.CboDueDate->listIndex(), -1);
        EXPECT_EQ(w.CboGaidType->listIndex(), -1);
        EXPECT_EQ(w.txtReSale->text(), QStringLiteral("-1"));
        // The empty Currency1A shows the default currency name. An emptied Currency1E is stored
        // empty, yet shows its default again on the next opening.
        EXPECT_EQ(w.TxtCurrency[0]->text(), QStringLiteral("ريال"));
        // The missing background file falls back to the first entry, which is stored on OK. A
        // printer no longer listed also falls back to the first entry, the default printer, while
        // Thermal, which exists, is kept.
        EXPECT_EQ(w.CboBackGrd->listIndex(), 0);
        EXPECT_EQ(w.CboPrinter[0]->text(), QStringLiteral("Thermal"));
        EXPECT_EQ(w.CboPrinter[1]->listIndex(), 0);
        // "1,5" is stored as 15: the comma is dropped rather than read as a separator.
        w.txtAutoGaidLines->setText(QStringLiteral("1,5"));
        w.txtName_E->setText(QStringLiteral("Renamed"));
        w.TxtCurrency[1]->setText({});
        w.cmdOK->fireClick();
        EXPECT_FALSE(w.isLoaded());
    });
    // BackupMode 4 is stored as a BackupInterVal of 7. The dated BackupDate is removed.
    EXPECT_EQ(stored(QStringLiteral("BackupInterVal")), QStringLiteral("7"));
    EXPECT_EQ(stored(QStringLiteral("BackupDate")), QStringLiteral("<none>"));
    EXPECT_EQ(stored(QStringLiteral("InvSize")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("DueDate")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("BackGround")), QStringLiteral("_بدون_"));
    EXPECT_EQ(stored(QStringLiteral("VoucherPrinter")), QStringLiteral("_الطابعة الإفتراضية_"));
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT AutoGaidOpt FROM SysInfo")).toLong(), 2);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT CashrShowAsPrcnt FROM SysInfo")).toLong(), 0);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT AutoGaidType FROM SysInfo")).toLong(), 0);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT AutoGaidLines FROM SysInfo")).toDouble(), 15);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Currency1E FROM SysInfo")).toString(), QString());
    EXPECT_EQ(tools.GetFieldValue(QStringLiteral("SysInfo"), QStringLiteral("Name_E"),
                                  *std::make_unique<QString>()),
              QStringLiteral("Renamed"));
    // The cleared name shows its default again; "BackupDate" "0" survives OK.
    setting(QStringLiteral("BackupDate"), QStringLiteral("0"));
    // BackupMode 6 is stored as an interval of 30, and a BackupDate of "0" is kept rather than
    // removed.
    setting(QStringLiteral("BackupMode"), QStringLiteral("6"));
    open(true, 0, [&](FrmOptions& w) {
        EXPECT_EQ(w.TxtCurrency[1]->text(), QStringLiteral("Riyal"));
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(stored(QStringLiteral("BackupDate")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("BackupInterVal")), QStringLiteral("30"));
}

// A typed number that its column cannot hold is refused before anything is stored, naming its box
// on its own page; what the column can hold is stored as the column keeps it.
TEST_F(OptionsWindow, TypedNumbersTheirColumnsCannotHoldAreRefusedWithNothingStored)
{
    // Each case names the text box through a member pointer, the text typed into it, the SysInfo
    // column it fills, and the stored value expected, if any.
    struct Case
    {
        ui::TextBox* FrmOptions::*box;
        const char* text;
        const char* column;
        std::optional<double> stored; // none: refused
    };
    // ReSale is a whole-number column limited to the 32-bit range, so 2147483647 is kept while
    // 2147483647.5 rounds to 2147483648 and is refused. DueValue keeps doubles: 1e300 fits, and
    // only texts that overflow a double are refused.
    const Case cases[] = {
        {&FrmOptions::txtReSale, "1e300", "ReSale", {}},
        {&FrmOptions::txtReSale, "99999999999999", "ReSale", {}},
        {&FrmOptions::txtReSale, "-1e20", "ReSale", {}},
        {&FrmOptions::txtReSale, "2147483647.5", "ReSale", {}}, // rounds past the top
        {&FrmOptions::txtReSale, "-2147483649", "ReSale", {}},
        {&FrmOptions::txtReSale, "1e999", "ReSale", {}},
        {&FrmOptions::txtReSale, "2147483647", "ReSale", 2147483647.0},
        {&FrmOptions::txtReSale, "-2147483648", "ReSale", -2147483648.0},
        {&FrmOptions::txtReSale, "1.5", "ReSale", 2.0}, // a whole-number column rounds, half to even
        {&FrmOptions::txtReSale, "2.5", "ReSale", 2.0},
        {&FrmOptions::txtReSale, "-1", "ReSale", -1.0},
        // Texts without a leading number read 0, as "abc" does.
        {&FrmOptions::txtReSale, "NaN", "ReSale", 0.0},
        {&FrmOptions::txtReSale, "inf", "ReSale", 0.0},
        {&FrmOptions::txtReSale, "\u0661\u0662", "ReSale", 0.0},
        {&FrmOptions::txtDueValue, "1e999", "DueValue", {}},
        {&FrmOptions::txtDueValue, "-1e400", "DueValue", {}},
        {&FrmOptions::txtDueValue, "1e300", "DueValue", 1e300},
        {&FrmOptions::txtDueValue, "-1e20", "DueValue", -1e20},
        {&FrmOptions::txtDueValue, "2.75", "DueValue", 2.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        // Every iteration resets the row and BackupDate so that a refusal can be checked against
        // known values. DueInv -1 keeps the due-value box enabled, so OK reads it.
        cnn->execute(QStringLiteral("UPDATE SysInfo SET ReSale = 7, DueValue = 3, DueInv = -1, Name = 'شركة'"));
        setting(QStringLiteral("BackupDate"), QStringLiteral("2024/01/01"));
        ui::TestDriver::clearShown();
        const QString text = QString::fromUtf8(c.text);
        open(true, 0, [&](FrmOptions& w) {
            // The member pointer picks the box under test from this instance of the dialog.
            ui::TextBox* box = w.*c.box;
            // The name is changed as well, so a refusal can be shown to have stopped every write,
            // not just the bad column.
            w.txtName->setText(QStringLiteral("جديد"));
            box->setText(text);
            w.cmdOK->fireClick();
            if (c.stored) {
                EXPECT_FALSE(w.isLoaded());
                return;
            }
            // A refusal keeps the dialog open and shows exactly one box. Its prompt ends with the
            // box's name, " = ", and the typed text, and both boxes tested sit on page 1, which is
            // selected.
            EXPECT_TRUE(w.isLoaded());
            ASSERT_EQ(ui::TestDriver::shown().size(), 1);
            const QString prompt = ui::TestDriver::lastShown().prompt;
            EXPECT_TRUE(prompt.startsWith(QStringLiteral("قيمة خارج الحدود المسموح بها"))) << prompt.toStdString();
            EXPECT_TRUE(prompt.endsWith(box->name() + QStringLiteral(" = ") + text)) << prompt.toStdString();
            EXPECT_EQ(w.SSTab2->tab(), 1);
        });
        const QString col = QString::fromLatin1(c.column);
        if (c.stored) {
            EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT %1 FROM SysInfo").arg(col)).toDouble(), *c.stored);
            EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Name FROM SysInfo")).toString(), QStringLiteral("جديد"));
            // Stored as a whole number, ReSale must come back with SQLite's integer type, not as a
            // real.
            if (col == QLatin1String("ReSale"))
                EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT typeof(ReSale) FROM SysInfo")).toString(),
                          QStringLiteral("integer"));
        } else {
            EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT ReSale FROM SysInfo")).toLong(), 7);
            EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT DueValue FROM SysInfo")).toDouble(), 3);
            EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Name FROM SysInfo")).toString(), QStringLiteral("شركة"));
            EXPECT_EQ(stored(QStringLiteral("BackupDate")), QStringLiteral("2024/01/01"));
        }
    }
}

TEST_F(OptionsWindow, ALoadingFailureKeepsOkFromWritingWhatWasNotLoaded)
{
    // The Null in FixPrices makes loading fail with one message box. FixInvSale 1 and DrawInv 0
    // are the values a careless OK would overwrite.
    cnn->execute(QStringLiteral("UPDATE SysInfo SET FixPrices = NULL, FixInvSale = 1"));
    setting(QStringLiteral("DrawInv"), QStringLiteral("0"));
    open(true, 0, [&](FrmOptions& w) {
        ASSERT_EQ(ui::TestDriver::shown().size(), 1);
        EXPECT_TRUE(w.cmdOK->enabled());
        // The failure leaves chkFixInvSale at its design value. OK still writes the edited name
        // but must not store this unloaded 0 over the 1 or touch DrawInv.
        EXPECT_EQ(w.chkFixInvSale->value(), 0); // design state
        w.txtName->setText(QStringLiteral("جديد"));
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT FixInvSale FROM SysInfo")).toLong(), 1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Name FROM SysInfo")).toString(), QStringLiteral("جديد"));
    EXPECT_EQ(stored(QStringLiteral("DrawInv")), QStringLiteral("0"));
}

TEST_F(OptionsWindow, NoCompanyRowOpensEmptyAndOkAddsOne)
{
    // With the row gone, the boxes load empty and the first cashier discount option is selected.
    // OK inserts a row instead of updating none.
    cnn->execute(QStringLiteral("DELETE FROM SysInfo"));
    open(true, 0, [&](FrmOptions& w) {
        EXPECT_EQ(w.TxtCurrency[0]->text(), QString());
        EXPECT_TRUE(w.OptCashrDscnt[0]->value());
        w.txtName->setText(QStringLiteral("أول"));
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT COUNT(*) FROM SysInfo")).toLong(), 1);
    EXPECT_EQ(cnn->scalar(QStringLiteral("SELECT Name FROM SysInfo")).toString(), QStringLiteral("أول"));
}

TEST_F(OptionsWindow, AHiddenLogoIsShownAndOkMovesItByTheHideBox)
{
    cnn->execute(QStringLiteral("DELETE FROM Logo"));
    // The only logo is in LogoTMP, while Logo1 is NULL.
    cnn->execute(QStringLiteral("INSERT INTO Logo (ID, Logo1, LogoTMP) VALUES (1, NULL, ?)"), {bmp(Qt::red)});
    // With the product folder read-only, showing and saving the logo cannot go through a file
    // placed there.
    QFile::setPermissions(product.path(), QFile::ReadOwner | QFile::ExeOwner); // a read-only product folder
    // Even with HideLogo 1, the picture loads from LogoTMP. OK then leaves it in LogoTMP and keeps
    // Logo1 NULL.
    setting(QStringLiteral("HideLogo"), QStringLiteral("1"));
    open(true, 0, [&](FrmOptions& w) {
        EXPECT_FALSE(w.PicLogo->picture().isNull());
        w.cmdOK->fireClick();
    });
    EXPECT_TRUE(cnn->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
    EXPECT_FALSE(cnn->scalar(QStringLiteral("SELECT LogoTMP FROM Logo")).isNull());
    setting(QStringLiteral("HideLogo"), QStringLiteral("0"));
    // With HideLogo 0, OK moves the picture into Logo1.
    open(true, 0, [&](FrmOptions& w) { w.cmdOK->fireClick(); });
    EXPECT_FALSE(cnn->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
    // Write permission is restored first so the fixture can clean up. The check then confirms that
    // no temporary bitmap was left in the folder.
    QFile::setPermissions(product.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(QFileInfo::exists(product.path() + QStringLiteral("/tmp001.bmp")));
    // Nothing shown leaves both columns alone.
    cnn->execute(QStringLiteral("UPDATE Logo SET Logo1 = NULL, LogoTMP = NULL"));
    open(true, 0, [&](FrmOptions& w) { w.cmdOK->fireClick(); });
    EXPECT_TRUE(cnn->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
}

TEST_F(OptionsWindow, MarginsOpenStoredValuesAndStoreOnlyAConfirmation)
{
    // Only the report orientation is stored, as 2. The invoice margins open on their defaults, and
    // the report dialog opens in landscape.
    setting(QStringLiteral("Orientation-Rpt"), QStringLiteral("2"));
    open(true, 2, [&](FrmOptions& w) {
        // Each FrmMargin hook is registered before the click that opens the dialog it handles.
        // CmdMargin[0] opens the invoice printer's margins, as its caption shows.
        ui::TestDriver::onModal(QStringLiteral("FrmMargin"), [&](ui::Form& f) {
            auto& m = static_cast<FrmMargin&>(f);
            EXPECT_EQ(m.txtMarginLeft->text(), QStringLiteral("0.01"));
            EXPECT_EQ(m.txtMarginTop->text(), QStringLiteral("0.50"));
            EXPECT_TRUE(m.Option1[0]->value());
            EXPECT_EQ(m.cboSize->listIndex(), 0);
            EXPECT_EQ(m.caption(), QStringLiteral("هوامش الصفحة - طابعة الفواتير"));
            ASSERT_TRUE(ui::grabToPng(&m, picturePath(QStringLiteral("FrmMargin_A_portrait.png"))));
            testkit::expectNoOverlaps(m);
            // A top margin of 14.51 turns the text red. With a left margin of 11 as well, OK is
            // refused with the out-of-print-area prompt and the dialog stays open.
            m.txtMarginTop->setText(QStringLiteral("14.51"));
            EXPECT_EQ(m.txtMarginTop->foreColor(), QColor(255, 0, 0));
            m.txtMarginLeft->setText(QStringLiteral("11"));
            m.cmdOK->fireClick();
            EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("القيمة خارج مجال الطباعة"));
            EXPECT_TRUE(m.isVisible());
            // Accepted values are stored as typed, so "abc" becomes 0 and -2 is kept as a negative
            // margin. Orientation-Inv is stored as 0, portrait.
            m.txtMarginTop->setText(QStringLiteral("14.5"));
            m.txtMarginLeft->setText(QStringLiteral("abc"));
            m.txtMarginBottom->setText(QStringLiteral("-2"));
            m.cmdOK->fireClick();
        });
        w.CmdMargin[0]->fireClick();
        ui::TestDriver::onModal(QStringLiteral("FrmMargin"), [&](ui::Form& f) {
            auto& m = static_cast<FrmMargin&>(f);
            EXPECT_TRUE(m.Option1[1]->value());
            ASSERT_TRUE(ui::grabToPng(&m, picturePath(QStringLiteral("FrmMargin_A_landscape.png"))));
            testkit::expectNoOverlaps(m);
            // Default resets the left margin to 0.50 in landscape. Cancel then stores nothing, so
            // no Rpt margin key appears.
            m.cmdDefault->fireClick();
            EXPECT_EQ(m.txtMarginLeft->text(), QStringLiteral("0.50"));
            m.cmdCancel->fireClick();
        });
        w.CmdMargin[2]->fireClick();
    });
    EXPECT_EQ(stored(QStringLiteral("MarginTop-Inv")), QStringLiteral("14.5"));
    EXPECT_EQ(stored(QStringLiteral("MarginLeft-Inv")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("MarginBottom-Inv")), QStringLiteral("-2"));
    EXPECT_EQ(stored(QStringLiteral("Orientation-Inv")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("MarginLeft-Rpt")), QStringLiteral("<none>"));
}

TEST_F(OptionsWindow, PriceKeysStoreTheChosenCodes)
{
    // Builds, loads and runs each price-key dialog directly rather than through the options
    // dialog, and unloads it when the test did not close it.
    auto run = [&](const std::function<void(frmCustmPrice&)>& inside) {
        frmCustmPrice w(tools::context());
        w.load();
        inside(w);
        if (w.isLoaded()) w.unload();
    };
    run([&](frmCustmPrice& w) {
        EXPECT_EQ(w.Combo1->text(), QStringLiteral("0"));
        EXPECT_EQ(w.Combo2->text(), QStringLiteral("0"));
        ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("frmCustmPrice_A.png"))));
        testkit::expectNoOverlaps(w);
        // Both combos show 0, and OK stores 48, the character code of '0', for each key.
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(stored(QStringLiteral("PriceKey1")), QStringLiteral("48"));
    EXPECT_EQ(stored(QStringLiteral("PriceKey2")), QStringLiteral("48"));
    // A stored code of 97 matches no item, so Combo1 loads with index -1. OK keeps 97, while the
    // last item of Combo2 is stored as 90.
    setting(QStringLiteral("PriceKey1"), QStringLiteral("97"));
    run([&](frmCustmPrice& w) {
        EXPECT_EQ(w.Combo1->listIndex(), -1);
        w.Combo2->setListIndex(w.Combo2->listCount() - 1);
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(stored(QStringLiteral("PriceKey1")), QStringLiteral("97"));
    EXPECT_EQ(stored(QStringLiteral("PriceKey2")), QStringLiteral("90"));
    // Cancel stores nothing, so the 90 from the last OK survives.
    run([&](frmCustmPrice& w) {
        w.Combo2->setListIndex(0);
        w.cmdCancel->fireClick();
    });
    EXPECT_EQ(stored(QStringLiteral("PriceKey2")), QStringLiteral("90"));
}

TEST_F(OptionsWindow, DueDateTermsWindowStatesKeysAndRefusals)
{
    // An emptied table shows the empty caption and disables Edit, Save and Next.
    cnn->execute(QStringLiteral("DELETE FROM DueDate"));
    FrmDueDate w(tools::context());
    w.load();
    EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("فارغ"));
    EXPECT_FALSE(w.Cmd_Edit->enabled());
    EXPECT_FALSE(w.Cmd_Save->enabled());
    EXPECT_FALSE(w.Cmd_Next->enabled());
    QTest::keyClick(&w, Qt::Key_F3); // F3 does nothing while empty
    EXPECT_EQ(w.records()->state(), DueDateRecords::State::Empty);
    // F2 starts a new entry: the exit button becomes a cancel button and the days box starts at 0.
    QTest::keyClick(&w, Qt::Key_F2); // F2
    EXPECT_EQ(w.Cmd_Exit->caption(), QStringLiteral("تراجع Esc"));
    EXPECT_EQ(w.txtDays->text(), QStringLiteral("0"));
    // The save key with both names empty is refused with a prompt asking for the name.
    QTest::keyClick(&w, Qt::Key_F5); // F5 with both names empty
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("ادخل الإسم"));
    w.txtAName->setText(QStringLiteral("أسبوع"));
    w.txtDays->setText(QStringLiteral("7"));
    // After the first save, the record caption reads 1 of 1 and the exit caption returns.
    w.Cmd_Save->fireClick();
    EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("1 من 1"));
    EXPECT_EQ(w.Cmd_Exit->caption(), QStringLiteral("خروج  Esc"));
    ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmDueDate_A.png"))));
    testkit::expectNoOverlaps(w);
    // A second entry with the same Arabic name is refused as a duplicate.
    w.Cmd_Add->fireClick();
    w.txtAName->setText(QStringLiteral("أسبوع"));
    w.Cmd_Save->fireClick();
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("الإسم موجود مسبقاً"));
    QTest::keyClick(&w, Qt::Key_Escape); // Esc cancels the entry
    EXPECT_EQ(w.records()->state(), DueDateRecords::State::Browse);
    // The fixture's handler answers the delete question Yes, so the only record goes and the empty
    // caption returns.
    QTest::keyClick(&w, Qt::Key_F8); // F8, answered Yes
    EXPECT_EQ(w.Lb_CurRec->caption(), QStringLiteral("فارغ"));
    // Esc closes the window only when it is browsing, not while an entry is being made.
    QTest::keyClick(&w, Qt::Key_Escape); // Esc closes
    EXPECT_FALSE(w.isLoaded());
}

TEST_F(OptionsWindow, ConversionRunsMendThenSheetsWithOneArgument)
{
    const QString log = product.path() + QStringLiteral("/calls.log");
    // Each script appends its name, its argument count and its first argument to one log, then
    // pauses briefly.
    auto script = [&](const QString& name) {
        const QString path = product.path() + QLatin1Char('/') + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"%1 $# $1\" >> '%2'\nsleep 0.2\n").arg(name, log).toUtf8());
        f.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script(QStringLiteral("TallexMend"));
    script(QStringLiteral("TallexSheets"));
    setting(QStringLiteral("DataBaseFile"), QStringLiteral("/data/my company/A.MDB"));
    open(true, 4, [&](FrmOptions& w) {
        // The button is forced on first, because it loads disabled when Qty already reads as
        // Double.
        w.CmdConvertQtyType->setEnabled(true);
        w.CmdConvertQtyType->fireClick();
        // After the run the dialog is enabled again and the button is back off.
        EXPECT_TRUE(w.isEnabled());
        EXPECT_FALSE(w.CmdConvertQtyType->enabled()); // Qty already reads as Double
    });
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The mend program gets one argument, /CONVERTQTY: joined to the database path. The space in
    // the path must not split it, so the count is 1. The report program runs next with no
    // arguments.
    EXPECT_EQ(lines[0], QStringLiteral("TallexMend 1 /CONVERTQTY:/data/my company/A.MDB"));
    EXPECT_EQ(lines[1], QStringLiteral("TallexSheets 0 "));
    // Without the maintenance program the report program still runs, and the failure is told.
    QFile::remove(product.path() + QStringLiteral("/TallexMend"));
    ui::TestDriver::clearShown();
    open(true, 4, [&](FrmOptions& w) { w.CmdConvertQtyType->fireClick(); });
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("تعذر تشغيل برنامج الصيانة"));
}

TEST_F(OptionsWindow, CustomerDisplayIsFoundThroughTheApplicationPaths)
{
    ui::TestDriver::clearShown();
    // Without a program on the application paths, the click shows the not-found prompt.
    open(true, 4, [&](FrmOptions& w) { w.CmdCustmrSCR->fireClick(); });
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("لم يتم العثور على برنامج (شاشة الزبون)"));

    const QString log = product.path() + QStringLiteral("/pole.log");
    const QString pole = product.path() + QStringLiteral("/TallexPole");
    QFile f(pole);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(log).toUtf8());
    f.close();
    QFile::setPermissions(pole, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script is registered under the application-paths key for TallexPole.exe, as the key's
    // default value, in the local-machine hive.
    platform::Registry::writeString(platform::Hive::LocalMachine,
                                    platform::appPathsKey(QStringLiteral("TallexPole.exe")), {}, pole);
    open(true, 4, [&](FrmOptions& w) { w.CmdCustmrSCR->fireClick(); });
    // The launch is not awaited, so the test polls for the log for up to 50 × 50 ms = 2.5 s. The
    // display program must have received the single argument /A.
    for (int i = 0; i < 50 && !QFileInfo::exists(log); ++i)
        QThread::msleep(50);
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(l.readAll()).trimmed(), QStringLiteral("/A"));

    // The registry entry still names the removed file, so the launch fails and the prompt shown
    // starts as checked.
    QFile::remove(pole);
    ui::TestDriver::clearShown();
    open(true, 4, [&](FrmOptions& w) { w.CmdCustmrSCR->fireClick(); });
    EXPECT_TRUE(ui::TestDriver::lastShown().prompt.startsWith(QStringLiteral("53\r\n")));
}

} // namespace

namespace {

TEST_F(OptionsWindow, EnglishPictures)
{
    struct LangCopy : testkit::TempDir
    {
        // The language file is copied into a temporary folder and made writable by its owner.
        // InitialLang then reads this copy instead of the product's own file.
        LangCopy()
        {
            QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"),
                        file(QStringLiteral("ZELQUA.DRV")));
            QFile::setPermissions(file(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
        }
    } lang;
    // Language E together with InitialLang switches the captions to English. The hint then reads
    // from the left.
    setting(QStringLiteral("Language"), QStringLiteral("E"));
    ASSERT_TRUE(common::InitialLang(tools::context(), lang.file(QStringLiteral("ZELQUA.DRV"))));
    open(true, 0, [&](FrmOptions& w) {
        EXPECT_EQ(w.caption(), QStringLiteral("Program options"));
        EXPECT_EQ(w.SSTab2->tabCaption(1), QStringLiteral("Invoices"));
        EXPECT_TRUE(w.lblDataCbo->label()->alignment() & Qt::AlignLeft) << "the hint reads from the left";
        for (int i = 0; i < 5; ++i) {
            w.SSTab2->setTab(i);
            ASSERT_TRUE(ui::grabToPng(&w, picturePath(QStringLiteral("FrmOptions_E_%1.png").arg(i))));
            testkit::expectNoOverlaps(w);
        }
        // The hook opens for the margin button clicked below. The second picture is taken after
        // switching the orientation option to landscape, without closing the dialog.
        ui::TestDriver::onModal(QStringLiteral("FrmMargin"), [&](ui::Form& f) {
            auto& m = static_cast<FrmMargin&>(f);
            ASSERT_TRUE(ui::grabToPng(&m, picturePath(QStringLiteral("FrmMargin_E_portrait.png"))));
            testkit::expectNoOverlaps(m);
            m.Option1[1]->setValue(true);
            ASSERT_TRUE(ui::grabToPng(&m, picturePath(QStringLiteral("FrmMargin_E_landscape.png"))));
            testkit::expectNoOverlaps(m);
            m.cmdCancel->fireClick();
        });
        w.CmdMargin[1]->fireClick();
    });
    // The price-key and due-date windows are loaded directly to photograph their English layouts.
    frmCustmPrice keys(tools::context());
    keys.load();
    EXPECT_EQ(keys.caption(), QStringLiteral("Customise"));
    ASSERT_TRUE(ui::grabToPng(&keys, picturePath(QStringLiteral("frmCustmPrice_E.png"))));
    testkit::expectNoOverlaps(keys);
    keys.unload();
    FrmDueDate terms(tools::context());
    terms.load();
    EXPECT_EQ(terms.Cmd_Add->caption(), QStringLiteral("New  F2"));
    // The record bar turns with the window: the first record's button at the left.
    const QList<ui::Control*> fromLeft{terms.Cmd_First, terms.Cmd_Pre, terms.Lb_CurRec, terms.Cmd_Next,
                                       terms.Cmd_Last};
    // Each control's right edge must not pass the next control's left edge, so the five record
    // controls read from left to right.
    for (qsizetype i = 1; i < fromLeft.size(); ++i)
        EXPECT_LE(fromLeft[i - 1]->widget()->geometry().right(), fromLeft[i]->widget()->geometry().left())
            << fromLeft[i - 1]->name().toStdString() << " before " << fromLeft[i]->name().toStdString();
    ASSERT_TRUE(ui::grabToPng(&terms, picturePath(QStringLiteral("FrmDueDate_E.png"))));
    testkit::expectNoOverlaps(terms);
    terms.unload();
}

} // namespace

namespace {

TEST_F(OptionsWindow, BothImportButtonsHandTheImporterTheHostsThreeValues)
{
    const QString log = product.path() + QStringLiteral("/import.log");
    // The probe library writes the three values it is handed to the file named by this variable.
    qputenv("TALLEX_IMPORT_PROBE_LOG", log.toUtf8());
    // The import library path is pointed at the probe built beside the test.
    setImportLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/import_probe_entry"));
    open(true, 4, [&](FrmOptions& w) {
        w.CmdImport[0]->fireClick();
        w.CmdImport[1]->fireClick();
    });
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each click logs the product path with a trailing slash, the settings name and the literal
    // TALLEX2, one per line. Two clicks give the block twice.
    const QString expected =
        product.path() + QStringLiteral("/\n") + toolstest::SettingsName + QStringLiteral("\nTALLEX2\n");
    EXPECT_EQ(QString::fromUtf8(f.readAll()), expected + expected);

    // A library that is not there is told, not fatal.
    setImportLibraryPath(product.path() + QStringLiteral("/NoSuchImport"));
    ui::TestDriver::clearShown();
    open(true, 4, [&](FrmOptions& w) { w.CmdImport[0]->fireClick(); });
    EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("لم يتم العثور على برنامج الاستيراد"));
    // An empty path restores the default library location, which importLibraryPath then reports.
    setImportLibraryPath({});

    // The real import library beside this one loads; until it exports the entry point the
    // dialog says so.
    QLibrary real(importLibraryPath());
    ASSERT_TRUE(real.load()) << real.errorString().toStdString();
    // The prompt is checked only while the real library lacks the entry point. Once it exports
    // ImportEntryName, this branch is skipped.
    if (!real.resolve(ImportEntryName)) {
        ui::TestDriver::clearShown();
        open(true, 4, [&](FrmOptions& w) { w.CmdImport[1]->fireClick(); });
        EXPECT_EQ(ui::TestDriver::lastShown().prompt, QStringLiteral("لم يتم العثور على برنامج الاستيراد"));
    }
}

} // namespace

namespace {

TEST_F(OptionsWindow, SoundFileBackupFolderAndLogoChoosers)
{
    QString askedFolder, askedName, askedFilter;
    const FrmOptions::FileChooser previous = FrmOptions::fileChooser();
    const QString logoFile = product.path() + QStringLiteral("/logo.bmp");
    QImage(30, 30, QImage::Format_RGB32).save(logoFile, "BMP");
    QString answer = QStringLiteral("/sounds/done.wav");
    FrmOptions::fileChooser() = [&](const QString& filter, const QString& folder, const QString& name) {
        askedFilter = filter;
        askedFolder = folder;
        askedName = name;
        return answer;
    };
    const common::FolderChooser previousFolder = tools::folderChooser();
    tools::folderChooser() = [](QWidget*, const QString&, const QString&) {
        return QStringLiteral("/backups/new");
    };
    // The stored sound path is split into its folder, /media/wav, and its file name, Save.wav,
    // before the chooser is asked.
    setting(QStringLiteral("SaveWave"), QStringLiteral("/media/wav/Save.wav"));
    open(true, 4, [&](FrmOptions& w) {
        w.CmdSaveWave->fireClick();
        EXPECT_EQ(askedFilter, QStringLiteral("Wave Files|*.Wav"));
        EXPECT_EQ(askedFolder, QStringLiteral("/media/wav"));
        EXPECT_EQ(askedName, QStringLiteral("Save.wav"));
        EXPECT_EQ(w.txtSaveWave->text(), QStringLiteral("/sounds/done.wav"));
        // An empty answer means cancelled, and the text box keeps its last value.
        answer.clear(); // cancelled: unchanged
        w.CmdSaveWave->fireClick();
        EXPECT_EQ(w.txtSaveWave->text(), QStringLiteral("/sounds/done.wav"));

        // The folder chooser's answer is stored with a slash added, and it is written at once:
        // Cancel later does not undo it.
        w.CmdDialog->fireClick();
        EXPECT_EQ(w.txtBackupPath->text(), QStringLiteral("/backups/new/"));
        EXPECT_EQ(stored(QStringLiteral("BackUpTo")), QStringLiteral("/backups/new/")); // at once

        // Loading the logo from a file shows it, and saving it writes Logo1 straight away, so it
        // survives the Cancel below.
        answer = logoFile;
        w.CmdLoadLogo->fireClick();
        EXPECT_FALSE(w.PicLogo->picture().isNull());
        w.CmdSaveLogo->fireClick();
        w.cmdCancel->fireClick();
    });
    // Cancel drops the sound path chosen in the dialog, so the stored one is kept.
    EXPECT_EQ(stored(QStringLiteral("SaveWave")), QStringLiteral("/media/wav/Save.wav")); // Cancel
    EXPECT_FALSE(cnn->scalar(QStringLiteral("SELECT Logo1 FROM Logo")).isNull());
    FrmOptions::fileChooser() = previous;
    tools::folderChooser() = previousFolder;
}

} // namespace

namespace {

TEST_F(OptionsWindow, WhatOkWroteIsReadByTheNextProcess)
{
    const QString host = testkit::outDir() + QStringLiteral("/TallexHost");
    // The test needs the built host program beside the other test output.
    ASSERT_TRUE(QFileInfo(host).isExecutable()) << "TallexHost is not built";
    open(true, 0, [&](FrmOptions& w) {
        w.txtName_E->setText(QStringLiteral("Next Process Co."));
        w.cmdOK->fireClick();
    });
    // Both connections are closed so the host opens the data file on its own, with nothing cached
    // in this process.
    cnn.reset();
    tools::context().cnn.reset();
    QProcess p;
    // The host runs GetFieldValue on SysInfo.Name_E and prints the result. The trimmed output must
    // be the name that OK wrote.
    p.start(host, {QStringLiteral("--data"), company->path(), QStringLiteral("--call"),
                   QStringLiteral("GetFieldValue"), QStringLiteral("SysInfo"), QStringLiteral("Name_E"),
                   QString()});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Next Process Co."))
        << p.readAllStandardError().toStdString();
}

TEST_F(OptionsWindow, OkWithNothingChangedWritesBackWhatItLoaded)
{
    // Values longer than the boxes let a user type, and a number its text cannot give back exactly.
    cnn->execute(QStringLiteral("UPDATE SysInfo SET Name = ?, Phone = '+966 11 234 5678 9', AutoGaidLines = 1000, "
                                "DueInv = -1, DueValue = 123456789012345678.5"),
                 {QString(58, QChar(0x0634))});
    // Every column of every row is turned into text, with NULL as "<null>", so that both NULLs and
    // values count when the two snapshots are compared.
    auto snapshot = [&] {
        QStringList out;
        auto st = cnn->prepare(QStringLiteral("SELECT * FROM SysInfo"));
        while (st.step())
            for (int c = 0; c < st.columnCount(); ++c)
                out << (st.column(c).isNull() ? QStringLiteral("<null>") : st.column(c).text());
        return out;
    };
    const QStringList before = snapshot();
    open(true, 0, [&](FrmOptions& w) {
        // The box holds the whole long name as loaded, not cut to the typing limit.
        EXPECT_EQ(w.txtName->text().size(), 58);
        EXPECT_EQ(w.txtAutoGaidLines->text(), QStringLiteral("1000"));
        w.cmdOK->fireClick();
    });
    EXPECT_EQ(snapshot(), before);
}

// Two dialogs in two processes on a file without the company row, both loaded before either
// saves: one row comes of it, holding one of the two saves.
TEST_F(OptionsWindow, TwoDialogsInTwoProcessesMakeOneCompanyRow)
{
    // The company row is removed, and both connections are closed so the two hosts are the only
    // writers.
    cnn->execute(QStringLiteral("DELETE FROM SysInfo"));
    const QString data = company->path();
    cnn.reset();
    tools::context().cnn.reset();
    // The product files are copied so both hosts can run against the same data from one product
    // folder.
    testkit::HostFiles files(product);
    ASSERT_TRUE(files.copyProduct());
    std::vector<std::unique_ptr<QProcess>> hosts;
    for (const char* name : {"P1", "P2"}) {
        const QString script = product.file(QStringLiteral("options-%1.txt").arg(QLatin1String(name)));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The pause lets both dialogs load before either saves; the row count holds either way.
        f.write(QStringLiteral("in FrmOptions\nwait 2500\nset txtName_E %1\nclick cmdOK\n")
                    .arg(QLatin1String(name))
                    .toUtf8());
        f.close();
        hosts.push_back(std::make_unique<QProcess>());
        // Both hosts call GetOptionsForm with 1 and 0, so OK is enabled and the first page opens.
        testkit::startHost(*hosts.back(), {QStringLiteral("--data"), data, QStringLiteral("--product"),
                                           files.product(), QStringLiteral("--script"), script,
                                           QStringLiteral("--call"), QStringLiteral("GetOptionsForm"),
                                           QStringLiteral("1"), QStringLiteral("0")});
    }
    // Each host gets up to 90 s and must exit with code 0. Its error output is shown if it does
    // not.
    for (auto& p : hosts) {
        ASSERT_TRUE(p->waitForFinished(90000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    // A new connection reads the result after both processes have finished. Exactly one row must
    // exist, and its name must be one of the two labels.
    auto check = platform::Connection::open(data);
    EXPECT_EQ(check->scalar(QStringLiteral("SELECT COUNT(*) FROM SysInfo")).toLong(), 1);
    const QString name = check->scalar(QStringLiteral("SELECT Name_E FROM SysInfo")).toString();
    EXPECT_TRUE(name == QLatin1String("P1") || name == QLatin1String("P2")) << name.toStdString();
}

} // namespace

