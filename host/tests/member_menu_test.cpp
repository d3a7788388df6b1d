// The host's member menu: libraries in sorted submenus with readable entries, and a menu bar that
// shows all of its menus at the window's first size.
#include "host/host_app.h"
#include "host/member_menu.h"

#include "testkit/testkit.h"

#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

host::MemberRegistry sample(int toolsMembers)
{
    host::MemberRegistry r;
    const auto none = [](const QStringList&) { return QString(); };
    for (int i = 0; i < toolsMembers; ++i)
        r.add(QStringLiteral("TallexTools"), QStringLiteral("%1Member%2").arg(QChar('Z' - i % 26)).arg(i), {}, none);
    r.add(QStringLiteral("TallexClose"), QStringLiteral("rptLostAndProfit"),
          {QStringLiteral("BranchID"), QStringLiteral("Date1")}, none, QStringLiteral("the statement"));
    r.add(QStringLiteral("TallexClose.GetLock"), QStringLiteral("StartLock"), {}, none);
    r.add(QStringLiteral("Host"), QStringLiteral("DataFile"), {}, none);
    r.add(QStringLiteral("Unknown.Class"), QStringLiteral("GetIDOfBranch"), {}, none);
    return r;
}

} // namespace

TEST(MemberMenu, ReadableNames)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("GetAccNoFromTree"), QStringLiteral("Get Acc No From Tree")},
        {QStringLiteral("rptLostAndProfit"), QStringLiteral("Rpt Lost And Profit")},
        {QStringLiteral("GetIDOfBranch"), QStringLiteral("Get ID Of Branch")},
        {QStringLiteral("Show_Form2"), QStringLiteral("Show Form2")},
        {QStringLiteral("DataFile"), QStringLiteral("Data File")},
    };
    for (const auto& [member, readable] : cases)
        EXPECT_EQ(host::readableName(member), readable);
}

TEST(MemberMenu, LibrariesSortedWithTheirMembersSortedAndLongOnesCut)
{
    const QList<host::MenuGroup> plan = host::menuPlan(sample(60), 25);
    QStringList titles;
    for (const auto& g : plan)
        titles << g.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Host"), QStringLiteral("Tools"), QStringLiteral("Unknown"),
                                   QStringLiteral("Year-end closing")}));
    // Both classes of the closing library in one submenu, sorted; arguments shown by "…", the
    // call and description in the tip.
    const host::MenuGroup& closing = plan[3];
    ASSERT_EQ(closing.entries.size(), 2);
    EXPECT_EQ(closing.entries[0].title, QStringLiteral("Rpt Lost And Profit…"));
    EXPECT_EQ(closing.entries[0].member, QStringLiteral("rptLostAndProfit"));
    EXPECT_EQ(closing.entries[0].tip, QStringLiteral("rptLostAndProfit(BranchID, Date1): the statement"));
    EXPECT_EQ(closing.entries[1].title, QStringLiteral("Start Lock"));
    // Sixty members: three parts of twenty, in order, none taller than the limit, none lost.
    const host::MenuGroup& tools = plan[1];
    EXPECT_TRUE(tools.entries.isEmpty());
    ASSERT_EQ(tools.parts.size(), 3);
    QStringList all;
    for (const auto& part : tools.parts) {
        EXPECT_LE(part.entries.size(), 25);
        for (const auto& e : part.entries)
            all << e.title;
    }
    EXPECT_EQ(all.size(), 60);
    QStringList sorted = all;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(all, sorted);
    EXPECT_EQ(tools.parts[0].title, QStringLiteral("A – J"));
}

TEST(MemberMenu, EveryMenuOfTheBarShowsAtTheFirstSize)
{
    testkit::ScopedSettingsRoot settings;
    host::MemberRegistry registry = sample(150);
    host::HostContext context;
    host::HostWindow window(registry, context);
    window.show();
    QMenuBar* bar = window.menuBar();
    ASSERT_FALSE(bar->actions().isEmpty());
    for (QAction* a : bar->actions())
        EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(a))) << a->text().toStdString();
    // Every member is reachable under the members menu, by its name.
    auto* members = window.findChild<QMenu*>(QStringLiteral("MembersMenu"));
    ASSERT_TRUE(members);
    for (const host::Member& m : registry.members())
        EXPECT_TRUE(members->findChild<QAction*>(m.name)) << m.name.toStdString();
}
