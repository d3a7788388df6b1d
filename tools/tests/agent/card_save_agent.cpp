// card_save_agent: one workstation for the cross-process card save tests. It opens a data file and
// saves new cards through the editor's model, one per command read from its standard input:
//
//   card_save_agent <data file>
//
//   save <parent> <number>  -> "saved <ID>" or "taken" (or "refused <n>" for another refusal)
//   quit
//
// "ready" tells that the file is open; a failure is reported as "error <number> <description>".
#include "common/card_editor.h"
#include "platform/core/error.h"
#include "platform/data/connection.h"

#include <QApplication>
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        say(QStringLiteral("usage: card_save_agent <data file>"));
        return 2;
    }
    common::LibraryContext ctx;
    ctx.libraryName = QStringLiteral("card_save_agent");
    try {
        ctx.cnn = platform::Connection::open(args[1]);
    } catch (const platform::Error& e) {
        say(QStringLiteral("error %1 %2").arg(e.number()).arg(e.description()));
        return 1;
    }
    say(QStringLiteral("ready"));

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words =
            QString::fromStdString(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        if (words[0] == QLatin1String("quit")) break;
        if (words[0] != QLatin1String("save") || words.size() < 3) {
            say(QStringLiteral("error 5 unknown command"));
            continue;
        }
        try {
            common::CardEditorModel model(ctx, true, 1);
            const common::SaveResult r =
                model.addCard(words[1], words[2], QStringLiteral("حساب ") + words[2], QString());
            if (r.refusal == common::SaveRefusal::None) {
                model.rebuildLists(r.accNo, nullptr);
                say(QStringLiteral("saved %1").arg(r.id));
            } else if (r.refusal == common::SaveRefusal::NumberTaken) {
                say(QStringLiteral("taken"));
            } else {
                say(QStringLiteral("refused %1").arg(int(r.refusal)));
            }
        } catch (const platform::Error& e) {
            say(QStringLiteral("error %1 %2").arg(e.number()).arg(e.description()));
        }
    }
    return 0;
}
