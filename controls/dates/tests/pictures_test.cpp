// Pictures of the date box and of both month pages, written to the build's output folder for a look,
// with the checks that the texts fit their controls.
#include "testkit/layout_check.h"
#include "date_box_fixture.h"

#include "controls/dates/FrmPage.h"
#include "controls/dates/FrmPage_Eng.h"
#include "platform/ui/form.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>

using namespace dates;

namespace {

// Returns a path in a pictures subfolder of the build's output folder and creates that folder on
// every call; mkpath also succeeds when the folder already exists, so repeated calls do no harm.
QString pictureFile(const QString& name)
{
    const QString dir = testkit::outDir() + QStringLiteral("/pictures");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// Every caption of the page fits its control's width in the page's font.
void expectCaptionsFit(MonthPage& page)
{
    // Walks every control of the page but measures only the visible labels. Each caption's pixel
    // advance in the label's own font must not exceed the label's width, and a failure names the
    // page, the control and its index.
    for (platform::ui::Control* c : page.controls()) {
        auto* label = qobject_cast<platform::ui::Label*>(c);
        if (!label || !label->visible()) continue;
        const QFontMetrics fm(label->widget()->font());
        EXPECT_LE(fm.horizontalAdvance(label->caption()), label->widget()->width())
            << page.name().toStdString() << ' ' << c->name().toStdString() << ' ' << c->index();
    }
}

template <class Page> void snapPage(DateBoxTest* t, txtDate* box, bool arabic, const QString& file)
{
    Q_UNUSED(t);
    // The direction is set before the page is built and loaded, so the page picks up the box's
    // language when it fills its captions.
    box->setRightToLeft(arabic);
    Page page;
    // The page receives the box's three text boxes before load. The year box's text is parsed as
    // the year for the month menu, and toInt gives 0 when the text is not a number.
    page.txt_Y = box->txtY();
    page.txt_M = box->txtM();
    page.txt_D = box->txtD();
    page.load();
    FillMonthMenu(static_cast<int16_t>(box->txtY()->text().toInt()), page);
    page.activate();
    // Captions are checked after activation, so they are measured in the same state the picture
    // shows.
    expectCaptionsFit(page);
    EXPECT_TRUE(platform::ui::grabToPng(&page, pictureFile(file)));
    testkit::expectNoOverlaps(page);
}

} // namespace

TEST_F(DateBoxTest, PicturesOfTheBoxAndBothPages)
{
    box->setDateValue(QStringLiteral("1425/03/12"));
    const QFontMetrics fm(box->txtY()->font());
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("1425")), box->txtY()->width());
    EXPECT_LE(fm.horizontalAdvance(QStringLiteral("30")), box->txtD()->width());
    EXPECT_TRUE(platform::ui::grabToPng(box, pictureFile(QStringLiteral("txtDate.png"))));
    // A second capture is scaled four times for a closer look at the small control.
    const QImage shot = platform::ui::grabWidget(box);
    EXPECT_TRUE(shot.scaled(shot.size() * 4).save(pictureFile(QStringLiteral("txtDate_x4.png"))));

    snapPage<FrmPage>(this, box, true, QStringLiteral("FrmPage.png"));
    // The English page gets a Gregorian date, so its month menu is filled for 2004.
    box->setDateValue(QStringLiteral("2004/10/15"));
    snapPage<FrmPage_Eng>(this, box, false, QStringLiteral("FrmPage_Eng.png"));
}

// The window a host shows to offer the box: a form of the control model with one date box.
TEST_F(DateBoxTest, PictureOfADemoWindow)
{
    platform::ui::Form form(QStringLiteral("FrmDateDemo"));
    form.setClientSize(3600, 1300);
    form.setCaption(QStringLiteral("txtDate"));
    auto* label = form.add<platform::ui::Label>(QStringLiteral("Label1"));
    label->move(2040, 390, 1320, 285);
    label->setRightToLeft(true);
    label->setAlignment(1);
    label->setCaption(QStringLiteral("التاريخ:"));
    txtDate* demo = placeDateBox(form, QStringLiteral("txtDate1"), 600, 360);
    // With CalendarType 1 and AutoChange on, the Gregorian 2018/10/23 is brought into the Hijri
    // calendar and becomes the 1440/02/13 checked below.
    demo->setCalendarType(1);
    demo->setAutoChange(true);
    demo->setDateValue(QStringLiteral("2018/10/23"));
    EXPECT_EQ(demo->Value(), QStringLiteral("1440/02/13"));
    // The handler is registered before showModal is called. It runs while the form is shown: it
    // takes the picture, checks for overlaps and then hides the form.
    platform::ui::TestDriver::onModal(QStringLiteral("FrmDateDemo"), [](platform::ui::Form& f) {
        EXPECT_TRUE(platform::ui::grabToPng(&f, pictureFile(QStringLiteral("FrmDateDemo.png"))));
        testkit::expectNoOverlaps(f);
        f.hide();
    });
    form.showModal();
}
