#pragma once

#include <QString>
#include <QTemporaryFile>

#include <cstdio>

#if defined(_WIN32)
#    include <fcntl.h>
#    include <io.h>
#else
#    include <unistd.h>
#endif

// Captures what is written to file descriptor 2 while it lives (or until stop()).
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(2);
#if defined(_WIN32)
        // Qt opens files with native handles there; stderr needs a C runtime descriptor.
        const int fd = _open(QFile::encodeName(m_file.fileName()).constData(), _O_WRONLY | _O_BINARY);
        dup2(fd, 2);
        _close(fd);
#else
        dup2(m_file.handle(), 2);
#endif
    }
    ~StderrCapture() { stop(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written since the previous take(); capturing goes on.
    QString take()
    {
        std::fflush(stderr);
        m_file.seek(m_read);
        const QByteArray bytes = m_file.readAll();
        m_read += bytes.size();
        return QString::fromUtf8(bytes);
    }
    // Stops capturing and returns everything written while it was on.
    QString text()
    {
        stop();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }
    void stop()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    qint64 m_read = 0;
};
