// The cashier receipt's set-up window and its preview: loading over a fake print system, the line
// kinds' fonts, what OK, Cancel and Preview store, the page, and pictures in both languages.
#include "tools_fixture.h"

#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/sys/printers.h"
#include "platform/ui/message_box.h"
#include "tools/options/frmCashierStup.h"
#include "tools/options/frmCashrPrev.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace tools::options;
namespace ui = platform::ui;

namespace {

// The settings section that put() and stored() read and write, and where the windows are expected
// to keep the receipt's values.
const QString Section = QStringLiteral("CashierSetting");
// Always the first entry of the printer list (see the list(0) check below), and what the window
// shows when no stored name matches an installed printer.
const QString DefaultEntry = QStringLiteral("_الطابعة الإفتراضية_");

// Each test runs against a scoped settings root and a UI test scope, with the hand-over cleared
// before and after and the tools context pointed at the test settings file.
class ReceiptWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        toolstest::clearHandOver();
        tools::context().iniPath = toolstest::SettingsName;
        // Every test starts with ChkFont set; tests that swap in a fresh settings root must set it
        // again, as the loading test does.
        setting(QStringLiteral("ChkFont"), QStringLiteral("1"));
    }
    void TearDown() override { toolstest::clearHandOver(); }

    // A new store over the settings file on each call, so every read sees whatever the window
    // under test has just written.
    platform::SettingsStore store() const { return platform::SettingsStore(toolstest::SettingsName); }
    void put(const QString& key, const QString& value) { store().setValue(Section, key, value); }
    QString stored(const QString& key) { return store().value(Section, key, QStringLiteral("<none>")); }
    // Values in the "Setting" section (Language, CashierPrinter, ChkFont), apart from the
    // receipt's own section.
    void setting(const QString& key, const QString& value)
    {
        store().setValue(QStringLiteral("Setting"), key, value);
    }
    // Printers "A", "B" (the default) and "C", with ports.
    std::shared_ptr<platform::FakePrintSystem> threePrinters()
    {
        // Only C gets a page of its own (width 4536); the preview test expects 11906 for B, the
        // default, which has none set.
        auto fake =
            std::make_shared<platform::FakePrintSystem>(QStringList{"A", "B", "C"}, QStringLiteral("B"));
        fake->setPrinterPort(QStringLiteral("A"), QStringLiteral("Front desk"));
        fake->setPrinterPort(QStringLiteral("B"), QStringLiteral("Back office"));
        fake->setPrinterPage(QStringLiteral("C"), {4536, 16838, 4300});
        return fake;
    }
    // ASSERT_TRUE inside a void helper only returns from the helper, so a failed load is reported
    // but the calling test goes on.
    void openEnglish()
    {
        setting(QStringLiteral("Language"), QStringLiteral("E"));
        ASSERT_TRUE(common::InitialLang(tools::context(), lang.file(QStringLiteral("ZELQUA.DRV"))));
    }
    // Creates the picture folder beside the build output if needed and returns the file's path in
    // it.
    QString picturePath(const QString& name)
    {
        const QString out = testkit::outDir() + QStringLiteral("/../receipt-pictures");
        QDir().mkpath(out);
        return out + QLatin1Char('/') + name;
    }

    testkit::ScopedSettingsRoot settings;
    ui::UiTestScope ui;
    // Each fixture gets its own copy of the translation database, made owner-writable so that
    // using it cannot touch the product's file.
    struct LangCopy : testkit::TempDir
    {
        LangCopy()
        {
            QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"),
                        file(QStringLiteral("ZELQUA.DRV")));
            QFile::setPermissions(file(QStringLiteral("ZELQUA.DRV")), QFile::ReadOwner | QFile::WriteOwner);
        }
    } lang;
};

} // namespace

TEST_F(ReceiptWindows, LoadingChoosesThePrinterAndShowsTheStoredValues)
{
    struct Case
    {
        const char* name;
        int printers; // 0, 1 or 3
        QString printer, cashierPrinter, fields;
        QString expectedPrinter;
        int expectedFields;
    };
    // A null QString: the isNull() checks below skip storing it, while DefaultEntry in the last
    // case is really stored.
    const QString none; // not stored
    const Case cases[] = {
        {"nothing stored, no printer", 0, none, none, none, DefaultEntry, 3},
        {"nothing stored, one printer", 1, none, none, none, QStringLiteral("Solo"), 3},
        {"nothing stored: the default printer by name", 3, none, none, none, QStringLiteral("B"), 3},
        {"a stored Printer wins", 3, QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("1"),
         QStringLiteral("C"), 1},
        {"a removed Printer leaves it to CashierPrinter", 3, QStringLiteral("Gone"), QStringLiteral("A"),
         none, QStringLiteral("A"), 3},
        {"neither names a printer", 3, QStringLiteral("Gone"), QStringLiteral("Away"), QStringLiteral("7"),
         DefaultEntry, 0},
        {"the default-printer entry again", 3, DefaultEntry, none, QStringLiteral("0"), DefaultEntry, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh root per case so one case's stored Printer, Fields or CashierPrinter cannot leak
        // into the next; SetUp's ChkFont lived in the outer root, hence the next line.
        testkit::ScopedSettingsRoot fresh;
        setting(QStringLiteral("ChkFont"), QStringLiteral("1"));
        if (!c.printer.isNull()) put(QStringLiteral("Printer"), c.printer);
        if (!c.fields.isNull()) put(QStringLiteral("Fields"), c.fields);
        if (!c.cashierPrinter.isNull()) setting(QStringLiteral("CashierPrinter"), c.cashierPrinter);
        // Three printers, a single one ("Solo", also the default) or none at all, as the case
        // asks.
        std::shared_ptr<platform::FakePrintSystem> fake =
            c.printers == 3 ? threePrinters()
            : c.printers == 1
                ? std::make_shared<platform::FakePrintSystem>(QStringList{"Solo"}, QStringLiteral("Solo"))
                : std::make_shared<platform::FakePrintSystem>();
        platform::ScopedPrintSystem scope(fake);
        frmCashierStup w(tools::context());
        w.load();
        // One more entry than there are printers, because the default-printer entry comes first.
        EXPECT_EQ(w.CboPrinter->listCount(), c.printers + 1);
        EXPECT_EQ(w.CboPrinter->list(0), DefaultEntry);
        EXPECT_EQ(w.CboPrinter->text(), c.expectedPrinter);
        // Nothing stored selects choice 3, a stored "1" selects 1, and an out-of-range "7" or a
        // stored "0" both give 0.
        EXPECT_EQ(w.cboFields->listIndex(), c.expectedFields);
        EXPECT_EQ(w.txtTitle1->text(), QString());
        EXPECT_EQ(w.ChkPaid->value(), 1);
        EXPECT_EQ(w.txtCopies->text(), QStringLiteral("1"));
        // With nothing stored for line kind 1, the size box shows the window's own font size,
        // rounded.
        EXPECT_EQ(w.cboSize->text(), QString::number(qRound(w.font().pointSizeF())));
        EXPECT_EQ(w.ChkBold->value(), 0);
        EXPECT_FALSE(w.CmdSave->enabled());
        EXPECT_EQ(w.CboTitle->listIndex(), 0);
        EXPECT_EQ(w.cboFields->listCount(), 4);
        EXPECT_EQ(w.cboFields->list(3), QStringLiteral("السعر   الكمية   اسم الصنف(حسب اللغه)"));
        // Unloaded inside the loop so that each case loads a new window over its own settings and
        // print system.
        w.unload();
    }
}

TEST_F(ReceiptWindows, ThePortLineShowsWhereThePrinterStands)
{
    platform::ScopedPrintSystem scope(threePrinters());
    frmCashierStup w(tools::context());
    w.load();
    EXPECT_EQ(w.lblPort->caption(), QStringLiteral("Back office")); // B, the default, chosen at load
    w.CboPrinter->setListIndex(1);
    EXPECT_EQ(w.lblPort->caption(), QStringLiteral("Front desk"));
    w.CboPrinter->setListIndex(3); // C has no location: the line is empty
    EXPECT_EQ(w.lblPort->caption(), QString());
    w.CboPrinter->setListIndex(0); // the default-printer entry: where the default printer stands
    EXPECT_EQ(w.lblPort->caption(), QStringLiteral("Back office"));
}

TEST_F(ReceiptWindows, ALineKindsFontIsShownAndSaved)
{
    platform::ScopedPrintSystem scope(threePrinters());
    // Line kind 2 gets a full font and kind 3 only a size; CboTitle index 1 shows kind 2 and index
    // 2 kind 3.
    put(QStringLiteral("FontName2"), QStringLiteral("DejaVu Serif"));
    put(QStringLiteral("FontSize2"), QStringLiteral("10.5"));
    put(QStringLiteral("FontBold2"), QStringLiteral("1"));
    put(QStringLiteral("FontSize3"), QStringLiteral("11.5"));
    frmCashierStup w(tools::context());
    w.load();

    // Sizes are shown rounded half to even; flags as stored.
    w.CboTitle->setListIndex(1);
    EXPECT_EQ(w.cboFont->text(), QStringLiteral("DejaVu Serif"));
    // 10.5 shows as 10 and, below, 11.5 as 12: halves go to the even neighbour.
    EXPECT_EQ(w.cboSize->text(), QStringLiteral("10"));
    EXPECT_EQ(w.ChkBold->value(), 1);
    EXPECT_EQ(w.lblSampleFont->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_TRUE(w.lblSampleFont->font().bold());
    EXPECT_FALSE(w.CmdSave->enabled());
    w.CboTitle->setListIndex(2);
    EXPECT_EQ(w.cboSize->text(), QStringLiteral("12"));
    EXPECT_EQ(w.ChkBold->value(), 0); // a line kind without flags is plain
    EXPECT_FALSE(w.lblSampleFont->font().bold());

    // A size below 3, or text, shows the sample at 6 points; the save stores the typed number.
    for (const auto& [typed, storedSize] : {std::pair{QStringLiteral("2"), QStringLiteral("2")},
                                            std::pair{QStringLiteral("abc"), QStringLiteral("0")},
                                            std::pair{QStringLiteral("1,4"), QStringLiteral("14")}}) {
        SCOPED_TRACE(typed.toStdString());
        w.cboSize->setText(typed);
        w.cboSize->onLostFocus();
        EXPECT_DOUBLE_EQ(w.lblSampleFont->font().pointSizeF(), storedSize == QLatin1String("14") ? 14 : 6);
        EXPECT_TRUE(w.CmdSave->enabled());
        // The save turns the button off again, so the next typed size must enable it anew.
        w.CmdSave->onClick();
        EXPECT_FALSE(w.CmdSave->enabled());
        EXPECT_EQ(stored(QStringLiteral("FontSize3")), storedSize);
        EXPECT_EQ(stored(QStringLiteral("FontBold3")), QStringLiteral("0"));
    }

    // A typed font name that is not listed changes neither the sample nor the save button.
    const QFont before = w.lblSampleFont->font();
    w.cboFont->setText(QStringLiteral("No Such Font"));
    w.cboFont->onLostFocus();
    EXPECT_EQ(w.lblSampleFont->font(), before);
    EXPECT_FALSE(w.CmdSave->enabled());
    w.ChkItl->setValue(1); // the font box shows no listed entry: the sample stays
    EXPECT_EQ(w.lblSampleFont->font(), before);
    EXPECT_FALSE(w.CmdSave->enabled());
    // When another change enabled the save before, the typed name is what is stored.
    w.cboFont->setListIndex(0);
    EXPECT_TRUE(w.CmdSave->enabled());
    w.cboFont->setText(QStringLiteral("No Such Font"));
    w.cboFont->onLostFocus();
    EXPECT_TRUE(w.CmdSave->enabled());
    w.CmdSave->onClick();
    EXPECT_EQ(stored(QStringLiteral("FontName3")), QStringLiteral("No Such Font"));

    // Choosing another line kind drops an unsaved font.
    w.cboFont->setListIndex(w.cboFont->comboBox()->findText(QStringLiteral("DejaVu Sans")));
    w.ChkBold->setValue(1);
    EXPECT_TRUE(w.CmdSave->enabled());
    w.CboTitle->setListIndex(0);
    w.CboTitle->setListIndex(2);
    EXPECT_EQ(w.ChkBold->value(), 0);
    EXPECT_EQ(stored(QStringLiteral("FontBold3")), QStringLiteral("0"));
}

TEST_F(ReceiptWindows, OkAndPreviewStoreCancelDoesNot)
{
    platform::ScopedPrintSystem scope(threePrinters());
    // Printer index 3 is C, after the default entry, A and B.
    auto fill = [](frmCashierStup& w) {
        w.txtTitle1->setText(QStringLiteral("متجر المثال"));
        w.txtTitle4->setText(QStringLiteral("شكرا"));
        w.CboPrinter->setListIndex(3);
        w.ChkPaid->setValue(0);
        w.cboFields->setListIndex(1);
        w.txtCopies->setText(QStringLiteral("2"));
    };
    {
        frmCashierStup w(tools::context());
        // The handler runs while showModal below is waiting, acting as the user in the open
        // window.
        ui::TestDriver::onModal(QStringLiteral("frmCashierStup"), [&](ui::Form&) {
            fill(w);
            w.cmdCancel->onClick();
        });
        w.showModal();
        // Cancel writes nothing, so both keys stay absent.
        EXPECT_EQ(stored(QStringLiteral("Title1")), QStringLiteral("<none>"));
        EXPECT_EQ(stored(QStringLiteral("Printer")), QStringLiteral("<none>"));
    }
    {
        frmCashierStup w(tools::context());
        ui::TestDriver::onModal(QStringLiteral("frmCashierStup"), [&](ui::Form&) {
            fill(w);
            w.cmdOK->onClick();
        });
        w.showModal();
        EXPECT_EQ(stored(QStringLiteral("Title1")), QStringLiteral("متجر المثال"));
        // OK writes every title, an empty one as an empty value rather than leaving the key out.
        EXPECT_EQ(stored(QStringLiteral("Title2")), QString());
        EXPECT_EQ(stored(QStringLiteral("Title4")), QStringLiteral("شكرا"));
        EXPECT_EQ(stored(QStringLiteral("Printer")), QStringLiteral("C"));
        EXPECT_EQ(stored(QStringLiteral("ShowPaid")), QStringLiteral("0"));
        EXPECT_EQ(stored(QStringLiteral("Fields")), QStringLiteral("1"));
        EXPECT_EQ(stored(QStringLiteral("Copies")), QStringLiteral("2"));
    }
    // Preview stores, and what it stored stays after Cancel.
    {
        frmCashierStup w(tools::context());
        // A fixed date, so the sample receipt the preview fills does not depend on the day the
        // test runs.
        w.setToday([] { return QDate(2026, 12, 14); });
        ui::TestDriver::onModal(QStringLiteral("frmCashierStup"), [&](ui::Form&) {
            w.txtTitle1->setText(QStringLiteral("Preview title"));
            // Registered before the preview button is pressed, so it answers the preview window
            // when that opens inside the set-up window's handler.
            ui::TestDriver::onModal(QStringLiteral("frmCashrPrev"), [](ui::Form& p) {
                auto& preview = static_cast<frmCashrPrev&>(p);
                // C is the Printer that OK stored in the block before; this window loaded it from
                // the same settings root.
                EXPECT_EQ(preview.vPrinterName, QStringLiteral("C"));
                // The preview's first header line is the title typed just before, which Preview
                // stored first.
                EXPECT_EQ(preview.receipt().header[0], QStringLiteral("Preview title"));
                preview.Command2->onClick();
            });
            w.CmdPreView->onClick();
            EXPECT_TRUE(w.isVisible()); // the set-up stays open
            w.txtTitle1->setText(QStringLiteral("not stored"));
            w.cmdCancel->onClick();
        });
        w.showModal();
        // The Title1 that Preview stored survives, and the later "not stored" text is lost with
        // Cancel.
        EXPECT_EQ(stored(QStringLiteral("Title1")), QStringLiteral("Preview title"));
    }
}

TEST_F(ReceiptWindows, TheCopiesBoxPutsOneBack)
{
    platform::ScopedPrintSystem scope(std::make_shared<platform::FakePrintSystem>());
    frmCashierStup w(tools::context());
    w.load();
    // Leaving the box with an empty, zero or non-numeric count puts 1 back, while "3" is kept.
    for (const QString typed : {QString(), QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("3")}) {
        w.txtCopies->setText(typed);
        w.txtCopies->onLostFocus();
        EXPECT_EQ(w.txtCopies->text(), typed == QLatin1String("3") ? typed : QStringLiteral("1"));
    }
    // Stored as typed when it is not left through the box (OK without leaving it).
    w.txtCopies->setText(QStringLiteral("x"));
    // Saving without leaving the box stores the typed "x" as its number, 0, not as the text.
    w.SaveReceiptSettings();
    EXPECT_EQ(stored(QStringLiteral("Copies")), QStringLiteral("0"));
}

TEST_F(ReceiptWindows, ThePreviewPageIsAsWideAsThePrinterPage)
{
    struct Case
    {
        const char* name;
        bool printers;
        QString chosen;
        double width;
    };
    const Case cases[] = {
        {"an installed printer", true, QStringLiteral("C"), 4536},
        {"the default-printer entry: the default printer's page", true, DefaultEntry, 11906},
        {"a printer no longer installed", true, QStringLiteral("Gone"), 11906},
        {"no printer at all: an 80 mm roll", false, DefaultEntry, 4536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedPrintSystem scope(c.printers ? threePrinters()
                                                     : std::make_shared<platform::FakePrintSystem>());
        frmCashrPrev p(tools::context());
        p.setToday([] { return QDate(2026, 12, 14); });
        p.vPrinterName = c.chosen;
        ui::TestDriver::onModal([&](ui::Form&) {
            // The page picture's width times 15 comes within 15 of the printer's page width; with
            // no printer the 80 mm roll gives 80 × 56.7 = 4536, the same as C.
            EXPECT_NEAR(p.page().width() * 15.0, c.width, 15);
            // The picture is 100 wider than the page, the vertical and horizontal lines meet at
            // its right edge, and the window's outer width is 300 more than the page.
            EXPECT_DOUBLE_EQ(p.Picture1->width(), c.width + 100);
            EXPECT_DOUBLE_EQ(p.LineV->x1(), p.Picture1->left() + p.Picture1->width());
            EXPECT_DOUBLE_EQ(p.LineH->x2(), p.LineV->x1());
            EXPECT_NEAR(p.outerWidth(), c.width + 300, 1);
            p.Command2->onClick();
        });
        p.showModal();
    }
}

TEST_F(ReceiptWindows, AFillingFailureOffersRetryAndCancel)
{
    platform::ScopedPrintSystem scope(threePrinters());
    // Without the translation database loaded, filling the sample in English fails with error 91.
    setting(QStringLiteral("Language"), QStringLiteral("E")); // no translation database yet
    frmCashrPrev p(tools::context());
    p.vPrinterName = QStringLiteral("C");
    int boxes = 0;
    // Every message box comes here: the retry question loads the database, as a user mending the
    // cause, and answers Retry; any other box is answered OK.
    ui::TestDriver::setMessageBoxHandler([&](const ui::ShownBox& box) {
        ++boxes;
        if (box.buttons & ui::vbRetryCancel) {
            // The buttons must be exactly retry/cancel and the question mark, with no
            // reading-direction flag added in English.
            EXPECT_EQ(box.buttons, ui::vbRetryCancel | ui::vbQuestion); // no reading flags in English
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("91"))) << box.prompt.toStdString();
            // The user mends the cause and tries again.
            EXPECT_TRUE(common::InitialLang(tools::context(), lang.file(QStringLiteral("ZELQUA.DRV"))));
            return int(ui::vbRetry);
        }
        return int(ui::vbOK);
    });
    p.load();
    p.FillSampleReceipt();
    // Only one box: after the retry the filling succeeded and no error box followed.
    EXPECT_EQ(boxes, 1);
    ASSERT_EQ(p.receipt().rows.size(), 12);
    // The sum row's label now comes from the translation database, in English.
    EXPECT_EQ(p.receipt().rows[6][3], QStringLiteral("Sum"));
}

TEST_F(ReceiptWindows, PicturesInBothLanguages)
{
    platform::ScopedPrintSystem scope(threePrinters());
    // Stored Arabic titles, a bold 12-point first line and printer C, shared by both languages'
    // pictures.
    put(QStringLiteral("Title1"), QStringLiteral("شركة المثال التجارية"));
    put(QStringLiteral("Title2"), QStringLiteral("الرياض"));
    put(QStringLiteral("Title3"), QStringLiteral("شكرا لزيارتكم"));
    put(QStringLiteral("FontSize1"), QStringLiteral("12"));
    put(QStringLiteral("FontBold1"), QStringLiteral("1"));
    put(QStringLiteral("Printer"), QStringLiteral("C"));
    for (const QString lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        SCOPED_TRACE(lang.toStdString());
        // English also needs the translation database; Arabic only needs the language setting.
        if (lang == QLatin1String("E"))
            openEnglish();
        else
            setting(QStringLiteral("Language"), lang);
        frmCashierStup w(tools::context());
        w.setToday([] { return QDate(2026, 12, 14); });
        w.load();
        EXPECT_EQ(w.caption(), lang == QLatin1String("E") ? QStringLiteral("Cashier printer setup")
                                                          : QStringLiteral("إعداد طابعة الكاشير"));
        // Mirrored in English: the labels stand to the left of their boxes.
        if (lang == QLatin1String("E"))
            EXPECT_LT(w.controlAs<ui::Label>(QStringLiteral("Label10"), 0)->left(), w.txtTitle1->left());
        else
            EXPECT_GT(w.controlAs<ui::Label>(QStringLiteral("Label10"), 0)->left(), w.txtTitle1->left());
        const QString setup = picturePath(QStringLiteral("frmCashierStup_") + lang + QStringLiteral(".png"));
        ASSERT_TRUE(ui::grabToPng(&w, setup));
        // Also checks that none of the window's controls overlap in this language's layout.
        testkit::expectNoOverlaps(w);

        // Set before the preview button is pressed below; it takes the preview window's picture
        // and the receipt page's picture, then closes it with OK.
        ui::TestDriver::onModal(QStringLiteral("frmCashrPrev"), [&](ui::Form& f) {
            auto& p = static_cast<frmCashrPrev&>(f);
            // The receipt keeps its layout; the window's own words follow the language.
            const bool english = lang == QLatin1String("E");
            EXPECT_EQ(p.caption(), english ? QStringLiteral("Preview") : QStringLiteral("معاينه"));
            EXPECT_EQ(p.Command2->caption(), english ? QStringLiteral("OK") : QStringLiteral("موافق"));
            ASSERT_TRUE(ui::grabToPng(
                &p, picturePath(QStringLiteral("frmCashrPrev_") + lang + QStringLiteral(".png"))));
            p.page().save(picturePath(QStringLiteral("receipt_page_") + lang + QStringLiteral(".png")));
            p.Command2->onClick();
        });
        w.CmdPreView->onClick();
        w.unload();
        // The set-up picture written earlier is checked for content only after the preview has
        // closed.
        EXPECT_TRUE(QFileInfo(setup).size() > 0);
    }
}

TEST_F(ReceiptWindows, ASecondProcessOpensTheWindowOnWhatTheFirstStored)
{
    // The host program and the demo data must both be built beside the tests; without them this
    // fails instead of being skipped.
    const QString host = testkit::outDir() + QStringLiteral("/TallexHost");
    const QString demo = testkit::productDir() + QStringLiteral("/Files/DEMO.MDB");
    ASSERT_TRUE(QFileInfo(host).isExecutable() && QFileInfo(demo).isFile())
        << "TallexHost or the demo is not built";
    put(QStringLiteral("Title1"), QStringLiteral("عنوان"));
    put(QStringLiteral("Title4"), QStringLiteral("Bye"));
    put(QStringLiteral("Fields"), QStringLiteral("2"));
    put(QStringLiteral("Copies"), QStringLiteral("3"));
    testkit::TempDir dir;
    // The host works on a copy of the demo data in a temporary folder.
    ASSERT_TRUE(QFile::copy(demo, dir.file(QStringLiteral("DEMO.MDB"))));
    QProcess p;
    p.setProgram(host);
    // The host opens the data and product folder given and runs the named call, which prints what
    // the set-up window showed.
    p.setArguments({QStringLiteral("--data"), dir.file(QStringLiteral("DEMO.MDB")),
                    QStringLiteral("--product"), testkit::productDir() + QStringLiteral("/"),
                    QStringLiteral("--call"), QStringLiteral("CashierSetupDemo")});
    p.start();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The window's values joined by "|": the checks read the stored Title1 at 0, Title4 at 3,
    // Fields at 5 and Copies at 6.
    const QStringList shown = out.split(QLatin1Char('|'));
    // On a wrong count both the host's output and its error output are shown.
    ASSERT_EQ(shown.size(), 7) << out.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("عنوان"));
    EXPECT_EQ(shown[3], QStringLiteral("Bye"));
    EXPECT_EQ(shown[5], QStringLiteral("2"));
    EXPECT_EQ(shown[6], QStringLiteral("3"));
    // Closed unanswered, as Cancel: nothing was written back.
    EXPECT_EQ(stored(QStringLiteral("Printer")), QStringLiteral("<none>"));
}
