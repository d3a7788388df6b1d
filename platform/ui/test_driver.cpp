// TestDriver: the process-wide test mode, answer queues, modal callbacks, records and failures.
#include "test_driver.h"

#include "controls.h"
#include "form.h"
#include "message_box.h"

#include "platform/core/error.h"

#include <QDebug>
#include <QQueue>

namespace platform::ui {

namespace {

// One queued onModal step. takeModal compares formName with the shown form's name, ignoring case,
// before handing out the callback.
struct ModalStep
{
    QString formName; // empty: any form
    std::function<void(Form&)> callback;
};

// One queued input-box answer. When ok is false it stands for Cancel, and answerInputBox returns
// an empty string whatever text is held.
struct InputAnswer
{
    QString text;
    bool ok = true;
};

// A queued popup choice. popupMenu matches it against an item's name, ignoring case, and its exact
// index, so the default -1 only matches items whose index is -1.
struct MenuChoice
{
    QString name;
    int index = -1;
};

// All driver state in one object. reset clears it field by field but leaves testMode, liveForms
// and failureHandler.
struct DriverState
{
    bool testMode = false;
    QQueue<int> answers;
    QQueue<InputAnswer> inputs;
    QQueue<ModalStep> modals;
    QQueue<MenuChoice> menuChoices;
    std::function<int(const ShownBox&)> boxHandler;
    std::function<bool(const ShownBox&, bool&, QString&)> inputHandler;
    bool liveForms = false;
    QList<ShownBox> shown;
    QStringList popped;
    QStringList failures;
    std::function<void(const QString&)> failureHandler;
};

// Function-local static, built on first use and shared by every caller in the process.
DriverState& state()
{
    static DriverState s;
    return s;
}

// The answer that leaves a box without agreeing to anything.
int dismissingAnswer(int buttons)
{
    // The low three bits of the flags pick the button set and higher bits are dropped. For
    // example, a Yes/No box with extra flag bits set still answers vbNo.
    switch (buttons & 7) {
    case vbOKCancel:
    case vbYesNoCancel:
    case vbRetryCancel:
        return vbCancel;
    case vbAbortRetryIgnore:
        return vbAbort;
    case vbYesNo:
        return vbNo;
    default:
        return vbOK;
    }
}

// Checks a queued or handler answer against the same three-bit button set, so an answer for a
// button the box lacks is caught.
bool answerFits(int buttons, int answer)
{
    switch (buttons & 7) {
    case vbOKCancel:
        return answer == vbOK || answer == vbCancel;
    case vbAbortRetryIgnore:
        return answer == vbAbort || answer == vbRetry || answer == vbIgnore;
    case vbYesNoCancel:
        return answer == vbYes || answer == vbNo || answer == vbCancel;
    case vbYesNo:
        return answer == vbYes || answer == vbNo;
    case vbRetryCancel:
        return answer == vbRetry || answer == vbCancel;
    default:
        return answer == vbOK;
    }
}

} // namespace

void TestDriver::setTestMode(bool on)
{
    state().testMode = on;
}

bool TestDriver::testMode()
{
    return state().testMode;
}

void TestDriver::queueAnswer(int answer)
{
    state().answers.enqueue(answer);
}

void TestDriver::queueInput(const QString& text)
{
    state().inputs.enqueue({text, true});
}

void TestDriver::queueInputCancel()
{
    state().inputs.enqueue({QString(), false});
}

void TestDriver::setMessageBoxHandler(std::function<int(const ShownBox&)> handler)
{
    state().boxHandler = std::move(handler);
}

void TestDriver::setInputBoxHandler(std::function<bool(const ShownBox&, bool&, QString&)> handler)
{
    state().inputHandler = std::move(handler);
}

void TestDriver::setLiveForms(bool on)
{
    state().liveForms = on;
}

bool TestDriver::liveForms()
{
    return state().liveForms;
}

int TestDriver::pendingMenuChoices()
{
    return int(state().menuChoices.size());
}

int TestDriver::pendingAnswers()
{
    return int(state().answers.size());
}

int TestDriver::pendingInputs()
{
    return int(state().inputs.size());
}

void TestDriver::onModal(std::function<void(Form&)> callback)
{
    state().modals.enqueue({QString(), std::move(callback)});
}

void TestDriver::onModal(const QString& formName, std::function<void(Form&)> callback)
{
    state().modals.enqueue({formName, std::move(callback)});
}

int TestDriver::pendingModals()
{
    return int(state().modals.size());
}

void TestDriver::queueMenuChoice(const QString& itemName, int index)
{
    state().menuChoices.enqueue({itemName, index});
}

const QStringList& TestDriver::poppedMenus()
{
    return state().popped;
}

const QList<ShownBox>& TestDriver::shown()
{
    return state().shown;
}

ShownBox TestDriver::lastShown()
{
    if (state().shown.isEmpty())
        throw Error(err::InvalidProcedureCall, QStringLiteral("No message box or input box was shown"));
    return state().shown.last();
}

void TestDriver::clearShown()
{
    state().shown.clear();
}

void TestDriver::setFailureHandler(std::function<void(const QString&)> handler)
{
    state().failureHandler = std::move(handler);
}

std::function<void(const QString&)> TestDriver::failureHandler()
{
    return state().failureHandler;
}

const QStringList& TestDriver::failures()
{
    return state().failures;
}

void TestDriver::clearFailures()
{
    state().failures.clear();
}

void TestDriver::fail(const QString& message)
{
    state().failures.append(message);
    // The handler replaces only the warning. failures() records every message either way.
    if (state().failureHandler)
        state().failureHandler(message);
    else
        qWarning().noquote() << "UI test failure:" << message;
}

// The mode, live-forms switch and failure handler survive, so the guards can reset on entry
// without losing the values they saved.
void TestDriver::reset()
{
    DriverState& s = state();
    s.answers.clear();
    s.inputs.clear();
    s.modals.clear();
    s.menuChoices.clear();
    s.boxHandler = nullptr;
    s.inputHandler = nullptr;
    s.shown.clear();
    s.popped.clear();
    s.failures.clear();
}

int TestDriver::answerMessageBox(ShownBox box)
{
    DriverState& s = state();
    // The answer queue wins over the handler, and a handler result of 0 counts as no answer.
    int answer = 0;
    bool have = false;
    if (!s.answers.isEmpty()) {
        answer = s.answers.dequeue();
        have = true;
    } else if (s.boxHandler) {
        answer = s.boxHandler(box);
        have = answer != 0;
    }
    // An unanswered box is still recorded, with its dismissing answer, before the failure is
    // reported, so a failure handler already finds it in shown().
    if (!have) {
        box.answer = dismissingAnswer(box.buttons);
        s.shown.append(box);
        fail(QStringLiteral("Message box shown with no answer queued: \"%1\"").arg(box.prompt));
        return box.answer;
    }
    // A queued answer is used up even when it does not fit. For example, vbYes for an OK/Cancel
    // box is reported, and vbCancel is returned instead.
    if (!answerFits(box.buttons, answer)) {
        box.answer = dismissingAnswer(box.buttons);
        s.shown.append(box);
        fail(QStringLiteral("Answer %1 does not fit the buttons of message box \"%2\" (flags %3)")
                 .arg(answer)
                 .arg(box.prompt)
                 .arg(box.buttons));
        return box.answer;
    }
    box.answer = answer;
    s.shown.append(box);
    return answer;
}

QString TestDriver::answerInputBox(ShownBox box, bool* ok)
{
    DriverState& s = state();
    // The handler is asked only when the queue is empty. If it returns false, control falls
    // through to the empty-queue failure below.
    if (s.inputs.isEmpty() && s.inputHandler) {
        bool accepted = false;
        QString text;
        if (s.inputHandler(box, accepted, text)) {
            box.answer = accepted ? vbOK : vbCancel;
            box.text = accepted ? text : QString();
            s.shown.append(box);
            if (ok) *ok = accepted;
            return box.text;
        }
    }
    if (s.inputs.isEmpty()) {
        box.answer = vbCancel;
        s.shown.append(box);
        fail(QStringLiteral("Input box shown with no text queued: \"%1\"").arg(box.prompt));
        // ok may be null for callers that only want the text.
        if (ok) *ok = false;
        return {};
    }
    const InputAnswer a = s.inputs.dequeue();
    box.answer = a.ok ? vbOK : vbCancel;
    box.text = a.ok ? a.text : QString();
    s.shown.append(box);
    if (ok) *ok = a.ok;
    return box.text;
}

bool TestDriver::takeModal(Form& form, std::function<void(Form&)>* callback)
{
    DriverState& s = state();
    // Returning false tells the caller that no callback was handed out; the failure is already
    // reported.
    if (s.modals.isEmpty()) {
        fail(QStringLiteral("Modal form %1 shown with no test callback queued").arg(form.name()));
        return false;
    }
    // The step is dequeued before the name check, so a mismatched form also uses up that queued
    // callback.
    ModalStep step = s.modals.dequeue();
    if (!step.formName.isEmpty() && step.formName.compare(form.name(), Qt::CaseInsensitive) != 0) {
        fail(QStringLiteral("Modal form %1 shown where %2 was expected").arg(form.name(), step.formName));
        return false;
    }
    *callback = std::move(step.callback);
    return true;
}

// The default item is not used here. The menu's name is recorded even when nothing is queued and
// no item is chosen.
void TestDriver::popupMenu(Menu& menu, Menu*)
{
    DriverState& s = state();
    s.popped.append(menu.name());
    if (s.menuChoices.isEmpty()) return;
    const MenuChoice choice = s.menuChoices.dequeue();
    for (Menu* item : menu.items()) {
        if (item->name().compare(choice.name, Qt::CaseInsensitive) == 0 && item->index() == choice.index) {
            // A hidden or disabled item's click never fires. The choice is still used up.
            if (!item->visible() || !item->enabled()) {
                fail(QStringLiteral("Menu item %1 chosen while hidden or disabled").arg(choice.name));
                return;
            }
            item->fireClick();
            return;
        }
    }
    // Reached when no item matched both name and index. The queued choice has already been
    // consumed.
    fail(QStringLiteral("Menu %1 has no item %2(%3)").arg(menu.name(), choice.name).arg(choice.index));
}

// --- guards ---

namespace {
// Failures collected while an ExpectUiFailures guard lives. It is a static so the captureless
// handler lambda can reach it.
QStringList& expectedFailures()
{
    static QStringList list;
    return list;
}
} // namespace

// The handler and mode are saved before reset and setTestMode run, so the destructor can put back
// exactly what was there.
ExpectUiFailures::ExpectUiFailures()
    : m_previous(TestDriver::failureHandler()), m_previousMode(TestDriver::testMode())
{
    TestDriver::reset();
    TestDriver::setTestMode(true);
    expectedFailures().clear();
    TestDriver::setFailureHandler([](const QString& m) { expectedFailures().append(m); });
}

ExpectUiFailures::~ExpectUiFailures()
{
    // The saved handler and mode come back first. Then reset clears the queues and records the
    // test left behind.
    TestDriver::setFailureHandler(m_previous);
    TestDriver::setTestMode(m_previousMode);
    TestDriver::reset();
}

const QStringList& ExpectUiFailures::failures() const
{
    return expectedFailures();
}

// Unlike ExpectUiFailures, this scope leaves the failure handler in place, so failures still reach
// it.
UiTestScope::UiTestScope() : m_previousMode(TestDriver::testMode())
{
    TestDriver::reset();
    TestDriver::setTestMode(true);
}

UiTestScope::~UiTestScope()
{
    TestDriver::reset();
    TestDriver::setTestMode(m_previousMode);
}

} // namespace platform::ui
