// What TallexMend's command line asks for, decided before any work starts.
#pragma once

#include <QString>
#include <QStringList>

namespace mend {

// The word that keeps the window hidden at the start and, in the folder mode, the files uncompacted.
inline constexpr char kNoCompactWord[] = "/NoCompact";
// The prefix of the "compact and upgrade one file" command line, followed directly by the file.
inline constexpr char kFilePrefix[] = "/F:";

struct StartPlan
{
    enum class Mode {
        Nothing,    // end at once, without work and without a message
        Scan,       // every file the settings point to, then the archive move
        ConvertQty, // the quantity conversion of one file
        File,       // compact and upgrade one file, then the archive move
        Folder,     // every "*.MDB" file of one folder
    };
    Mode mode = Mode::Nothing;
    QString commandLine; // the arguments joined with single blanks
    QString path;        // the file, or the folder ending in "/"
    bool hidden = false; // "/NoCompact" stood as a word of its own: no window at the start
    bool compact = true; // the folder mode compacts its files unless "/NoCompact" was given
};

// Decides the mode from the program's arguments (without the program's own name). The arguments
// are joined with single blanks, so a path that a shell split at its blanks comes back whole.
// "/CONVERTQTY:" (tried first) and "/F:" count only at the very start and take everything after
// them as the file; any other command line, less its "/NoCompact" words, names a folder.
StartPlan decideStart(const QStringList& arguments);

} // namespace mend
