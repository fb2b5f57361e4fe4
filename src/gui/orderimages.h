#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The program's own small pictures, drawn in code and kept after the first
// drawing, and its application icon. Call only from the GUI thread once the
// application object exists.
class OrderImages
{
public:
    // Indexes into the picture list shared by the order lists and dialogs.
    enum Index {
        OrderImage = 0,
        AccountImage = 21,
        RedFlagImage = 41,
        YellowFlagImage = 42,
        GreenFlagImage = 43,
        BlueFlagImage = 44,
        PinkFlagImage = 45,
    };

    // The 16 px picture at `index` (with a 32 px copy for high-DPI screens),
    // or a null icon when nothing is drawn for that index.
    static QIcon image(int index);

    // The picture index of a memo flag colour name such as "红色"; blanks
    // around the name are ignored; an unknown or empty name gives 0.
    static int flagImageIndex(const QString &tagColor);

    // The memo flag colour names in picture order, red first.
    static QStringList flagColourNames();

    // The eye on the button that shows or masks a secret field: open
    // (`crossed` false) to show the secret, struck through to mask it again.
    static QIcon secretIcon(bool crossed);

    // The program's window and tray icon, at 16, 32, 48, 64, 128 and 256 px:
    // packaging/parcelon.png, the icon the desktop menu shows, built in as a
    // resource.
    static QIcon applicationIcon();

private:
    OrderImages() = delete;
};
