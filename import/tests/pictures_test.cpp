// Pictures of the chooser, the replace prompt with long descriptions and the file search while it
// searches, in Arabic and in English, with the layout checked: every control inside its container
// and none overlapping another.
#include "import_fixture.h"
#include "testkit/layout_check.h"

#include "import/FrmOverWrite.h"
#include "import/FrmStart.h"
#include "import/WinSeek.h"

#include <QDir>
#include <QImage>
#include <QRectF>
#include <QTimer>

using namespace importtest;
namespace ui = platform::ui;

namespace {

using testkit::expectNoOverlaps;
using testkit::rectOf;

// Builds the path of a picture in an "import-pictures" folder beside the test output folder. The
// folder is created first, so the grab is not written into a missing directory.
QString pictureFile(const QString& name)
{
    const QString out = testkit::outDir() + QStringLiteral("/../import-pictures");
    // mkpath also succeeds when the folder already exists, so both languages and repeated runs
    // share one folder.
    QDir().mkpath(out);
    return out + QLatin1Char('/') + name;
}

// Checks both that the grab reported success and that the written file reads back as an image. A
// grab that returns true but leaves an unreadable file still fails.
void savePicture(ui::Form& w, const QString& name)
{
    const QString f = pictureFile(name);
    EXPECT_TRUE(ui::grabToPng(&w, f));
    EXPECT_FALSE(QImage(f).isNull());
}

class PicturesTest : public ImportTest
{
protected:
    // ChkFont is set before any form loads, so every picture is drawn with that setting in force.
    void SetUp() override
    {
        ImportTest::SetUp();
        setSetting(QStringLiteral("ChkFont"), QStringLiteral("1"));
    }
    // The search and replace windows stay loaded between uses, so they are unloaded before the
    // base teardown. Otherwise a window from one test would still be loaded in the next.
    void TearDown() override
    {
        import::unloadWinSeek();
        import::unloadOverWriteWindow();
        ImportTest::TearDown();
    }
};

} // namespace

TEST_F(PicturesTest, ChooserPromptAndSearchInBothLanguages)
{
    // Twelve folders under an Arabic folder name each hold one empty file of the searched name.
    // This gives the walk non-ASCII paths and enough entries to be caught partway.
    testkit::TempDir tree;
    for (int i = 0; i < 12; ++i) {
        const QString folder = tree.path() + QStringLiteral("/بيانات قديمة/نسخة %1").arg(i);
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/Tallex001.mdb"));
        // Opening for writing creates the empty file; its contents play no part in the search.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString& lang : {QStringLiteral("A"), QStringLiteral("E")}) {
        setSetting(QStringLiteral("Language"), lang);
        {
            import::FrmStart w;
            w.load();
            expectNoOverlaps(w);
            savePicture(w, QStringLiteral("FrmStart-%1.png").arg(lang));
        }
        {
            import::FrmOverWrite& w = import::overWriteWindow();
            w.load();
            // Each line as the importers write them: a label, the value, CR LF.
            w.lblOld->setCaption(
                QStringLiteral("رقم الحساب :1210345\r\nاسم الحساب :الصندوق الرئيسي لفرع المنطقة "
                               "الشرقية - مبيعات التجزئة"));
            w.lblNew->setCaption(
                QStringLiteral("رقم الحساب :1210345\r\nاسم الحساب :صندوق المبيعات النقدية في "
                               "الفرع الرئيسي للشركة"));
            // The overlap check runs after the captions are set, so the long descriptions are what
            // is measured against the buttons.
            expectNoOverlaps(w);
            savePicture(w, QStringLiteral("FrmOverWrite-%1.png").arg(lang));
            import::unloadOverWriteWindow();
        }
        {
            import::WinSeek& w = import::winSeek();
            // The search roots are only the temporary tree, so the count of files found depends
            // only on the folders made above.
            w.setSearchRoots({tree.path()});
            w.setPattern(QStringLiteral("Tallex001.mdb"));
            w.load();
            expectNoOverlaps(w);
            // entered counts the passes made while searching; snapped keeps the grab and the
            // stopping click to one.
            int entered = 0;
            bool snapped = false;
            // Drawn while the walk handles input: halfway through the tree, then stopped.
            std::function<void()> check;
            // Each pass queues the next with a zero timer, so passes run only while the walk lets
            // queued events through. Once searching() is false, the chain ends.
            check = [&] {
                if (!w.searching()) return;
                // On the eighth pass the window is grabbed mid-search and the search button is
                // clicked again. The later searching() check shows that this click stops the walk.
                if (++entered == 8 && !snapped) {
                    savePicture(w, QStringLiteral("WinSeek-searching-%1.png").arg(lang));
                    snapped = true;
                    w.cmdSearch->fireClick();
                    return;
                }
                QTimer::singleShot(0, &w, check);
            };
            w.showModeless();
            // The first pass is queued before the click, so it can only run from inside the walk's
            // event handling. fireClick returns after the walk ends, which is why snapped can be
            // checked right after it.
            QTimer::singleShot(0, &w, check);
            w.cmdSearch->fireClick();
            EXPECT_TRUE(snapped);
            EXPECT_FALSE(w.searching());
            w.cmdSearch->fireClick(); // the whole tree
            // The second, uninterrupted walk must find the file in all twelve folders.
            EXPECT_EQ(w.lstFoundFiles->listCount(), 12);
            savePicture(w, QStringLiteral("WinSeek-found-%1.png").arg(lang));
            import::unloadWinSeek();
        }
    }
}
