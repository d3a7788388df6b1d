// TallexMend's start: what its command line asks for.
#pragma once

#include "mend/quantities.h"
#include <QString>
#include <QStringList>

namespace mend {

// The prefix of the quantity conversion's command line, followed directly by the data file's path.
inline constexpr char kConvertQtyPrefix[] = "/CONVERTQTY:";

// What the program says of a damaged data file, after its path: the file is left as it is, and the
// user's way back is a backup. Never the engine's words ("out of memory" for a record that claims
// gigabytes), which would send the user to look for a fault of the machine.
inline constexpr char kDamagedText[] = "الملف تالف، ولم يغير فيه شيء. استرجعه من نسخة احتياطية.";

// The command line as one text, the way the program was given it (arguments joined by blanks).
QString commandLineOf(const QStringList& arguments);

// Runs what the command line asks for and answers the exit code. "/CONVERTQTY:<path>" converts the
// file's quantity columns; a file that cannot be opened or written, or nothing after the prefix,
// shows a message naming the file and the error and answers 1 with nothing created or changed; a
// damaged file is named with kDamagedText.
int runCommandLine(const QString& commandLine, const ConversionOptions& options = {});

} // namespace mend
