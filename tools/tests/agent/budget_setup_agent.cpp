// budget_setup_agent: one workstation for the cross-process balance-sheet selection tests. It opens
// a data file and works on one branch's choice through the selection's model, one command a line
// read from its standard input:
//
//   budget_setup_agent <data file> <branch>
//
//   load                 -> "loaded"  (the branch's working rows rebuilt from the saved choice)
//   add <card> <credit>  -> "added"   (credit 1 or 0; a card below the top level with its ancestors)
//   quit
//
// "ready" tells that the file is open; a failure is reported as "error <number> <description>".
#include "platform/core/error.h"
#include "platform/data/connection.h"
#include "tools/accounts/budget_setup_model.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        say(QStringLiteral("usage: budget_setup_agent <data file> <branch>"));
        return 2;
    }
    common::LibraryContext ctx;
    ctx.libraryName = QStringLiteral("budget_setup_agent");
    try {
        ctx.cnn = platform::Connection::open(args[1]);
    } catch (const platform::Error& e) {
        say(QStringLiteral("error %1 %2").arg(e.number()).arg(e.description()));
        return 1;
    }
    tools::accounts::BudgetSetupModel model(ctx, args[2].toInt());
    say(QStringLiteral("ready"));

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words =
            QString::fromStdString(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        if (words[0] == QLatin1String("quit")) break;
        try {
            if (words[0] == QLatin1String("load")) {
                model.load();
                say(QStringLiteral("loaded"));
            } else if (words[0] == QLatin1String("add") && words.size() >= 3) {
                model.add(words[1], words[2] == QLatin1String("1"), false);
                say(QStringLiteral("added"));
            } else {
                say(QStringLiteral("error 5 unknown command"));
            }
        } catch (const platform::Error& e) {
            say(QStringLiteral("error %1 %2").arg(e.number()).arg(e.description()));
        }
    }
    return 0;
}
