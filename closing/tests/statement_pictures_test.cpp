// Pictures of both statement windows with a built statement, in Arabic and in English, with the
// visible controls checked to lie apart and inside their containers.
#include "closing/statement_windows.h"
#include "testkit/layout_check.h"

#include "closing/account_browser.h"
#include "closing_fixture.h"
#include "common/language.h"
#include "platform/core/error.h"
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
        // The statement's columns are made to hold its texts: the separator runs and amounts too.
        testkit::expectGridCellsFit(w, w.Grid1);
        expectOneLanguage(w);
        return file;
    }

    // In English no caption, title or cell shows Arabic, and the window reads left to right; in
    // Arabic every caption is Arabic (a key name beside it aside) and the window reads right to left.
    void expectOneLanguage(closing::StatementWindow& w)
    {
        const bool english = QString::fromLatin1(GetParam()) == QLatin1String("E");
        QStringList texts{w.caption()};
        for (ui::Control* c : w.controls()) {
            if (!c->visible()) continue;
            try {
                if (!c->caption().isEmpty()) texts << c->caption();
            } catch (const platform::Error&) { // a kind without a caption
            }
        }
        ASSERT_GE(texts.size(), 11); // the title, three labels, two options, two check boxes, four buttons
        for (const QString& text : texts)
            EXPECT_EQ(closingtest::hasArabic(text), !english) << text.toStdString();
        if (english)
            for (int r = 0; r < w.Grid1->rows(); ++r)
                for (int c = 0; c < w.Grid1->cols(); ++c)
                    EXPECT_FALSE(closingtest::hasArabic(w.Grid1->textMatrix(r, c)))
                        << r << "," << c << " " << w.Grid1->textMatrix(r, c).toStdString();
        for (ui::Control* c : std::initializer_list<ui::Control*>{w.Grid1, w.Frame1, w.Frame2, w.Label1[0],
                                                                  w.Option1[0], w.ChkStartBalance})
            EXPECT_EQ(c->widget()->layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft)
                << c->name().toStdString();
        // Mirrored: the dates' frame on the left in English, on the right in Arabic; the view
        // button first in reading order.
        EXPECT_EQ(w.Frame1->left() < w.Frame2->left(), english);
        EXPECT_EQ(w.Cmd_View->left() < w.CmdExit->left(), english);
        const QRectF label = rectOf(w.Label1[0]);
        EXPECT_EQ(label.left() < w.control(QStringLiteral("txtDate1"))->left(), english);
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
