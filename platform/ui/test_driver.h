// TestDriver: answers message boxes and input boxes from queues, acts on forms that become modal,
// records what was shown, and turns an unanswered modal window into a reported failure, not a hang.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform::ui {

class Form;
class Menu;

// What a message box or input box showed, and how it was answered.
struct ShownBox
{
    enum class Kind { MessageBox, InputBox };
    Kind kind = Kind::MessageBox;
    QString prompt;
    int buttons = 0;     // msgBox flags (0 for input boxes)
    QStringList buttonCaptions; // message boxes: the buttons' captions in their order
    QString title;       // as shown, after the application-title default
    QString defaultText; // input boxes
    int answer = 0;      // msgBox answer; input boxes: vbOK or vbCancel
    QString text;        // input boxes: the text returned
};

// Process-wide switch and queues (they live in this library, so a test process drives windows that
// other shared libraries create). All functions are static and run on the GUI thread.
//
// In test mode:
// - msgBox takes the next queued answer, else asks the message-box handler, else reports a failure
//   and returns the box's dismissing answer (Cancel when it has one, No for Yes/No, Abort for
//   Abort/Retry/Ignore, OK for OK only) at once.
// - inputBox takes the next queued text (or cancel), else reports a failure and returns "" at once.
// - Form::showModal takes the next onModal callback and runs it inside the form's modal loop, after
//   its load and activation; the callback must end by hiding the form (press its OK button, call
//   hide() or unload()). A form still shown when its callback returns is hidden and reported. With
//   no callback queued the form is not shown at all: a failure is reported and showModal returns.
// - Every box is recorded in shown().
// A failure is passed to the failure handler (the test main sets one that fails the running test)
// and kept in failures().
class TestDriver
{
public:
    static void setTestMode(bool on);
    static bool testMode();

    // Answers for the next message boxes, in order (vbYes, vbNo, ...).
    static void queueAnswer(int answer);
    // Texts for the next input boxes; queueInputCancel answers one box with Cancel.
    static void queueInput(const QString& text);
    static void queueInputCancel();
    // Asked when the answer queue is empty; return the answer for the box, or 0 when it has none
    // (the box then counts as unanswered).
    static void setMessageBoxHandler(std::function<int(const ShownBox&)> handler);
    // Asked when the input queue is empty; return false when it has no answer (unanswered), else
    // set ok (false for Cancel) and the text.
    static void setInputBoxHandler(std::function<bool(const ShownBox&, bool& ok, QString& text)> handler);
    static int pendingAnswers();
    static int pendingInputs();

    // Acts on the next form that becomes modal. With a name, a form of another name is a failure
    // (and is closed).
    static void onModal(std::function<void(Form&)> callback);
    static void onModal(const QString& formName, std::function<void(Form&)> callback);
    static int pendingModals();

    // Chooses an item of the next menu that pops up (by name and index, as the item was added);
    // a popup with nothing queued closes without a choice, as a user's click elsewhere would.
    static void queueMenuChoice(const QString& itemName, int index = -1);
    static int pendingMenuChoices();
    // Names of the menus popped up so far.
    static const QStringList& poppedMenus();

    // Live forms: in test mode, a form shown modally with no callback queued runs its own modal loop
    // as it would for a user, and a popup menu with no choice queued pops up; something that acts
    // from the event loop (the host's script) answers them. Boxes still take the queues and
    // handlers. Off by default; reset() leaves it.
    static void setLiveForms(bool on);
    static bool liveForms();

    static const QList<ShownBox>& shown();
    static ShownBox lastShown(); // raises error 5 when nothing was shown
    static void clearShown();

    static void setFailureHandler(std::function<void(const QString&)> handler);
    static std::function<void(const QString&)> failureHandler();
    static const QStringList& failures();
    static void clearFailures();
    // Reports a failure (used by the library; tests may call it too).
    static void fail(const QString& message);

    // Clears queues, handler, records and failures; leaves the mode and the failure handler.
    static void reset();

    // Internal: used by msgBox/inputBox/Form.
    static int answerMessageBox(ShownBox box);
    static QString answerInputBox(ShownBox box, bool* ok);
    static bool takeModal(Form& form, std::function<void(Form&)>* callback);
    static void popupMenu(Menu& menu, Menu* defaultItem);
};

// For one test: resets the driver on entry and exit, and keeps failures to itself instead of passing
// them to the failure handler, so that a test can assert that a failure was reported:
//     ExpectUiFailures guard;
//     msgBox("x");                       // nothing queued
//     EXPECT_EQ(guard.failures().size(), 1);
class ExpectUiFailures
{
public:
    ExpectUiFailures();
    ~ExpectUiFailures();
    ExpectUiFailures(const ExpectUiFailures&) = delete;
    ExpectUiFailures& operator=(const ExpectUiFailures&) = delete;
    const QStringList& failures() const;

private:
    std::function<void(const QString&)> m_previous;
    bool m_previousMode;
};

// Resets the driver and switches test mode on for its life (then back to what it was), so that each
// test starts with empty queues and no leftover records.
class UiTestScope
{
public:
    UiTestScope();
    ~UiTestScope();
    UiTestScope(const UiTestScope&) = delete;
    UiTestScope& operator=(const UiTestScope&) = delete;

private:
    bool m_previousMode;
};

} // namespace platform::ui
