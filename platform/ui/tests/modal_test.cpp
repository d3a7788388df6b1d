// Modal forms and boxes under the test driver: answers from queues, callbacks on modal forms, and
// unanswered windows reported at once instead of hanging; the activation rule.
#include "platform/ui/ui.h"

#include "platform/core/error.h"
#include "testkit/testkit.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace platform::ui;

namespace {

// A dialog that hands back the text of its box through Tag when OK is pressed.
class FrmAsk : public Form
{
public:
    explicit FrmAsk(const QString& name = QStringLiteral("FrmAsk")) : Form(name)
    {
        setClientSize(4200, 1500);
        Text1 = add<TextBox>(QStringLiteral("Text1"));
        Text1->move(120, 120, 3900, 315);
        CmdOk = add<CommandButton>(QStringLiteral("CmdOk"));
        CmdOk->move(2880, 600, 1140, 375);
        CmdOk->setCaption(QStringLiteral("موافق"));
        // OK copies the box's text into the tag and then hides the form. The tests expect hiding
        // to end `showModal`, since afterwards `showModal` has returned and `isVisible()` is
        // false.
        CmdOk->onClick = [this] {
            setTag(Text1->text());
            hide();
        };
        CmdCancel = add<CommandButton>(QStringLiteral("CmdCancel"));
        CmdCancel->move(1620, 600, 1140, 375);
        // Marking this button as cancel makes Escape press it (see the Esc test). Its empty tag is
        // what tells a cancelled answer apart from an earlier value.
        CmdCancel->setCancel(true);
        CmdCancel->onClick = [this] {
            setTag({});
            hide();
        };
    }
    // Each counter is raised in its hook below. The tests compare the two to show that load runs
    // once per load, while activate runs on every show and on some returns from child forms.
    int loads = 0;
    int activations = 0;
    // When set, this hook runs on each activation, after the counter has been raised.
    std::function<void()> whenActivated;
    TextBox* Text1;
    CommandButton* CmdOk;
    CommandButton* CmdCancel;

protected:
    void onLoad() override { ++loads; }
    void onActivate() override
    {
        ++activations;
        if (whenActivated) whenActivated();
    }
};

// Acts on the next modal window as soon as it is up (checked every few milliseconds), for the tests
// that use real boxes; the action must close it.
void whenModalAppears(std::function<void(QWidget*)> act)
{
    // The timer has no parent and deletes itself with `deleteLater` once it has acted. It polls
    // every 5 ms because the caller is blocked inside the box's own loop, and the timer's ticks
    // are delivered from that nested loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        // Ticks before a visible modal widget exists are skipped, so `act` only ever sees a window
        // that is really up.
        if (!w || !w->isVisible()) return;
        // The timer is stopped before `act` runs, so `act` runs once even if closing the window
        // processes events that would otherwise deliver another tick.
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

} // namespace

TEST(Modal, DriverPressesOkOnTheModalForm)
{
    // FrmAsk registers under the default name "FrmAsk", which is the name `TestDriver::onModal`
    // matches against. The tests pass "FrmChild" to get a second instance that the driver routes
    // to a different callback.
    FrmAsk f;
    bool ranInsideLoop = false;
    // A named callback is queued for the next modal form of that name. The driver runs it while
    // `showModal` is blocked, which `ranInsideLoop` proves through three separate checks.
    TestDriver::onModal(QStringLiteral("FrmAsk"), [&](Form& form) {
        auto& ask = static_cast<FrmAsk&>(form);
        ranInsideLoop = ask.inModalLoop() && ask.isVisible() && QApplication::activeModalWidget() == &ask;
        ask.Text1->setText(QStringLiteral("1101"));
        ask.CmdOk->button()->click();
    });
    f.showModal();
    EXPECT_TRUE(ranInsideLoop);
    EXPECT_EQ(f.tag(), QStringLiteral("1101"));
    EXPECT_FALSE(f.isVisible());
    // The first modal show both loads and activates the form exactly once, and the queued callback
    // is used up (`pendingModals` is 0).
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(f.activations, 1);
    EXPECT_EQ(TestDriver::pendingModals(), 0);

    // Shown again: loaded once, activated again.
    TestDriver::onModal([](Form& form) { static_cast<FrmAsk&>(form).CmdCancel->button()->click(); });
    f.showModal();
    // Hiding does not unload, so the second show keeps `loads` at 1 but raises `activations` to 2,
    // and Cancel leaves an empty tag.
    EXPECT_EQ(f.loads, 1);
    EXPECT_EQ(f.activations, 2);
    EXPECT_EQ(f.tag(), QString());
}

TEST(Modal, EscPressesTheCancelButtonAndNeverClosesOtherwise)
{
    FrmAsk f;
    TestDriver::onModal(
        [](Form& form) { QTest::keyClick(static_cast<FrmAsk&>(form).Text1->widget(), Qt::Key_Escape); });
    // The tag is preset so that an empty tag afterwards can only come from Cancel's handler.
    f.setTag(QStringLiteral("before"));
    f.showModal();
    EXPECT_EQ(f.tag(), QString());
}

TEST(Modal, UnansweredModalFormFailsAtOnce)
{
    // The guard collects the failures the driver reports, so the test can count them instead of
    // failing.
    ExpectUiFailures guard;
    FrmAsk f;
    // The failure message names the form, and the driver leaves the form hidden.
    f.showModal(); // nothing queued: returns without waiting for anyone
    ASSERT_EQ(guard.failures().size(), 1);
    EXPECT_TRUE(guard.failures().first().contains(QStringLiteral("FrmAsk")));
    EXPECT_FALSE(f.isVisible());
}

TEST(Modal, CallbackThatLeavesTheFormOpenIsReportedAndTheFormClosed)
{
    ExpectUiFailures guard;
    FrmAsk f;
    // The callback answers nothing. The driver reports the form as "still shown" and closes it
    // itself, so `showModal` still returns.
    TestDriver::onModal([](Form&) {});
    f.showModal();
    ASSERT_EQ(guard.failures().size(), 1);
    EXPECT_TRUE(guard.failures().first().contains(QStringLiteral("still shown")));
    EXPECT_FALSE(f.isVisible());
}

TEST(Modal, FormOfAnotherNameThanExpectedIsReported)
{
    ExpectUiFailures guard;
    FrmAsk f;
    // The callback expects "FrmOther" but "FrmAsk" is shown. The mismatch counts as exactly one
    // failure.
    TestDriver::onModal(QStringLiteral("FrmOther"), [](Form& form) { form.hide(); });
    f.showModal();
    EXPECT_EQ(guard.failures().size(), 1);
}

TEST(MessageBox, AnsweredFromTheQueueAndRecorded)
{
    setAppTitle(QStringLiteral("Tallex"));
    TestDriver::queueAnswer(vbYes);
    // The flags are a sum of constants, and the record keeps that sum unchanged.
    const int flags = vbYesNo + vbQuestion + vbDefaultButton2 + vbMsgBoxRight + vbMsgBoxRtlReading;
    EXPECT_EQ(msgBox(QStringLiteral("هل تريد الاستمرار؟"), flags), vbYes);
    const ShownBox box = TestDriver::lastShown();
    EXPECT_EQ(box.prompt, QStringLiteral("هل تريد الاستمرار؟"));
    EXPECT_EQ(box.buttons, flags);
    EXPECT_EQ(box.title, QStringLiteral("Tallex")); // the application title by default
    EXPECT_EQ(box.answer, vbYes);

    // An explicit title replaces the application title. `shown()` holds both boxes of this test,
    // while `lastShown` holds only the latest.
    TestDriver::queueAnswer(vbOK);
    msgBox(QStringLiteral("x"), vbOKOnly, QStringLiteral("own title"));
    EXPECT_EQ(TestDriver::lastShown().title, QStringLiteral("own title"));
    EXPECT_EQ(TestDriver::shown().size(), 2);
}

TEST(MessageBox, UnansweredBoxFailsQuicklyWithTheDismissingAnswer)
{
    ExpectUiFailures guard;
    struct Case
    {
        int buttons;
        int answer;
    };
    // With nothing queued, each button set gets the answer that dismisses it. That is Cancel where
    // the set has one, otherwise No for YesNo, Abort for AbortRetryIgnore and OK for OKOnly.
    const Case cases[] = {{vbOKOnly, vbOK},          {vbOKCancel, vbCancel}, {vbAbortRetryIgnore, vbAbort},
                          {vbYesNoCancel, vbCancel}, {vbYesNo, vbNo},        {vbRetryCancel, vbCancel}};
    for (const Case& c : cases)
        EXPECT_EQ(msgBox(QStringLiteral("unanswered"), c.buttons), c.answer) << c.buttons;
    // Each of the six calls reports one failure, and the message quotes the prompt.
    EXPECT_EQ(guard.failures().size(), 6);
    EXPECT_TRUE(guard.failures().first().contains(QStringLiteral("unanswered")));
}

TEST(MessageBox, AnswerThatDoesNotFitTheButtonsIsReported)
{
    ExpectUiFailures guard;
    // vbYes is queued, but `msgBox` with no flags is OK-only. The answer does not fit, so it is
    // reported and the call returns vbOK instead.
    TestDriver::queueAnswer(vbYes);
    EXPECT_EQ(msgBox(QStringLiteral("ok only")), vbOK);
    EXPECT_EQ(guard.failures().size(), 1);
}

TEST(MessageBox, HandlerAnswersWhenTheQueueIsEmpty)
{
    // The handler is asked only when the queue is empty. It chooses by the prompt's first letter,
    // so "Abc" gets vbYes and "xyz" gets vbNo.
    TestDriver::setMessageBoxHandler(
        [](const ShownBox& b) { return b.prompt.startsWith(QLatin1Char('A')) ? vbYes : vbNo; });
    EXPECT_EQ(msgBox(QStringLiteral("Abc"), vbYesNo), vbYes);
    EXPECT_EQ(msgBox(QStringLiteral("xyz"), vbYesNo), vbNo);
}

TEST(InputBox, TextsAndCancelFromTheQueue)
{
    // The queued text and the cancel are taken in the order they were queued, one per `inputBox`
    // call.
    TestDriver::queueInput(QStringLiteral("نص"));
    TestDriver::queueInputCancel();
    bool ok = false;
    EXPECT_EQ(inputBox(QStringLiteral("أدخل"), {}, QStringLiteral("def"), &ok), QStringLiteral("نص"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(TestDriver::lastShown().defaultText, QStringLiteral("def"));
    // A cancel gives an empty string, sets `ok` to false and is recorded with the answer vbCancel.
    EXPECT_EQ(inputBox(QStringLiteral("أدخل"), {}, {}, &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(TestDriver::lastShown().answer, vbCancel);

    // The guard is created after both queued entries are used, so only the third, unanswered call
    // adds a failure.
    ExpectUiFailures guard;
    EXPECT_EQ(inputBox(QStringLiteral("nothing queued"), {}, {}, &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(guard.failures().size(), 1);
}

TEST(MessageBox, BoxInsideAModalFormIsAnsweredInItsLoop)
{
    FrmAsk f;
    int answer = 0;
    // OK's handler is replaced so that it opens a box from inside the form's modal loop before
    // hiding the form.
    f.CmdOk->onClick = [&] {
        answer = msgBox(QStringLiteral("حفظ؟"), vbYesNo);
        f.hide();
    };
    // The answer is queued before the form is shown. It is taken by the box that opens during the
    // callback's click.
    TestDriver::queueAnswer(vbNo);
    TestDriver::onModal([](Form& form) { static_cast<FrmAsk&>(form).CmdOk->button()->click(); });
    f.showModal();
    EXPECT_EQ(answer, vbNo);
}

// The real box, outside test mode: closed by a timer as a user would close it.
TEST(MessageBox, RealBoxCarriesTheFlagsAndAnswers)
{
    // With test mode off, `msgBox` shows a real `QMessageBox`. Test mode is switched back on right
    // after the box closes, so the later tests run under the driver again.
    TestDriver::setTestMode(false);
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString defaultText;
    whenModalAppears([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            ADD_FAILURE() << "not a message box";
            // Any other modal window is closed, so `msgBox` cannot wait forever.
            w->close();
            return;
        }
        direction = box->layoutDirection();
        // The direction and the default button's text are read while the box is still open.
        defaultText = box->defaultButton()->text();
        box->button(QMessageBox::No)->click();
    });
    const int answer = msgBox(QStringLiteral("سؤال"), vbYesNo + vbDefaultButton2 + vbMsgBoxRtlReading);
    TestDriver::setTestMode(true);
    EXPECT_EQ(answer, vbNo);
    EXPECT_EQ(direction, Qt::RightToLeft);
    // The '&' is stripped because button texts may carry a mnemonic marker. With YesNo,
    // vbDefaultButton2 makes No the default button.
    EXPECT_EQ(defaultText.remove(QLatin1Char('&')), QStringLiteral("No"));
}

// Activation: a message box closed over a form does not run the form's activation code again; a
// child form of ours does, once it has closed. Real windows, closed by timers.
TEST(Activation, MessageBoxDoesNotActivateAgainButAChildFormDoes)
{
    TestDriver::setTestMode(false);
    FrmAsk parent;
    // Activation arrives through the event loop, so events are processed before counting, giving
    // 1.
    parent.showModeless();
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.activations, 1);

    whenModalAppears([](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w))
            box->button(QMessageBox::Ok)->click();
        else
            w->close();
    });
    // A real message box opened and closed over the parent leaves its activation count at 1.
    msgBox(QStringLiteral("تم"), vbOKOnly);
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.activations, 1);

    whenModalAppears([](QWidget* w) {
        if (auto* box = qobject_cast<QInputDialog*>(w))
            box->reject();
        else
            w->close();
    });
    // A cancelled input dialog does not reactivate the parent either.
    inputBox(QStringLiteral("نص"));
    QCoreApplication::processEvents();
    EXPECT_EQ(parent.activations, 1);

    FrmAsk child(QStringLiteral("FrmChild"));
    // Clicking the child's OK hides it, which ends `child.showModal`.
    whenModalAppears([&](QWidget*) { child.CmdOk->button()->click(); });
    child.showModal();
    EXPECT_EQ(parent.activations, 1); // not yet: it runs once control is back in the event loop
    QCoreApplication::processEvents();
    // After events run, the parent has been activated a second time and the child once.
    EXPECT_EQ(parent.activations, 2);
    EXPECT_EQ(child.activations, 1);
    parent.hide();
    TestDriver::setTestMode(true);
}

TEST(Activation, ChildFormUnderTheDriverActivatesItsParent)
{
    FrmAsk parent;
    FrmAsk child(QStringLiteral("FrmChild"));
    parent.CmdOk->onClick = [&] { child.showModal(); };
    int activationsAfterChild = 0;
    // This callback drives the whole scenario inside the parent's modal loop. It opens and closes
    // the child, lets events run, shows an answered box, and finally cancels the parent.
    TestDriver::onModal(QStringLiteral("FrmAsk"), [&](Form&) {
        parent.CmdOk->button()->click(); // the child's callback runs inside this
        QCoreApplication::processEvents();
        activationsAfterChild = parent.activations;
        TestDriver::queueAnswer(vbOK);
        msgBox(QStringLiteral("over the parent"));
        QCoreApplication::processEvents();
        parent.CmdCancel->button()->click();
    });
    TestDriver::onModal(QStringLiteral("FrmChild"), [](Form& f) { f.hide(); });
    parent.showModal();
    // The count of 2 is one activation from the parent's own show plus one after the child closed.
    EXPECT_EQ(activationsAfterChild, 2);
    EXPECT_EQ(parent.activations, 2); // the message box added none
}

TEST(Activation, UnloadRunsTheHooksAndTheNextShowLoadsAgain)
{
    // `refuse` decides whether the query hook cancels the unload, and `unloads` counts completed
    // unloads.
    struct FrmU : FrmAsk
    {
        int unloads = 0;
        bool refuse = false;
        // The second argument is ignored, so every unload request is decided by `refuse` alone.
        void onQueryUnload(bool& cancel, bool) override { cancel = refuse; }
        void onUnload() override { ++unloads; }
    } f;
    f.showModeless();
    f.refuse = true;
    // A cancelled unload returns false and leaves the form shown and loaded.
    EXPECT_FALSE(f.unload());
    EXPECT_TRUE(f.isVisible());
    f.refuse = false;
    // An accepted unload hides the form, clears its loaded state and runs `onUnload` once.
    EXPECT_TRUE(f.unload());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.isLoaded());
    EXPECT_EQ(f.unloads, 1);
    f.showModeless();
    // Because the form was unloaded, the next show loads it again, making `loads` 2.
    EXPECT_EQ(f.loads, 2);
    f.close(); // the title bar's close button unloads too
    EXPECT_EQ(f.unloads, 2);
    EXPECT_FALSE(f.isLoaded());
}
