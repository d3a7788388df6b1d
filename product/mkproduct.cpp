// Build step: writes the product's database files into the product folder given on the command line.
#include "platform/core/error.h"
#include "product/product_files.h"
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <product folder>\n", argv[0]);
        return 2;
    }
    const QDir dir(args.at(1));
    try {
        product::makeTemplate(dir.filePath(QStringLiteral("TALLEXDB.mdb")));
        product::makeLangDb(dir.filePath(QStringLiteral("ZELQUA.DRV")));
        product::makeBackupTemplate(dir.filePath(QStringLiteral("VQZ.dll")));
        // The data folder's default is the product folder's "Files" folder.
        product::makeDemo(dir.filePath(QStringLiteral("Files/DEMO.MDB")));
    } catch (const platform::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
