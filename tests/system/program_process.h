// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QProcess>

#include <memory>

// The program under test, ended with the test case that started it.
struct EndProgram {
    void operator()(QProcess* process) const
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished();
        }
        delete process;
    }
};

using ProgramProcess = std::unique_ptr<QProcess, EndProgram>;
