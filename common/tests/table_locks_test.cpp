// Tests of the queue lock and the flag lock in one process, on a fake clock that other
// workstations' writes are scripted against.
#include "testkit/layout_check.h"
#include "common/frmLocked.h"
#include "common/table_locks.h"
#include "lock_fixture.h"

#include "platform/core/error.h"
#include "platform/ui/mouse_pointer.h"

#include <QApplication>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace common;
using locktest::kFlag;
using locktest::kQueue;
namespace ui = platform::ui;

namespace {

// A clock that only moves when a wait sleeps. Scripted actions run once when their time has come,
// standing in for the other workstations; a wait that never ends fails instead of hanging.
class FakeClock final : public LockClock
{
public:
    // The waits note their start in whole seconds, so with a start of 1000.2 a 15 s limit is
    // reached at 14.8 s on this clock's own reckoning, which is why the timing checks below
    // bracket values such as 14.8 to 15.2.
    static constexpr double kStart = 1000.2; // not a whole second: the waits round their start

    double seconds() override { return m_now; }
    // Time moves only here, by the slept milliseconds, so a wait that never sleeps leaves
    // elapsed() at exactly zero.
    void sleep(int milliseconds) override
    {
        m_now += milliseconds / 1000.0;
        // Only sleeps of exactly lock_rules::pauseMs are counted, so pauses measures the pauses
        // after writes and not the polling sleeps.
        if (milliseconds == lock_rules::pauseMs) ++pauses;
        // A runaway wait throws once the clock passes 600 s after the start, which fails the test
        // instead of hanging it.
        if (m_now > kStart + 600) throw std::runtime_error("the wait never ended");
        // Runs every scripted action whose time has come, earliest first; each is erased before it
        // runs, so a nested sleep inside an action cannot find and run it again.
        while (!m_script.empty() && m_script.begin()->first <= m_now) {
            auto action = m_script.begin()->second;
            m_script.erase(m_script.begin());
            action();
        }
        // The observer runs after the scripted actions, so it sees the list as those writes left
        // it.
        if (onSleep) onSleep(m_now);
    }

    // Runs action at the first sleep that reaches kStart + offset.
    void at(double offset, std::function<void()> action)
    {
        // A multimap keeps several actions scheduled for the same time, in the order they were
        // added.
        m_script.emplace(kStart + offset, std::move(action));
    }
    double elapsed() const { return m_now - kStart; }

    // Public so a test can reset it between cases, as the leaving test does.
    int pauses = 0;
    std::function<void(double)> onSleep;

private:
    double m_now = kStart;
    std::multimap<double, std::function<void()>> m_script;
};

// Shared record that outlives each notice: made counts constructions and live counts notices not
// yet destroyed, so live back at zero proves the wait unloaded its notice.
struct NoticeLog
{
    QStringList shown; // every holder name shown, in order
    int made = 0;
    int live = 0;
};

class RecordingNotice final : public LockNotice
{
public:
    // Keeps a reference to the log, so the log must outlive every notice; the fixture's member
    // does.
    explicit RecordingNotice(NoticeLog& log) : m_log(log)
    {
        ++m_log.made;
        ++m_log.live;
    }
    ~RecordingNotice() override { --m_log.live; }
    QString holderName() const override { return m_name; }
    // Every call is appended, repeats included, so the shown list also tells how many times the
    // wait called it.
    void showHolder(const QString& name) override
    {
        m_name = name;
        m_log.shown << name;
    }

private:
    NoticeLog& m_log;
    QString m_name;
};

class TableLocks : public ::testing::Test
{
protected:
    // Injects the fake clock and a notice factory that builds recording notices instead of
    // windows, and resets the pointer so every test starts from the default.
    void SetUp() override
    {
        ctx = file.context();
        services.clock = &clock;
        services.notice = [this] { return std::make_unique<RecordingNotice>(notices); };
        ui::setScreenMousePointer(ui::vbDefault);
        // Counts the writes of the lock row (a rewrite that changes nothing counts too).
        ctx.cnn->executeScript(
            QStringLiteral("CREATE TEMP TABLE RowWrites (n INTEGER);"
                           "CREATE TEMP TRIGGER CountRowWrites AFTER UPDATE ON main.LockTables "
                           "BEGIN INSERT INTO RowWrites VALUES (1); END;"));
    }

    // Counts rows added by the UPDATE trigger, so inserts are not counted; tests clear RowWrites
    // after arranging the list so that only the lock's own writes remain.
    int writes() { return int(ctx.cnn->scalar(QStringLiteral("SELECT count(*) FROM RowWrites")).toLong()); }
    // Used to prove that no call inserted a lock row.
    int rowCount()
    {
        return int(ctx.cnn->scalar(QStringLiteral("SELECT count(*) FROM LockTables")).toLong());
    }
    QString list() { return locktest::users(*ctx.cnn); }
    void setList(const QString& l) { locktest::setUsers(*ctx.cnn, l); }
    // Another workstation's write, not counted among the lock's own.
    void otherWrites(const QString& l)
    {
        // setList's update fires the trigger like any other, so the newest RowWrites row is
        // deleted right after it.
        setList(l);
        ctx.cnn->execute(
            QStringLiteral("DELETE FROM RowWrites WHERE rowid = (SELECT max(rowid) FROM RowWrites)"));
    }

    // Always works on the kQueue row; the action defaults to "Lock".
    void join(const QString& user, const QString& action = QStringLiteral("Lock"))
    {
        HardLockTable(ctx, action, kQueue, user, services);
    }

    // Logs each change of the list with the time at which a wait saw it.
    void logListChanges()
    {
        // Appends only when the list differs from the last entry, so history holds each state
        // once, with the time of the first sleep that saw it.
        clock.onSleep = [this](double now) {
            const QString l = list();
            if (history.isEmpty() || history.last().second != l) history.append({now - FakeClock::kStart, l});
        };
    }
    // When the list first read as l (relative seconds), or -1.
    double firstSeen(const QString& l) const
    {
        // The earliest match wins; -1 makes the greater-than checks fail when a state was never
        // seen.
        for (const auto& h : history)
            if (h.second == l) return h.first;
        return -1;
    }

    // Owns the database behind ctx, so it is declared before ctx and is set up first.
    locktest::LockFile file;
    LibraryContext ctx;
    FakeClock clock;
    NoticeLog notices;
    // Holds a pointer to clock and a factory that captures this, so it is only valid while the
    // fixture lives.
    LockServices services;
    QList<QPair<double, QString>> history;
};

// ---- queue lock ---------------------------------------------------------------------------------

TEST_F(TableLocks, JoiningAFreeQueueHoldsItAtOnce)
{
    join(QStringLiteral("Ali"));
    EXPECT_EQ(list(), QStringLiteral("[Ali]"));
    EXPECT_EQ(writes(), 1);
    // The fixture's trigger counts one update here, and no notice is made because the wait never
    // has to pause behind another name.
    EXPECT_EQ(clock.pauses, 1); // the pause after writing the queue
    EXPECT_EQ(notices.made, 0);
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
}

TEST_F(TableLocks, NameAlreadyAtTheHeadReturnsAtOnceWithoutWriting)
{
    setList(QStringLiteral("[Ali][Sami]"));
    // Clears the arranging write so that zero writes proves the join wrote nothing.
    ctx.cnn->execute(QStringLiteral("DELETE FROM RowWrites"));
    join(QStringLiteral("Ali"));
    EXPECT_EQ(list(), QStringLiteral("[Ali][Sami]"));
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(clock.elapsed(), 0.0);
}

TEST_F(TableLocks, WaiterAlreadyInTheListIsNotAddedTwiceAndGetsItsTurn)
{
    setList(QStringLiteral("[Ali][Sami]"));
    ctx.cnn->execute(QStringLiteral("DELETE FROM RowWrites"));
    // Sami is already second in the list, so the join waits for the head to leave instead of
    // adding Sami again.
    clock.at(3, [this] { otherWrites(QStringLiteral("[Sami]")); }); // Ali leaves
    join(QStringLiteral("Sami"));
    EXPECT_EQ(list(), QStringLiteral("[Sami]"));
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(notices.shown, QStringList{QStringLiteral("Ali")});
    // The action runs at the first sleep past 3 s, so the wait ends between 3 and 4 s.
    EXPECT_GE(clock.elapsed(), 3.0);
    EXPECT_LT(clock.elapsed(), 4.0);
    EXPECT_EQ(notices.live, 0); // unloaded when the wait ends
}

TEST_F(TableLocks, NamesAreComparedExactly)
{
    setList(QStringLiteral("[ali]"));
    // "ali" and "Ali" differ, so Ali waits behind "ali" until it leaves after 1 s.
    clock.at(1, [this] { otherWrites(QStringLiteral("[Ali]")); }); // "ali" leaves
    join(QStringLiteral("Ali"));
    EXPECT_EQ(list(), QStringLiteral("[Ali]"));
    EXPECT_EQ(notices.shown, QStringList{QStringLiteral("ali")});
}

TEST_F(TableLocks, HeadsThatStayFirstAreRemovedOneAfterAnother)
{
    setList(QStringLiteral("[A][C]"));
    logListChanges();
    // -1 stays if an action never ran, which fails the pointer checks.
    int pointerMidFirst = -1, pointerMidSecond = -1;
    clock.at(5, [&] { pointerMidFirst = ui::screenMousePointer(); });
    clock.at(20, [&] { pointerMidSecond = ui::screenMousePointer(); });

    join(QStringLiteral("B"));

    EXPECT_EQ(list(), QStringLiteral("[B]"));
    // The start is noted in whole seconds (1000), so A goes once more than 15 s have passed since,
    // and C 15 s after that removal.
    const double aGone = firstSeen(QStringLiteral("[C][B]"));
    const double cGone = firstSeen(QStringLiteral("[B]"));
    // aGone: the start is noted as 1000, so A is removed once the clock passes 1015, which is 14.8
    // s after kStart (1000.2); the bounds allow for the size of the sleep steps.
    EXPECT_GT(aGone, 14.8);
    EXPECT_LT(aGone, 15.2);
    EXPECT_GT(cGone, 29.8);
    EXPECT_LT(cGone, 30.4);
    EXPECT_EQ(notices.shown, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    // A single notice serves both holders: it is made once and renamed from A to C.
    EXPECT_EQ(notices.made, 1);
    EXPECT_EQ(notices.live, 0);
    EXPECT_EQ(pointerMidFirst, ui::vbArrowHourglass);
    EXPECT_EQ(pointerMidSecond, ui::vbDefault); // a removal leaves the default pointer
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
}

TEST_F(TableLocks, HolderThatLeavesGivesTheNextOneItsFullTime)
{
    setList(QStringLiteral("[A][C]"));
    logListChanges();
    // A leaves by itself after 10 s, so C's 15 s are counted from 10 s and it is removed at about
    // 25 s.
    clock.at(10, [this] { otherWrites(QStringLiteral("[C][B]")); }); // A leaves after 10 s

    join(QStringLiteral("B"));

    EXPECT_EQ(list(), QStringLiteral("[B]"));
    const double cGone = firstSeen(QStringLiteral("[B]"));
    EXPECT_GT(cGone, 24.8); // 15 s from A's leaving, not from the start of the wait
    EXPECT_LT(cGone, 25.4);
    EXPECT_EQ(notices.shown, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
}

TEST_F(TableLocks, StaleHeadIsRemovedOnlyWhileItIsStillFirst)
{
    struct Case
    {
        const char* before;
        const char* head;
        bool changed;
        const char* after;
    };
    // The third case guards a name that left and rejoined behind another: removing it then would
    // skip B's turn.
    const Case cases[] = {
        {"[A][B]", "[A]", true, "[B]"},
        {"[A][B][A]", "[A]", true, "[B]"},  // every occurrence goes, as when A leaves
        {"[B][A]", "[A]", false, "[B][A]"}, // A left and joined again behind B: B keeps its turn
        {"[B]", "[A]", false, "[B]"},
        {"", "[A]", false, ""},
    };
    for (const Case& c : cases) {
        setList(QString::fromUtf8(c.before));
        EXPECT_EQ(lock_steps::removeHeadIfFirst(ctx, kQueue, QString::fromUtf8(c.head)), c.changed)
            << c.before;
        EXPECT_EQ(list(), QString::fromUtf8(c.after)) << c.before;
    }
    // A missing lock row reports no change instead of failing.
    EXPECT_FALSE(lock_steps::removeHeadIfFirst(ctx, QStringLiteral("NoSuchLock"), QStringLiteral("[A]")));
}

TEST_F(TableLocks, LeavingRemovesEveryOccurrenceAndRewritesTheList)
{
    struct Case
    {
        const char* before;
        const char* after;
        int writes; // a list that is not empty is written back even when the name is absent
    };
    const Case cases[] = {
        {"[Ali][Sami][Ali]", "[Sami]", 1},
        {"[Sami][Ali]", "[Sami]", 1},
        {"[Sami]", "[Sami]", 1},
        {"[ali][Sami]", "[ali][Sami]", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        setList(QString::fromUtf8(c.before));
        ctx.cnn->execute(QStringLiteral("DELETE FROM RowWrites"));
        // Resets the pause count and sets the hourglass pointer so each case proves on its own
        // that UnLock pauses once per write and leaves the default pointer.
        clock.pauses = 0;
        ui::setScreenMousePointer(ui::vbArrowHourglass);
        join(QStringLiteral("Ali"), QStringLiteral("UnLock"));
        EXPECT_EQ(list(), QString::fromUtf8(c.after)) << c.before;
        EXPECT_EQ(writes(), c.writes) << c.before;
        EXPECT_EQ(clock.pauses, c.writes) << c.before;
        EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault) << c.before;
    }
}

TEST_F(TableLocks, OnlyUnLockSpelledExactlyLeavesOrReleases)
{
    const char* words[] = {"UnLock", "unlock", "UNLOCK", "Unlock", "Lock", ""};
    for (const char* w : words) {
        const QString word = QString::fromUtf8(w);
        // Only the exact spelling releases; every other word, the empty one included, acts as Lock
        // on both kinds of lock.
        const bool release = word == QLatin1String("UnLock");
        setList(QString());
        HardLockTable(ctx, word, kQueue, QStringLiteral("Sami"), services);
        EXPECT_EQ(list(), release ? QString() : QStringLiteral("[Sami]")) << w;

        // The flag is arranged opposite to the expected result, so each word must actually write
        // the flag to pass.
        locktest::setFlag(*ctx.cnn, release ? -1 : 0);
        HardLockTable000(ctx, word, kFlag, services);
        EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), release ? 0 : -1) << w;
    }
}

TEST_F(TableLocks, NameWithABracketIsRefusedAtOnceAndChangesNothing)
{
    for (const char* name : {"Ali]", "[Ali", "A][B", "]", "[]"}) {
        for (const char* action : {"Lock", "UnLock"}) {
            setList(QStringLiteral("[A][B]"));
            ctx.cnn->execute(QStringLiteral("DELETE FROM RowWrites"));
            ui::setScreenMousePointer(ui::vbDefault);
            // The clock carries over between cases, so each case compares against its own starting
            // time.
            const double before = clock.elapsed();
            try {
                HardLockTable(ctx, QString::fromLatin1(action), kQueue, QString::fromLatin1(name), services);
                ADD_FAILURE() << name << " " << action << " was accepted";
            } catch (const platform::Error& e) {
                // The refusal is an InvalidProcedureCall whose message names the bad name, raised
                // before any read, write, sleep or notice.
                EXPECT_EQ(e.number(), platform::err::InvalidProcedureCall);
                EXPECT_TRUE(e.description().contains(QString::fromLatin1(name))) << e.description().toStdString();
            }
            EXPECT_EQ(list(), QStringLiteral("[A][B]")) << name << " " << action;
            EXPECT_EQ(writes(), 0) << name << " " << action;
            EXPECT_EQ(clock.elapsed(), before) << name << " " << action;
            EXPECT_EQ(notices.made, 0);
            EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
        }
    }
}

TEST_F(TableLocks, QueueWithoutARowReturnsAtOnceAndWritesNothing)
{
    // Counted before the calls, so an insert of a missing row would show.
    const int rows = rowCount();
    HardLockTable(ctx, QStringLiteral("Lock"), QStringLiteral("NoSuchLock"), QStringLiteral("Ali"), services);
    HardLockTable(ctx, QStringLiteral("UnLock"), QStringLiteral("NoSuchLock"), QStringLiteral("Ali"),
                  services);
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(rowCount(), rows);
    EXPECT_EQ(clock.elapsed(), 0.0);
    EXPECT_EQ(notices.made, 0);
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
}

TEST_F(TableLocks, ListTooLongFailsWithTheDatabaseError)
{
    // The list holds 248 characters; adding "[Sami]" makes 254, which the database refuses, so the
    // list stays as it was.
    const QString full = QLatin1Char('[') + QString(246, QLatin1Char('x')) + QLatin1Char(']'); // 248
    setList(full);
    try {
        join(QStringLiteral("Sami"));
        FAIL() << "a list over 250 characters was written";
    } catch (const platform::Error& e) {
        EXPECT_EQ(e.number(), platform::err::DataEngine);
    }
    EXPECT_EQ(list(), full);
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
}

TEST_F(TableLocks, FailingReadInTheWaitRestoresPointerAndNotice)
{
    setList(QStringLiteral("[A]"));
    // Dropping the table makes the next read inside the wait throw, after the notice for A was
    // shown.
    clock.at(2, [this] { ctx.cnn->execute(QStringLiteral("DROP TABLE LockTables")); });
    EXPECT_THROW(join(QStringLiteral("B")), platform::Error);
    EXPECT_EQ(notices.shown, QStringList{QStringLiteral("A")});
    // The throwing wait still destroys its notice and restores the pointer.
    EXPECT_EQ(notices.live, 0);
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
}

// ---- flag lock ----------------------------------------------------------------------------------

TEST_F(TableLocks, ClearFlagIsTakenAtOnce)
{
    LockTable(ctx, QStringLiteral("Lock"), kFlag, services);
    // A clear flag is taken with a single write, -1, and no sleep.
    EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), -1);
    EXPECT_EQ(clock.elapsed(), 0.0);
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);

    LockTable(ctx, QStringLiteral("UnLock"), kFlag, services);
    EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), 0);
}

TEST_F(TableLocks, FlagClearedByItsHolderIsTakenThen)
{
    locktest::setFlag(*ctx.cnn, -1);
    int pointerMid = -1;
    // The holder clears the flag after 3 s; the pointer is read first, while the wait is still
    // polling.
    clock.at(3, [&] {
        pointerMid = ui::screenMousePointer();
        locktest::setFlag(*ctx.cnn, 0);
    });
    HardLockTable000(ctx, QStringLiteral("Lock"), kFlag, services);
    EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), -1);
    EXPECT_GE(clock.elapsed(), 3.0);
    // The flag is taken at the first poll after the clear, so within 0.2 s of it.
    EXPECT_LT(clock.elapsed(), 3.2);
    EXPECT_EQ(pointerMid, ui::vbArrowHourglass);
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
}

TEST_F(TableLocks, FlagHeldTooLongIsTakenOver)
{
    locktest::setFlag(*ctx.cnn, -1);
    HardLockTable000(ctx, QStringLiteral("Lock"), kFlag, services);
    EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), -1);
    // The flag is never cleared, so it is taken over once the noted start plus 15 s has passed.
    EXPECT_GT(clock.elapsed(), 14.7); // start noted as 1000, taken once past 1015
    EXPECT_LT(clock.elapsed(), 15.2);
    EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
}

TEST_F(TableLocks, FlagWithoutARowOrValueFailsWithTypeMismatchAndWritesNothing)
{
    // Inserted before clearing RowWrites, so the final zero counts only the lock's own writes.
    ctx.cnn->execute(
        QStringLiteral("INSERT INTO LockTables (TableName, vUsers, fLocked) VALUES ('Empty', '', NULL)"));
    ctx.cnn->execute(QStringLiteral("DELETE FROM RowWrites"));
    const int rows = rowCount();
    for (const QString& name : {QStringLiteral("NoSuchLock"), QStringLiteral("Empty")}) {
        try {
            LockTable(ctx, QStringLiteral("Lock"), name, services);
            FAIL() << "taken: " << name.toStdString();
        } catch (const platform::Error& e) {
            // Both a missing row and a NULL flag fail with TypeMismatch on Lock, and the pointer
            // is back to the default afterwards.
            EXPECT_EQ(e.number(), platform::err::TypeMismatch);
        }
        EXPECT_EQ(ui::screenMousePointer(), ui::vbDefault);
        // Releasing a missing row changes nothing and does not fail.
        EXPECT_NO_THROW(LockTable(ctx, QStringLiteral("UnLock"), QStringLiteral("NoSuchLock"), services));
    }
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(rowCount(), rows);
    // A failed Lock leaves the NULL flag as it was.
    EXPECT_TRUE(locktest::flag(*ctx.cnn, QStringLiteral("Empty")).isNull());
}

TEST_F(TableLocks, ScopedTableLockReleasesOnEveryExit)
{
    try {
        // The constructor takes the flag, and the destructor releases it while the exception
        // unwinds.
        ScopedTableLock lock(ctx, kFlag, services);
        EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), -1);
        throw std::runtime_error("the guarded write failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(locktest::flag(*ctx.cnn).toLong(), 0);
}

// ---- the notice window --------------------------------------------------------------------------

QList<frmLocked*> visibleNotices()
{
    // Only visible frmLocked top-level windows count, so a hidden or unloaded notice is not found.
    QList<frmLocked*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmLocked*>(w); f && f->isVisible()) found << f;
    return found;
}

TEST_F(TableLocks, WaitShowsFrmLockedNamingTheHolderAndUnloadsIt)
{
    // Without a factory the wait falls back to the frmLocked window, which this test watches.
    services.notice = {}; // the product's window
    setList(QStringLiteral("[A][C]"));
    QStringList seen;
    clock.onSleep = [&](double) {
        const auto shown = visibleNotices();
        // Two notices visible at once would fail here.
        ASSERT_LE(shown.size(), 1);
        // Records each new caption only once, so A then C proves the notice was renamed.
        if (!shown.isEmpty() && (seen.isEmpty() || seen.last() != shown[0]->Label1->caption()))
            seen << shown[0]->Label1->caption();
    };
    join(QStringLiteral("B"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_TRUE(visibleNotices().isEmpty());
}

TEST(FrmLocked, FixedWindowWithoutCaptionCentredOnLoad)
{
    frmLocked f;
    f.load();
    EXPECT_EQ(f.caption(), QString());
    EXPECT_EQ(f.borderStyle(), ui::Form::bsFixedDialog);
    EXPECT_EQ(f.Label2->caption(), QStringLiteral("Locked by machine :"));
    EXPECT_EQ(f.Label2->font().family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(f.Label1->caption(), QString());
    EXPECT_EQ(f.Label1->container(), f.Frame1);
    EXPECT_EQ(f.Image1->container(), f.Frame1);
    // The centre of the window is within 15 twips of the centre of the screen.
    EXPECT_NEAR(f.left() + f.outerWidth() / 2, ui::screenWidthTwips() / 2, 15);
    EXPECT_NEAR(f.top() + f.outerHeight() / 2, ui::screenHeightTwips() / 2, 15);
    // The name fits beside the icon, inside the frame.
    EXPECT_LE(f.Label1->left() + f.Label1->width(), f.Frame1->width());
    EXPECT_GE(f.Label1->left(), f.Image1->left() + f.Image1->width());

    f.Label1->setCaption(QStringLiteral("WS-ACCOUNTS-02"));
    // A snapshot is saved only when the variable names a folder; the overlap check always runs.
    const QString png = qEnvironmentVariable("TALLEX_SNAP_DIR");
    if (!png.isEmpty()) ui::grabToPng(&f, png + QStringLiteral("/frmLocked.png"));
    testkit::expectNoOverlaps(f);
}

} // namespace
