#pragma once
// The settings store: QSettings of the organisation "Orvid Sync" (the user's configuration folder).
// It keeps the UI language ("LANGUAGE", a 32-bit number); the installed version is compiled in.

#include <QString>
#include <cstdint>
#include <optional>

namespace orvid::platform {

inline constexpr const char* kSettingsOrganisation = "Orvid Sync";
inline constexpr const char* kSettingsApplication = "Orvid Sync";
inline constexpr const char* kLanguageKey = "LANGUAGE";

/// The stored language id, or nothing when absent or not a 32-bit number.
std::optional<std::uint32_t> readLanguageId();
/// Stores the language id; false (and a trace) when the store can't be written.
[[nodiscard]] bool saveLanguageId(std::uint32_t id);
/// The file the store keeps its values in, for messages about it.
QString settingsFileName();

/// The installed program version ("DisplayVersion"), compiled in from the build (e.g. "0.1.0").
QString installedVersion();

} // namespace orvid::platform
