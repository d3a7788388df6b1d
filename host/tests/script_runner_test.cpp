// The host's script: reading its lines, and running it in-process against a small window that asks
// questions, pops up a menu and opens a second window.
#include "host/script_runner.h"

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/input_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/tree_view.h"
#include "testkit/testkit.h"

#include <QImage>

namespace ui = platform::ui;
using host::parseScript;
using host::ScriptRunner;

namespace {

// A second window, opened modally from the first.
class FrmChild : public ui::Form
{
public:
    // The child's OK stores Text1 in the tag before hiding, so the opener can read it after
    // showModal returns.
    FrmChild() : ui::Form(QStringLiteral("FrmChild"))
    {
        setClientSize(3000, 1200);
        Text1 = add<ui::TextBox>(QStringLiteral("Text1"));
        Text1->move(120, 120, 2700, 315);
        CmdOk = add<ui::CommandButton>(QStringLiteral("CmdOk"));
        CmdOk->move(120, 600, 1200, 400);
        CmdOk->setCaption(QStringLiteral("OK"));
        CmdOk->onClick = [this] {
            setTag(Text1->text());
            hide();
        };
    }
    ui::TextBox* Text1;
    ui::CommandButton* CmdOk;
};

// Each button leaves a caption in Label1 that a script can check, and CmdOk packs Text1, Label1,
// Combo1 and Check1's value into the tag, split by '|', before hiding.
class FrmAsk : public ui::Form
{
public:
    FrmAsk() : ui::Form(QStringLiteral("FrmAsk"))
    {
        setClientSize(6000, 4500);
        // With key preview the form's onKeyDown sees F5 and Esc first, even when a control holds
        // the focus.
        setKeyPreview(true);
        Text1 = add<ui::TextBox>(QStringLiteral("Text1"));
        Text1->move(120, 120, 2700, 315);
        Label1 = add<ui::Label>(QStringLiteral("Label1"));
        Label1->move(3000, 120, 2700, 315);
        Combo1 = add<ui::ComboBox>(QStringLiteral("Combo1"));
        Combo1->move(120, 600, 2700, 315);
        for (const char* s : {"يبدأ بـ", "يتضمن"})
            Combo1->addItem(QString::fromUtf8(s));
        // Check1 is item 2 of a control array, so a script names it Check1(2).
        Check1 = addItem<ui::CheckBox>(QStringLiteral("Check1"), 2);
        Check1->move(3000, 600, 2700, 315);
        Images = add<ui::ImageList>(QStringLiteral("Images"));
        Tree1 = add<ui::TreeView>(QStringLiteral("Tree1"));
        Tree1->move(120, 1080, 5700, 2000);
        Tree1->addRoot(QStringLiteral("R"), QStringLiteral("root"));
        Tree1->add(QStringLiteral("R"), ui::tvwChild, QStringLiteral("R1"), QStringLiteral("one"));
        Tree1->onNodeClick = [this](ui::Node* n) { Label1->setCaption(QStringLiteral("node ") + n->key()); };
        CmdAsk = add<ui::CommandButton>(QStringLiteral("CmdAsk"));
        CmdAsk->move(120, 3300, 1200, 400);
        CmdAsk->onClick = [this] {
            const int a = ui::msgBox(QStringLiteral("Go on?"), ui::vbYesNo);
            Label1->setCaption(a == ui::vbYes ? QStringLiteral("yes") : QStringLiteral("no"));
        };
        CmdName = add<ui::CommandButton>(QStringLiteral("CmdName"));
        CmdName->move(1440, 3300, 1200, 400);
        CmdName->onClick = [this] {
            bool ok = false;
            const QString name = ui::inputBox(QStringLiteral("Name?"), {}, {}, &ok);
            Label1->setCaption(ok ? QStringLiteral("name ") + name : QStringLiteral("no name"));
        };
        CmdChild = add<ui::CommandButton>(QStringLiteral("CmdChild"));
        CmdChild->move(2760, 3300, 1200, 400);
        // The child is shown modally inside the click handler, so the script must switch to "in
        // FrmChild" before that click can return.
        CmdChild->onClick = [this] {
            FrmChild child;
            child.showModal();
            Label1->setCaption(QStringLiteral("child ") + child.tag());
        };
        CmdMenu = add<ui::CommandButton>(QStringLiteral("CmdMenu"));
        CmdMenu->move(4080, 3300, 1200, 400);
        CmdMenu->onClick = [this] { popupMenu(MnuPop); };
        CmdOk = add<ui::CommandButton>(QStringLiteral("CmdOk"));
        CmdOk->move(120, 3840, 1200, 400);
        CmdOk->onClick = [this] {
            // For example, the first runner test yields "نص عربي|node R1|يتضمن|1".
            setTag(Text1->text() + QLatin1Char('|') + Label1->caption() + QLatin1Char('|') + Combo1->text() +
                   QLatin1Char('|') + QString::number(Check1->value()));
            hide();
        };
        MnuPop = add<ui::Menu>(QStringLiteral("MnuPop"));
        MnuPop->setCaption(QStringLiteral("Pop"));
        // Hidden, so the menu shows only through popupMenu from CmdMenu.
        MnuPop->setVisible(false);
        for (int i = 0; i < 2; ++i) {
            // Items 0 and 1 of the MnuItem array under MnuPop; a script picks one with "menu
            // MnuItem 1".
            auto* m = addItem<ui::Menu>(QStringLiteral("MnuItem"), i, MnuPop);
            m->setCaption(QStringLiteral("Item %1").arg(i));
            m->onClick = [this, i] { Label1->setCaption(QStringLiteral("menu %1").arg(i)); };
        }
    }

protected:
    // Setting keyCode to 0 keeps the key from going on to the focused control; F5 acts as a click
    // on OK, and Esc closes the form with the tag "esc".
    void onKeyDown(int& keyCode, int) override
    {
        if (keyCode == ui::vbKeyF5) {
            keyCode = 0;
            CmdOk->fireClick();
        } else if (keyCode == ui::vbKeyEscape) {
            keyCode = 0;
            setTag(QStringLiteral("esc"));
            hide();
        }
    }

public:
    ui::TextBox* Text1;
    ui::Label* Label1;
    ui::ComboBox* Combo1;
    ui::CheckBox* Check1;
    ui::ImageList* Images;
    ui::TreeView* Tree1;
    ui::CommandButton *CmdAsk, *CmdName, *CmdChild, *CmdMenu, *CmdOk;
    ui::Menu* MnuPop;
};

struct ScriptResult
{
    QString result;
    QString failure;
};

// Runs the script while a "member" shows FrmAsk modally and answers its tag.
ScriptResult runScript(const QString& text, int timeoutMs = 400)
{
    const host::Script script = parseScript(text);
    EXPECT_TRUE(script.error.isEmpty()) << script.error.toStdString();
    ScriptResult r;
    ScriptRunner runner(script, timeoutMs);
    bool stuck = false;
    runner.onStuck = [&](const QString&) { stuck = true; };
    runner.start();
    FrmAsk form;
    form.showModal();
    r.result = form.tag();
    r.failure = runner.finish();
    // A stuck report fails the test even when the script itself passed.
    EXPECT_FALSE(stuck);
    return r;
}

} // namespace

TEST(ScriptParse, VerbsArgumentsQuotesAndComments)
{
    const host::Script s = parseScript(QStringLiteral("# a comment\n"
                                                      "box yes\n"
                                                      "\n"
                                                      "input  Ali Hasan  # typed name\n"
                                                      "input \" padded # not a comment \"\n"
                                                      "input \"\"\n"
                                                      "in FrmAsk\n"
                                                      "set Text1 الحساب الأول\n"
                                                      "set Check1(2) 1\n"
                                                      "menu MnuItem 1\n"
                                                      "key F12\n"
                                                      "wait 50\n"));
    ASSERT_TRUE(s.error.isEmpty()) << s.error.toStdString();
    ASSERT_EQ(s.steps.size(), 10);
    EXPECT_EQ(s.steps[0].line, 2);
    EXPECT_EQ(s.steps[0].verb, QStringLiteral("box"));
    EXPECT_EQ(s.steps[1].args, QStringList{QStringLiteral("Ali Hasan")});
    EXPECT_EQ(s.steps[2].args, QStringList{QStringLiteral(" padded # not a comment ")});
    EXPECT_EQ(s.steps[3].args, QStringList{QString()});
    EXPECT_EQ(s.steps[5].args, (QStringList{QStringLiteral("Text1"), QStringLiteral("الحساب الأول")}));
    EXPECT_EQ(s.steps[6].args, (QStringList{QStringLiteral("Check1(2)"), QStringLiteral("1")}));
    EXPECT_EQ(s.steps[7].args, (QStringList{QStringLiteral("MnuItem"), QStringLiteral("1")}));
    EXPECT_EQ(s.steps[9].line, 12);
}

// Each case must give an error that begins with the right line number; a click before any "in"
// line and keys such as F13 or Ctrl are rejected, and the blank line is still counted in the
// last-but-one case.
TEST(ScriptParse, ABadLineIsNamed)
{
    const struct
    {
        const char* script;
        int line;
    } cases[] = {
        {"box Maybe", 1},
        {"in FrmAsk\nclick", 2},
        {"click CmdOk", 1}, // no window chosen yet
        {"in FrmAsk\nkey F13", 2},
        {"in FrmAsk\nkey Ctrl", 2},
        {"wait soon", 1},
        {"in FrmAsk\nmenu MnuItem one", 2},
        {"in FrmAsk\nset Text1 \"unclosed", 2},
        {"in FrmAsk\nset Text1 \"a\" b", 2},
        {"in FrmAsk\nclick Cmd(x)", 2},
        {"in FrmAsk\n\nfrobnicate Text1", 3},
        {"in FrmAsk\nclick CmdOk extra", 2},
    };
    for (const auto& c : cases) {
        const host::Script s = parseScript(QString::fromUtf8(c.script));
        EXPECT_TRUE(s.error.startsWith(QStringLiteral("script line %1 ").arg(c.line)))
            << c.script << " -> " << s.error.toStdString();
    }
}

// Picking R1 fires the node click, so Label1 reads "node R1", and expect on the tree compares the
// selected node's text, "one". F5 reaches the form through key preview and closes it through
// CmdOk.
TEST(ScriptRunner, SetsClicksPicksAndPressesKeysOnAModalWindow)
{
    const ScriptResult r = runScript(QStringLiteral("in FrmAsk\n"
                                                    "set Text1 نص عربي\n"
                                                    "set Combo1 يتضمن\n"
                                                    "set Check1(2) 1\n"
                                                    "pick Tree1 R1\n"
                                                    "expect Label1 node R1\n"
                                                    "expect Tree1 one\n"
                                                    "key F5\n"));
    EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    EXPECT_EQ(r.result, QStringLiteral("نص عربي|node R1|يتضمن|1"));

    const ScriptResult esc = runScript(QStringLiteral("in FrmAsk\nkey Esc\n"));
    EXPECT_TRUE(esc.failure.isEmpty()) << esc.failure.toStdString();
    EXPECT_EQ(esc.result, QStringLiteral("esc"));
}

// The box and input lines come before the clicks that raise them. The quoted " Ali " keeps its
// spaces, giving "name  Ali ", and input-cancel leaves ok false, giving "no name".
TEST(ScriptRunner, BoxesAndInputBoxesTakeTheAnswersGiven)
{
    const ScriptResult no =
        runScript(QStringLiteral("in FrmAsk\nbox No\nclick CmdAsk\nexpect Label1 no\nkey F5\n"));
    EXPECT_TRUE(no.failure.isEmpty()) << no.failure.toStdString();
    EXPECT_EQ(no.result.section(QLatin1Char('|'), 1, 1), QStringLiteral("no"));
    const ScriptResult yes = runScript(QStringLiteral("in FrmAsk\nbox Yes\nclick CmdAsk\nkey F5\n"));
    EXPECT_EQ(yes.result.section(QLatin1Char('|'), 1, 1), QStringLiteral("yes"));

    const ScriptResult named =
        runScript(QStringLiteral("in FrmAsk\ninput \" Ali \"\nclick CmdName\nkey F5\n"));
    EXPECT_EQ(named.result.section(QLatin1Char('|'), 1, 1), QStringLiteral("name  Ali "));
    const ScriptResult cancelled =
        runScript(QStringLiteral("in FrmAsk\ninput-cancel\nclick CmdName\nkey F5\n"));
    EXPECT_EQ(cancelled.result.section(QLatin1Char('|'), 1, 1), QStringLiteral("no name"));
}

// The script follows into the nested child window and back out, then answers the popup menu with
// item 1.
TEST(ScriptRunner, GoesOnInsideASecondWindowAndAPopupMenu)
{
    const ScriptResult r = runScript(QStringLiteral("in FrmAsk\n"
                                                    "click CmdChild\n"
                                                    "in FrmChild\n"
                                                    "set Text1 inner\n"
                                                    "click CmdOk\n"
                                                    "in FrmAsk\n"
                                                    "expect Label1 child inner\n"
                                                    "click CmdMenu\n"
                                                    "menu MnuItem 1\n"
                                                    "expect Label1 menu 1\n"
                                                    "key F5\n"));
    EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    EXPECT_EQ(r.result.section(QLatin1Char('|'), 1, 1), QStringLiteral("menu 1"));
}

// The 6000 x 4500 client size comes out as a 400 x 300 picture, fifteen units to a pixel.
TEST(ScriptRunner, SnapDrawsTheWindow)
{
    testkit::TempDir dir;
    const QString png = dir.file(QStringLiteral("ask.png"));
    const ScriptResult r = runScript(QStringLiteral("in FrmAsk\nsnap %1\nkey Esc\n").arg(png));
    EXPECT_TRUE(r.failure.isEmpty()) << r.failure.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(400, 300));
}

// Each failure must start with the line and its text and contain the given words: a box with no
// answer line, an answer never used ("left over"), a window or popup menu no line answers, or a
// window still open after the last line.
TEST(ScriptRunner, FailuresNameTheLine)
{
    const struct
    {
        const char* script;
        const char* line;
        const char* says;
    } cases[] = {
        {"in FrmAsk\nclick CmdNope\n", "script line 2 (click CmdNope)", "has no control CmdNope"},
        {"in FrmAsk\npick Tree1 R9\n", "script line 2 (pick Tree1 R9)", "no node"},
        {"in FrmAsk\nset Combo1 nothing\n", "script line 2", "no entry"},
        {"in FrmAsk\nexpect Label1 something\n", "script line 2", "shows \"\", not \"something\""},
        {"in FrmAsk\nclick CmdAsk\nkey F5\n", "script line 2 (click CmdAsk)", "no answer"},
        {"in FrmAsk\ninput x\nkey Esc\n", "script line 2 (input x)", "left over"},
        {"in FrmAsk\nkey Esc\nkey Esc\n", "script line 3 (key Esc)", "left over"},
        {"in FrmAsk\nclick CmdChild\nkey Esc\n", "script line 2 (click CmdChild)",
         "window FrmChild appeared and no line answers it"},
        {"in FrmAsk\nclick CmdMenu\nkey Esc\n", "script line 2 (click CmdMenu)", "menu popped up"},
        {"in FrmAsk\nset Text1 x\n", "script line 2", "still waits after the last line"},
        {"in FrmOther\n", "script line 1 (in FrmOther)", "window FrmAsk appeared and no line answers it"},
        {"in FrmAsk\nmenu MnuItem 5\n", "script line 2", "no menu item MnuItem(5)"},
    };
    for (const auto& c : cases) {
        const ScriptResult r = runScript(QString::fromUtf8(c.script));
        EXPECT_TRUE(r.failure.startsWith(QString::fromUtf8(c.line)) &&
                    r.failure.contains(QString::fromUtf8(c.says)))
            << c.script << " -> " << r.failure.toStdString();
    }
}

// The message box comes before any window and before the event loop has run, and it still takes
// the first line's answer; the script then goes on to the window.
TEST(ScriptRunner, ABoxBeforeAnyWindowTakesTheFirstLine)
{
    // The member asks before its window shows and before the event loop has run at all.
    ScriptRunner runner(parseScript(QStringLiteral("box No\nin FrmAsk\nkey Esc\n")), 400);
    runner.start();
    const int answer = ui::msgBox(QStringLiteral("Open the window?"), ui::vbYesNo);
    FrmAsk form;
    form.showModal();
    EXPECT_EQ(runner.finish(), QString());
    EXPECT_EQ(answer, ui::vbNo);
    EXPECT_EQ(form.tag(), QStringLiteral("esc"));
}
