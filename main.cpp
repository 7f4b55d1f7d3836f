// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "animation/animation.h"
#include "services/program.h"

int main(int argc, char* argv[])
{
    services::Program program(argc, argv);
    return program.Run(animation::StartUp);
}
