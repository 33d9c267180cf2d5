/*
 * Computes the colours the views draw with from a QPalette, on one test: the palette counts as
 * dark when its Base colour's lightness is below 128. On a light palette each function returns a
 * fixed colour. On a dark one, several are derived by blending Base toward yellow, a red or the
 * palette's Text colour with Mix, and the rest are fixed lighter hues. ContrastRatio compares two
 * colours by relative luminance.
 */
#include "views/palette_colours.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// The tint of the address cells and of the current line.
const QColor kYellow(255, 230, 0);

// The WCAG relative luminance of a colour.
double Luminance(const QColor& colour) {
    auto channel = [](double value) {
        value /= 255.0;
        // Linearises one sRGB channel scaled to 0..1; values up to 0.03928 use the straight
        // segment, the rest the power curve, so 255 maps to 1.0.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white has luminance 1 and black 0.
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

QColor Base(const QPalette& palette) { return palette.color(QPalette::Base); }
QColor Text(const QPalette& palette) { return palette.color(QPalette::Text); }

} // namespace

// QColor lightness runs 0 to 255, so 128 splits the range in half.
bool IsDarkPalette(const QPalette& palette) { return Base(palette).lightness() < 128; }

QColor Mix(const QColor& from, const QColor& to, double amount) {
    // Clamping makes any amount below 0 return `from` and any above 1 return `to`.
    amount = std::clamp(amount, 0.0, 1.0);
    auto blend = [amount](int a, int b) {
        // Each channel moves linearly and is rounded, e.g. 0 toward 255 at 0.2 gives 51.
        return static_cast<int>(std::lround(a + (b - a) * amount));
    };
    return QColor(blend(from.red(), to.red()), blend(from.green(), to.green()),
                  blend(from.blue(), to.blue()));
}

double ContrastRatio(const QColor& first, const QColor& second) {
    const double a = Luminance(first);
    const double b = Luminance(second);
    // The 0.05 keeps the divisor above zero for black; black on white gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor AddressBackground(const QPalette& palette) {
    // On a Base of (30, 30, 30), a fifth of the way to kYellow gives (75, 70, 24).
    return IsDarkPalette(palette) ? Mix(Base(palette), kYellow, 0.2) : QColor(255, 255, 192);
}

QColor DataBackground(const QPalette& palette) {
    return IsDarkPalette(palette) ? Base(palette) : QColor(255, 255, 255);
}

QColor BlankAddressBackground(const QPalette& palette) {
    return IsDarkPalette(palette) ? Mix(Base(palette), Text(palette), 0.16) : QColor(224, 224, 224);
}

QColor BlankDataBackground(const QPalette& palette) {
    // Half the blend of BlankAddressBackground, so blank data cells stay closer to Base than blank
    // address cells.
    return IsDarkPalette(palette) ? Mix(Base(palette), Text(palette), 0.08) : QColor(240, 240, 240);
}

QColor DumpText(const QPalette& palette) {
    return IsDarkPalette(palette) ? Text(palette) : QColor(Qt::black);
}

QColor ChangedDataBackground(const QPalette& palette) {
    // A red tint, as changed registers show red text.
    return IsDarkPalette(palette) ? Mix(Base(palette), QColor(255, 64, 64), 0.3)
                                  : QColor(255, 204, 204);
}

QColor PointerMarkColour(const QPalette& palette, PointerMark mark) {
    // Strong hues apart from each other and from the red change mark; lighter on dark palettes.
    const bool dark = IsDarkPalette(palette);
    switch (mark) {
    case PointerMark::PC: return dark ? QColor(80, 160, 255) : QColor(0, 64, 224);
    case PointerMark::SP: return dark ? QColor(255, 176, 32) : QColor(224, 112, 0);
    case PointerMark::HL: return dark ? QColor(64, 208, 96) : QColor(0, 144, 48);
    }
    // Reached only when `mark` holds a value outside the three enumerators.
    return Text(palette);
}

QColor CurrentLineBackground(const QPalette& palette) {
    return IsDarkPalette(palette) ? Mix(Base(palette), kYellow, 0.14) : QColor(255, 255, 208);
}

QColor LockedBackground(const QPalette& palette) {
    return IsDarkPalette(palette) ? Mix(Base(palette), Text(palette), 0.14) : QColor(232, 232, 232);
}

QColor ChangedRegisterText(const QPalette& palette) {
    return IsDarkPalette(palette) ? QColor(255, 128, 112) : QColor(192, 0, 0);
}

QColor SyntaxColour(const QPalette& palette, SyntaxRole role) {
    // Deep hues on a light text area, light ones of the same hue on a dark one.
    const bool dark = IsDarkPalette(palette);
    switch (role) {
    case SyntaxRole::Mnemonic: return dark ? QColor(130, 176, 255) : QColor(0, 0, 176);
    case SyntaxRole::Register: return dark ? QColor(224, 150, 255) : QColor(128, 0, 128);
    case SyntaxRole::Number: return dark ? QColor(255, 184, 108) : QColor(168, 72, 0);
    case SyntaxRole::LabelDefinition:
    // Definitions and references share one colour.
    case SyntaxRole::LabelReference: return dark ? QColor(96, 214, 214) : QColor(0, 112, 112);
    case SyntaxRole::Directive: return dark ? QColor(255, 140, 200) : QColor(176, 0, 96);
    case SyntaxRole::Comment: return dark ? QColor(128, 204, 128) : QColor(0, 120, 0);
    case SyntaxRole::Rejected: return dark ? QColor(255, 96, 96) : QColor(208, 0, 0);
    }
    return Text(palette);
}

QColor LinkText(const QPalette& palette) {
    // Tests Window rather than Base, since the link stands on the window's background.
    return palette.color(QPalette::Window).lightness() < 128 ? QColor(128, 176, 255)
                                                             : QColor(Qt::blue);
}

} // namespace corvane
