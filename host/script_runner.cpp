// The host's script: reading it, and running its steps from the event loop against the windows,
// boxes and menus a member shows.
#include "host/script_runner.h"

#include "controls/dates/txtDate.h"
#include "controls/dates/txtTime.h"
#include "platform/core/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_guard.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/message_box.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/tree_view.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

namespace host {

namespace ui = platform::ui;

namespace {

// The timer's period: each tick tries the script's next steps, so a step that is not ready yet is
// tried again after about this long.
constexpr int TickMs = 20;
// After the last line, a window still waiting this long has no line left to answer it.
constexpr int LastLineGraceMs = 2000;

// One entry of the key-name table: the name a script line uses, the Qt key, and the text the key
// event carries (empty for keys that type nothing).
struct KeyName
{
    const char* name;
    int key;
    const char* text;
};

const KeyName kKeys[] = {
    {"Enter", Qt::Key_Return, "\r"},    {"Return", Qt::Key_Return, "\r"},
    {"Esc", Qt::Key_Escape, "\x1b"},    {"Escape", Qt::Key_Escape, "\x1b"},
    {"Tab", Qt::Key_Tab, "\t"},         {"Up", Qt::Key_Up, ""},
    {"Down", Qt::Key_Down, ""},         {"Left", Qt::Key_Left, ""},
    {"Right", Qt::Key_Right, ""},       {"Home", Qt::Key_Home, ""},
    {"End", Qt::Key_End, ""},           {"PgUp", Qt::Key_PageUp, ""},
    {"PgDn", Qt::Key_PageDown, ""},     {"PageUp", Qt::Key_PageUp, ""},
    {"PageDown", Qt::Key_PageDown, ""}, {"Del", Qt::Key_Delete, ""},
    {"Delete", Qt::Key_Delete, ""},     {"Backspace", Qt::Key_Backspace, "\b"},
    {"Space", Qt::Key_Space, " "},
};

// A key name as a Qt key and the text it types; false when the name is unknown.
bool keyFromName(const QString& name, int& key, QString& text)
{
    // Names match without regard to case, in table order, and the first match wins.
    for (const KeyName& k : kKeys)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) {
            key = k.key;
            text = QString::fromLatin1(k.text);
            return true;
        }
    // F1 to F12 rely on Qt's function-key codes being consecutive: "F5" gives Key_F1 + 4. These
    // keys carry no text.
    static const QRegularExpression fn(QStringLiteral("^[Ff]([1-9]|1[0-2])$"));
    if (const auto m = fn.match(name); m.hasMatch()) {
        key = Qt::Key_F1 + m.captured(1).toInt() - 1;
        text.clear();
        return true;
    }
    // A single ASCII letter or digit maps into Qt's consecutive Key_0 or Key_A range. Letters take
    // the upper-case key code but keep the text as written, so "b" sends Key_B with text "b".
    if (name.size() == 1 && name[0].isLetterOrNumber() && name[0].unicode() < 128) {
        const QChar c = name[0];
        key = c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_A + (c.toUpper().unicode() - 'A');
        text = name;
        return true;
    }
    return false;
}

// Button names match without regard to case. Zero means the name is not one of these, and
// parseScript treats that as a bad box line.
int answerFromName(const QString& name)
{
    static const QList<std::pair<QString, int>> names{
        {QStringLiteral("OK"), ui::vbOK},         {QStringLiteral("Cancel"), ui::vbCancel},
        {QStringLiteral("Abort"), ui::vbAbort},   {QStringLiteral("Retry"), ui::vbRetry},
        {QStringLiteral("Ignore"), ui::vbIgnore}, {QStringLiteral("Yes"), ui::vbYes},
        {QStringLiteral("No"), ui::vbNo}};
    for (const auto& [n, v] : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return 0;
}

// Splits the rest of a line: one word, or the remainder (quoted or trimmed).
class LineReader
{
public:
    explicit LineReader(const QString& text) : m_text(text) {}
    // Skips spaces, so it moves the read position. rest() relies on this after a closing quote to
    // learn whether anything other than spaces follows.
    bool atEnd()
    {
        skipSpace();
        return m_pos >= m_text.size();
    }
    // A word is a run of non-space characters; at the end of the line it comes back empty, and
    // callers treat that as a missing argument.
    QString word()
    {
        skipSpace();
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace())
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }
    // The rest of the line; ok false for an unclosed quote or text after a closing quote.
    QString rest(bool& ok)
    {
        ok = true;
        skipSpace();
        // Inside quotes, a backslash takes the next character literally, so `"say \"hi\""` yields:
        // say "hi". A backslash that is the last character of the line is kept as it stands.
        if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
            QString out;
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] != u'"') {
                if (m_text[m_pos] == u'\\' && m_pos + 1 < m_text.size()) ++m_pos;
                out += m_text[m_pos++];
            }
            // The text ran out before a closing quote.
            if (m_pos >= m_text.size()) {
                ok = false;
                return {};
            }
            ++m_pos;
            if (!atEnd()) ok = false;
            return out;
        }
        // Unquoted text is only trimmed at its ends, so "set Text1   two words " yields "two
        // words" with its inner space kept.
        const QString out = m_text.mid(m_pos).trimmed();
        m_pos = m_text.size();
        return out;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    QString m_text;
    qsizetype m_pos = 0;
};

// The line without its comment: "#" outside double quotes starts one.
QString withoutComment(const QString& line)
{
    // Inside quotes, a backslash skips the next character, so an escaped quote does not end the
    // quoted part; outside quotes, a backslash is ordinary. `input "a # b" # note` keeps "a # b"
    // and drops the comment.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"') quoted = !quoted;
        if (c == u'#' && !quoted) return line.left(i);
    }
    return line;
}

// "Name(2)" as the name and index of a control array's member; index -1 for a plain name.
bool controlName(const QString& spec, QString& name, int& index)
{
    // The name must look like an identifier, and the index may hold digits only: "Text1(2)" gives
    // Text1 with index 2, "Text1" gives index -1, and "Text1(-1)" is refused.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\((\\d+)\\))?$"));
    const auto m = re.match(spec);
    if (!m.hasMatch()) return false;
    name = m.captured(1);
    index = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    return true;
}

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

// Parsing stops at the first bad line and returns the steps read so far, with the error set. Blank
// and comment-only lines are skipped, but step.line still counts every line of the text from 1.
// Verbs are lower-cased, so they match without regard to case.
Script parseScript(const QString& text)
{
    Script script;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool haveWindow = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        // Drops the carriage return of files with CR LF line ends, so it cannot end up in a step's
        // text.
        if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
        const QString line = withoutComment(raw);
        LineReader r(line);
        if (r.atEnd()) continue;
        ScriptStep step;
        step.line = i + 1;
        step.text = line.trimmed();
        step.verb = r.word().toLower();
        // Each call overwrites the error, so the later checks below test for an empty error first;
        // that way the first complaint about a line is the one reported.
        auto bad = [&](const QString& why) {
            script.error = QStringLiteral("script line %1 (%2): %3").arg(step.line).arg(step.text, why);
        };
        bool ok = true;
        const QString& v = step.verb;
        if (v == QLatin1String("box")) {
            const QString a = r.word();
            if (!answerFromName(a))
                bad(QStringLiteral("the answer must be OK, Cancel, Abort, Retry, Ignore, Yes or No"));
            step.args << a;
            // Optionally, a text the box's prompt must hold.
            if (!r.atEnd()) step.args << r.rest(ok);
        } else if (v == QLatin1String("input")) {
            step.args << r.rest(ok);
        } else if (v == QLatin1String("input-cancel")) {
        } else if (v == QLatin1String("in")) {
            step.args << r.word();
            if (step.args[0].isEmpty()) bad(QStringLiteral("in needs a window's name"));
            // This is checked at parse time, so any "in" line earlier in the text satisfies the
            // later window steps; which window is current is settled only at run time.
            haveWindow = true;
        } else if (v == QLatin1String("set") || v == QLatin1String("pick") || v == QLatin1String("expect")) {
            step.args << r.word();
            step.args << r.rest(ok);
            // For set and pick, an empty value is accepted only when written in quotes: `set Text1
            // ""` clears the box, but a bare `set Text1` is refused. An expect line may compare
            // against empty text without quotes.
            if (step.args[0].isEmpty() || (v != QLatin1String("expect") && r.atEnd() &&
                                           step.args[1].isEmpty() && !line.contains(QLatin1Char('"'))))
                bad(QStringLiteral("%1 needs a control and a value").arg(v));
        } else if (v == QLatin1String("click")) {
            step.args << r.word();
            if (step.args[0].isEmpty()) bad(QStringLiteral("click needs a control"));
        } else if (v == QLatin1String("key")) {
            step.args << r.word();
            int key = 0;
            QString t;
            if (!keyFromName(step.args[0], key, t))
                bad(QStringLiteral("unknown key \"%1\" (F1…F12, Enter, Esc, Tab, Up, Down, Left, Right, "
                                   "Home, End, PgUp, PgDn, Del, Backspace, Space, a letter or digit)")
                        .arg(step.args[0]));
        } else if (v == QLatin1String("menu")) {
            // The item's name, then an optional numeric index for an item of a menu control array.
            step.args << r.word();
            if (!r.atEnd()) {
                const QString index = r.word();
                bool isNumber = false;
                index.toInt(&isNumber);
                if (!isNumber) bad(QStringLiteral("the menu item's index must be a number"));
                step.args << index;
            }
            if (step.args[0].isEmpty()) bad(QStringLiteral("menu needs an item's name"));
        } else if (v == QLatin1String("snap")) {
            step.args << r.rest(ok);
            if (step.args[0].isEmpty()) bad(QStringLiteral("snap needs a file name"));
        } else if (v == QLatin1String("wait")) {
            const QString ms = r.word();
            bool isNumber = false;
            const int n = ms.toInt(&isNumber);
            // Non-numeric or negative values are refused; "wait 500" pauses the script about 500
            // ms without failing.
            if (!isNumber || n < 0) bad(QStringLiteral("wait needs milliseconds"));
            step.args << ms;
        } else {
            bad(QStringLiteral("unknown step \"%1\"").arg(step.verb));
        }
        // A quoting problem is reported only when the verb's own checks found nothing.
        if (script.error.isEmpty() && !ok)
            bad(QStringLiteral("a quoted text is not closed, or text follows it"));
        // Catches words beyond what the verb takes, e.g. "click Command1 now".
        if (script.error.isEmpty() && !r.atEnd()) bad(QStringLiteral("too many words"));
        const bool onWindow = v == QLatin1String("set") || v == QLatin1String("click") ||
                              v == QLatin1String("key") || v == QLatin1String("pick") ||
                              v == QLatin1String("menu") || v == QLatin1String("expect") ||
                              v == QLatin1String("snap");
        if (script.error.isEmpty() && onWindow && !haveWindow)
            bad(QStringLiteral("%1 acts on a window: put an \"in FORMNAME\" line before it").arg(v));
        // Only the spelling of the control name is checked here; whether the window has such a
        // control is found out only when the step runs.
        if (script.error.isEmpty() && (v == QLatin1String("set") || v == QLatin1String("click") ||
                                       v == QLatin1String("pick") || v == QLatin1String("expect"))) {
            QString name;
            int index = -1;
            if (!controlName(step.args[0], name, index))
                bad(QStringLiteral("\"%1\" is no control name").arg(step.args[0]));
        }
        if (!script.error.isEmpty()) return script;
        script.steps.append(step);
    }
    return script;
}

// The file is read as UTF-8. A file that cannot be opened comes back with no steps and the error
// set, just like a script that fails to parse.
Script readScriptFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Script s;
        s.error = QStringLiteral("cannot read the script %1: %2").arg(path, f.errorString());
        return s;
    }
    return parseScript(QString::fromUtf8(f.readAll()));
}

// --- running ---

ScriptRunner::ScriptRunner(Script script, int timeoutMs, QObject* parent)
    : QObject(parent), m_script(std::move(script)), m_timeoutMs(timeoutMs)
{
    // The timer is wired up here but runs only after start().
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

// m_clock becomes valid only in start(), so the driver's earlier settings are restored only when
// start() replaced them.
ScriptRunner::~ScriptRunner()
{
    m_timer.stop();
    if (m_clock.isValid()) {
        ui::TestDriver::reset();
        ui::TestDriver::setFailureHandler(m_previousFailureHandler);
        ui::TestDriver::setLiveForms(m_previousLive);
        ui::TestDriver::setTestMode(m_previousMode);
    }
}

// Saves the driver's test mode, live-forms flag and failure handler for the destructor, then
// routes failures and message and input boxes to this runner. It must run before the member is
// called, so that boxes the member raises are answered by the script.
void ScriptRunner::start()
{
    m_previousMode = ui::TestDriver::testMode();
    m_previousLive = ui::TestDriver::liveForms();
    m_previousFailureHandler = ui::TestDriver::failureHandler();
    ui::TestDriver::reset();
    ui::TestDriver::setTestMode(true);
    ui::TestDriver::setLiveForms(true);
    ui::TestDriver::setFailureHandler([this](const QString& message) { failAtCurrent(message); });
    ui::TestDriver::setMessageBoxHandler(
        [this](const ui::ShownBox& b) { return answerBox(b.buttons, b.prompt); });
    ui::TestDriver::setInputBoxHandler(
        [this](const ui::ShownBox&, bool& ok, QString& text) { return answerInput(ok, text); });
    m_clock.start();
    m_timer.start();
}

QString ScriptRunner::lineName(const ScriptStep& step) const
{
    return QStringLiteral("script line %1 (%2)").arg(step.line).arg(step.text);
}

// The first failure wins. m_failedAt starts the clock that tick uses to report a run still going
// after the timeout.
void ScriptRunner::fail(const QString& message)
{
    if (failed()) return;
    m_failure = message;
    m_failedAt.start();
}

void ScriptRunner::failAt(const ScriptStep& step, const QString& message)
{
    fail(lineName(step) + QStringLiteral(": ") + message);
}

void ScriptRunner::failAtCurrent(const QString& message)
{
    // The line that ran last raised what went wrong; before any line, the one about to run.
    if (m_lastRun >= 0)
        failAt(m_script.steps[m_lastRun], message);
    else if (m_next < m_script.steps.size())
        failAt(m_script.steps[m_next], message);
    else
        fail(message);
}

// Takes the next line only if it is a box line; otherwise it answers 0. The index goes into
// m_boxSteps, which checkBoxTexts uses to pair each shown box with the line that answered it.
int ScriptRunner::answerBox(int, const QString&)
{
    // A box raised before the timer reached the script's box line takes that line at once.
    if (failed() || m_next >= m_script.steps.size()) return 0;
    const ScriptStep& step = m_script.steps[m_next];
    if (step.verb != QLatin1String("box")) return 0;
    m_boxSteps.append(m_next);
    m_lastRun = m_next++;
    m_trying = false;
    return answerFromName(step.args[0]);
}

// Same as answerBox, for input boxes: an input line supplies its text with ok true, and
// input-cancel gives ok false with empty text. Any other next line returns false and leaves ok and
// text untouched.
bool ScriptRunner::answerInput(bool& ok, QString& text)
{
    if (failed() || m_next >= m_script.steps.size()) return false;
    const ScriptStep& step = m_script.steps[m_next];
    if (step.verb == QLatin1String("input")) {
        ok = true;
        text = step.args[0];
    } else if (step.verb == QLatin1String("input-cancel")) {
        ok = false;
        text.clear();
    } else {
        return false;
    }
    m_lastRun = m_next++;
    m_trying = false;
    return true;
}

// Gives the next line that acts on a window. Answer lines and waits are passed over because they
// do not deal with a shown window themselves. checkUnanswered uses this to decide whether an open
// popup or window has a line waiting for it.
const ScriptStep* ScriptRunner::nextAnsweringStep() const
{
    for (int i = m_next; i < m_script.steps.size(); ++i) {
        const QString& v = m_script.steps[i].verb;
        if (v == QLatin1String("box") || v == QLatin1String("input") || v == QLatin1String("input-cancel") ||
            v == QLatin1String("wait"))
            continue;
        return &m_script.steps[i];
    }
    return nullptr;
}

// Considers only visible top-level windows of the Form type, with the name compared without regard
// to case.
ui::Form* ScriptRunner::findForm(const QString& name) const
{
    ui::Form* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* f = qobject_cast<ui::Form*>(w);
        if (!f || !f->isVisible() || f->name().compare(name, Qt::CaseInsensitive) != 0) continue;
        // The one on top when several are shown: the active modal one, else the last found.
        if (f == QApplication::activeModalWidget()) return f;
        found = f;
    }
    return found;
}

// A form is usable only while it is shown and no other modal window is active in front of it; the
// reason names that modal window by its objectName.
bool ScriptRunner::formUsable(ui::Form* form, QString& reason) const
{
    if (!form || !form->isVisible()) {
        reason = QStringLiteral("window %1 is not shown").arg(form ? form->name() : QStringLiteral("(gone)"));
        return false;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != form) {
        reason = QStringLiteral("window %1 is behind window %2").arg(form->name(), modal->objectName());
        return false;
    }
    return true;
}

// The parse result is ignored because parseScript already checked the spelling for every set,
// click, pick and expect line, which are the only steps that reach here.
ui::Control* ScriptRunner::findControl(const QString& spec, QString& reason) const
{
    QString name;
    int index = -1;
    controlName(spec, name, index);
    ui::Control* c = m_form ? m_form->control(name, index) : nullptr;
    if (!c)
        reason = QStringLiteral("window %1 has no control %2").arg(m_form ? m_form->name() : QString(), spec);
    return c;
}

// The guard makes a tick that arrives inside a nested event loop (a modal window a step opened)
// return at once, as does any tick while a posted action has not run yet. Reset clears m_inTick on
// every way out.
void ScriptRunner::tick()
{
    if (m_inTick || m_actionPending) return;
    m_inTick = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inTick};

    // Box prompts are checked first, so a wrong prompt fails the run even if the steps have moved
    // past that box line.
    checkBoxTexts();
    // After a failure, every tick closes one popup or modal window so the member can unwind. If it
    // is still running once the timeout has passed, onStuck is called, only once.
    if (failed()) {
        closeEverything();
        if (m_failedAt.elapsed() > m_timeoutMs && !m_stuckReported && onStuck) {
            m_stuckReported = true;
            onStuck(m_failure);
        }
        return;
    }
    if (checkUnanswered()) return;

    // Runs as many steps as are ready within one tick. It stops at a step that is not ready, at a
    // failure, or after posting an action, because that action must run before the next step.
    while (m_next < m_script.steps.size()) {
        const ScriptStep& step = m_script.steps[m_next];
        if (!m_trying) {
            m_trying = true;
            m_tryClock.start();
        }
        QString reason;
        const Outcome o = tryStep(step, reason);
        if (o == Outcome::NotYet) {
            // A step that is not ready is tried again on every tick until the timeout passes, and
            // then fails with its latest reason. Waits are exempt because they are not ready by
            // design. A 10000 ms timeout reads "(tried for 10 s)".
            if (step.verb != QLatin1String("wait") && m_tryClock.elapsed() > m_timeoutMs)
                failAt(step, reason + QStringLiteral(" (tried for %1 s)").arg(m_timeoutMs / 1000.0));
            return;
        }
        if (o == Outcome::Failed) {
            failAt(step, reason);
            return;
        }
        // Clearing m_waitUntil lets the next wait line start its own countdown.
        m_lastRun = m_next++;
        m_trying = false;
        m_waitUntil = -1;
        if (o == Outcome::Posted) return;
    }
}

// Returns true when this tick must not run any steps.
bool ScriptRunner::checkUnanswered()
{
    const ScriptStep* next = nextAnsweringStep();
    auto report = [&](const QString& what) { failAtCurrent(what); };
    // An open popup menu is left alone only when the next acting line is a menu line; otherwise
    // the run fails.
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (!next || next->verb != QLatin1String("menu")) {
            report(QStringLiteral("a menu popped up and no line answers it"));
            return true;
        }
        return false;
    }
    QWidget* modal = QApplication::activeModalWidget();
    // Forgets the tracked unanswered window once no modal window is shown or the modal window is
    // the current form.
    if (!modal || !modal->isVisible() || modal == m_form) m_unanswered = nullptr;
    if (!modal || !modal->isVisible()) return false;
    if (modal == m_form) {
        // Every line has run and the window still waits: nothing is left to answer it.
        if (m_next >= m_script.steps.size()) {
            if (!m_trying) {
                m_trying = true;
                m_tryClock.start();
            }
            // The grace time is the smaller of the timeout and two seconds: a 500 ms timeout waits
            // 500 ms. This reuses tick's m_trying and m_tryClock because no step is in progress at
            // that point.
            if (m_tryClock.elapsed() > qMin(m_timeoutMs, LastLineGraceMs)) {
                report(QStringLiteral("window %1 still waits after the last line").arg(m_form->name()));
                return true;
            }
        }
        return false;
    }
    // A modal form that the next in line names will be taken over by that line, so the steps go
    // on.
    auto* form = qobject_cast<ui::Form*>(modal);
    if (form && next && next->verb == QLatin1String("in") &&
        next->args[0].compare(form->name(), Qt::CaseInsensitive) == 0) {
        m_unanswered = nullptr;
        return false;
    }
    // Timing starts when a new modal window is first seen, and steps are held back for the grace
    // time. After that the window is reported by its name, or by its class name when it has none.
    if (m_unanswered != modal) {
        m_unanswered = modal;
        m_unansweredClock.start();
    }
    if (m_unansweredClock.elapsed() < LastLineGraceMs) return true; // no step runs meanwhile
    const QString name = form ? form->name() : modal->objectName();
    report(QStringLiteral("window %1 appeared and no line answers it")
               .arg(name.isEmpty() ? QString::fromLatin1(modal->metaObject()->className()) : name));
    return true;
}

// Closes only the topmost window: a popup first, otherwise the active modal window. Because it is
// called on every tick after a failure, nested windows close one per tick.
void ScriptRunner::closeEverything()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    if (auto* f = qobject_cast<ui::Form*>(w)) {
        // As the title bar's close button would; a window that refuses is hidden.
        if (!f->close()) f->hide();
    } else if (auto* d = qobject_cast<QDialog*>(w)) {
        d->reject();
    } else {
        w->close();
    }
}

// Answer lines queue their answer with the driver before any box appears and note their index:
// m_answerSteps and m_inputSteps let finish name an unused answer, and m_boxSteps orders the
// prompt checks.
ScriptRunner::Outcome ScriptRunner::tryStep(const ScriptStep& step, QString& reason)
{
    const QString& v = step.verb;
    if (v == QLatin1String("box")) {
        ui::TestDriver::queueAnswer(answerFromName(step.args[0]));
        m_answerSteps.append(m_next);
        m_boxSteps.append(m_next);
        return Outcome::Done;
    }
    if (v == QLatin1String("input")) {
        ui::TestDriver::queueInput(step.args[0]);
        m_inputSteps.append(m_next);
        return Outcome::Done;
    }
    if (v == QLatin1String("input-cancel")) {
        ui::TestDriver::queueInputCancel();
        m_inputSteps.append(m_next);
        return Outcome::Done;
    }
    if (v == QLatin1String("wait")) {
        // The deadline is set on the first try, on the runner's clock: "wait 300" first tried at
        // 1200 ms is done from 1500 ms on.
        if (m_waitUntil < 0) m_waitUntil = m_clock.elapsed() + step.args[0].toInt();
        return m_clock.elapsed() >= m_waitUntil ? Outcome::Done : Outcome::NotYet;
    }
    // An in line waits until the named form is shown and not behind another modal window, then
    // makes it the form the following lines act on.
    if (v == QLatin1String("in")) {
        ui::Form* f = findForm(step.args[0]);
        if (!f || !formUsable(f, reason)) {
            if (!f) reason = QStringLiteral("window %1 is not shown").arg(step.args[0]);
            return Outcome::NotYet;
        }
        m_form = f;
        return Outcome::Done;
    }
    // Every other verb needs the current form to still be usable.
    if (!formUsable(m_form, reason)) return Outcome::NotYet;
    return act(step, reason);
}

namespace {

// Whether a user could reach the control now.
bool reachable(ui::Control* c, ui::Form* form, QString& reason)
{
    // Checks both the control's own flags and its widget's; isVisibleTo(form) also catches a
    // widget inside a hidden container.
    if (!c->visible() || (c->widget() && !c->widget()->isVisibleTo(form))) {
        reason = QStringLiteral("control %1 is hidden").arg(c->name());
        return false;
    }
    if (!c->enabled() || (c->widget() && !c->widget()->isEnabled())) {
        reason = QStringLiteral("control %1 is disabled").arg(c->name());
        return false;
    }
    return true;
}

// Exact, case-sensitive match against the entries; the first match wins, and -1 is also the answer
// for controls that are neither a combo box nor a list box.
int findEntry(ui::Control* c, const QString& text)
{
    if (auto* combo = qobject_cast<ui::ComboBox*>(c)) {
        for (int i = 0; i < combo->listCount(); ++i)
            if (combo->list(i) == text) return i;
    } else if (auto* list = qobject_cast<ui::ListBox*>(c)) {
        for (int i = 0; i < list->listCount(); ++i)
            if (list->list(i) == text) return i;
    }
    return -1;
}

void setEntry(ui::Control* c, int i)
{
    if (auto* combo = qobject_cast<ui::ComboBox*>(c))
        combo->setListIndex(i);
    else if (auto* list = qobject_cast<ui::ListBox*>(c)) {
        // A multiple-choice or check-box list takes the entry into its choice, as a user's click
        // does, and keeps the entries chosen before (moving the current entry alone would clear
        // them in a multiple-choice list).
        QList<int> kept;
        if (list->listWidget()->selectionMode() == QAbstractItemView::MultiSelection)
            for (int k = 0; k < list->listCount(); ++k)
                if (list->selected(k)) kept.append(k);
        list->setListIndex(i);
        for (int k : kept)
            if (!list->selected(k)) list->setSelected(k, true);
        if (!list->selected(i)) list->setSelected(i, true);
    }
}

// The date box or time box a control of the window holds, or none.
dates::txtDate* dateBoxOf(ui::Control* c)
{
    auto* custom = qobject_cast<ui::CustomControl*>(c);
    return custom ? qobject_cast<dates::txtDate*>(custom->widget()) : nullptr;
}

dates::txtTime* timeBoxOf(ui::Control* c)
{
    auto* custom = qobject_cast<ui::CustomControl*>(c);
    return custom ? qobject_cast<dates::txtTime*>(custom->widget()) : nullptr;
}

// has is false only for a control with neither text nor a caption; expect reports that as a
// failure. A tree gives its selected node's text, or empty text (with has true) when no node is
// selected.
QString controlText(ui::Control* c, bool& has)
{
    has = true;
    // A date or time box reads as the value the window takes from it.
    if (dates::txtDate* date = dateBoxOf(c)) return date->Value();
    if (dates::txtTime* time = timeBoxOf(c)) return time->Value();
    if (auto* tree = qobject_cast<ui::TreeView*>(c)) {
        ui::Node* n = tree->selectedItem();
        return n ? n->text() : QString();
    }
    if (c->hasText()) return c->text();
    if (c->hasCaption()) return c->caption();
    has = false;
    return {};
}

} // namespace

ScriptRunner::Outcome ScriptRunner::act(const ScriptStep& step, QString& reason)
{
    const QString& v = step.verb;
    // Held as a QPointer, so the posted action is dropped if the form is destroyed before it runs.
    QPointer<ui::Form> form = m_form;
    // Acting steps run from a posted call, so that a window they open runs its own loop while this
    // runner goes on from its timer inside it.
    auto post = [this, form, index = m_next](std::function<void()> action) {
        // m_actionPending keeps tick from running further steps until the action has run, and
        // m_pendingActionStep lets finish name the line if the member returns first.
        m_actionPending = true;
        m_pendingActionStep = index;
        QTimer::singleShot(0, this, [this, form, action = std::move(action)] {
            m_actionPending = false;
            m_pendingActionStep = -1;
            // The action is dropped if the form is gone or the run failed meanwhile; otherwise it
            // runs through ui::runEventHandler.
            if (!form || failed()) return;
            ui::runEventHandler(action);
        });
        return Outcome::Posted;
    };

    // Snap runs at once instead of being posted, so the picture shows the window as it is when the
    // line is reached.
    if (v == QLatin1String("snap")) {
        if (!ui::grabToPng(m_form, step.args[0])) {
            reason = QStringLiteral("could not write %1").arg(step.args[0]);
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    if (v == QLatin1String("key")) {
        int key = 0;
        QString text;
        // The key name was already checked at parse time.
        keyFromName(step.args[0], key, text);
        return post([form, key, text] {
            QWidget* target = QApplication::focusWidget();
            // The focused widget gets the keys only if it lies inside the current form; otherwise
            // the form itself does.
            if (!target || !(target == form || form->isAncestorOf(target))) target = form;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            if (target) QCoreApplication::sendEvent(target, &release);
        });
    }
    if (v == QLatin1String("menu")) {
        const int index = step.args.size() > 1 ? step.args[1].toInt() : -1;
        auto* item = qobject_cast<ui::Menu*>(m_form->control(step.args[0], index));
        const QString spec =
            index >= 0 ? QStringLiteral("%1(%2)").arg(step.args[0]).arg(index) : step.args[0];
        if (!item) {
            reason = QStringLiteral("window %1 has no menu item %2").arg(m_form->name(), spec);
            return Outcome::NotYet;
        }
        if (!item->visible() || !item->enabled()) {
            reason = QStringLiteral("menu item %1 is hidden or disabled").arg(spec);
            return Outcome::NotYet;
        }
        // With a popup open, the item must be one of the popup's actions. It is chosen by making
        // it the active action and sending Return to the popup.
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (!popup->actions().contains(item->action())) {
                reason = QStringLiteral("the open menu has no item %1").arg(spec);
                return Outcome::NotYet;
            }
            QPointer<QMenu> menu = popup;
            QPointer<ui::Menu> chosen = item;
            // Chosen as a user chooses it: the menu closes, then the item runs.
            return post([menu, chosen] {
                if (!menu || !chosen) return;
                menu->setActiveAction(chosen->action());
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &press);
            });
        }
        // No menu is open: an item of a title on the window's menu bar.
        for (ui::Menu* m = item; m; m = m->parentMenu())
            if (!m->visible() || !m->enabled()) {
                reason = QStringLiteral("menu item %1 is not on a menu that is shown").arg(spec);
                return Outcome::NotYet;
            }
        if (!item->parentMenu()) {
            reason = QStringLiteral("menu item %1 is not on a menu that is shown").arg(spec);
            return Outcome::NotYet;
        }
        QPointer<ui::Menu> chosen = item;
        return post([chosen] {
            if (chosen) chosen->action()->trigger();
        });
    }

    ui::Control* c = findControl(step.args[0], reason);
    if (!c) return Outcome::NotYet;

    // Expect compares at once and fails instead of retrying. The comparison is exact and
    // case-sensitive.
    if (v == QLatin1String("expect")) {
        bool has = false;
        const QString actual = controlText(c, has);
        if (!has) {
            reason = QStringLiteral("control %1 has no text").arg(step.args[0]);
            return Outcome::Failed;
        }
        if (actual != step.args[1]) {
            reason = QStringLiteral("control %1 shows %2, not %3")
                         .arg(step.args[0], quoted(actual), quoted(step.args[1]));
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
    // All remaining steps wait until the control is both visible and enabled.
    if (!reachable(c, m_form, reason)) return Outcome::NotYet;
    const QString value = step.args.value(1);
    QPointer<ui::Control> target = c;

    if (v == QLatin1String("click")) {
        return post([target] {
            if (!target) return;
            // A button is clicked through its widget. A check box goes to 0 from 1 and to 1 from
            // anything else, so 2 becomes 1. An option button is switched on. Any other control
            // gets fireClick.
            if (auto* b = qobject_cast<ui::CommandButton*>(target))
                b->button()->click();
            else if (auto* cb = qobject_cast<ui::CheckBox*>(target))
                cb->setValue(cb->value() == 1 ? 0 : 1);
            else if (auto* ob = qobject_cast<ui::OptionButton*>(target))
                ob->setValue(true);
            else
                target->fireClick();
        });
    }
    if (v == QLatin1String("set")) {
        // A check box takes 0 or False, 1 or True, or 2; any other value fails at once without
        // retrying.
        if (auto* cb = qobject_cast<ui::CheckBox*>(c)) {
            int n = -1;
            if (value == QLatin1String("0") ||
                value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                n = 0;
            else if (value == QLatin1String("1") ||
                     value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                n = 1;
            else if (value == QLatin1String("2"))
                n = 2;
            if (n < 0) {
                reason = QStringLiteral("a check box takes 0, 1, 2, True or False");
                return Outcome::Failed;
            }
            return post([cb = QPointer<ui::CheckBox>(cb), n] {
                if (cb) cb->setValue(n);
            });
        }
        if (auto* ob = qobject_cast<ui::OptionButton*>(c)) {
            // An option button is switched on by "1", "-1" or True; any other value, "0" included,
            // switches it off.
            const bool on = value == QLatin1String("1") || value == QLatin1String("-1") ||
                            value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
            return post([ob = QPointer<ui::OptionButton>(ob), on] {
                if (ob) ob->setValue(on);
            });
        }
        // An exact entry is selected. An editable combo box takes an unknown text as typed.
        // Otherwise the step waits, since the list may still be filling.
        if (qobject_cast<ui::ComboBox*>(c) || qobject_cast<ui::ListBox*>(c)) {
            const int i = findEntry(c, value);
            auto* combo = qobject_cast<ui::ComboBox*>(c);
            const bool editable = combo && combo->comboBox()->isEditable();
            if (i < 0 && !editable) {
                reason = QStringLiteral("control %1 has no entry %2").arg(step.args[0], quoted(value));
                return Outcome::NotYet;
            }
            return post([target, i, value] {
                if (!target) return;
                if (i >= 0)
                    setEntry(target, i);
                else
                    target->setText(value);
            });
        }
        // Date and time boxes: typed into their own boxes, each left by its own rules.
        if (dates::txtDate* date = dateBoxOf(c)) {
            // The format is checked before posting, so a bad value fails at once instead of
            // waiting.
            if (!dates::txtDate::canTypeDate(value)) {
                reason = QStringLiteral("a date box takes YYYY/MM/DD or \"\"");
                return Outcome::Failed;
            }
            return post([date = QPointer<dates::txtDate>(date), value] {
                if (date) date->typeDate(value);
            });
        }
        if (dates::txtTime* time = timeBoxOf(c)) {
            if (!dates::txtTime::canTypeTime(value)) {
                reason = QStringLiteral("a time box takes HH:MM or \"\"");
                return Outcome::Failed;
            }
            return post([time = QPointer<dates::txtTime>(time), value] {
                if (time) time->typeTime(value);
            });
        }
        // Every other control must be one that holds text.
        if (!c->hasText()) {
            reason = QStringLiteral("control %1 (%2) takes no text").arg(step.args[0], c->kind());
            return Outcome::Failed;
        }
        return post([target, value] {
            if (!target) return;
            // Typed as a user types: the box takes the focus first.
            try {
                target->setFocus();
            } catch (const platform::Error&) {
            }
            target->setText(value);
        });
    }
    if (v == QLatin1String("pick")) {
        if (auto* tree = qobject_cast<ui::TreeView*>(c)) {
            // The node is looked up now to decide whether to wait, and again when the action runs,
            // because it may have been removed in between.
            ui::Node* node = tree->find(value);
            if (!node) {
                reason = QStringLiteral("tree %1 has no node %2").arg(step.args[0], quoted(value));
                return Outcome::NotYet;
            }
            const QString key = value;
            return post([tree = QPointer<ui::TreeView>(tree), key] {
                if (!tree) return;
                ui::Node* n = tree->find(key);
                if (!n) return;
                // As a click on the node: shown, chosen, then the tree's NodeClick.
                n->ensureVisible();
                tree->setSelectedItem(n);
                if (tree->onNodeClick) tree->onNodeClick(n);
            });
        }
        if (qobject_cast<ui::ComboBox*>(c) || qobject_cast<ui::ListBox*>(c)) {
            const int i = findEntry(c, value);
            if (i < 0) {
                reason = QStringLiteral("control %1 has no entry %2").arg(step.args[0], quoted(value));
                return Outcome::NotYet;
            }
            return post([target, i] {
                if (target) setEntry(target, i);
            });
        }
        // A caption match is tried first, then a 0-based number: "2" picks the third page unless
        // some page's caption is "2". An unknown page fails at once.
        if (auto* tabs = qobject_cast<ui::SSTab*>(c)) {
            // A page by its number or its caption, as a click on its tab.
            int page = -1;
            for (int t = 0; t < tabs->tabs() && page < 0; ++t)
                if (tabs->tabCaption(t) == value) page = t;
            bool isNumber = false;
            const int n = value.toInt(&isNumber);
            if (page < 0 && isNumber && n >= 0 && n < tabs->tabs()) page = n;
            if (page < 0) {
                reason = QStringLiteral("tab control %1 has no page %2").arg(step.args[0], quoted(value));
                return Outcome::Failed;
            }
            return post([tabs = QPointer<ui::SSTab>(tabs), page] {
                if (tabs) tabs->setTab(page);
            });
        }
        if (auto* strip = qobject_cast<ui::TabStrip*>(c)) {
            // A tab by its caption or its number (from 1), as a click on it.
            int tab = 0;
            // Tab strip tabs count from 1, so 0 means none was found. "2" picks the second tab
            // unless some tab's caption is "2".
            for (int t = 1; t <= strip->tabCount() && !tab; ++t)
                if (strip->tabCaption(t) == value) tab = t;
            bool isNumber = false;
            const int n = value.toInt(&isNumber);
            if (!tab && isNumber && n >= 1 && n <= strip->tabCount()) tab = n;
            if (!tab) {
                reason = QStringLiteral("tab strip %1 has no tab %2").arg(step.args[0], quoted(value));
                return Outcome::Failed;
            }
            return post([strip = QPointer<ui::TabStrip>(strip), tab] {
                if (strip) strip->setSelectedIndex(tab);
            });
        }
        if (auto* grid = qobject_cast<ui::MSFlexGrid*>(c)) {
            // ROW,COL as digits, with spaces allowed: "3, 1" sets row 3 and column 1, then fires
            // Click. A cell out of range waits, since the grid may still grow.
            static const QRegularExpression cell(QStringLiteral("^\\s*(\\d+)\\s*,\\s*(\\d+)\\s*$"));
            const auto m = cell.match(value);
            if (!m.hasMatch()) {
                reason = QStringLiteral("a grid cell is picked as ROW,COL");
                return Outcome::Failed;
            }
            const int row = m.captured(1).toInt(), col = m.captured(2).toInt();
            if (row >= grid->rows() || col >= grid->cols()) {
                reason = QStringLiteral("grid %1 has no cell %2,%3").arg(step.args[0]).arg(row).arg(col);
                return Outcome::NotYet;
            }
            return post([grid = QPointer<ui::MSFlexGrid>(grid), row, col] {
                if (!grid) return;
                grid->setRow(row);
                grid->setCol(col);
                grid->fireClick();
            });
        }
        reason = QStringLiteral("control %1 (%2) has no items to pick").arg(step.args[0], c->kind());
        return Outcome::Failed;
    }
    reason = QStringLiteral("unknown step");
    return Outcome::Failed;
}

// Only message boxes count. The k-th one shown is paired with the k-th entry of m_boxSteps, and
// m_boxesChecked makes sure each is checked only once. Boxes with no recorded line yet are left
// for a later call, and checking stops at the first prompt that does not hold the expected text.
void ScriptRunner::checkBoxTexts()
{
    // Queued answers are taken first, in order, and the handler answers only when none is queued:
    // the message boxes shown are answered by the box lines in the order those were taken.
    const QList<ui::ShownBox>& shown = ui::TestDriver::shown();
    int box = 0;
    for (const ui::ShownBox& b : shown) {
        if (b.kind != ui::ShownBox::Kind::MessageBox) continue;
        const int k = box++;
        if (k < m_boxesChecked) continue;
        if (k >= m_boxSteps.size() || failed()) return;
        m_boxesChecked = k + 1;
        const ScriptStep& step = m_script.steps[m_boxSteps[k]];
        if (step.args.size() > 1 && !b.prompt.contains(step.args[1])) {
            failAt(step, QStringLiteral("the message box says %1, not %2")
                             .arg(quoted(b.prompt), quoted(step.args[1])));
            return;
        }
    }
}

// Checks in this order: an earlier failure, a posted action that never ran, lines not reached, and
// unused box or input answers. The first of these found is returned; empty text means the script
// ran through.
QString ScriptRunner::finish()
{
    m_timer.stop();
    checkBoxTexts();
    if (failed()) return m_failure;
    if (m_actionPending && m_pendingActionStep >= 0) {
        failAt(m_script.steps[m_pendingActionStep],
               QStringLiteral("the member returned before this line ran"));
        return m_failure;
    }
    if (m_next < m_script.steps.size()) {
        failAt(m_script.steps[m_next], QStringLiteral("left over: the member returned before this line ran"));
        return m_failure;
    }
    // The unused answers are the last ones queued, so counting back from the end finds the first
    // of them: with three box lines queued and one unused, it is the line at m_answerSteps[2].
    if (const int unused = ui::TestDriver::pendingAnswers(); unused > 0 && unused <= m_answerSteps.size()) {
        failAt(m_script.steps[m_answerSteps[m_answerSteps.size() - unused]],
               QStringLiteral("left over: no message box took this answer"));
        return m_failure;
    }
    if (const int unused = ui::TestDriver::pendingInputs(); unused > 0 && unused <= m_inputSteps.size()) {
        failAt(m_script.steps[m_inputSteps[m_inputSteps.size() - unused]],
               QStringLiteral("left over: no input box took this answer"));
        return m_failure;
    }
    return {};
}

} // namespace host
