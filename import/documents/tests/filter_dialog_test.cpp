// The period dialog: its answer in Tag, the dates it hands back, and its pictures in both languages.
#include "testkit/layout_check.h"
#include "import/documents/FrmFilter.h"
#include "import/tests/import_fixture.h"

#include "controls/dates/txtDate.h"
#include "platform/ui/controls.h"

#include <QDir>
#include <QImage>
#include <QRectF>

using import::documents::FrmFilter;
namespace ui = platform::ui;

namespace {

// A control's rectangle from its left, top, width and height, in the coordinates of whatever holds
// it, so that siblings can be compared with each other and with their container's size.
QRectF rectOf(ui::Control* c)
{
    return QRectF(c->left(), c->top(), c->width(), c->height());
}

// Every control inside its container and none over another of the same container.
void expectTidyLayout(ui::Form& w)
{
    // Each control is checked against its container's area from the origin, or against the form's
    // scale area when it sits on the form itself, then against every other control with the same
    // container, so each pair is tested twice, once from each side.
    for (ui::Control* a : w.controls()) {
        const QRectF outer = a->container() ? QRectF(0, 0, a->container()->width(), a->container()->height())
                                            : QRectF(0, 0, w.scaleWidth(), w.scaleHeight());
        EXPECT_TRUE(outer.contains(rectOf(a))) << a->objectName().toStdString();
        for (ui::Control* b : w.controls())
            if (b != a && b->container() == a->container()) {
                EXPECT_FALSE(rectOf(a).intersects(rectOf(b)))
                    << a->objectName().toStdString() << " / " << b->objectName().toStdString();
            }
    }
}

class FilterDialogTest : public importtest::ImportTest
{
};

} // namespace

TEST_F(FilterDialogTest, ConfirmWithBothBoxesEmptyGivesOkAndNoDates)
{
    FrmFilter w;
    ui::TestDriver::onModal(QStringLiteral("FrmFilter"),
                            [](ui::Form& f) { static_cast<FrmFilter&>(f).CmdOK->fireClick(); });
    // The handler registered with onModal acts on the form while it is modal, so the OK click has
    // already happened when showModal returns.
    w.showModal();
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_TRUE(w.isLoaded());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.fromValue(), QString());
    EXPECT_EQ(w.toValue(), QString());
    // Neither button answers Enter or Escape.
    EXPECT_FALSE(w.CmdOK->isDefault());
    EXPECT_FALSE(w.CmdCancel->isCancel());
}

TEST_F(FilterDialogTest, CancelKeepsTheTypedDatesReadableAndCloseReadsAsCancel)
{
    FrmFilter w;
    ui::TestDriver::onModal(QStringLiteral("FrmFilter"), [](ui::Form& f) {
        auto& d = static_cast<FrmFilter&>(f);
        d.txtDate1->setDateValue(QStringLiteral("2024/01/01"));
        d.txtDate2->setDateValue(QStringLiteral("2024/01/31"));
        d.CmdOK->fireClick();
    });
    w.showModal();
    EXPECT_EQ(w.tag(), QStringLiteral("OK"));
    EXPECT_EQ(w.fromValue(), QStringLiteral("2024/01/01"));
    EXPECT_EQ(w.toValue(), QStringLiteral("2024/01/31"));

    // Shown again: Cancel clears the answer, the boxes keep their dates while the window stays loaded.
    ui::TestDriver::onModal(QStringLiteral("FrmFilter"),
                            [](ui::Form& f) { static_cast<FrmFilter&>(f).CmdCancel->fireClick(); });
    // The same loaded form is shown a second time with nothing typed, so the dates read back are
    // the ones left from the first showing.
    w.showModal();
    EXPECT_EQ(w.tag(), QString());
    EXPECT_TRUE(w.isLoaded());
    EXPECT_EQ(w.fromValue(), QStringLiteral("2024/01/01"));
    EXPECT_EQ(w.toValue(), QStringLiteral("2024/01/31"));

    // Confirmed, then closed through the title bar: unloaded, and the answer reads empty.
    ui::TestDriver::onModal(QStringLiteral("FrmFilter"), [](ui::Form& f) {
        auto& d = static_cast<FrmFilter&>(f);
        d.CmdOK->fireClick();
        // OK hides the form; show() makes it visible again so that close() acts as the title bar's
        // close, which unloads it and leaves Tag empty even though OK was clicked first.
        d.show();
        d.close();
    });
    w.showModal();
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(w.tag(), QString());
}

TEST_F(FilterDialogTest, PicturesInArabicAndEnglish)
{
    // Both settings are set before each pass creates and loads its form, and each language writes
    // its own picture, FrmFilter-A.png or FrmFilter-E.png, into a folder beside the test output.
    setSetting(QStringLiteral("ChkFont"), QStringLiteral("1"));
    const QString out = testkit::outDir() + QStringLiteral("/../import-pictures");
    QDir().mkpath(out);
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        setSetting(QStringLiteral("Language"), lang);
        FrmFilter w;
        w.load();
        w.txtDate1->setDateValue(QStringLiteral("2024/01/01"));
        w.txtDate2->setDateValue(QStringLiteral("2024/01/31"));
        // The layout is checked with dates typed into both boxes, the same state the picture
        // records.
        expectTidyLayout(w);
        if (lang == QLatin1String("E")) {
            EXPECT_EQ(w.caption(), QStringLiteral("Data filter")) << w.caption().toStdString();
            // Mirrored: the labels stand left of their boxes, OK left of Cancel.
            EXPECT_LT(w.Label2[0]->left(), w.controlAs<ui::Control>(QStringLiteral("txtDate1"))->left());
            EXPECT_LT(w.CmdOK->left(), w.CmdCancel->left());
        } else {
            EXPECT_EQ(w.caption(), QStringLiteral("تصفية البيانات"));
            EXPECT_GT(w.Label2[0]->left(), w.controlAs<ui::Control>(QStringLiteral("txtDate1"))->left());
            EXPECT_GT(w.CmdOK->left(), w.CmdCancel->left());
        }
        const QString file = out + QStringLiteral("/FrmFilter-%1.png").arg(lang);
        EXPECT_TRUE(ui::grabToPng(&w, file));
        testkit::expectNoOverlaps(w);
        EXPECT_FALSE(QImage(file).isNull());
        // Unloaded at the end of each pass, so the next language starts from a new form.
        w.unload();
    }
}
