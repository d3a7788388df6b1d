// The frame on the sales invoice form: states, New, the press rules, the recompute against hand-
// worked cases, the rows a save writes, the balance change and the failures that store nothing.
#include "entry_fixture.h"

#include "controls/dates/HijriCalendar.h"
#include "platform/data/connection.h"

using namespace entrytest;
using namespace import::entry;

namespace {

TEST_F(EntryTest, FormStatesButtonsAndExitCaptionInBothLanguages)
{
    // The language setting is written before each form is made and loaded, and the payment list
    // and captions follow it.
    for (const char* lang : {"A", "E"}) {
        setSetting(QStringLiteral("Language"), QString::fromLatin1(lang));
        const bool ar = QLatin1String(lang) == QLatin1String("A");
        FrmInvSales f(makeContext());
        f.Load();
        EXPECT_EQ(f.CboPayment.items, (ar ? QStringList{"نقدي", "آجل"} : QStringList{"Cash", "Credit"}));
        EXPECT_EQ(f.CboPayment.ListIndex, 0);
        // Each state maps to whether Add is enabled, whether Save is enabled, and the Exit
        // caption: "Exit" in states 0 and 2, "Undo" in 1. The exit captions carry two spaces.
        const struct
        {
            int state;
            bool add, save;
            const char *ar, *en;
        } table[] = {{0, true, false, "خروج  Esc", "Exit  Esc"},
                     {1, false, true, "تراجع Esc", "Undo Esc"},
                     {2, true, false, "خروج  Esc", "Exit  Esc"}};
        for (const auto& row : table) {
            f.SetFormState(row.state);
            EXPECT_EQ(f.formState(), row.state);
            EXPECT_EQ(f.Cmd_Add.Enabled, row.add) << row.state;
            EXPECT_EQ(f.Cmd_Save.Enabled, row.save) << row.state;
            EXPECT_EQ(f.Cmd_Exit.Caption, QString::fromUtf8(ar ? row.ar : row.en)) << row.state;
            // Any other state changes nothing.
            f.SetFormState(7);
            f.SetFormState(-1);
            EXPECT_EQ(f.formState(), row.state);
            EXPECT_EQ(f.Cmd_Add.Enabled, row.add);
            EXPECT_EQ(f.Cmd_Exit.Caption, QString::fromUtf8(ar ? row.ar : row.en));
        }
    }
}

TEST_F(EntryTest, NewTakesTodayAndNowInTheCompanysCalendarAndClearsTheParty)
{
    // The guard puts the global calendar setting back afterwards, since each Load sets it from the
    // company's CalndrType.
    const dates::CalendarSettingGuard guard;
    for (int calendar : {0, 1}) {
        cnn().execute(QStringLiteral("UPDATE SysInfo SET CalndrType = ?"), {calendar});
        FrmInvSales f(makeContext());
        f.Load();
        EXPECT_EQ(dates::calendarSetting(), calendar);
        f.vBrnID = 1;
        // OpenMyRec leaves EditMode empty and the state at 2.
        f.OpenMyRec();
        EXPECT_EQ(f.EditMode, QString());
        EXPECT_EQ(f.formState(), 2);
        // The party, an extra grid row and a number are dirtied first, so that Add can be seen
        // clearing them.
        f.vCustomerID = 12;
        f.Grid1.setRows(5);
        f.Grid1.setTextMatrix(3, 4, QStringLiteral("9"));
        f.txtfNo.Text = QStringLiteral("77");
        f.Cmd_Add.press("Cmd_Add");
        EXPECT_EQ(f.vCustomerID, -1);
        // Two rows are the header row plus one empty entry row.
        EXPECT_EQ(f.Grid1.Rows(), 2);
        EXPECT_EQ(f.Grid1.TextMatrix(1, 4), QString());
        EXPECT_EQ(f.txtfNo.Text, QString());
        EXPECT_EQ(f.txtCusNo.Text, QStringLiteral("0"));
        EXPECT_EQ(f.lblTotal.Text, QStringLiteral("0.00"));
        EXPECT_EQ(f.txtDiscount2.Text, QStringLiteral("0"));
        EXPECT_EQ(f.EditMode, QStringLiteral("Add"));
        EXPECT_EQ(f.formState(), 1);
        EXPECT_EQ(f.txtTime1.Value, QStringLiteral("09:05"));
        // With calendar 1 the date is the fixture's today converted to Hijri, otherwise that day
        // as it is.
        EXPECT_EQ(f.txtDate1.Value, calendar == 1 ? dates::GregorianToHijri(QStringLiteral("2024/03/11"))
                                                  : QStringLiteral("2024/03/11"));
        if (calendar == 1) EXPECT_TRUE(f.txtDate1.Value.startsWith(QStringLiteral("1445/09/")));
    }
}

TEST_F(EntryTest, AMissingCalendarInTheCompanyRowCountsAsGregorian)
{
    // The guard starts at Hijri, so the reset to Gregorian is visible.
    const dates::CalendarSettingGuard guard(dates::HijriCode);
    // A NULL CalndrType reads as 0, and a NULL CalndrAutoChange reads as false.
    cnn().execute(QStringLiteral("UPDATE SysInfo SET CalndrType = NULL, CalndrAutoChange = NULL"));
    FrmInvSales f(makeContext());
    f.Load();
    EXPECT_EQ(f.CalndrType, 0);
    EXPECT_FALSE(f.CalndrAutoChange);
    EXPECT_EQ(dates::calendarSetting(), dates::GregorianCode);
}

TEST_F(EntryTest, APressOnADisabledButtonIsRefusedAndSavesNothing)
{
    FrmInvSales f(makeContext());
    f.Load();
    f.vBrnID = 1;
    f.OpenMyRec();
    // Save is disabled in state 2 after OpenMyRec, and Add is disabled in state 1 after the Add
    // press. Each refused press throws EntryError and nothing is stored.
    EXPECT_THROW(f.Cmd_Save.press("Cmd_Save"), EntryError);
    f.Cmd_Add.press("Cmd_Add");
    EXPECT_THROW(f.Cmd_Add.press("Cmd_Add"), EntryError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SaleInvoice")), 0);
}

TEST_F(EntryTest, InvoiceExitEmptiesTheTagAndHides)
{
    FrmInvSales f(makeContext());
    f.Load();
    f.Tag = QStringLiteral("5");
    f.Visible = true;
    // Exit on the invoice form clears Tag and hides it without asking to be unloaded.
    f.Cmd_Exit.press("Cmd_Exit");
    EXPECT_EQ(f.Tag, QString());
    EXPECT_FALSE(f.Visible);
    EXPECT_FALSE(f.unloadRequested());
}

// Hand-worked recomputes in the importer's order, at both amount formats.
TEST_F(EntryTest, InvoiceRecomputeAgainstHandWorkedCases)
{
    // The expected results per line and the label amounts are worked by hand at the "0.00" format.
    struct Case
    {
        const char* name;
        std::vector<Line> lines;
        QString discount;
        QStringList discounts; // column 7 per line, at "0.00"
        QStringList nets;      // column 8 per line
        double total, disc, net;
        QString percent; // lblDiscount at "0.00"
    };
    // The discount is shared by gross. At 10 on 30, 10 and 20 (gross 60), the shares are 5, 1.666…
    // → 1.67 and 3.333… → 3.33, which add to 10.00. The percent is 10 / 60 = 16.67.
    const std::vector<Case> cases = {
        {"no discount",
         {{"2", "50"}, {"1", "150"}},
         "0",
         {"0.00", "0.00"},
         {"100.00", "150.00"},
         250,
         0,
         250,
         "0.00"},
        {"ten percent",
         {{"2", "50"}, {"1", "150"}},
         "10%",
         {"10", "15"},
         {"90", "135"},
         250,
         25,
         225,
         "10.00"},
        {"equal to gross",
         {{"2", "50"}, {"1", "150"}},
         "250",
         {"100", "150"},
         {"0", "0"},
         250,
         250,
         0,
         "100.00"},
        {"three tens",
         {{"1", "30"}, {"1", "10"}, {"1", "20"}},
         "10",
         {"5", "1.67", "3.33"},
         {"25", "8.33", "16.67"},
         60,
         10,
         50,
         "16.67"},
    };
    for (const QString fmt : {QStringLiteral("0.00"), QStringLiteral("0.000")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + fmt.toStdString());
            FrmInvSales f(makeContext(fmt));
            f.Load();
            fillInvoice(f, 1, QStringLiteral("1"), c.lines, c.discount, fmt);
            for (size_t i = 0; i < c.lines.size(); ++i) {
                const int r = static_cast<int>(i) + 1;
                // The tolerance of 0.0051 lets the "0.000" results, such as 1.667 against 1.67,
                // meet the two-decimal figures.
                EXPECT_NEAR(readNumber(f.Grid1.TextMatrix(r, 7)), readNumber(c.discounts[i]), 0.0051) << r;
                EXPECT_NEAR(readNumber(f.Grid1.TextMatrix(r, 8)), readNumber(c.nets[i]), 0.0051) << r;
                // The gross of every line stays.
                EXPECT_NEAR(readNumber(f.Grid1.TextMatrix(r, 7)) + readNumber(f.Grid1.TextMatrix(r, 8)),
                            readNumber(f.Grid1.TextMatrix(r, 6)), 1e-9);
            }
            EXPECT_EQ(f.lblTotal.Text, amountText(c.total, fmt));
            EXPECT_EQ(f.txtDiscount2.Text, amountText(c.disc, fmt));
            EXPECT_EQ(f.lblAmount.Text, amountText(c.net, fmt));
            EXPECT_NEAR(readNumber(f.lblDiscount.Text), readNumber(c.percent), 0.006);
            if (c.discount == QLatin1String("0")) {
                // A zero discount writes the zero in the amount format, "0.00" or "0.000", into
                // column 7.
                EXPECT_EQ(f.Grid1.TextMatrix(1, 7), fmt); // the zero amount text, not "0"
                EXPECT_EQ(f.lblAmount.Text, f.lblTotal.Text);
            }
            // A discount of at least the gross of 250 marks every row's column 0 with a trailing
            // "*".
            if (readNumber(c.discount) >= 250)
                for (size_t i = 0; i < c.lines.size(); ++i)
                    EXPECT_TRUE(f.Grid1.TextMatrix(static_cast<int>(i) + 1, 0).endsWith(u'*'));
        }
    }
}

TEST_F(EntryTest, InvoiceDiscountOnAZeroGrossIsRefusedAndNoDiscountOnlyResets)
{
    FrmInvSales f(makeContext());
    f.Load();
    // Nothing to take a discount from: the document is refused.
    EXPECT_THROW(fillInvoice(f, 1, QStringLiteral("1"), {{"1", "0"}, {"2", "0"}}, QStringLiteral("5"),
                             QStringLiteral("0.00")),
                 EntryError);
    fillInvoice(f, 1, QStringLiteral("1"), {{"1", "0"}, {"2", "0"}}, QStringLiteral("0"), QStringLiteral("0.00"));
    EXPECT_EQ(f.Grid1.TextMatrix(1, 7), QStringLiteral("0.00"));
    EXPECT_EQ(f.Grid1.TextMatrix(2, 7), QStringLiteral("0.00"));
    EXPECT_EQ(f.lblTotal.Text, QStringLiteral("0.00"));
    EXPECT_EQ(f.txtDiscount2.Text, QStringLiteral("0.00"));
    EXPECT_EQ(f.lblAmount.Text, QStringLiteral("0.00"));
}

// A seven-line invoice with awkward amounts: the discounts add up to the asked 100.00 exactly.
TEST_F(EntryTest, InvoiceSevenAwkwardLinesCompleteTheAskedDiscount)
{
    FrmInvSales f(makeContext());
    f.Load();
    // Gross: 59.97 + 0.01 + 1234.57 + 33.33 + 2.50 + 999.99 + 0.07 = 2330.44
    fillInvoice(f, 1, QStringLiteral("1"),
                {{"3", "19.99"},
                 {"1", "0.01"},
                 {"1", "1234.567"},
                 {"3", "11.11"},
                 {"2.5", "1"},
                 {"1", "999.99"},
                 {"7", "0.01"}},
                QStringLiteral("100"), QStringLiteral("0.00"));
    EXPECT_EQ(f.lblTotal.Text, QStringLiteral("2330.44"));
    EXPECT_EQ(f.txtDiscount2.Text, QStringLiteral("100.00"));
    EXPECT_EQ(f.lblAmount.Text, QStringLiteral("2230.44"));
    double sum = 0;
    for (int r = 1; r <= 7; ++r) {
        sum += currency(readNumber(f.Grid1.TextMatrix(r, 7)));
        EXPECT_GE(readNumber(f.Grid1.TextMatrix(r, 8)), 0);
    }
    // The rounded line discounts add to exactly 100. Rounding leftovers land on some line, but no
    // net drops below 0.
    EXPECT_NEAR(sum, 100.0, 1e-9);
}

} // namespace
