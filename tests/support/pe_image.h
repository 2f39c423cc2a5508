#pragma once
// What a built PE file says about itself: its header, exports and imports, read from the file.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct PeImage {
    bool valid = false;
    WORD machine = 0;
    WORD subsystem = 0;
    bool isDll = false;
    bool largeAddressAware = false;
    DWORD fileSize = 0;
    DWORD symbolCount = 0; // entries in the COFF symbol table; 0 once stripped
    std::vector<std::string> sections;
    std::map<WORD, std::string> exportsByOrdinal;
    // Imported DLL name (upper case) to the names of the functions taken from it.
    std::map<std::string, std::vector<std::string>> imports;
};

PeImage ReadPeImage(const std::wstring &path);

// The text of the RT_MANIFEST resource 1 of an executable.
std::string ReadManifest(const std::wstring &path);

} // namespace testing_support
