// The conversion's progress window: it follows the reader and its button ends the conversion.
#include "testkit/layout_check.h"
#include "import/jet/progress_window.h"
#include "jet_test_support.h"
#include <QPushButton>

using import::jet::FrmConvertOld;
using import::jet::WorkCopyFolder;

TEST(FrmConvertOld, ShowsTheTableAndItsRowsAndItsButtonCancels)
{
    JET_GENUINE_OR_SKIP(nwind, "nwind.mdb");
    WorkCopyFolder folder;
    // The table names go through the importer's translation.
    FrmConvertOld w(
        [](const QString& s) { return s == QLatin1String("Orders") ? QStringLiteral("الطلبات") : s; });
    EXPECT_EQ(w.CmdCancel->caption(), QStringLiteral("إلغاء الأمر"));

    // The sentinels of -1 and the empty string stay as they are if the Orders progress report
    // never arrives. The values are read inside the callback because the window is hidden again by
    // the time convert returns.
    QString shown;
    double value = -1, max = -1;
    bool wasVisible = false;
    testkit::TempDir snaps;
    auto o = jettest::options(QStringLiteral("CP1252"));
    o.onProgress = [&](const import::jet::ConversionProgress& p) {
        // Only the first Orders report with at least one row done is recorded. Once shown holds a
        // caption, later reports return at once, so the cancel click below happens exactly once.
        if (p.table != QLatin1String("Orders") || p.done == 0 || !shown.isEmpty()) return;
        shown = w.LblTable->caption();
        value = w.ProgressBar1->value();
        max = w.ProgressBar1->max();
        wasVisible = w.isVisible();
        platform::ui::grabToPng(&w, snaps.file(QStringLiteral("FrmConvertOld.png")));
        testkit::expectNoOverlaps(w);
        // Cancelling mid-conversion makes convert return an empty string and leaves nothing in the
        // work folder.
        w.CmdCancel->button()->click();
    };
    EXPECT_EQ(w.convert(folder, nwind, {QStringLiteral("Shippers"), QStringLiteral("Orders")}, o), QString());
    EXPECT_EQ(shown, QStringLiteral("الطلبات"));
    EXPECT_EQ(value, 500);
    EXPECT_EQ(max, 830);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(jettest::entries(folder.path()), QStringList());
    EXPECT_TRUE(QFileInfo(snaps.file(QStringLiteral("FrmConvertOld.png"))).size() > 0);
    // The screenshot is kept only when the variable names a folder to copy it into; otherwise it
    // is lost with the temporary folder.
    if (qEnvironmentVariableIsSet("TALLEX_KEEP_SNAPS"))
        QFile::copy(snaps.file(QStringLiteral("FrmConvertOld.png")),
                    qEnvironmentVariable("TALLEX_KEEP_SNAPS") + QStringLiteral("/FrmConvertOld.png"));

    // Without a cancel the same window ends with the copy complete.
    o.onProgress = nullptr;
    // The same window and folder are used again after the cancel. A run that is not cancelled
    // returns the work copy's path.
    const QString copy = w.convert(folder, nwind, {QStringLiteral("Shippers")}, o);
    EXPECT_EQ(copy, folder.workCopyPath());
    EXPECT_FALSE(w.isVisible());
}
