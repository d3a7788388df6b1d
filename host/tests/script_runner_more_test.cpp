// The host's script: a box line may name a text the box it answers must hold, whether its answer
// was queued before the box came or taken when it came; picks gather a multiple choice.
#include "host/host_app.h"
#include "host/script_runner.h"

#include "controls/dates/HijriCalendar.h"
#include "controls/dates/txtDate.h"
#include "controls/dates/txtTime.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "testkit/testkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace ui = platform::ui;
using host::parseScript;
using host::ScriptRunner;

namespace {

// Lets the runner's timer run, so that it queues the box lines it reaches.
void spin(int ms)
{
    // Processes events in 10 ms slices until ms milliseconds have passed, giving the runner's
    // timer the chance to fire before the test blocks in a message box.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// After the answer, quoted text keeps its outer spaces and \" becomes a plain quote, and unquoted
// words are joined into a single argument, "plain words"; an answer such as Maybe is not accepted,
// so the last line fails to parse.
TEST(ScriptBoxText, TheTextIsReadAfterTheAnswer)
{
    const host::Script s =
        parseScript(QStringLiteral("box OK\nbox Yes \"  the file \\\"a\\\" \"\nbox No plain words\n"));
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    ASSERT_EQ(s.steps.size(), 3);
    EXPECT_EQ(s.steps[0].args, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(s.steps[1].args, (QStringList{QStringLiteral("Yes"), QStringLiteral("  the file \"a\" ")}));
    EXPECT_EQ(s.steps[2].args, (QStringList{QStringLiteral("No"), QStringLiteral("plain words")}));
    EXPECT_FALSE(parseScript(QStringLiteral("box Maybe some text")).error.isEmpty());
}

TEST(ScriptBoxText, EachBoxIsCheckedAgainstTheLineThatAnsweredIt)
{
    const struct
    {
        bool queued; // the runner reaches the lines before the boxes come
        const char* script;
        const char* failure; // "" when the run passes
    } cases[] = {
        {false, "box No Open\nbox Yes \"Close it\"\n", ""},
        {true, "box No Open\nbox Yes \"Close it\"\n", ""},
        {false, "box No Open\nbox Yes Shut\n",
         "script line 2 (box Yes Shut): the message box says \"Close it?\""},
        {true, "box No Open\nbox Yes Shut\n",
         "script line 2 (box Yes Shut): the message box says \"Close it?\""},
        {true, "box No Shut\nbox Yes\n", "script line 1 (box No Shut)"},
    };
    // A fresh runner per case, with a 400 ms limit. When queued, a 100 ms spin lets the runner
    // reach both box lines before either box shows; otherwise each box takes its answer as it
    // comes. "Open" passes against "Open the window?" and "Close it" against "Close it?", so the
    // line's text need not be the whole message.
    for (const auto& c : cases) {
        ScriptRunner runner(parseScript(QString::fromUtf8(c.script)), 400);
        runner.start();
        if (c.queued) spin(100);
        const int first = ui::msgBox(QStringLiteral("Open the window?"), ui::vbYesNo);
        const int second = ui::msgBox(QStringLiteral("Close it?"), ui::vbYesNo);
        const QString failure = runner.finish();
        // Both boxes still receive No then Yes when a text does not match; the mismatch surfaces
        // only in the string finish() returns.
        EXPECT_EQ(first, ui::vbNo) << c.script;
        EXPECT_EQ(second, ui::vbYes) << c.script;
        // Only the start of the failure is checked, since the message may run on past the part
        // given in the case.
        if (*c.failure)
            EXPECT_TRUE(failure.startsWith(QString::fromUtf8(c.failure)))
                << c.script << " -> " << failure.toStdString();
        else
            EXPECT_EQ(failure, QString()) << c.script;
    }
}

// List1 is made with true as its third argument and List2 without it. Picking d then b in List1
// leaves indexes 3 and 1 selected, while b then c in List2 leaves only index 2.
TEST(ScriptPick, PicksInAMultipleChoiceListKeepTheEntriesPickedBefore)
{
    ui::Form form(QStringLiteral("FrmPick"));
    form.setClientSize(3000, 2000);
    auto* multi = form.add<ui::ListBox>(QStringLiteral("List1"), {}, true);
    multi->move(120, 120, 1300, 1500);
    for (const char* e : {"a", "b", "c", "d"})
        multi->addItem(QString::fromLatin1(e));
    auto* one = form.add<ui::ListBox>(QStringLiteral("List2"));
    one->move(1500, 120, 1300, 1500);
    for (const char* e : {"a", "b", "c", "d"})
        one->addItem(QString::fromLatin1(e));
    auto* done = form.add<ui::CommandButton>(QStringLiteral("CmdDone"));
    done->move(120, 1650, 1000, 300);
    // Hiding the form is what ends showModal below, and with it the script.
    done->onClick = [&] { form.hide(); };
    ScriptRunner runner(parseScript(QStringLiteral("in FrmPick\npick List1 d\npick List1 b\n"
                                                   "pick List2 b\npick List2 c\nclick CmdDone\n")),
                        2000);
    // The runner is started before showModal blocks, and it drives the form from the event loop
    // that runs inside showModal.
    runner.start();
    form.showModal();
    EXPECT_EQ(runner.finish(), QString());
    EXPECT_EQ(multi->selCount(), 2);
    EXPECT_TRUE(multi->selected(1) && multi->selected(3));
    EXPECT_EQ(one->listIndex(), 2);
    EXPECT_TRUE(one->selected(2) && !one->selected(1));
}

namespace {

// A window with a date box, a time box and a tab strip, as the closing and export windows hold them.
struct FrmDates
{
    // Each test builds a new FrmDates, so a failed line in one run cannot leave changed values in
    // the next.
    FrmDates() : form(QStringLiteral("FrmDates"))
    {
        form.setClientSize(5000, 2500);
        date = dates::placeDateBox(form, QStringLiteral("txtDate1"), 120, 120);
        time = dates::placeTimeBox(form, QStringLiteral("txtTime1"), 1800, 120);
        strip = form.add<ui::TabStrip>(QStringLiteral("TabStrip1"));
        strip->move(120, 600, 4500, 900);
        for (const char* caption : {"الأصناف", "العملاء", "Suppliers"})
            strip->addTab(QString::fromUtf8(caption));
        // Records the selected index on every tab click; the indexes start at 1, so picking the
        // second caption records 2.
        strip->onClick = [this] { clicks << strip->selectedIndex(); };
        done = form.add<ui::CommandButton>(QStringLiteral("CmdDone"));
        done->move(120, 1800, 1000, 400);
        done->onClick = [this] { form.hide(); };
        // These starting values are what the failing set lines must leave untouched.
        date->setDateValue(QStringLiteral("2010/10/10"));
        time->setTimeValue(QStringLiteral("08:15"));
    }
    // Runs a script against the window shown modally; answers the runner's failure.
    QString run(const QString& script)
    {
        // A parse error is only EXPECTed here, so the window is still shown and the test reports
        // the failure instead of hanging.
        const host::Script parsed = parseScript(script);
        EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
        ScriptRunner runner(parsed, 400);
        runner.start();
        form.showModal();
        return runner.finish();
    }
    ui::Form form;
    dates::txtDate* date;
    dates::txtTime* time;
    ui::TabStrip* strip;
    ui::CommandButton* done;
    QList<int> clicks;
};

} // namespace

TEST(ScriptDates, SetTypesIntoDateAndTimeBoxesAndLeavesThemByTheirRules)
{
    // Held for the whole test so that the date box reads and shows Gregorian dates.
    const dates::CalendarSettingGuard gregorian(dates::GregorianCode);
    FrmDates w;
    // set types the text as a user would, and each box applies its own rule: 2024/02/30 is held as
    // 2024/02/29, and 10:75 as 11:00.
    EXPECT_EQ(w.run(QStringLiteral("in FrmDates\n"
                                   "set txtDate1 2024/02/30\n"
                                   "expect txtDate1 2024/02/29\n"
                                   "set txtTime1 10:75\n"
                                   "expect txtTime1 11:00\n"
                                   "click CmdDone\n")),
              QString());
    EXPECT_EQ(w.date->Value(), QStringLiteral("2024/02/29"));
    EXPECT_EQ(w.time->Value(), QStringLiteral("11:00"));

    // Text no one could type into the boxes fails the line and leaves the box as it was.
    for (const char* line : {"set txtDate1 29-02-2024", "set txtTime1 1015"}) {
        FrmDates again;
        const QString failure = again.run(QStringLiteral("in FrmDates\n%1\nclick CmdDone\n").arg(QLatin1String(line)));
        EXPECT_TRUE(failure.startsWith(QStringLiteral("script line 2 (%1)").arg(QLatin1String(line))))
            << failure.toStdString();
        EXPECT_EQ(again.date->Value(), QStringLiteral("2010/10/10"));
        EXPECT_EQ(again.time->Value(), QStringLiteral("08:15"));
    }
}

TEST(ScriptDates, PickChoosesATabStripsTabByNumberOrCaption)
{
    FrmDates w;
    // A tab may be picked by its caption or by its number from 1, and each pick fires the strip's
    // click once.
    EXPECT_EQ(w.run(QStringLiteral("in FrmDates\npick TabStrip1 العملاء\npick TabStrip1 3\npick TabStrip1 1\n"
                                   "click CmdDone\n")),
              QString());
    EXPECT_EQ(w.clicks, (QList<int>{2, 3, 1}));

    // 4 and 0 fall outside tabs 1 to 3, and "Nothing" is no caption; each fails with "has no tab"
    // and the strip stays on tab 1.
    for (const char* line : {"pick TabStrip1 4", "pick TabStrip1 0", "pick TabStrip1 Nothing"}) {
        FrmDates again;
        const QString failure = again.run(QStringLiteral("in FrmDates\n%1\nclick CmdDone\n").arg(QLatin1String(line)));
        EXPECT_TRUE(failure.startsWith(QStringLiteral("script line 2")) && failure.contains(QStringLiteral("has no tab")))
            << failure.toStdString();
        EXPECT_EQ(again.strip->selectedIndex(), 1);
    }
}

// "--then" starts another call, and the words after it are that call's member and arguments. A
// "--then" with nothing after it is an error, and with no "--then" every word after the member
// goes to args.
TEST(HostCommandLine, ThenStartsTheNextCallOfTheSameProcess)
{
    const host::CommandLine cmd = host::parseCommandLine(
        {QStringLiteral("--call"), QStringLiteral("StkrOpenRec"), QStringLiteral("1"),
         QStringLiteral("--then"), QStringLiteral("StkrShowForm"), QStringLiteral("--then"),
         QStringLiteral("StkrCloseRec"), QStringLiteral("1")});
    ASSERT_TRUE(cmd.error.isEmpty()) << cmd.error.toStdString();
    EXPECT_EQ(cmd.member, QStringLiteral("StkrOpenRec"));
    EXPECT_EQ(cmd.args, QStringList{QStringLiteral("1")});
    ASSERT_EQ(cmd.then.size(), 2);
    EXPECT_EQ(cmd.then[0], QStringList{QStringLiteral("StkrShowForm")});
    EXPECT_EQ(cmd.then[1], (QStringList{QStringLiteral("StkrCloseRec"), QStringLiteral("1")}));
    EXPECT_FALSE(
        host::parseCommandLine({QStringLiteral("--call"), QStringLiteral("A"), QStringLiteral("--then")})
            .error.isEmpty());
    EXPECT_TRUE(host::parseCommandLine({QStringLiteral("--call"), QStringLiteral("A"), QStringLiteral("x")})
                    .then.isEmpty());
}
