// The Windows resources of our programs, read back as Explorer and the window
// read them: the version information, the icon "MAINICON" and the manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "system/utf16.h"

namespace {

struct Program {
  const char* name;       // the test's name
  const wchar_t* path;    // the built program
  const wchar_t* file;    // its OriginalFilename
};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

// This test program carries resources of its own, made by the same function
// with an accented description, so that the text's encoding is checked too.
const Program kPrograms[] = {DIEDRE_RESOURCE_PROGRAMS};

std::wstring Widen(const char* utf8) { return diedre::system::FromUtf8(utf8); }

class Resources : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(GetParam().path, &ignored);
    ASSERT_NE(size, 0u) << "no version information, error " << GetLastError();
    info_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(GetParam().path, 0, size, info_.data()));
  }

  std::wstring String(const wchar_t* key) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040c04b0\\") + key;
    if (!VerQueryValueW(info_.data(), path.c_str(), &value, &length) || value == nullptr) {
      ADD_FAILURE() << "no string value for this key";
      return {};
    }
    return std::wstring(static_cast<const wchar_t*>(value));
  }

  std::vector<unsigned char> info_;
};

TEST_P(Resources, FixedVersionIsTheProjectVersion) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info_.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed;
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  const DWORD ms = (DWORD{DIEDRE_VERSION_MAJOR} << 16) | DWORD{DIEDRE_VERSION_MINOR};
  const DWORD ls = DWORD{DIEDRE_VERSION_PATCH} << 16;
  EXPECT_EQ(fixed.dwFileVersionMS, ms);
  EXPECT_EQ(fixed.dwFileVersionLS, ls);
  EXPECT_EQ(fixed.dwProductVersionMS, ms);
  EXPECT_EQ(fixed.dwProductVersionLS, ls);
  EXPECT_EQ(fixed.dwFileType, DWORD{VFT_APP});
  EXPECT_EQ(fixed.dwFileFlags & fixed.dwFileFlagsMask, 0u) << "no debug or pre-release flag";
}

TEST_P(Resources, FrenchStringsNameTheProgramAndVersion) {
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info_.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  std::array<WORD, 2> translation{};
  std::memcpy(translation.data(), value, 4);
  EXPECT_EQ(translation[0], 0x040c) << "French (France)";
  EXPECT_EQ(translation[1], 1200) << "Unicode";

  EXPECT_EQ(String(L"FileVersion"), Widen(DIEDRE_VERSION));
  EXPECT_EQ(String(L"ProductVersion"), Widen(DIEDRE_VERSION));
  EXPECT_EQ(String(L"ProductName"), L"Diedre");
  EXPECT_EQ(String(L"OriginalFilename"), GetParam().file);
  EXPECT_FALSE(String(L"FileDescription").empty());
}

TEST_P(Resources, MainIconHoldsEverySize) {
  HMODULE module = LoadLibraryExW(GetParam().path, nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr) << "error " << GetLastError();
  HRSRC group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr) << "no icon named MAINICON";
  // The group directory: reserved, type 1, count, then 14-byte entries whose
  // first byte is the width (0 for 256).
  const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(dir, nullptr);
  const unsigned count = dir[4] | (dir[5] << 8);
  std::vector<unsigned> widths;
  for (unsigned i = 0; i < count; ++i) widths.push_back(dir[6 + 14 * i] == 0 ? 256u : dir[6 + 14 * i]);
  EXPECT_EQ(widths, (std::vector<unsigned>{16, 24, 32, 48, 64, 256}));
  for (int size : {16, 32, 48, 256}) {
    HANDLE icon = LoadImageW(module, L"MAINICON", IMAGE_ICON, size, size, 0);
    EXPECT_NE(icon, nullptr) << size << " pixels";
    if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
  }
  FreeLibrary(module);
}

TEST_P(Resources, ManifestRunsAsInvoker) {
  HMODULE module = LoadLibraryExW(GetParam().path, nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr) << "no application manifest";
  const auto* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
  const std::string manifest(text, SizeofResource(module, found));
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  FreeLibrary(module);
}

// Every program declares the same systems, Windows 10 and 11, and no other:
// the ones the window needs (per-monitor resolution) and the packages name.
TEST_P(Resources, ManifestSupportsWindows10And11Only) {
  HMODULE module = LoadLibraryExW(GetParam().path, nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr) << "no application manifest";
  const auto* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
  const std::string manifest(text, SizeofResource(module, found));
  FreeLibrary(module);
  std::vector<std::string> systems;
  const std::string tag = "<supportedOS Id=\"";
  for (std::size_t at = manifest.find(tag); at != std::string::npos; at = manifest.find(tag, at + 1)) {
    const std::size_t start = at + tag.size();
    systems.push_back(manifest.substr(start, manifest.find('"', start) - start));
  }
  EXPECT_EQ(systems, (std::vector<std::string>{"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}));  // Windows 10 and 11
}

INSTANTIATE_TEST_SUITE_P(Programs, Resources, ::testing::ValuesIn(kPrograms),
                         [](const auto& row) { return std::string(row.param.name); });

// The description of this test program goes through the resource script in
// UTF-8 and must come back as the same UTF-16 text, accents and quotes kept.
TEST(ResourceText, AccentedDescriptionSurvives) {
  wchar_t self[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  DWORD ignored = 0;
  std::vector<unsigned char> info(GetFileVersionInfoSizeW(self, &ignored));
  ASSERT_FALSE(info.empty());
  ASSERT_TRUE(GetFileVersionInfoW(self, 0, static_cast<DWORD>(info.size()), info.data()));
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040c04b0\\FileDescription", &value,
                             &length));
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), Widen(DIEDRE_TEST_DESCRIPTION));
}

}  // namespace
