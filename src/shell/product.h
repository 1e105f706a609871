/*
 * Fixed strings of the program: its full name, version text and short title, the help file's name,
 * the message for an empty title field and the home page address.
 */
#pragma once

#include <QString>

namespace gb::shell::product {

inline const QString kFullName = QStringLiteral("Halvard Gearbook");
inline const QString kVersion = QStringLiteral("Version 3.0 (32-bit)");
inline const QString kTitle = QStringLiteral("Gearbook");
inline const QString kHelpFile = QStringLiteral("GBKHELP.HLP");
inline const QString kRequiredFieldMessage = QStringLiteral("Title Field cannot be empty!");
inline const QString kHomePage = QStringLiteral("https://gearbook.example/");

} // namespace gb::shell::product
