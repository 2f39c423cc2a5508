// The two files a user downloads, as the loader of the oldest platform they promise meets them
// (what they import, that they carry no symbols or debug information) and as their user's
// Properties page reads them.
#include "support/pe_image.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Functions that the toolchain or our own code could pull in and that platform 5.0 does not
// offer, with the platform documentation's minimum version (or, for comctl32, the version of
// the common controls that first exports them by name). The loader refuses a file that imports
// one of them before any of its code runs.
const std::map<std::string, std::map<std::string, const char *>> kLaterFunctions = {
    {"KERNEL32.DLL",
     {{"GetTickCount64", "6.0"},
      {"AddVectoredExceptionHandler", "5.1"},
      {"RemoveVectoredExceptionHandler", "5.1"},
      {"InitializeCriticalSectionEx", "6.0"},
      {"InitializeSRWLock", "6.0"},
      {"AcquireSRWLockExclusive", "6.0"},
      {"InitOnceExecuteOnce", "6.0"},
      {"FlsAlloc", "6.0"},
      {"GetModuleHandleExW", "5.1"},
      {"GetNativeSystemInfo", "5.1"}}},
    {"USER32.DLL",
     {{"ChangeWindowMessageFilter", "6.0"},
      {"ChangeWindowMessageFilterEx", "6.1"},
      {"SetProcessDPIAware", "6.0"},
      {"PrintWindow", "5.1"},
      {"GetLayeredWindowAttributes", "5.1"}}},
    {"COMCTL32.DLL",
     {{"SetWindowSubclass", "5.1 (common controls 6)"},
      {"DefSubclassProc", "5.1 (common controls 6)"},
      {"RemoveWindowSubclass", "5.1 (common controls 6)"},
      {"GetWindowSubclass", "5.1 (common controls 6)"},
      {"TaskDialogIndirect", "6.0"}}},
};

const std::set<std::string> kPlatformFiveDlls = {"KERNEL32.DLL", "USER32.DLL",   "GDI32.DLL",
                                                 "COMCTL32.DLL", "COMDLG32.DLL", "MSVCRT.DLL"};

} // namespace

TEST(ShippedFiles, ImportNothingThatPlatformFiveLacks) {
    for (const wchar_t *file : {L"Velloran.exe", L"WENDREL.DLL"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
        const PeImage image = ReadPeImage(SiblingPath(file));
        ASSERT_TRUE(image.valid);
        ASSERT_FALSE(image.imports.empty());
        for (const auto &[dll, functions] : image.imports) {
            EXPECT_TRUE(kPlatformFiveDlls.count(dll) || dll == "WENDREL.DLL")
                << dll << " is not part of platform 5.0";
            const auto later = kLaterFunctions.find(dll);
            if (later == kLaterFunctions.end())
                continue;
            for (const std::string &function : functions) {
                const auto found = later->second.find(function);
                EXPECT_TRUE(found == later->second.end())
                    << dll << " " << function << " needs platform " << found->second;
            }
        }
    }
}

TEST(ShippedFiles, AreStrippedAndTheLibraryStaysSmall) {
    for (const wchar_t *file : {L"Velloran.exe", L"WENDREL.DLL"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
        const PeImage image = ReadPeImage(SiblingPath(file));
        ASSERT_TRUE(image.valid);
        EXPECT_EQ(image.symbolCount, 0u) << "a symbol table";
        for (const std::string &section : image.sections) {
            EXPECT_TRUE(section.rfind(".debug", 0) != 0) << "debug section " << section;
        }
    }
    EXPECT_LE(ReadPeImage(SiblingPath(L"WENDREL.DLL")).fileSize, 8192u);
}

namespace {

// One string of a file's version resource, in the language and code page it declares first.
std::wstring VersionString(const std::vector<BYTE> &info, const wchar_t *name) {
    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void **>(&translation), &size) ||
        size < sizeof(Translation))
        return L"<no translation>";
    wchar_t path[128];
    swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
             translation->codePage, name);
    wchar_t *value = nullptr;
    if (!VerQueryValueW(info.data(), path, reinterpret_cast<void **>(&value), &size))
        return L"<missing>";
    return value;
}

} // namespace

TEST(ShippedFiles, CarryTheirVersionAndWhatTheyAre) {
    struct Case {
        const wchar_t *file;
        DWORD fileType;
    };
    for (const Case &c : {Case{L"Velloran.exe", VFT_APP}, Case{L"WENDREL.DLL", VFT_DLL}}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
        const std::wstring path = SiblingPath(c.file);
        std::vector<BYTE> info(GetFileVersionInfoSizeW(path.c_str(), nullptr));
        ASSERT_FALSE(info.empty()) << "no version resource";
        ASSERT_TRUE(
            GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
        VS_FIXEDFILEINFO *fixed = nullptr;
        UINT size = 0;
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &size));
        const DWORD high = MAKELONG(VELLORAN_VERSION_MINOR, VELLORAN_VERSION_MAJOR);
        const DWORD low = MAKELONG(0, VELLORAN_VERSION_PATCH);
        EXPECT_EQ(fixed->dwFileVersionMS, high);
        EXPECT_EQ(fixed->dwFileVersionLS, low);
        EXPECT_EQ(fixed->dwProductVersionMS, high);
        EXPECT_EQ(fixed->dwProductVersionLS, low);
        EXPECT_EQ(fixed->dwFileType, c.fileType);

        const std::wstring version = std::to_wstring(VELLORAN_VERSION_MAJOR) + L"." +
                                     std::to_wstring(VELLORAN_VERSION_MINOR) + L"." +
                                     std::to_wstring(VELLORAN_VERSION_PATCH) + L".0";
        EXPECT_EQ(VersionString(info, L"FileVersion"), version);
        EXPECT_EQ(VersionString(info, L"ProductVersion"), version);
        EXPECT_EQ(VersionString(info, L"ProductName"), L"Velloran");
        EXPECT_EQ(VersionString(info, L"OriginalFilename"), c.file);
        EXPECT_EQ(VersionString(info, L"InternalName"), c.file);
        EXPECT_NE(VersionString(info, L"FileDescription").find(L"destroyed"), std::wstring::npos);
        EXPECT_NE(VersionString(info, L"LegalCopyright").find(L"Copyright"), std::wstring::npos);
    }
}
