// The host's member menu, planned without widgets.
#include "host/member_menu.h"

#include <QCollator>
#include <QMap>
#include <algorithm>

namespace host {

// Looks the group up in a fixed table first, by exact and case-sensitive QMap key; any other group
// keeps the text before its first dot, so "Reports.Monthly" becomes "Reports" and a group with no
// dot comes back whole.
QString libraryTitle(const QString& group)
{
    static const QMap<QString, QString> titles{
        {QStringLiteral("TallexTools"), QStringLiteral("Tools")},
        {QStringLiteral("frmCashierStup"), QStringLiteral("Tools")},
        {QStringLiteral("ImportData"), QStringLiteral("Import")},
        {QStringLiteral("TallexSetup.Wizard1"), QStringLiteral("New company")},
        {QStringLiteral("TallexClose"), QStringLiteral("Year-end closing")},
        {QStringLiteral("TallexClose.GetLock"), QStringLiteral("Year-end closing")},
        {QStringLiteral("txtDate"), QStringLiteral("Date and time boxes")},
        {QStringLiteral("txtTime"), QStringLiteral("Date and time boxes")},
        {QStringLiteral("ItemDetails"), QStringLiteral("Item details")},
        {QStringLiteral("Host"), QStringLiteral("Host")},
    };
    if (const auto it = titles.find(group); it != titles.end()) return it.value();
    return group.section(QLatin1Char('.'), 0, 0);
}

// Worked example "rpt_x2Y": "r" at index 0 becomes "R", the underscore gives one space, "x" keeps
// its case, and "Y" after the digit starts a word, so the result is "Rpt x2 Y".
QString readableName(const QString& member)
{
    QString out;
    for (qsizetype i = 0; i < member.size(); ++i) {
        const QChar c = member.at(i);
        // An underscore is dropped and becomes at most one space, never two in a row; a leading
        // underscore's space is removed by the final trimmed().
        if (c == QLatin1Char('_')) {
            if (!out.endsWith(QLatin1Char(' '))) out += QLatin1Char(' ');
            continue;
        }
        const QChar prev = i > 0 ? member.at(i - 1) : QChar();
        const QChar next = i + 1 < member.size() ? member.at(i + 1) : QChar();
        // A word starts at a capital after a small letter or digit, and at the last capital of a
        // run of capitals that a small letter follows ("IDOf" -> "ID Of").
        const bool starts = i > 0 && c.isUpper() &&
                            (prev.isLower() || prev.isDigit() || (prev.isUpper() && next.isLower()));
        if (starts && !out.endsWith(QLatin1Char(' '))) out += QLatin1Char(' ');
        // Only the very first character is upper-cased; every other character keeps the case it
        // has in the member name.
        out += (i == 0) ? c.toUpper() : c;
    }
    return out.trimmed();
}

// Members are bucketed by libraryTitle into a QMap, then each bucket is sorted by readable title
// with an English, case-insensitive collator; stable_sort keeps registry order for titles the
// collator finds equal.
QList<MenuGroup> menuPlan(const MemberRegistry& registry, int maxEntries)
{
    QCollator collator(QLocale(QLocale::English));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QMap<QString, QList<MenuEntry>> byLibrary;
    for (const Member& m : registry.members()) {
        MenuEntry e;
        e.member = m.name;
        e.title = readableName(m.name);
        if (!m.parameters.isEmpty()) e.title += QChar(0x2026);
        e.tip = m.parameters.isEmpty()
                    ? m.name
                    : QStringLiteral("%1(%2)").arg(m.name, m.parameters.join(QStringLiteral(", ")));
        if (!m.description.isEmpty()) e.tip += QStringLiteral(": ") + m.description;
        byLibrary[libraryTitle(m.group)].append(e);
    }
    QList<MenuGroup> plan;
    for (auto it = byLibrary.begin(); it != byLibrary.end(); ++it) {
        MenuGroup g;
        g.title = it.key();
        QList<MenuEntry> entries = it.value();
        std::stable_sort(entries.begin(), entries.end(), [&](const MenuEntry& a, const MenuEntry& b) {
            return collator.compare(a.title, b.title) < 0;
        });
        // A maxEntries of zero or less turns the splitting off, so the library keeps one flat list
        // however long it is.
        if (maxEntries <= 0 || entries.size() <= maxEntries) {
            g.entries = entries;
        } else {
            // Parts of nearly equal size, in order.
            const qsizetype count = (entries.size() + maxEntries - 1) / maxEntries;
            const qsizetype size = (entries.size() + count - 1) / count;
            for (qsizetype from = 0; from < entries.size(); from += size) {
                MenuGroup part;
                part.entries = entries.mid(from, size);
                // The part is named by the upper-cased initials of its first and last entries'
                // titles, so a part whose titles all start alike gets a single letter.
                const QChar first = part.entries.first().title.at(0).toUpper();
                const QChar last = part.entries.last().title.at(0).toUpper();
                part.title = first == last ? QString(first) : QStringLiteral("%1 – %2").arg(first).arg(last);
                g.parts.append(part);
            }
        }
        plan.append(g);
    }
    // The QMap already ordered the groups by key, case-sensitively; this second sort puts them in
    // the collator's case-insensitive order.
    std::stable_sort(plan.begin(), plan.end(),
                     [&](const MenuGroup& a, const MenuGroup& b) { return collator.compare(a.title, b.title) < 0; });
    return plan;
}

} // namespace host
