// The TallexKit library's own context, one per process for this library only.
#include "tools/tools_context.h"

namespace tools {

common::LibraryContext& context()
{
    // The lambda runs once, on the first call. Every later call returns the same object, so a
    // change made through any caller is seen by all of them.
    static common::LibraryContext ctx = [] {
        common::LibraryContext c;
        c.libraryName = QStringLiteral("TallexKit");
        return c;
    }();
    return ctx;
}

bool& browseDoubleClicked()
{
    static bool flag = false;
    return flag;
}

QString& browseTable()
{
    static QString table;
    return table;
}

QString& browseWhere()
{
    static QString where;
    return where;
}

platform::Params& browseWhereParams()
{
    static platform::Params params;
    return params;
}

common::FolderChooser& folderChooser()
{
    // Starts as the system chooser. Callers may replace it through the returned reference.
    static common::FolderChooser chooser = common::systemFolderChooser();
    return chooser;
}

} // namespace tools
