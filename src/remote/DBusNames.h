#pragma once

// The names under which the program serves its panel on the session bus,
// shared by the service and by kirevo-ctl; docs/remote.md lists them.
namespace DBusNames {

inline constexpr char Service[] = "io.github.kirevovoz4.KirevoVoz4";
inline constexpr char Path[] = "/io/github/kirevovoz4/Panel";
inline constexpr char Interface[] = "io.github.kirevovoz4.Panel";

// The panel refused the action and said why: the message is its box's text.
inline constexpr char ErrorRefused[] = "io.github.kirevovoz4.Error.Refused";
// The control is locked now (no route, display cleared): a click does nothing.
inline constexpr char ErrorLocked[] = "io.github.kirevovoz4.Error.Locked";
// An argument no control can take (a backlight of 5, an unknown model).
inline constexpr char ErrorInvalid[] = "io.github.kirevovoz4.Error.InvalidArgument";

} // namespace DBusNames
