#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end and keeps what it wrote. A program that does not finish in
// time is killed and reported as timed out (and crashed), never left running.
struct ProcessResult
{
    int exitCode = -1; // -1 when it crashed, could not start or timed out
    bool crashed = false;
    bool timedOut = false;
    QString out;
    QString err;
};

struct ProcessOptions
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString workDir;
    QByteArray input; // written to its standard input, which is then closed
    int timeoutMs = 60000;
};

inline ProcessResult runProgram(const QString &program, const QStringList &args, const ProcessOptions &options)
{
    QProcess p;
    p.setProcessEnvironment(options.env);
    if (!options.workDir.isEmpty())
        p.setWorkingDirectory(options.workDir);
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForStarted(options.timeoutMs)) {
        r.crashed = true;
        r.err = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return r;
    }
    if (!options.input.isEmpty())
        p.write(options.input);
    p.closeWriteChannel();
    if (!p.waitForFinished(options.timeoutMs)) {
        p.kill();
        if (!p.waitForFinished(10000))
            qFatal("%s could not be stopped", qPrintable(program));
        r.crashed = true;
        r.timedOut = true;
        r.err = QStringLiteral("%1 timed out after %2 ms").arg(program).arg(options.timeoutMs);
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = r.crashed ? -1 : p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

inline ProcessResult runProgram(const QString &program, const QStringList &args,
                                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    ProcessOptions options;
    options.env = env;
    return runProgram(program, args, options);
}
