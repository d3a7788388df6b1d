// The new-file page: its checks in order, the exchange of the dates, the name box, and the entries
// kept between visits.
#include "wizard_fixture.h"

#include <QApplication>
#include <QDate>

namespace {

using namespace wiztest;

// Tests the new-file page alone through its own modal loop, outside StartWizard.
class WizardNewFileTest : public WizardTest
{
protected:
    // Shows the page on its own, as the start page does, and acts on it.
    void onPage(const std::function<void(setup::FrmWizNewFile&)>& act)
    {
        // The handler acts, then presses Previous if the page is still showing. This lets
        // showModal return even when Next was refused or the test left the page open.
        TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [act](Form& f) {
            auto& p = static_cast<setup::FrmWizNewFile&>(f);
            act(p);
            if (p.isVisible()) click(p.CmdPreStep);
        });
        // Blocks until the handler has closed the page.
        setup::newFilePage().showModal();
    }
};

TEST_F(WizardNewFileTest, TheChecksOfNext)
{
    struct Case
    {
        const char* what;
        QString name, start, end;
        QString message; // "" when Next answers OK
        QString focus;   // the box that takes the focus
        QString startAfter, endAfter;
    };
    const QString y1 = QStringLiteral("2024/01/01"), y2 = QStringLiteral("2024/12/31");
    // The cases follow Next's checks in order: name, then start, then end. In the exchanged case
    // the start lies after the end; the dates are swapped and Next still passes. Equal dates also
    // pass.
    const Case cases[] = {
        {"blanks only", QStringLiteral("   "), y1, y2, QStringLiteral("أدخل اسم الملف"),
         QStringLiteral("TxtFile"), y1, y2},
        {"empty name", QString(), y1, y2, QStringLiteral("أدخل اسم الملف"), QStringLiteral("TxtFile"), y1,
         y2},
        {"no start", QStringLiteral("A"), QString(), y2, QStringLiteral("حدد تاريخ بداية السنة المالية"),
         QStringLiteral("txtStart"), QString(), y2},
        {"no end", QStringLiteral("A"), y1, QString(), QStringLiteral("حدد تاريخ نهاية السنة المالية"),
         QStringLiteral("txtEnd"), y1, QString()},
        {"exchanged", QStringLiteral(" Lead and trail "), y2, y1, QString(), QString(), y1, y2},
        {"equal", QStringLiteral("A"), y1, y1, QString(), QString(), y1, y1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDriver::reset();
        QString tag, name, start, end, focus;
        onPage([&](setup::FrmWizNewFile& p) {
            p.TxtFile->setText(c.name);
            p.txtStart->setDateValue(c.start);
            p.txtEnd->setDateValue(c.end);
            // A refused Next shows exactly one box, so an answer is queued only for those cases.
            if (!c.message.isEmpty()) TestDriver::queueAnswer(vbOK);
            // Resetting the tag means "OK" after the click can only come from an accepted Next.
            p.setTag(QStringLiteral("unset"));
            click(p.CmdNextStep);
            tag = p.tag();
            name = p.fileName();
            start = p.startValue();
            end = p.endValue();
            // The page's focus child (the last control given the focus, active window or not).
            QWidget* w = p.focusWidget();
            // The name box counts when the focus is on its widget or inside it; each date box
            // counts when it contains the focus widget.
            if (w && (w == p.TxtFile->widget() || p.TxtFile->widget()->isAncestorOf(w))) focus = "TxtFile";
            if (w && p.txtStart->isAncestorOf(w)) focus = "txtStart";
            if (w && p.txtEnd->isAncestorOf(w)) focus = "txtEnd";
        });
        if (c.message.isEmpty()) {
            EXPECT_EQ(tag, QStringLiteral("OK"));
            EXPECT_EQ(TestDriver::shown().size(), 0);
        } else {
            EXPECT_EQ(tag, QStringLiteral("unset"));
            ASSERT_EQ(TestDriver::shown().size(), 1);
            EXPECT_EQ(TestDriver::shown()[0].prompt, c.message);
            EXPECT_EQ(TestDriver::shown()[0].buttons,
                      vbOKOnly + vbInformation + vbMsgBoxRight + vbMsgBoxRtlReading);
            EXPECT_EQ(focus, c.focus);
        }
        EXPECT_EQ(name, c.name); // handed on as typed
        // The exchanged case returns 2024/12/31 and 2024/01/01 as start 2024/01/01 and end
        // 2024/12/31.
        EXPECT_EQ(start, c.startAfter);
        EXPECT_EQ(end, c.endAfter);
        // Unloaded after each case, so the next case's page starts from a fresh load rather than
        // the last case's entries.
        setup::newFilePage().unload();
    }
}

TEST_F(WizardNewFileTest, TheEndBoxExchangesAtOnceAndAnEmptiedEndAsksForTheStart)
{
    onPage([](setup::FrmWizNewFile& p) {
        // Defaults: the current calendar year.
        const QString year = QString::number(QDate::currentDate().year());
        EXPECT_EQ(p.startValue(), year + QStringLiteral("/01/01"));
        EXPECT_EQ(p.endValue(), year + QStringLiteral("/12/31"));
        EXPECT_FALSE(p.CmdFinish->enabled());
        EXPECT_TRUE(p.CmdPreStep->enabled());

        // The user changes the end date (the box raises Change; setting DateValue alone does not).
        auto userSetsEnd = [&p](const QString& v) {
            p.txtEnd->setDateValue(v);
            // Raising Change stands for the user's edit; the exchange runs only on this signal.
            emit p.txtEnd->Change();
        };
        p.txtStart->setDateValue(QStringLiteral("2024/06/01"));
        // Setting DateValue alone leaves an end before the start unswapped, as the next check
        // shows.
        p.txtEnd->setDateValue(QStringLiteral("2024/02/01"));
        EXPECT_EQ(p.startValue(), QStringLiteral("2024/06/01"));
        // With Change raised, end 2024/02/01 before start 2024/06/01 swaps the two dates.
        userSetsEnd(QStringLiteral("2024/02/01"));
        EXPECT_EQ(p.startValue(), QStringLiteral("2024/02/01"));
        EXPECT_EQ(p.endValue(), QStringLiteral("2024/06/01"));

        // Emptying the end also swaps: start becomes empty and end takes 2024/02/01. Next then
        // asks for the start, not the end.
        userSetsEnd(QString());
        EXPECT_EQ(p.startValue(), QString());
        EXPECT_EQ(p.endValue(), QStringLiteral("2024/02/01"));
        p.TxtFile->setText(QStringLiteral("A"));
        TestDriver::queueAnswer(vbOK);
        click(p.CmdNextStep);
        EXPECT_EQ(TestDriver::lastShown().prompt, QStringLiteral("حدد تاريخ بداية السنة المالية"));

        // Thirty characters and no more.
        p.TxtFile->setText(QString(40, QLatin1Char('n')));
        EXPECT_EQ(p.fileName().size(), 30);
    });
}

TEST_F(WizardNewFileTest, PreviousThenNextOnTheStartPageShowsTheEntriesAgain)
{
    QString name, start, end;
    TestDriver::onModal(QStringLiteral("FrmWizStart"), [&](Form& f) {
        auto& s = static_cast<setup::FrmWizStart&>(f);
        TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [](Form& f) {
            auto& p = static_cast<setup::FrmWizNewFile&>(f);
            p.TxtFile->setText(QStringLiteral("Kept"));
            p.txtStart->setDateValue(QStringLiteral("2023/04/01"));
            p.txtEnd->setDateValue(QStringLiteral("2024/03/31"));
            // Previous here returns to the start page, which stays visible, and no file has been
            // made yet.
            click(p.CmdPreStep);
        });
        click(s.CmdNextStep);
        EXPECT_TRUE(s.isVisible());
        EXPECT_EQ(mdbFiles(dataFolder()), QStringList());
        // A second handler for the same form, registered after the first was used, serves the
        // page's next showing and reads the kept entries.
        TestDriver::onModal(QStringLiteral("FrmWizNewFile"), [&](Form& f) {
            auto& p = static_cast<setup::FrmWizNewFile&>(f);
            name = p.fileName();
            start = p.startValue();
            end = p.endValue();
            TestDriver::queueAnswer(vbYes);
            click(p.CmdCancel);
        });
        click(s.CmdNextStep);
    });
    wizard.StartWizard();
    EXPECT_EQ(name, QStringLiteral("Kept"));
    EXPECT_EQ(start, QStringLiteral("2023/04/01"));
    EXPECT_EQ(end, QStringLiteral("2024/03/31"));
    EXPECT_EQ(wizard.NewFileCreated, QString());
}

} // namespace
