// setup_copy_child SOURCE TARGET: copies SOURCE to TARGET as the wizard does and ends itself with
// SIGKILL after the first piece is written, as a process killed in the middle of the copy.
#include "setup/wizard/safe_copy.h"

#include <QString>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: setup_copy_child SOURCE TARGET\n");
        return 2;
    }
    setup::copyNoReplace(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                         [](int64_t) { std::raise(SIGKILL); });
    return 0; // not reached when the source holds any byte
}
