// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#include "refuse.h"

#include <QCoreApplication>

#include "header.h"

namespace bmp {

void Refuse(const QString& reason)
{
    // toStdString gives UTF-8, so a translated reason keeps its non-ASCII letters in the
    // exception.
    throw Error(reason.toStdString());
}

void RefuseTruncated()
{
    Refuse(QCoreApplication::translate("bmp", "file is truncated"));
}

void RefuseTooLarge(std::int64_t width, std::int64_t height)
{
    // Width fills %1 and height %2, in whichever order a translation places them.
    Refuse(QCoreApplication::translate("bmp", "picture too large (%1 x %2)").arg(width).arg(height));
}

} // namespace bmp
