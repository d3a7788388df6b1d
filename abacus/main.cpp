// TallexAbacus: the on-screen calculator. "A" on the command line gives the Arabic window, any
// other text the English one; without an argument there is nothing to do.
#include "abacus/frmCalculator.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Nothing to do: end before any window system is touched.
    if (argc < 2) return 0;
    QApplication app(argc, argv);
    // The whole argument text decides, once Qt has taken its own options out of it.
    const auto language = abacus::startLanguage(QCoreApplication::arguments().mid(1).join(u' '));
    if (language == abacus::StartLanguage::None) return 0;
    abacus::frmCalculator frm(language == abacus::StartLanguage::Arabic);
    frm.showOnTop();
    return app.exec();
}
