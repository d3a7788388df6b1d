// The importer's folder walk.
#include "import/folder_search.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace import {

namespace {

// File systems that hold no user's files: the kernel's views, memory and containers of mounts.
bool isPseudoFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> pseudo = {
        "proc",     "sysfs",     "devtmpfs",        "devpts",      "tmpfs",       "ramfs",    "cgroup",
        "cgroup2",  "mqueue",    "debugfs",         "tracefs",     "securityfs",  "pstore",   "bpf",
        "configfs", "fusectl",   "hugetlbfs",       "autofs",      "binfmt_misc", "efivarfs", "rpc_pipefs",
        "nsfs",     "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal", "squashfs"};
    return pseudo.contains(type);
}

// The wildcards are converted without anchors and the whole expression is then anchored, so a
// pattern must match the entire name: "*.csv" matches "DATA.CSV" but not "data.csv.bak".
QRegularExpression patternExpression(const QString& pattern)
{
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::wildcardToRegularExpression(
            pattern, QRegularExpression::UnanchoredWildcardConversion)),
        QRegularExpression::CaseInsensitiveOption);
}

// Carries one run's state through the recursion: the pattern compiled once, the device of the root
// being walked and the counts that run returns.
struct Walk
{
    const FolderSearch& search;
    QRegularExpression pattern;
    // Set by run for each root; subfolders on any other device are passed over, so a file system
    // mounted below a root is only walked when it is a root of its own.
    dev_t device = 0;
    FolderSearch::Outcome outcome;

    // Answers true when the search is to be abandoned.
    bool folder(const QString& path)
    {
        const QString entry = folderEntry(path);
        // Counted before the callback and before the folder is opened, so a folder that stops the
        // search or cannot be read is still counted.
        ++outcome.folders;
        if (search.enter && search.enter(entry)) {
            outcome.stopped = true;
            return true;
        }
        const QByteArray native = QFile::encodeName(path);
        DIR* d = ::opendir(native.constData());
        if (!d) {
            ++outcome.unreadable;
            return false;
        }
        const int fd = ::dirfd(d);
        QStringList subfolders;
        int matches = 0;
        while (dirent* e = ::readdir(d)) {
            const char* name = e->d_name;
            // Only "." and ".." are skipped; other names starting with a dot are walked and
            // matched like any other.
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            struct stat st
            {
            };
            // lstat: a link is never followed, to a folder or to a file.
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            const QString fileName = QFile::decodeName(name);
            if (S_ISDIR(st.st_mode)) {
                if (st.st_dev == device) subfolders.append(fileName);
            } else if (S_ISREG(st.st_mode) && pattern.match(fileName).hasMatch()) {
                // Matches are only counted here and reported once the subfolders have been walked;
                // other file kinds, links included, never match.
                ++matches;
            }
        }
        ::closedir(d);
        // Sorted ascending without regard to case, then walked from the end, so "beta" is entered
        // before "Alpha".
        std::sort(subfolders.begin(), subfolders.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        // Keeps "/" from doubling: root "/" and "usr" give "/usr", "/home/" and "a" give
        // "/home/a".
        const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        // The subfolders are taken from the end of the list towards its start.
        for (qsizetype i = subfolders.size() - 1; i >= 0; --i)
            if (folder(prefix + subfolders[i])) return true;
        for (int i = 0; i < matches; ++i)
            if (search.found) search.found(entry);
        return false;
    }
};

} // namespace

QStringList searchRoots()
{
    QStringList roots;
    bool hasRoot = false;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || isPseudoFileSystem(v.fileSystemType())) continue;
        const QString path = v.rootPath();
        // "/" is held aside and put back in front after the sort; any other path seen twice is
        // listed once.
        if (path == QLatin1String("/"))
            hasRoot = true;
        else if (!roots.contains(path))
            roots.append(path);
    }
    roots.sort();
    if (hasRoot) roots.prepend(QStringLiteral("/"));
    return roots;
}

bool nameMatches(const QString& pattern, const QString& fileName)
{
    return patternExpression(pattern).match(fileName).hasMatch();
}

QString folderEntry(const QString& path)
{
    QString p = QDir::cleanPath(path);
    // cleanPath has already folded repeated separators, so "/home//user/" becomes "/home/user";
    // the loop stops at one character so the root stays "/".
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

FolderSearch::Outcome FolderSearch::run(const QStringList& roots, const QString& pattern) const
{
    Walk walk{*this, patternExpression(pattern), 0, {}};
    for (const QString& root : roots) {
        struct stat st
        {
        };
        // A root that is missing, is not a folder or is itself a symbolic link is skipped without
        // changing any count.
        if (::lstat(QFile::encodeName(root).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        walk.device = st.st_dev;
        // A stop from enter ends the loop, so no later root is walked; the counts carry over from
        // one root to the next.
        if (walk.folder(root)) break;
    }
    return walk.outcome;
}

} // namespace import
