#pragma once

#include <QString>

namespace gb::app::product {

inline const QString kFullName = QStringLiteral("Halvard Gearbook");
inline const QString kVersion = QStringLiteral("Version 3.0 (32-bit)");
inline const QString kTitle = QStringLiteral("Gearbook");
inline const QString kHelpFile = QStringLiteral("GBKHELP.HLP");
inline const QString kRequiredFieldMessage = QStringLiteral("Title Field cannot be empty!");
// The maker's addresses, offered in the Help menu and on the paging bar's home page button.
inline const QString kHomePage = QStringLiteral("https://gearbook.example/");
inline const QString kFaqPage = QStringLiteral("https://gearbook.example/faq.html");
inline const QString kSupportEmail = QStringLiteral("support@gearbook.example");
// The manual beside the program.
inline const QString kManualFile = QStringLiteral("manual.rtf");

} // namespace gb::app::product
