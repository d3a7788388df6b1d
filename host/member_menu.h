// The plan of the host's member menu: one submenu per library, sorted, with readable entries.
#pragma once

#include "host/member_registry.h"

#include <QList>
#include <QString>

namespace host {

struct MenuEntry
{
    QString title;  // readable: "Get Acc No From Tree…" ("…" when the member asks for arguments)
    QString member; // the name --call takes
    QString tip;    // the member's call with its parameters, and its description
};

// A submenu: its entries, or (for a long library) further submenus by initial letters.
struct MenuGroup
{
    QString title;
    QList<MenuEntry> entries;
    QList<MenuGroup> parts;
};

// The library a class of members belongs to, by the menu's title for it ("Tools", "Year-end
// closing", ...); a class the host does not know keeps its own name up to the first ".".
QString libraryTitle(const QString& group);

// "GetAccNoFromTree" -> "Get Acc No From Tree", "rptLostAndProfit" -> "Rpt Lost And Profit".
QString readableName(const QString& member);

// The libraries in title order, each with its members in title order; a library of more than
// `maxEntries` members is cut into parts of at most that many, named by their first and last
// initial ("A – F"), so that no menu grows taller than a screen.
QList<MenuGroup> menuPlan(const MemberRegistry& registry, int maxEntries = 25);

} // namespace host
