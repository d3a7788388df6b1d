// The host's script: answers for the windows, boxes and menus a member shows, one step a line, run
// from the event loop through the control model's names.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace platform::ui {
class Control;
class Form;
} // namespace platform::ui

namespace host {

// One line of a script, split into its verb and arguments.
struct ScriptStep
{
    int line = 0; // 1-based line number in the file
    QString text; // the line as written, without its comment
    QString verb; // box (answer [text the prompt holds]), input, input-cancel, in, set, click, key, pick,
                  // menu, expect, snap, wait
    QStringList args;
};

struct Script
{
    QList<ScriptStep> steps;
    QString error; // non-empty when a line cannot be read; names the line
};

// Reads a script. Words are separated by white space; the last argument of a verb (a value, text,
// item or file) is the rest of the line, trimmed, or a text in double quotes (\" and \\ inside)
// when it must keep spaces at its ends or be empty. "#" starts a comment outside quotes.
Script parseScript(const QString& text);
Script readScriptFile(const QString& path);

// Runs a script against the windows that appear while a member runs. Construct it, start() it,
// call the member, then finish(). Message and input boxes are answered from the script's box and
// input lines (test mode of platform::ui::TestDriver); forms run their own modal loops and are acted
// on from a timer, which goes on inside nested event loops. A step whose window, control or item is
// not there yet is tried again until the timeout, then fails.
//
// The first failure (a step that cannot be done, a window, box or menu that no line answers) ends
// the run: from then on every window is closed unanswered and every box dismissed, so that the
// member returns; if it does not within the timeout, onStuck is called (the host ends the process).
class ScriptRunner : public QObject
{
public:
    explicit ScriptRunner(Script script, int timeoutMs = 10000, QObject* parent = nullptr);
    ~ScriptRunner() override;

    void start();
    // After the member returned: lines left over and answers never used are failures too.
    // Returns the failure message ("" when the whole script ran).
    QString finish();
    bool failed() const { return !m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }
    std::function<void(const QString&)> onStuck;

private:
    enum class Outcome { Done, Posted, NotYet, Failed };
    void tick();
    Outcome tryStep(const ScriptStep& step, QString& reason);
    Outcome act(const ScriptStep& step, QString& reason);
    bool checkUnanswered();
    // Box lines that carry a text: the prompt of the box each answered must hold it.
    void checkBoxTexts();
    const ScriptStep* nextAnsweringStep() const;
    void fail(const QString& message);
    void failAt(const ScriptStep& step, const QString& message);
    void failAtCurrent(const QString& message);
    void closeEverything();
    int answerBox(int buttons, const QString& prompt);
    bool answerInput(bool& ok, QString& text);
    QString lineName(const ScriptStep& step) const;
    platform::ui::Form* findForm(const QString& name) const;
    bool formUsable(platform::ui::Form* form, QString& reason) const;
    platform::ui::Control* findControl(const QString& spec, QString& reason) const;

    Script m_script;
    int m_timeoutMs;
    int m_next = 0;
    int m_lastRun = -1; // index of the last step run
    QPointer<platform::ui::Form> m_form;
    QTimer m_timer;
    QElapsedTimer m_tryClock; // since the current step was first tried
    // A window no line answers, and since when: the window under one that just closed is active
    // for a moment before the program shows the next, so it is reported only if it stays.
    QPointer<QWidget> m_unanswered;
    QElapsedTimer m_unansweredClock;
    bool m_trying = false;
    qint64 m_waitUntil = -1;
    QElapsedTimer m_clock;
    bool m_inTick = false;
    bool m_actionPending = false;
    int m_pendingActionStep = -1;
    QList<int> m_answerSteps; // steps whose answers were queued, in order
    QList<int> m_inputSteps;
    QList<int> m_boxSteps; // box lines in the order their answers were taken
    int m_boxesChecked = 0;
    QString m_failure;
    QElapsedTimer m_failedAt;
    std::function<void(const QString&)> m_previousFailureHandler;
    bool m_previousMode = false;
    bool m_previousLive = false;
    bool m_stuckReported = false;
};

} // namespace host
