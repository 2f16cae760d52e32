#pragma once

#include <QString>

// Where the report files may go, and the temporaries written on the way there.
namespace voran::engine {

// The file that writing `path` replaces. Refused with a LayoutError naming `path`
// (nothing is written then):
// - an existing target that is not a regular file (a device such as /dev/null, a
//   folder, a pipe, a socket): a rename over it would replace it;
// - a symbolic link owned by another user (as a link planted in a shared folder): a
//   link is followed only when the user running the writer owns it, and then each
//   further link of the chain must be theirs too. The file the last link names is
//   what is replaced; the link stays.
// A path that does not exist is returned as it is (its folder may still be missing).
QString outputTarget(const QString &path);

// The same rules for a folder that receives files (voran-render --png): an existing
// target must be a folder; links as above.
QString outputFolder(const QString &path);

// Every temporary folder of the writers starts with this ("<prefix>XXXXXX"), beside
// the file or folder it is made for.
QString temporaryPrefix();

// Temporaries a tool removes if it is stopped (SIGTERM, SIGINT) before it could: the
// writers register what they create and forget it when done.
void registerTemporary(const QString &path);
void forgetTemporary(const QString &path);
// Removes everything registered (folders with their content). Safe from any thread;
// for a tool's signal watcher.
void removeRegisteredTemporaries();

// A temporary folder "<prefix>XXXXXX" in `parent`, registered while it lives and
// removed with its content at its end.
class ScratchFolder
{
public:
    explicit ScratchFolder(const QString &parent);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    QString filePath(const QString &name) const;
    // The folder has been renamed away: nothing to remove any more.
    void release();

private:
    QString m_path;
    QString m_error;
};

// Removes what a killed writer left in `folder`: entries whose names start with
// `namePrefix`, owned by this user and unchanged for `maxAgeSeconds` (a day by
// default). Returns how many were removed.
int removeStaleTemporaries(const QString &folder, const QString &namePrefix, qint64 maxAgeSeconds = 24 * 3600);

} // namespace voran::engine
