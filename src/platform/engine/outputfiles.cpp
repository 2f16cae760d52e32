/*
 * Decides which path a write may really land on, and keeps track of temporaries so that they can
 * be cleaned up. Target and folder checks share one resolver that follows symbolic links hop by
 * hop and throws LayoutError when a rule is broken. Scratch folders enter a mutex-guarded,
 * process-wide list when made and leave it when released or destroyed; whatever is still listed
 * can be removed in one sweep. Leftovers that are on no list are found by name prefix and age
 * instead.
 */
#include "outputfiles.h"

#include "reporterror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>

#if defined(Q_OS_UNIX)
#    include <cerrno>
#    include <sys/stat.h>
#    include <unistd.h>
#endif

namespace voran::engine {

namespace {

[[noreturn]] void refuse(const QString &path, const QString &current, const QString &reason)
{
    const QString where =
        current == path ? QString() : QStringLiteral(" (it leads to '%1')").arg(QDir::toNativeSeparators(current));
    throw LayoutError(
        QStringLiteral("cannot write '%1'%2: %3; nothing was replaced").arg(QDir::toNativeSeparators(path), where, reason));
}

QString linkTarget(const QString &link)
{
#if defined(Q_OS_UNIX)
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = readlink(QFile::encodeName(link).constData(), buffer.data(), size_t(buffer.size()));
    // readlink cuts a long target without an error, so a completely filled buffer counts as
    // unreadable.
    if (n < 0 || n >= buffer.size())
        return QString();
    const QString target = QFile::decodeName(buffer.left(n));
#else
    const QString target = QFileInfo(link).symLinkTarget();
#endif
    if (target.isEmpty() || QDir::isAbsolutePath(target))
        return target;
    // A relative target counts from the link's own folder, not the working directory: /a/b/link
    // pointing to c.pdf gives /a/b/c.pdf.
    return QFileInfo(link).absoluteDir().filePath(target);
}

// Follows the links the rules allow and checks what is at the end of the chain.
QString resolve(const QString &path, bool folder)
{
    if (path.isEmpty())
        throw LayoutError(QStringLiteral("no file name given"));
    QString current = path;
    for (int hops = 0;; ++hops) {
#if defined(Q_OS_UNIX)
        struct stat st;
        // lstat looks at the link itself, so the owner check below applies to every hop and a
        // dangling link yields the path it points to.
        if (lstat(QFile::encodeName(current).constData(), &st) != 0)
            return current; // a new file; any other trouble is the writer's to report
        const bool isLink = S_ISLNK(st.st_mode);
        if (isLink && st.st_uid != geteuid())
            refuse(path, current, QStringLiteral("it is a symbolic link of another user"));
        const bool isRegular = S_ISREG(st.st_mode), isFolder = S_ISDIR(st.st_mode);
#else
        const QFileInfo info(current);
        if (!info.exists() && !info.isSymLink())
            return current;
        const bool isLink = info.isSymLink();
        const bool isRegular = info.isFile(), isFolder = info.isDir();
#endif
        if (isLink) {
            // Ends cycles such as a to b to a: 40 links are followed, the 41st is refused.
            if (hops >= 40)
                refuse(path, current, QStringLiteral("too many symbolic links"));
            const QString next = linkTarget(current);
            if (next.isEmpty())
                refuse(path, current, QStringLiteral("its symbolic link cannot be read"));
            current = next;
            continue;
        }
        if (folder && !isFolder)
            refuse(path, current, QStringLiteral("it exists and is not a folder"));
        if (!folder && !isRegular)
            refuse(path, current,
                   isFolder ? QStringLiteral("it is a folder") : QStringLiteral("it exists and is not a regular file"));
        return current;
    }
}

struct Registry
{
    std::mutex mutex;
    QStringList paths;
};

Registry &registry()
{
    static Registry r;
    return r;
}

void removePath(const QString &path)
{
    // isDir() follows links, so without the second test a link to a folder would have that
    // folder's contents deleted instead of the link.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

QString outputTarget(const QString &path) { return resolve(path, false); }
QString outputFolder(const QString &path) { return resolve(path, true); }

QString temporaryPrefix() { return QStringLiteral(".voran-tmp-"); }

void registerTemporary(const QString &path)
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.paths << path;
}

void forgetTemporary(const QString &path)
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    r.paths.removeAll(path);
}

// Holds the lock throughout, so nothing called from the loop may take it again: the mutex is not
// recursive, and forgetTemporary here would deadlock.
void removeRegisteredTemporaries()
{
    Registry &r = registry();
    const std::lock_guard<std::mutex> lock(r.mutex);
    for (const QString &path : std::as_const(r.paths))
        removePath(path);
    r.paths.clear();
}

ScratchFolder::ScratchFolder(const QString &parent)
{
    Registry &r = registry();
    // Made and registered in one step: a tool stopped in between leaves nothing.
    const std::lock_guard<std::mutex> lock(r.mutex);
    QTemporaryDir dir(QDir(parent).filePath(temporaryPrefix() + QStringLiteral("XXXXXX")));
    if (!dir.isValid()) {
        m_error = dir.errorString();
        return;
    }
    // The QTemporaryDir is local and would otherwise delete the folder when the constructor
    // returns; from here the destructor owns the removal.
    dir.setAutoRemove(false);
    m_path = dir.path();
    r.paths << m_path;
}

ScratchFolder::~ScratchFolder()
{
    if (m_path.isEmpty())
        return;
    // Removed before it is forgotten, so the folder stays listed for a sweep until it has been
    // dealt with.
    removePath(m_path);
    forgetTemporary(m_path);
}

QString ScratchFolder::filePath(const QString &name) const { return QDir(m_path).filePath(name); }

// For a folder that has been renamed into place: the emptied path makes the destructor do nothing.
void ScratchFolder::release()
{
    forgetTemporary(m_path);
    m_path.clear();
}

int removeStaleTemporaries(const QString &folder, const QString &namePrefix, qint64 maxAgeSeconds)
{
    // An empty prefix would turn the pattern into a bare * and match everything in the folder.
    if (folder.isEmpty() || namePrefix.isEmpty())
        return 0;
    // With 3600 seconds at 12:00, entries last modified before 11:00 go; one from exactly 11:00
    // stays.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-maxAgeSeconds);
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {namePrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.lastModified().toUTC() >= before)
            continue;
#if defined(Q_OS_UNIX)
        struct stat st;
        if (lstat(QFile::encodeName(entry.filePath()).constData(), &st) != 0 || st.st_uid != geteuid())
            continue; // another user's: not ours to judge
#endif
        removePath(entry.filePath());
        // removePath reports no failure, so only entries that are really gone are counted.
        if (!QFileInfo::exists(entry.filePath()))
            ++removed;
    }
    return removed;
}

} // namespace voran::engine
