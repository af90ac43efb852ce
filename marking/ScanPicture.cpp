#include "marking/ScanPicture.h"

#include <QPainter>

namespace orkal::marking {

QPixmap ScanPromptPicture() {
    constexpr int kModules = 14; // the smallest square symbols carry 14 × 14 modules
    constexpr int kModule = 5;
    QPixmap picture(kModules * kModule, kModules * kModule);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    auto module = [&](int x, int y) {
        painter.fillRect(x * kModule, y * kModule, kModule, kModule, Qt::black);
    };
    // A fixed scatter of data modules: any code looks alike from the till.
    quint32 bits = 0x9E3779B9u;
    for (int y = 1; y < kModules - 1; ++y)
        for (int x = 1; x < kModules - 1; ++x) {
            bits ^= bits << 13;
            bits ^= bits >> 17;
            bits ^= bits << 5;
            if (bits & 1u)
                module(x, y);
        }
    // Solid edges at the left and bottom, alternating ones at the top and right.
    for (int i = 0; i < kModules; ++i) {
        module(0, i);
        module(i, kModules - 1);
        if (i % 2 == 0) {
            module(i, 0);
            module(kModules - 1, kModules - 1 - i);
        }
    }
    return picture;
}

} // namespace orkal::marking
