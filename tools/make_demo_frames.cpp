// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// Draws the demo animation: a wheel rolls in over the frames shown once,
// then spins in place over the loop, seamlessly, written as 24-bit BMP
// files.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <QtMath>

#include <cstdio>

#include "animation/animation.h"

namespace {

constexpr int kSizePixels = 130;
constexpr int kIntroFrames = animation::kLoopStart - animation::kFirstFrame;
// Both ends of the loop are played, hence the + 1; the intro above stops one frame before
// kLoopStart.
constexpr int kLoopFrames = animation::kLastFrame - animation::kLoopStart + 1;
constexpr double kWheelRadius = 34.0;
constexpr double kGroundY = 112.0;
constexpr int kSpokes = 5;
// One turn per pass through the loop keeps it seamless.
constexpr double kLoopTurnDegrees = 360.0 / kLoopFrames;

// Paints the sky and the ground over the whole image first, so one image can be reused for frame
// after frame with nothing left of the last.
void DrawFrame(QImage& image, double centreX, double angleDegrees, double dusk)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // dusk runs from 0 to 1: at 1 the saturation is 0.60 and the value 0.75. Far outside that
    // range the colour would be invalid.
    const QColor sky = QColor::fromHsvF(0.58, 0.35 + 0.25 * dusk, 1.0 - 0.25 * dusk);
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRectF(0, kGroundY, kSizePixels, kSizePixels - kGroundY), QColor(70, 140, 60));

    const QPointF centre(centreX, kGroundY - kWheelRadius);
    painter.setPen(QPen(QColor(40, 40, 40), 6));
    painter.setBrush(QColor(250, 200, 60));
    // The 6 pixel pen straddles the outline, so a radius of 31 puts the rim's outer edge at 34,
    // just touching the ground.
    painter.drawEllipse(centre, kWheelRadius - 3, kWheelRadius - 3);
    painter.setPen(QPen(QColor(200, 60, 40), 4, Qt::SolidLine, Qt::RoundCap));
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Spokes stand 72 degrees apart. As y grows downwards, a growing angle turns the wheel
        // clockwise, as rolling to the right does.
        const double angle = qDegreesToRadians(angleDegrees + spoke * 360.0 / kSpokes);
        painter.drawLine(centre, centre + QPointF(qCos(angle), qSin(angle)) * (kWheelRadius - 6));
    }
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(centre, 4, 4);
}

bool Save(const QImage& image, const QString& folder, int frame)
{
    const QString path = folder + '/' + QString::fromStdString(animation::FrameFileName(frame));
    if (image.save(path, "BMP"))
        return true;
    std::fprintf(stderr, "make_demo_frames: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_frames FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QImage image(kSizePixels, kSizePixels, QImage::Format_RGB32);

    // Rolling in from off the left edge, slowing to a stop at the centre.
    const double startX = -kWheelRadius;
    const double endX = kSizePixels / 2.0;
    double angle = 0;
    for (int i = 0; i < kIntroFrames; ++i) {
        const double t = double(i + 1) / kIntroFrames;
        // Eases out: at t = 0.5 the wheel has covered 0.75 of its 99 pixels and stands at x =
        // 40.25. At t = 1 it is exactly at endX, where the loop draws it.
        const double x = startX + (endX - startX) * (1 - (1 - t) * (1 - t));
        // Rolling without slipping: distance over radius is the turn in radians, about 167 degrees
        // over the whole way.
        angle = qRadiansToDegrees((x - startX) / kWheelRadius);
        DrawFrame(image, x, angle, t);
        if (!Save(image, folder, animation::kFirstFrame + i))
            return 1;
    }
    for (int i = 0; i < kLoopFrames; ++i) {
        // The + 1 makes the first loop frame one step on from the last intro frame. The last loop
        // frame completes the turn and matches that intro frame, so jumping back to the loop's
        // start is one more equal step.
        DrawFrame(image, endX, angle + (i + 1) * kLoopTurnDegrees, 1.0);
        if (!Save(image, folder, animation::kFirstFrame + kIntroFrames + i))
            return 1;
    }
    return 0;
}
