#pragma once
// The program's mark as it ships: icons/wirgo.svg and its PNG renderings,
// built into the program as resources and installed beside it.
#include <QString>
#include <array>

inline constexpr std::array<int, 8> kRozmiaryIkony{16, 22, 24, 32, 48, 64, 128, 256};

// The resource of one PNG size, e.g. ":/ikony/wirgo-48.png".
inline QString ZasobIkony(int rozmiar)
{
    return QStringLiteral(":/ikony/wirgo-%1.png").arg(rozmiar);
}

// Beside the program: the folder of the icons and the one the desktop
// shortcuts name.
inline constexpr const char* kFolderIkon = "ikony";
inline constexpr const char* kIkonaSkrotu = "wirgo-256.png";
