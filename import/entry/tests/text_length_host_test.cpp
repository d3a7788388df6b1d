// A text longer than its column takes, saved from outside through the host's EntrySave: refused
// whole, with our sentence in the interface's language naming the field and the most characters it
// takes, never the engine's words about its constraint.
#include "purchase_fixture.h"

#include "platform/store/settings_store.h"

using namespace entrytest;

namespace {

// The scoped settings root keeps the Language value written in this test out of other tests'
// settings.
class TextLength : public PurchaseTest
{
protected:
    testkit::ScopedSettingsRoot m_settings; // the language chosen here is this test's alone
};

TEST_F(TextLength, ATextTooLongForItsFieldIsRefusedInTheInterfacesLanguage)
{
    // The note is 256 characters, one above its 255. It uses a non-Latin letter, so the limit is
    // counted in characters: the 255 of them saved at the end must fit.
    const QString longNote = QString(256, QChar(u'ن'));
    // 101 characters is one above the cash customer name's limit of 100.
    const QString longName = QString(101, QLatin1Char('n'));
    // Prefixed with "item#", the description is longer than 255 characters.
    const QString longLine = QString(256, QLatin1Char('d'));
    struct Case
    {
        const char* what;
        QStringList args;
        const char* field;
        const char* limit;
    };
    const QList<Case> cases = {
        {"a sale's note",
         {"FrmInvSales", "vBrnID=1", "txtfNo=1", "txtDate1=2024/06/01", "txtNote=" + longNote},
         "note",
         "255"},
        {"a cash customer's name",
         {"FrmInvSales", "vBrnID=1", "txtfNo=1", "txtDate1=2024/06/01", "vCustomerID=-1",
          "txtCustomerName=" + longName},
         "CustomerName",
         "100"},
        {"a purchase line's description",
         {"FrmInvBuy", "vBrnID=1", "txtfNo=2", "vProviderID=12", "txtDate1=2024/06/01", "Grid1.Rows=3",
          "Grid1(1,11)=1", "Grid1(1,1)=1", "Grid1(1,2)=item#" + longLine, "Grid1(1,4)=1", "Grid1(1,10)=1",
          "Grid1(1,5)=5", "Grid1(1,6)=5", "Grid1(1,8)=5", "Grid1(1,9)=1"},
         "Description",
         "255"},
    };
    // The expected message is this sentence, a space, the limit, a newline, then the field's name,
    // as the check below builds it.
    const QString ar = QStringLiteral("النص أطول من عدد الأحرف المسموح به في الحقل، وأقصى عدد :");
    const QString en =
        QStringLiteral("The text is longer than its field allows; the most characters it takes:");
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        // The language setting is written before each round of cases, so the host must pick it up
        // on every save rather than keep the first one it read.
        platform::SettingsStore(QStringLiteral("QUORVEX\\TALLEX2"))
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(lang.toStdString() + " " + c.what);
            const HostRun run = hostEntrySave(c.args);
            EXPECT_EQ(run.code, 1) << run.out.toStdString();
            const QString ours = lang == QLatin1String("E") ? en : ar;
            EXPECT_TRUE(
                run.err.contains(ours + u' ' + QLatin1String(c.limit) + u'\n' + QLatin1String(c.field)))
                << run.err.toStdString();
            // Only the chosen language's sentence may appear, never both.
            EXPECT_FALSE(run.err.contains(lang == QLatin1String("E") ? ar : en)) << run.err.toStdString();
            // The store's own constraint text must not reach the user in place of the sentence.
            EXPECT_FALSE(run.err.contains(QLatin1String("CHECK"))) << run.err.toStdString();
            // A text refusal, like a range refusal, stores no header and no line.
            for (const char* table : {"SaleInvoice", "SInvSData", "BuyInvoice", "BInvData"})
                EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), 0)
                    << table;
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM LockTables WHERE fLocked <> 0")), 0);
        }
    }
    // The longest text the field takes is stored as it is.
    const HostRun fits = hostEntrySave(
        {"FrmInvSales", "vBrnID=1", "txtfNo=1", "txtDate1=2024/06/01", "txtNote=" + longNote.left(255)});
    ASSERT_EQ(fits.code, 0) << fits.err.toStdString();
    EXPECT_EQ(row(QStringLiteral("SELECT note FROM SaleInvoice")), QStringList{longNote.left(255)});
}

} // namespace
