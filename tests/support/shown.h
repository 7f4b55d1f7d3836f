// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QPainter>

// A picture as the window shows it: drawn at the top-left over the white
// background of its client area.
inline QImage ShownOnWhite(const QImage& picture)
{
    QImage shown(picture.size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    QPainter(&shown).drawImage(0, 0, picture);
    return shown;
}
