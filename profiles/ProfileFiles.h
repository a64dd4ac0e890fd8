#pragma once

#include <array>
#include <filesystem>
#include <string>

// The four data files that make up a profile, in the order they are loaded.
inline constexpr std::array<const char*, 4> kProfileDataFiles = {"macro.xml", "record.xml",
                                                                 "sidemodel.xml", "ledeffect.xml"};

// Makes the data file `name` in `to` what it is in `from`: an atomic copy, or a removal when
// `from` has none. On failure, false with the reason in `failure`; `to` then keeps its file.
bool MirrorDataFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    const char* name, std::string& failure);

// A path for the file system from a wide text, encoded as UTF-8 whatever the locale.
std::filesystem::path PathFromWide(const std::wstring& text);
