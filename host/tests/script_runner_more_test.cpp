// The host's script: a box line may name a text the box it answers must hold, whether its answer
// was queued before the box came or taken when it came; picks gather a multiple choice.
#include "host/host_app.h"
#include "host/script_runner.h"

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
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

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
    for (const auto& c : cases) {
        ScriptRunner runner(parseScript(QString::fromUtf8(c.script)), 400);
        runner.start();
        if (c.queued) spin(100);
        const int first = ui::msgBox(QStringLiteral("Open the window?"), ui::vbYesNo);
        const int second = ui::msgBox(QStringLiteral("Close it?"), ui::vbYesNo);
        const QString failure = runner.finish();
        EXPECT_EQ(first, ui::vbNo) << c.script;
        EXPECT_EQ(second, ui::vbYes) << c.script;
        if (*c.failure)
            EXPECT_TRUE(failure.startsWith(QString::fromUtf8(c.failure)))
                << c.script << " -> " << failure.toStdString();
        else
            EXPECT_EQ(failure, QString()) << c.script;
    }
}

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
    done->onClick = [&] { form.hide(); };
    ScriptRunner runner(parseScript(QStringLiteral("in FrmPick\npick List1 d\npick List1 b\n"
                                                   "pick List2 b\npick List2 c\nclick CmdDone\n")),
                        2000);
    runner.start();
    form.showModal();
    EXPECT_EQ(runner.finish(), QString());
    EXPECT_EQ(multi->selCount(), 2);
    EXPECT_TRUE(multi->selected(1) && multi->selected(3));
    EXPECT_EQ(one->listIndex(), 2);
    EXPECT_TRUE(one->selected(2) && !one->selected(1));
}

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
