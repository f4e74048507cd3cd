#pragma once

// The navigation column the dashboard and the wallet screens share: the same
// look on the same background picture.
namespace ravlo::walletstyle {

inline constexpr char kNav[] =
    "QPushButton { color: #dbe6f0; background: transparent; border: none; text-align: left;"
    "  padding-left: 22px; font-size: 10pt; }"
    "QPushButton:hover { background: rgba(255,255,255,0.08); color: white; }"
    "QPushButton:focus { background: rgba(255,255,255,0.12); color: white; }"
    "QPushButton[current=\"true\"] { background: #f4b942; color: #0b2545; font-weight: bold; }";

inline constexpr char kUserIdCaption[] = "color: #9fb3c8; font-size: 8pt;";
inline constexpr char kUserId[] = "color: white; font-size: 8pt; font-weight: bold;";
inline constexpr char kUserName[] = "color: white; font-size: 10pt; font-weight: bold;";
inline constexpr char kSection[] = "color: #7f98b2; font-size: 8pt; font-weight: bold; letter-spacing: 1px;";

} // namespace ravlo::walletstyle
