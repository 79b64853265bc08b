#ifndef VANTOREL_REPORTED_JOB_H
#define VANTOREL_REPORTED_JOB_H

#include "BlockingGenerator.h"
#include "StepProgress.h"

#include <QString>

#include <cstdio>

// Names a written file on standard output with the seed it was made from.
inline void PrintWritten(const QString& fileName, qint64 seed)
{
    PrintTo(stdout, QStringLiteral("wrote %1 (seed %2)\n").arg(fileName, QString::number(seed)));
}

// Runs one engine job of the generator as the picture `label`, its steps shown
// by `progress`. When it fails, the job's engine log is written too (unless
// `verbose` showed it already) before the error passes on.
template <typename Job>
auto RunReportedJob(TBlockingGenerator& generator, TStepProgress& progress, bool verbose, const QString& label,
                    Job job)
{
    progress.Begin(label);
    try {
        auto result = job();
        progress.End();
        return result;
    } catch (...) {
        progress.End();
        if (!verbose)
            for (const QString& line : generator.JobLog())
                progress.Log(line);
        throw;
    }
}

#endif
