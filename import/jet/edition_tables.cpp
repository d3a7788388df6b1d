/*
 * Supplies the fixed lists of table names that the importer hands to the reader for each kind of
 * older-edition file. Each call builds a new list, and the names are spelled as the tables are
 * named in those files.
 */
#include "import/jet/edition_tables.h"

namespace import::jet {

QStringList stockFileTables()
{
    // The order here is the order in which the names reach the reader as arguments after the
    // source and work-copy paths.
    return {QStringLiteral("الفروع"),           QStringLiteral("الاصناف"),
            QStringLiteral("العملاء"),          QStringLiteral("الموردين"),
            QStringLiteral("ف_مبيعات"),         QStringLiteral("ف1_مبيعات"),
            QStringLiteral("ف_مشتروات"),        QStringLiteral("ف1_مشتروات"),
            QStringLiteral("ف_ارتجاع_مبيعات"),  QStringLiteral("ف1_ارتجاع_مبيعات"),
            QStringLiteral("ف_ارتجاع_مشتروات"), QStringLiteral("ف1_ارتجاع_مشتروات"),
            QStringLiteral("المبيعات"),         QStringLiteral("السندات")};
}

QStringList yearFileTables()
{
    return {QStringLiteral("Card"), QStringLiteral("Gaid")};
}

QStringList generalFileTables()
{
    return {QStringLiteral("Branch")};
}

} // namespace import::jet
