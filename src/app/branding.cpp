#include "app/branding.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include "views/palette_colours.h"

// The logo lives in a resource file of a static library, which has to be registered by name
// before its first use, from outside any namespace.
static void InitBrandingResource() {
    static bool done = false;
    if (done) return;
    Q_INIT_RESOURCE(branding);
    done = true;
}

namespace corvane {

QPixmap LogoPixmap(int side) {
    InitBrandingResource();
    // Drawn for the sharpest screen, so that a scaled desktop shows it crisp, not enlarged.
    const qreal ratio = std::max<qreal>(1.0, qApp->devicePixelRatio());
    const int pixels = static_cast<int>(std::ceil(side * ratio));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/branding/logo.svg"));
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    return pixmap;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

void StyleAsLink(QLabel* label) {
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LinkText(palette));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace corvane
