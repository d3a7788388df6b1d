// Pictures of both statement windows with a built statement, in Arabic and in English, with the
// visible controls checked to lie apart and inside their containers.
#include "closing/statement_windows.h"
#include "testkit/layout_check.h"

#include "closing/account_browser.h"
#include "closing_fixture.h"
#include "common/language.h"
#include "platform/store/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace ui = platform::ui;

namespace {

using testkit::expectNoOverlaps;
using testkit::rectOf;

class StatementPicture : public ::testing::TestWithParam<const char*>
{
protected:
    closingtest::Journal j;
    ui::UiTestScope scope;
    testkit::TempDir dir;

    void SetUp() override
    {
        const QString lang = dir.file(QStringLiteral("ZELQUA.DRV"));
        ASSERT_TRUE(QFile::copy(testkit::productDir() + QStringLiteral("/ZELQUA.DRV"), lang));
        QFile::setPermissions(lang, QFile::ReadOwner | QFile::WriteOwner);
        closing::context().appPath = dir.path() + u'/';
        ASSERT_TRUE(common::OpenProductLang(closing::context()));
        platform::SettingsStore(closing::context().iniPath)
            .setValue(QStringLiteral("Setting"), QStringLiteral("Language"), QString::fromLatin1(GetParam()));
        closing::ClosingBranchID() = 1;
    }

    QString grab(closing::StatementWindow& w, const QString& name)
    {
        w.load();
        w.setCmdViewValue(true);
        w.resize(w.sizeHint());
        const QString out = testkit::outDir() + QStringLiteral("/../closing-pictures");
        QDir().mkpath(out);
        const QString file =
            out + u'/' + name + u'_' + QString::fromLatin1(GetParam()) + QStringLiteral(".png");
        EXPECT_TRUE(ui::grabToPng(&w, file));
        expectNoOverlaps(w);
        return file;
    }
};

} // namespace

TEST_P(StatementPicture, TradingStatement)
{
    closing::RptTradeAcc w;
    const QString file = grab(w, QStringLiteral("RptTradeAcc"));
    const bool english = QString::fromLatin1(GetParam()) == QLatin1String("E");
    EXPECT_EQ(w.Grid1->textMatrix(0, 4), english ? QStringLiteral("Debit") : QStringLiteral("مدين"));
    EXPECT_EQ(w.Grid1->textMatrix(w.Grid1->rows() - 2, 2),
              english ? QStringLiteral("Gross profit") : QStringLiteral("مجمـل ربــح"));
    EXPECT_FALSE(QImage(file).isNull());
}

TEST_P(StatementPicture, ProfitAndLossStatement)
{
    closing::rptLostAndProfit w;
    w.Option1[0]->setValue(true); // the detailed view
    const QString file = grab(w, QStringLiteral("rptLostAndProfit"));
    const bool english = QString::fromLatin1(GetParam()) == QLatin1String("E");
    EXPECT_EQ(w.Grid1->textMatrix(w.Grid1->rows() - 2, 2),
              english ? QStringLiteral("Net profit") : QStringLiteral("صافي ربــح"));
    EXPECT_EQ(w.Grid1->textMatrix(w.Grid1->rows() - 2, 4), QStringLiteral("569.85"));
    EXPECT_FALSE(w.CmdPrint->enabled()); // choosing a view disables printing
    EXPECT_FALSE(QImage(file).isNull());
}

INSTANTIATE_TEST_SUITE_P(Languages, StatementPicture, ::testing::Values("A", "E"));
